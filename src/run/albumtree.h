#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <optional>
#include <vector>

#include "folderhandle.h"

namespace brovanta {

// One folder of an album tree: the run's folder itself, or a folder below it that holds
// a photo, in itself or further down.
struct Album {
    QString path;               // held, relative to the run's folder; empty for the run's folder
    QString name;               // the folder's own name, held
    int parent = -1;            // the album whose page links here; -1 for the top one
    std::vector<int> children;  // the sub-albums, in the order the tree's run takes
    QStringList photos;         // held names, as the folder lists them
    int photosBelow = 0;        // photos in the album and in every album below it
    qint64 stamp = 0;           // the folder's last write, milliseconds since the epoch
    int subtreeEnd = 0;         // albums [own index, subtreeEnd) are this one and below
    // The walk saw a temporary file that a write left in the folder; true for a folder it
    // didn't list, so that a run looks for them there itself.
    bool temporariesSeen = true;
};

// A folder tree as albums, the top one first and every album before the ones below it
// (each album's sub-albums follow it in their order, each with its own below it).
struct AlbumTree {
    std::vector<Album> albums;
    // Links to folders, which are never followed: "path → where it leads", as people
    // read them, in the order the walk met them.
    QStringList linksNotFollowed;
    // Files the walk's leftOutMask takes and its photo mask doesn't, as paths relative to
    // the run's folder, held, in the order the walk met them.
    QStringList filesLeftOut;
    // Folders in an album's thumbnail folder that hold photos, which are in no album
    // (paths relative to the run's folder, held), in the order the walk met them.
    QStringList photosInThumbnailFolders;

    int photoCount() const { return albums.empty() ? 0 : albums.front().photosBelow; }
};

// What the walk needs to know of the run.
struct AlbumWalk {
    QString photoMask = QStringLiteral("*.jpg");  // which files are photos
    QString leftOutMask;  // files it takes that aren't photos are noted; empty: none are
    QString resultDir;    // each album's own thumbnail folder
    int sortMode = 0;     // orders sub-albums as photos: by name, or by the folder's time
    // The top album's photos as the run was given them; otherwise they are listed.
    std::optional<QStringList> topPhotos;
    // Set when the walk's answer is no longer wanted: it stops at the next folder and
    // gives an empty tree.
    const std::atomic<bool>* abandoned = nullptr;
};

// The tree below the folder held open as `top`, walked without recursion: every folder
// below it is an album when it holds a photo, in itself or further down. Hidden folders,
// each album's thumbnail folder from its first level down (the photos found there are
// noted) and links to folders are not albums; links are never followed, so the walk
// can't loop or leave the tree, and a folder reached a second time (a bind mount) is
// taken once. Nothing is written. A folder that can't be listed throws Failure naming it.
AlbumTree WalkAlbumTree(const FolderHandle& top, const AlbumWalk& walk);

// The tree of the run's folder alone, whose photos are `photos`.
AlbumTree SingleAlbum(const FolderHandle& top, const QStringList& photos);

// Opens the album's folder from the run's folder, one level at a time and never through
// a link. Throws Failure naming the folder when it can't.
FolderHandle OpenAlbumFolder(const FolderHandle& top, const QString& path);

}  // namespace brovanta
