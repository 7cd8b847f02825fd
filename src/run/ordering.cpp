#include "ordering.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <utility>

#include "filenames.h"
#include "files.h"

namespace brovanta {
namespace {

// The user's locale, without regard to case. The C locale has no collation of its
// own, so it falls back to the root (English) rules that order every script sensibly.
QCollator NameCollator() {
    QLocale locale;
    if (locale.language() == QLocale::C) locale = QLocale(QLocale::English);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    return collator;
}

// Selection order: for each position take the extreme of the rest; an equal key never
// replaces the candidate, so among equal extremes the one found first wins.
template <typename Item, typename Compare>
void SelectionOrder(Item& items, qsizetype n, bool greatestFirst, Compare compare) {
    for (qsizetype i = 0; i + 1 < n; ++i) {
        qsizetype candidate = i;
        for (qsizetype j = i + 1; j < n; ++j) {
            int c = compare(items[j], items[candidate]);
            if (greatestFirst ? c > 0 : c < 0) candidate = j;
        }
        if (candidate != i) std::swap(items[i], items[candidate]);
    }
}

}  // namespace

PhotoRecord TakeRecord(const QDir& folder, const QString& name) {
    PhotoRecord record;
    record.FileName = name;
    if (const auto facts = RegularFile(folder.filePath(name))) record.Stamp = facts->lastWriteMSecs;
    return record;
}

PhotoRecord TakeRecord(const FolderHandle& folder, const QString& name) {
    PhotoRecord record;
    record.FileName = name;
    if (const auto facts = folder.regularFile(name)) record.Stamp = facts->lastWriteMSecs;
    return record;
}

void OrderByName(QStringList& names, bool greatestFirst) {
    const QCollator collator = NameCollator();
    // Names compare as they are shown: an old archive's name by its Windows-1251 reading.
    SelectionOrder(names, names.size(), greatestFirst, [&](const QString& a, const QString& b) {
        return collator.compare(DisplayName(a), DisplayName(b));
    });
}

void OrderByStamp(std::vector<PhotoRecord>& records, bool greatestFirst) {
    // Times compare as numbers, so 2010 never sorts before 2008.
    SelectionOrder(records, static_cast<qsizetype>(records.size()), greatestFirst,
                   [](const PhotoRecord& a, const PhotoRecord& b) {
                       return a.Stamp < b.Stamp ? -1 : (a.Stamp > b.Stamp ? 1 : 0);
                   });
}

void OrderPhotos(int sortMode, QStringList& photoNames, std::vector<PhotoRecord>& records) {
    switch (sortMode) {
        case 1:
            OrderByName(photoNames, true);
            return;
        case 2:
            OrderByName(photoNames, false);
            return;
        case 3:
        case 4: {
            OrderByStamp(records, sortMode == 3);
            const qsizetype n = std::min<qsizetype>(photoNames.size(), records.size());
            for (qsizetype i = 0; i < n; ++i) photoNames[i] = records[i].FileName;
            return;
        }
        default:
            return;  // 0, or no choice: the list's order stays
    }
}

}  // namespace brovanta
