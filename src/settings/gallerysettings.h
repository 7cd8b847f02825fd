#pragma once

#include <QString>

namespace brovanta {

// Every setting of the gallery generator. One live instance; the Options window edits
// it, profiles store it, a run reads it.
struct GallerySettings {
    bool CenterTable = true;
    bool CenterEachImage = true;
    bool ImageBorder = false;
    bool ResizeEnabled = false;
    bool ShowFileName = false;
    bool ShowFileSize = false;
    bool SizeInTitle = true;
    bool SizeInKilobytes = true;
    bool NewWindow = true;
    bool UseScript = true;
    bool NoHtml = false;
    int CountRows = 4;
    int Border = 0;
    int DisplayWidth = 160;
    int DisplayHeight = 120;
    int JpegQuality = 85;
    QString ResultName = QStringLiteral("index.html");
    QString ResultDir = QStringLiteral("lowsrc");
    QString SizePrefix = QStringLiteral("Kb");
    QString BodyText = QStringLiteral(
        "bgcolor=\"#C0C0C0\" text=\"blue\" link=\"blue\" alink=\"blue\" vlink=\"gold\"");
    int SortMode = 0;  // 0..4, or -1 for no choice
    QString StartText;
    QString Endtext;
    bool CaptionsInTitle = true;
    bool CaptionUnderImage = false;
    bool UseCaptions = false;
    int CellWidth = 175;

    bool operator==(const GallerySettings&) const = default;
};

// The ranges of the integer fields. A value from outside is replaced by the nearer
// bound; SortMode outside 0..4 becomes -1.
struct IntRange {
    int min;
    int max;
    int clamp(int v) const { return v < min ? min : (v > max ? max : v); }
};
inline constexpr IntRange kCountRowsRange{1, 10};
inline constexpr IntRange kBorderRange{0, 15};
inline constexpr IntRange kDisplaySizeRange{25, 1024};  // DisplayWidth, DisplayHeight
inline constexpr IntRange kCellWidthRange{25, 1024};
inline constexpr IntRange kJpegQualityRange{1, 100};

inline int NormalizeSortMode(int mode) { return mode >= 0 && mode <= 4 ? mode : -1; }

// Brings every integer field into its range.
void Normalize(GallerySettings& settings);

}  // namespace brovanta
