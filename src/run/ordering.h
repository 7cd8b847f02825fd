#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <vector>

#include "folderhandle.h"

namespace brovanta {

// A photo's name with its last-write time, for ordering by time.
struct PhotoRecord {
    QString FileName;
    qint64 Stamp = 0;  // milliseconds since the epoch; compared as a number
};

// Looks the photo up by its exact name in `folder`; a photo that is gone gets stamp 0.
PhotoRecord TakeRecord(const QDir& folder, const QString& name);
PhotoRecord TakeRecord(const FolderHandle& folder, const QString& name);

// Rearranges names (and, for the time modes, records) as sortMode asks:
// 0/-1 nothing, 1 names greatest first, 2 names least first,
// 3 stamps greatest first, 4 stamps least first.
void OrderPhotos(int sortMode, QStringList& photoNames, std::vector<PhotoRecord>& records);

// The selection procedure: among equal keys the one found first wins.
void OrderByName(QStringList& names, bool greatestFirst);
void OrderByStamp(std::vector<PhotoRecord>& records, bool greatestFirst);

}  // namespace brovanta
