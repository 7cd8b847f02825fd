#include "folderbrowser.h"

#include <QDir>
#include <QSet>
#include <QStorageInfo>
#include <algorithm>

namespace brovanta {

QList<FolderRow> FolderRows(const QString& path) {
    QList<FolderRow> rows;
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    QStringList levels;
    for (QDir dir(clean);;) {
        levels.prepend(dir.absolutePath());
        if (dir.isRoot() || !dir.cdUp()) break;
    }
    for (int i = 0; i < levels.size(); ++i) {
        const QString name = i == 0 ? levels[i] : QDir(levels[i]).dirName();
        rows.append({levels[i], name, i, true});
    }
    const int depth = static_cast<int>(levels.size());
    QDir open(clean);
    const QStringList subs =
        open.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& sub : subs) rows.append({open.filePath(sub), sub, depth, false});
    return rows;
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
                return root == folder || root.startsWith(folder + u'/');
            });
        if (!system && !roots.contains(root)) roots.append(root);
    }
    std::sort(roots.begin(), roots.end());
    return roots;
}

QString DriveOf(const QStringList& roots, const QString& path) {
    QString best;
    for (const QString& root : roots) {
        const bool holds = root == QStringLiteral("/") || path == root ||
                           path.startsWith(root.endsWith(u'/') ? root : root + u'/');
        if (holds && root.size() > best.size()) best = root;
    }
    return best;
}

}  // namespace brovanta
