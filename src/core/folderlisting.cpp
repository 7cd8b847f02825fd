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
#include "files.h"

namespace brovanta {

QStringList ListSubfolders(const QString& folder) {
    // Followed, so a link to a folder is a folder to open, as any file manager shows it.
    return ListVisibleEntries(
               folder, [](const QString&, const struct stat& st) { return S_ISDIR(st.st_mode); })
        .value_or(QStringList());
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
