/*
 * Works out the rows of a folder list and the drive a path lies on, cutting and comparing paths as
 * text. The roots gathered from the mounted volumes are what the drive lookup takes as input.
 * Nothing is kept between calls except two constant tables.
 */
#include "folderbrowser.h"

#include <QSet>
#include <QStorageInfo>
#include <algorithm>

#include "filenames.h"
#include "folderlisting.h"

namespace brovanta {

QList<FolderRow> FolderRows(const QString& path) {
    // Levels are cut from the path as text and sub-folders read by their bytes: a level
    // whose name is not UTF-8 is shown as it reads and keeps the path that reaches it.
    QList<FolderRow> rows;
    const QString clean = AbsoluteCleanPath(path);
    rows.append({QStringLiteral("/"), QStringLiteral("/"), 0, true});
    QString level;
    // For "/a/b" the rows are "/" at 0, "/a" at 1 and "/a/b" at 2, which leaves 3 for the
    // sub-folders.
    int depth = 1;
    for (const QString& name : clean.split(u'/', Qt::SkipEmptyParts)) {
        level += u'/' + name;
        rows.append({level, DisplayName(name), depth++, true});
    }
    // The root already ends in a slash; adding another would give "//usr".
    const QString prefix = clean.endsWith(u'/') ? clean : clean + u'/';
    for (const QString& sub : ListSubfolders(clean))
        rows.append({prefix + sub, DisplayName(sub), depth, false});
    return rows;
}

QString QtReachableFolder(const QString& path) {
    QString reachable;
    for (const QString& name : path.split(u'/', Qt::SkipEmptyParts)) {
        if (!IsUtf8Name(name)) break;
        reachable += u'/' + name;
    }
    return reachable.isEmpty() ? QStringLiteral("/") : reachable;
}

QStringList MountedDriveRoots() {
    static const QSet<QByteArray> pseudo = {
        "proc",        "sysfs",          "devtmpfs",   "devpts",    "cgroup",
        "cgroup2",     "securityfs",     "pstore",     "debugfs",   "tracefs",
        "configfs",    "fusectl",        "mqueue",     "hugetlbfs", "bpf",
        "autofs",      "binfmt_misc",    "rpc_pipefs", "nsfs",      "efivarfs",
        "selinuxfs",   "overlay",        "squashfs",   "ramfs",     "tmpfs",
        "fuse.portal", "fuse.gvfsd-fuse"};
    static const QStringList systemFolders = {QStringLiteral("/proc"), QStringLiteral("/sys"),
                                              QStringLiteral("/dev"), QStringLiteral("/run"),
                                              QStringLiteral("/snap")};
    QStringList roots{QStringLiteral("/")};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || pseudo.contains(volume.fileSystemType())) continue;
        const QString root = volume.rootPath();
        const bool system =
            std::any_of(systemFolders.begin(), systemFolders.end(), [&](const QString& folder) {
                // The added slash keeps a volume at "/devices" from counting as part of "/dev".
                return root == folder || root.startsWith(folder + u'/');
            });
        // Two volumes can be mounted at one place, and "/" is in the list from the start, hence
        // the check for duplicates.
        if (!system && !roots.contains(root)) roots.append(root);
    }
    std::sort(roots.begin(), roots.end());
    return roots;
}

QString DriveOf(const QStringList& roots, const QString& path) {
    QString best;
    for (const QString& root : roots) {
        // With roots "/", "/mnt" and "/mnt/usb", the path "/mnt/usb/x" is held by all three and
        // the longest wins, while "/mnt2" falls to "/". When no root holds the path the result is
        // empty.
        const bool holds = root == QStringLiteral("/") || path == root ||
                           path.startsWith(root.endsWith(u'/') ? root : root + u'/');
        if (holds && root.size() > best.size()) best = root;
    }
    return best;
}

}  // namespace brovanta
