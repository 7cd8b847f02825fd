#include "albumtree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <set>
#include <utility>

#include "failure.h"
#include "filenames.h"
#include "files.h"
#include "galleryfolders.h"
#include "ordering.h"
#include "otherformats.h"
#include "runmessages.h"

namespace brovanta {
namespace {

[[noreturn]] void ThrowUnlistable(const QString& path, int error) {
    throw Failure(RunMessages::tr("Не удаётся прочитать содержимое папки %1: %2")
                      .arg(NameForMessage(path), qt_error_string(error)));
}

struct FolderFacts {
    std::pair<quint64, quint64> identity;  // device, inode
    qint64 stampMs = 0;
};

FolderFacts FactsOf(const FolderHandle& folder) {
    struct stat st {};
    if (::fstat(folder.fd(), &st) != 0) ThrowUnlistable(folder.path(), errno);
    return {{st.st_dev, st.st_ino},
            qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000};
}

QString JoinPath(const QString& folder, const QString& name) {
    return folder.isEmpty() ? name : folder + u'/' + name;
}

// A folder as the walk found it, before it is known whether it is an album.
struct Found {
    Album album;
    std::vector<int> subfolders;  // in the listing's order
};

// One folder being walked: its handle stays open while the folders below it are.
struct Frame {
    FolderHandle folder;
    int found = 0;
    QStringList subfolders;
    qsizetype next = 0;
};

using Identity = std::pair<quint64, quint64>;

// What the walk takes from each folder it lists, and where it notes what it met.
struct Listing {
    QRegularExpression photos;
    std::optional<QRegularExpression> leftOut;
    QString thumbnailLevel;
    // The run's own folders below the thumbnail folder's first level, relative to it:
    // the thumbnail folder and its 2x and web ("" when the first level is the folder).
    QStringList ownFolders;
    const std::set<Identity>& seen;  // the albums' folders found so far
    AlbumTree& tree;
    const std::atomic<bool>* abandoned;
};

// The folders below `folder` to look into: real folders, hidden ones left out.
QStringList SubfoldersOf(const FolderHandle& folder) {
    QStringList names;
    // A folder with no folder in it has two links, its name and its "." (a file system
    // that keeps no count says 1): a folder of thousands of thumbnails isn't listed to
    // find none.
    struct stat st {};
    if (::fstat(folder.fd(), &st) == 0 && st.st_nlink == 2) return names;
    folder.forEachEntry([&](const char* name, unsigned char type) {
        if (name[0] == '.') return;
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(folder.fd(), name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
            type = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
        }
        if (type == DT_DIR) names << NameFromDisk(name);
    });
    names.sort();
    return names;
}

// No folder at or below an album's thumbnail folder's first level is an album: the run
// writes there, and the thumbnails in it and in its 2x and web are named as the photos
// are. A photo anywhere else there is in no album, so each folder holding one (or that
// can't be listed) is noted, for the run to name at its end. Links are not followed.
void NotePhotosInThumbnailFolder(const Listing& listing, FolderHandle first,
                                 const QString& firstPath) {
    struct Pending {
        FolderHandle folder;
        QString below;  // relative to the first level; empty for it
    };
    std::vector<Pending> pending;
    pending.push_back({std::move(first), {}});
    std::set<Identity> seen;
    while (!pending.empty()) {
        if (listing.abandoned && listing.abandoned->load(std::memory_order_relaxed)) return;
        Pending at = std::move(pending.back());
        pending.pop_back();
        const QString path = at.below.isEmpty() ? firstPath : firstPath + u'/' + at.below;
        QStringList subfolders;
        if (listing.ownFolders.contains(at.below)) {
            // The run's own files: only the folders among them are looked at.
            subfolders = SubfoldersOf(at.folder);
        } else {
            const std::optional<std::vector<FolderEntry>> entries = ListFolderEntries(at.folder);
            if (!entries) {
                listing.tree.photosInThumbnailFolders << path;
                continue;
            }
            bool photos = false;
            for (const FolderEntry& entry : *entries) {
                if (entry.leadsToFile && listing.photos.match(entry.shown).hasMatch())
                    photos = true;
                if (entry.kind == EntryKind::Folder) subfolders << entry.held;
            }
            if (photos) listing.tree.photosInThumbnailFolders << path;
        }
        for (auto it = subfolders.crbegin(); it != subfolders.crend(); ++it) {
            std::optional<FolderHandle> folder = at.folder.openSubfolder(*it);
            if (!folder) continue;  // gone, or swapped for a link, since it was listed
            struct stat st {};
            if (::fstat(folder->fd(), &st) != 0) continue;
            const Identity identity{st.st_dev, st.st_ino};
            if (listing.seen.count(identity) || !seen.insert(identity).second) continue;
            pending.push_back(
                {std::move(*folder), at.below.isEmpty() ? *it : at.below + u'/' + *it});
        }
    }
}

// Lists one folder: its photos into `album`, the folders to walk into `subfolders`.
void ListFolder(const Listing& listing, const FolderHandle& folder, const QString& path,
                bool listPhotos, Album& album, QStringList& subfolders) {
    album.temporariesSeen = false;
    std::optional<std::vector<FolderEntry>> entries =
        ListFolderEntries(folder, &album.temporariesSeen);
    if (!entries) ThrowUnlistable(folder.path(), errno);
    for (const FolderEntry& entry : *entries) {
        if (entry.leadsToFile) {
            if (listing.photos.match(entry.shown).hasMatch()) {
                if (listPhotos) album.photos << entry.held;
            } else if (listing.leftOut && listing.leftOut->match(entry.shown).hasMatch()) {
                listing.tree.filesLeftOut << JoinPath(path, entry.held);
            }
        }
        if (!entry.leadsToFolder) continue;
        if (entry.held == listing.thumbnailLevel) {
            if (entry.kind == EntryKind::Folder)
                if (std::optional<FolderHandle> first = folder.openSubfolder(entry.held))
                    NotePhotosInThumbnailFolder(listing, std::move(*first),
                                                JoinPath(path, entry.held));
            continue;
        }
        if (entry.kind == EntryKind::Link) {
            listing.tree.linksNotFollowed
                << QStringLiteral("%1 → %2").arg(NameForMessage(JoinPath(path, entry.held)),
                                                 NameForMessage(folder.whereLinkLeads(entry.held)));
            continue;
        }
        subfolders << entry.held;
    }
}

// The sub-albums in the order the photos of a page take: by name, by the folder's time,
// or as listed.
void OrderChildren(std::vector<int>& children, const std::vector<Found>& found, int sortMode) {
    QStringList names;
    std::vector<PhotoRecord> records;
    for (int child : children) {
        names << found[child].album.name;
        records.push_back({found[child].album.name, found[child].album.stamp});
    }
    OrderPhotos(sortMode, names, records);
    std::vector<int> ordered;
    ordered.reserve(children.size());
    std::vector<char> used(children.size(), 0);
    for (const QString& name : names)
        for (std::size_t i = 0; i < children.size(); ++i)
            if (!used[i] && found[children[i]].album.name == name) {
                used[i] = 1;
                ordered.push_back(children[i]);
                break;
            }
    children = std::move(ordered);
}

}  // namespace

AlbumTree WalkAlbumTree(const FolderHandle& top, const AlbumWalk& walk) {
    AlbumTree tree;
    std::vector<Found> found;
    std::set<Identity> seen;
    Listing listing{PhotoPattern(walk.photoMask), std::nullopt, {}, {}, seen, tree, walk.abandoned};
    if (!walk.leftOutMask.isEmpty()) listing.leftOut = PhotoPattern(walk.leftOutMask);
    QStringList levels;
    for (const QString& level : walk.resultDir.split(u'/', Qt::SkipEmptyParts))
        if (level != u".") levels << level;
    if (!levels.isEmpty()) {
        listing.thumbnailLevel = levels.takeFirst();
        const QString thumbs = levels.join(u'/');
        const auto below = [&](const char16_t* name) {
            return thumbs.isEmpty() ? QString::fromUtf16(name)
                                    : thumbs + u'/' + QString::fromUtf16(name);
        };
        listing.ownFolders = {thumbs, below(kFinerFolderName), below(kWebCopyFolderName)};
    }

    // The folders being walked, the deepest last: one open handle per level.
    std::vector<Frame> frames;
    {
        Found root;
        root.album.name = top.path().section(u'/', -1);
        const FolderFacts facts = FactsOf(top);
        root.album.stamp = facts.stampMs;
        seen.insert(facts.identity);
        Frame frame{top.duplicate(), 0, {}, 0};
        ListFolder(listing, frame.folder, {}, !walk.topPhotos, root.album, frame.subfolders);
        if (walk.topPhotos) root.album.photos = *walk.topPhotos;
        found.push_back(std::move(root));
        frames.push_back(std::move(frame));
    }
    while (!frames.empty()) {
        if (walk.abandoned && walk.abandoned->load(std::memory_order_relaxed)) return {};
        Frame& frame = frames.back();
        if (frame.next == frame.subfolders.size()) {
            frames.pop_back();
            continue;
        }
        const QString name = frame.subfolders[frame.next++];
        const int parent = frame.found;
        const QString path = JoinPath(found[parent].album.path, name);
        std::optional<FolderHandle> folder = frame.folder.openSubfolder(name);
        if (!folder) {
            // Gone since it was listed, or swapped for something else: not walked.
            if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) continue;
            ThrowUnlistable(frame.folder.filePath(name), errno);
        }
        const FolderFacts facts = FactsOf(*folder);
        if (!seen.insert(facts.identity).second) continue;
        Found next;
        next.album.path = path;
        next.album.name = name;
        next.album.parent = parent;
        next.album.stamp = facts.stampMs;
        Frame below{std::move(*folder), static_cast<int>(found.size()), {}, 0};
        ListFolder(listing, below.folder, path, true, next.album, below.subfolders);
        found[parent].subfolders.push_back(static_cast<int>(found.size()));
        found.push_back(std::move(next));
        frames.push_back(std::move(below));  // `frame` is not used past this point
    }

