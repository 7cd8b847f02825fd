#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>
#include <iterator>

namespace brovanta {

// Every setting of the gallery generator. One live instance; the Options window edits
// it, profiles store it, a run reads it. Defaults, ranges and profile keys are in
// kSettings below.
struct GallerySettings {
    GallerySettings();  // every field at its default

    bool CenterTable{};
    bool CenterEachImage{};
    bool ImageBorder{};
    bool ResizeEnabled{};
    bool ShowFileName{};
    bool ShowFileSize{};
    bool SizeInTitle{};
    bool SizeInKilobytes{};
    bool NewWindow{};
    bool UseScript{};
    bool NoHtml{};
    int CountRows{};
    int Border{};
    int DisplayWidth{};
    int DisplayHeight{};
    int JpegQuality{};
    QString ResultName;
    QString ResultDir;
    QString SizePrefix;
    QString BodyText;
    int SortMode{};  // 0..4, or -1 for no choice
    QString StartText;
    QString Endtext;
    bool CaptionsInTitle{};
    bool CaptionUnderImage{};
    bool UseCaptions{};
    int CellWidth{};
    // Our own additions, all off by default; the page and popup.js are then exactly
    // what they always were.
    bool LazyLoading{};      // thumbnails load as they are scrolled to, with their sizes
    bool HiDpiThumbnails{};  // a twice-as-fine thumbnail in <ResultDir>/2x for dense screens
    bool PopupEscape{};      // Esc closes the pop-up viewer too
    bool ConvertAll{};       // convert every photo, even where the thumbnail is up to date
    bool Albums{};           // every subfolder with photos becomes a gallery of its own
    bool OtherFormats{};     // photos in every format of kFormats (photoformats.h) too

    bool operator==(const GallerySettings&) const = default;
};

struct IntRange {
    int min;
    int max;
    constexpr bool contains(int v) const { return v >= min && v <= max; }
    constexpr int clamp(int v) const { return v < min ? min : (v > max ? max : v); }
};

// How an entry of the profile is written and read, and what it holds.
enum class SettingKind {
    Flag,        // written "1" or "0"; any integer but 0 reads as true
    Number,      // an integer; a value from outside the range becomes the nearer bound
    Choice,      // an integer; a value from outside the range means no choice, kNoChoice
    Text,        // written as it is
    WindowLeft,  // the main window's place at the moment of saving; never read
    WindowTop,
};

inline constexpr int kNoChoice = -1;

// The profile's sections: the settings every version of the profile has, and our own
// additions, kept apart so that "Parameters" holds exactly what it always held.
inline constexpr QStringView kParametersSection = u"Parameters";
inline constexpr QStringView kExtrasSection = u"Brovanta extras";

// One entry of the profile, with the field it stores.
struct Setting {
    QStringView key;
    SettingKind kind;
    bool GallerySettings::*flag = nullptr;     // Flag
    int GallerySettings::*number = nullptr;    // Number, Choice
    QString GallerySettings::*text = nullptr;  // Text
    int numberDefault = 0;                     // Flag (0 or 1), Number, Choice
    QStringView textDefault{};                 // Text
    IntRange range{0, 0};                      // Number, Choice
    int readStep = 0;                          // 1.. in LoadProfile's order; 0: never read
    // The Options window's control for the field and, where two show it, the other
    // one: the button for false of a radio pair, the slider beside the quality field.
    const char* control = nullptr;
    const char* otherControl = nullptr;
    QStringView section = kParametersSection;

