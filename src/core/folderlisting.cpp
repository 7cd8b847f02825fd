#include "folderlisting.h"

#include <QDir>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "filenames.h"

namespace brovanta {

QStringList ListSubfolders(const QString& folder) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(DiskName(folder).constData()), ::closedir);
    if (!dir) return {};
    struct Entry {
        QString held;
        QString shown;
    };
    std::vector<Entry> entries;
    while (const dirent* entry = ::readdir(dir.get())) {
        // Names starting with "." are hidden; "." and ".." are among them.
        if (entry->d_name[0] == '.') continue;
        // Followed, so a link to a folder is a folder to open, as any file manager shows it.
        struct stat st {};
        if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, 0) != 0 || !S_ISDIR(st.st_mode))
            continue;
        Entry e{NameFromDisk(entry->d_name), {}};
        e.shown = DisplayName(e.held);
        entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int byCase = a.shown.compare(b.shown, Qt::CaseInsensitive);
        if (byCase != 0) return byCase < 0;
        return a.shown != b.shown ? a.shown < b.shown : a.held < b.held;
    });
    QStringList names;
    names.reserve(static_cast<qsizetype>(entries.size()));
    for (Entry& e : entries) names.append(std::move(e.held));
    return names;
}

bool IsFolder(const QString& path) {
    struct stat st {};
    return ::stat(DiskName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsOpenableFolder(const QString& path) {
    return IsFolder(path) && ::access(DiskName(path).constData(), R_OK | X_OK) == 0;
}

QString CurrentDirectory() {
    // glibc sizes the buffer itself, so no depth of folders is too deep.
    const std::unique_ptr<char, void (*)(void*)> cwd(::getcwd(nullptr, 0), std::free);
    return cwd ? NameFromDisk(cwd.get()) : QString();
}

bool SetCurrentDirectory(const QString& path) {
    return !path.isEmpty() && ::chdir(DiskName(path).constData()) == 0;
}

QString AbsoluteCleanPath(const QString& path) {
    // Only a leading '/' makes a path absolute: Qt would also take ":name" for one of its
    // resources.
    if (path.startsWith(u'/')) return QDir::cleanPath(path);
    return QDir::cleanPath(CurrentDirectory() + u'/' + path);
}

QUrl LocalFileUrl(const QString& path) {
    return QUrl::fromEncoded(QByteArrayLiteral("file://") + DiskName(path).toPercentEncoding("/"));
}

}  // namespace brovanta
