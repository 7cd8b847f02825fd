#pragma once

#include <QString>
#include <vector>

namespace brovanta {

// One caption entry: a photo's file name (at most 64 characters) and its caption.
struct CaptionEntry {
    QString name;
    QString caption;
};

// The program-wide table of captions. Entry 0 is never written; entries 1.. are the
// photos by position (the wizard) or the pairs of a description file (the loader).
// The table grows as entries are stored or loaded; reading past its end gives empty.
class CaptionTable {
public:
    static constexpr int kNameLength = 64;

    QString GetEntryName(int index) const;
    QString GetEntryCaption(int index) const;
    // name := the first 64 characters of fileName; caption := caption unless empty.
    // Indices below 1 are ignored: entry 0 stays empty.
    void StoreEntry(int index, const QString& fileName, const QString& caption);
    void ClearCaptions();
    // Highest index that may hold an entry, plus one.
    int size() const { return static_cast<int>(entries_.size()); }

    // Writes entries 1..last as pairs of lines; throws Failure naming the path.
    void SaveDescriptionFile(const QString& path, int last) const;
    // Reads pairs into entries 1, 2, ...; later entries keep their values.
    // Throws Failure naming the path when the file cannot be read.
    void LoadDescriptionFile(const QString& path);

private:
    CaptionEntry& entry(int index);
    std::vector<CaptionEntry> entries_ = std::vector<CaptionEntry>(1025);
};

}  // namespace brovanta
