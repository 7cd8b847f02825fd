#pragma once

#include <QString>
#include <QStringList>

namespace brovanta {

// One row of the folder list: a folder's full path, the text shown and whether it is
// on the path of the open folder (shown open) or one of its sub-folders.
struct FolderRow {
    QString path;
    QString text;
    int depth = 0;
    bool onPath = false;
};

// The rows of the folder list for the open folder `path` (held, filenames.h): the path
// from the root down, one row per level, then its sub-folders, hidden ones left out,
// sorted without regard to case. Each row shows its name as DisplayName reads it and
// keeps the held path. The open folder's row is the last path row.
QList<FolderRow> FolderRows(const QString& path);

// Where Qt's own file dialogs can start for the held folder `path`: the path up to its
// first level whose name is not UTF-8, which Qt could only look for with '?' in it.
QString QtReachableFolder(const QString& path);

// The mounted volumes' roots of real file systems, plus "/", sorted.
QStringList MountedDriveRoots();

// The root among `roots` that holds `path` (the longest that is a prefix of it).
QString DriveOf(const QStringList& roots, const QString& path);

}  // namespace brovanta