    constexpr bool isField() const { return readStep > 0; }
    // A value as the field may hold it.
    constexpr int bringIntoRange(int value) const {
        if (kind == SettingKind::Choice) return range.contains(value) ? value : kNoChoice;
        return range.clamp(value);
    }
    void setDefault(GallerySettings& settings) const;
};

namespace settingrows {

constexpr Setting Flag(QStringView key, bool GallerySettings::*field, bool byDefault, int read,
                       const char* control, const char* otherControl = nullptr) {
    return {.key = key,
            .kind = SettingKind::Flag,
            .flag = field,
            .numberDefault = byDefault ? 1 : 0,
            .readStep = read,
            .control = control,
            .otherControl = otherControl};
}

constexpr Setting Number(QStringView key, int GallerySettings::*field, int byDefault,
                         IntRange range, int read, const char* control,
                         const char* otherControl = nullptr) {
    return {.key = key,
            .kind = SettingKind::Number,
            .number = field,
            .numberDefault = byDefault,
            .range = range,
            .readStep = read,
            .control = control,
            .otherControl = otherControl};
}

constexpr Setting Choice(QStringView key, int GallerySettings::*field, int byDefault,
                         IntRange range, int read, const char* control) {
    Setting row = Number(key, field, byDefault, range, read, control);
    row.kind = SettingKind::Choice;
    return row;
}

constexpr Setting Text(QStringView key, QString GallerySettings::*field, QStringView byDefault,
                       int read, const char* control) {
    return {.key = key,
            .kind = SettingKind::Text,
            .text = field,
            .textDefault = byDefault,
            .readStep = read,
            .control = control};
}

constexpr Setting Window(QStringView key, SettingKind edge) {
    return {.key = key, .kind = edge};
}

constexpr Setting Extra(QStringView key, bool GallerySettings::*field, int read,
                        const char* control) {
    Setting row = Flag(key, field, false, read, control);
    row.section = kExtrasSection;
    return row;
}

// Built from pointer and length: GCC's sanitizer builds can't take a named array's
// length through QStringView's constant-expression search for its end.
inline constexpr char16_t kBodyTextChars[] =
    u"bgcolor=\"#C0C0C0\" text=\"blue\" link=\"blue\" alink=\"blue\" vlink=\"gold\"";
inline constexpr QStringView kBodyText(kBodyTextChars, std::size(kBodyTextChars) - 1);

// The settings: the profile's entries in the order SaveProfile writes them, each with
// its field, default, range, place in LoadProfile's order and Options control.
// LoadProfile reads the cell width before the captions box that enables it.
// clang-format off
inline constexpr Setting kSettings[] = {
    // key                 field                                default        range       read control
    Flag(u"Box1",          &GallerySettings::CenterTable,       true,                      1,  "CheckBox1"),
    Flag(u"Box2",          &GallerySettings::CenterEachImage,   true,                      2,  "CheckBox2"),
    Flag(u"Box3",          &GallerySettings::ImageBorder,       false,                     3,  "CheckBox3"),
    Flag(u"Box4",          &GallerySettings::ResizeEnabled,     false,                     4,  "CheckBox4"),
    Flag(u"Box5",          &GallerySettings::ShowFileName,      false,                     5,  "CheckBox5"),
    Flag(u"Box6",          &GallerySettings::ShowFileSize,      false,                     6,  "CheckBox6"),
    Flag(u"Box7",          &GallerySettings::SizeInTitle,       true,                      7,  "RadioButton1", "RadioButton2"),
    Flag(u"Box8",          &GallerySettings::SizeInKilobytes,   true,                      8,  "CheckBox8"),
    Flag(u"Box9",          &GallerySettings::NewWindow,         true,                      9,  "CheckBox9"),
    Flag(u"Box10",         &GallerySettings::UseScript,         true,                      10, "CheckBox10"),
    Flag(u"Box11",         &GallerySettings::NoHtml,            false,                     11, "noHTML"),
    Number(u"CountRows",   &GallerySettings::CountRows,         4,             {1, 10},    12, "Count_Rows"),
    Number(u"Border",      &GallerySettings::Border,            0,             {0, 15},    13, "Border1"),
    Number(u"Hr",          &GallerySettings::DisplayWidth,      160,           {25, 1024}, 14, "Hirina"),
    Number(u"Vi",          &GallerySettings::DisplayHeight,     120,           {25, 1024}, 15, "Visota"),
    Number(u"JpegQuality", &GallerySettings::JpegQuality,       85,            {1, 100},   16, "SpinEdit1", "TrackBar1"),
    Text(u"ResultName",    &GallerySettings::ResultName,        u"index.html",             17, "Edit2"),
    Text(u"ResultDir",     &GallerySettings::ResultDir,         u"lowsrc",                 18, "Edit3"),
    Text(u"SizePrefix",    &GallerySettings::SizePrefix,        u"Kb",                     19, "Edit4"),
    Text(u"BodyText",      &GallerySettings::BodyText,          kBodyText,                 20, "editbody"),
    Choice(u"SortMode",    &GallerySettings::SortMode,          0,             {0, 4},     21, "SortMode"),
    Text(u"StartText",     &GallerySettings::StartText,         u"",                       22, "editfont1"),
    Text(u"Endtext",       &GallerySettings::Endtext,           u"",                       23, "editfont2"),
    Window(u"MainWindowXPos", SettingKind::WindowLeft),
    Window(u"MainWindowYPos", SettingKind::WindowTop),
    Flag(u"radio3-4",      &GallerySettings::CaptionsInTitle,   true,                      24, "RadioButton3", "RadioButton4"),
    Flag(u"imageadd",      &GallerySettings::CaptionUnderImage, false,                     25, "imageadd"),
    Flag(u"usepodpis",     &GallerySettings::UseCaptions,       false,                     27, "CheckBox7"),
    Number(u"TD",          &GallerySettings::CellWidth,         175,           {25, 1024}, 26, "td"),
    Extra(u"LazyLoading",     &GallerySettings::LazyLoading,                               28, "LazyLoading"),
    Extra(u"HiDpiThumbnails", &GallerySettings::HiDpiThumbnails,                           29, "HiDpiThumbnails"),
    Extra(u"PopupEscape",     &GallerySettings::PopupEscape,                               30, "PopupEscape"),
    Extra(u"ConvertAll",      &GallerySettings::ConvertAll,                                31, "ConvertAll"),
    Extra(u"Albums",          &GallerySettings::Albums,                                    32, "Albums"),
    Extra(u"OtherFormats",    &GallerySettings::OtherFormats,                              33, "OtherFormats"),
};
// clang-format on

}  // namespace settingrows

using settingrows::kSettings;

// The number of rows that are fields of GallerySettings.
inline constexpr std::size_t kFieldCount = [] {
    std::size_t count = 0;
    for (const Setting& row : kSettings) count += row.isField() ? 1 : 0;
    return count;
}();

// The fields in the order LoadProfile reads and stores them.
inline constexpr std::array<const Setting*, kFieldCount> kReadOrder = [] {
    std::array<const Setting*, kFieldCount> order{};
    for (const Setting& row : kSettings)
        if (row.isField()) order[static_cast<std::size_t>(row.readStep - 1)] = &row;
    return order;
}();

// The place of a row in kSettings.
inline std::size_t SettingIndex(const Setting& row) {
    return static_cast<std::size_t>(&row - std::data(kSettings));
}

// Brings every integer field into its range.
void Normalize(GallerySettings& settings);

}  // namespace brovanta