    // Counts from the deepest up: a folder is found after the one above it.
    for (int i = static_cast<int>(found.size()) - 1; i >= 0; --i) {
        Album& album = found[i].album;
        album.photosBelow += static_cast<int>(album.photos.size());
        if (album.parent >= 0) found[album.parent].album.photosBelow += album.photosBelow;
    }

    // The albums in their order, every one before those below it.
    std::vector<std::pair<int, int>> pending{{0, -1}};  // found index, album parent
    while (!pending.empty()) {
        const auto [index, parent] = pending.back();
        pending.pop_back();
        const int number = static_cast<int>(tree.albums.size());
        Album album = std::move(found[index].album);
        album.parent = parent;
        album.children.clear();
        tree.albums.push_back(std::move(album));
        if (parent >= 0) tree.albums[parent].children.push_back(number);
        std::vector<int> children;
        for (int sub : found[index].subfolders)
            if (found[sub].album.photosBelow > 0) children.push_back(sub);
        OrderChildren(children, found, walk.sortMode);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.emplace_back(*it, number);
    }
    // Each album's own subtree ends where the next album not below it starts.
    for (int i = static_cast<int>(tree.albums.size()) - 1; i >= 0; --i) {
        Album& album = tree.albums[i];
        album.subtreeEnd =
            album.children.empty() ? i + 1 : tree.albums[album.children.back()].subtreeEnd;
    }
    return tree;
}

AlbumTree SingleAlbum(const FolderHandle& top, const QStringList& photos) {
    AlbumTree tree;
    Album album;
    album.name = top.path().section(u'/', -1);
    album.photos = photos;
    album.photosBelow = static_cast<int>(photos.size());
    album.subtreeEnd = 1;
    tree.albums.push_back(std::move(album));
    return tree;
}

FolderHandle OpenAlbumFolder(const FolderHandle& top, const QString& path) {
    if (path.isEmpty()) return top.duplicate();
    if (std::optional<FolderHandle> folder = top.openBelow(path)) return std::move(*folder);
    // Level by level, for the message that names the level that can't be opened.
    FolderHandle folder = top.duplicate();
    for (const QString& level : path.split(u'/', Qt::SkipEmptyParts)) {
        std::optional<FolderHandle> next = folder.openSubfolder(level);
        if (!next && folder.kindOf(level) == EntryKind::Link)
            throw Failure(RunMessages::tr("Папка альбома %1 заменена ссылкой, которая ведёт в %2: "
                                          "альбом через ссылку не записывается.")
                              .arg(NameForMessage(folder.filePath(level)),
                                   NameForMessage(folder.whereLinkLeads(level))));
        if (!next)
            throw Failure(RunMessages::tr("Не удаётся открыть папку альбома %1: %2")
                              .arg(NameForMessage(folder.filePath(level)), qt_error_string(errno)));
        folder = std::move(*next);
    }
    return folder;
}

}  // namespace brovanta
