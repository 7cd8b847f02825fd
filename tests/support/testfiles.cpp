/*
 * Reads, writes, lists and removes files for tests, through Qt where a name is text and through
 * POSIX calls where it may be bytes that no QString could carry unchanged. Failures come back as
 * false or an empty result. The byte-name functions share one path builder, and the scratch
 * folder's destructor clears whatever they left in it.
 */
#include "testfiles.h"

#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

namespace brovanta {

QByteArray ReadBytes(const QString& path) {
    if (!QFileInfo(path).isFile()) return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // QFile buffers writes, so a full disk may show only at the flush.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

namespace {
QByteArray PathBytes(const QString& folder, const QByteArray& name) {
    // Only the folder is encoded; the name's bytes go in untouched.
    return QFile::encodeName(folder) + '/' + name;
}
}  // namespace

bool WriteBytesAtName(const QString& folder, const QByteArray& name, const QByteArray& bytes) {
    const int fd = ::open(PathBytes(folder, name).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool whole = ::write(fd, bytes.constData(), bytes.size()) == bytes.size();
    // Close comes first in the test so that a short write still releases the descriptor.
    return ::close(fd) == 0 && whole;
}

QByteArray ReadBytesAtName(const QString& folder, const QByteArray& name) {
    // Without O_NONBLOCK, opening a fifo that has no writer would block.
    const int fd = ::open(PathBytes(folder, name).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return {};
    QByteArray bytes;
    char buffer[65536];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, got);
    ::close(fd);
    return bytes;
}

ScratchFolder::ScratchFolder() {
    // Leaves the removal to the destructor below.
    dir_.setAutoRemove(false);
}

ScratchFolder::~ScratchFolder() {
    if (!dir_.isValid()) return;
    // Children before their folder; links removed, never followed.
    ::nftw(
        QFile::encodeName(dir_.path()).constData(),
        [](const char* path, const struct stat*, int kind, FTW*) {
            // FTW_DEPTH reports a folder as FTW_DP after its contents, when rmdir can succeed.
            if (kind == FTW_DP)
                ::rmdir(path);
            else
                ::unlink(path);
            return 0;  // on with the rest
        },
        16, FTW_DEPTH | FTW_PHYS);
}

void WaitForTheFileClockToPass(const QString& folder) {
    qint64 newest = 0;
    const QByteArray path = QFile::encodeName(folder);
    if (DIR* dir = ::opendir(path.constData())) {
        while (const dirent* e = ::readdir(dir)) {
            struct stat st {};
            if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            // Nanoseconds since the epoch: 5 s and 20 ns give 5000000020. The "." entry counts
            // too, so the folder's own stamps are included.
            newest = std::max({newest, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
                               st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec});
        }
        ::closedir(dir);
    }
    for (;;) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        // An equal time is still the same tick, hence strictly greater. If the folder did not
        // open, newest is 0 and this returns at once.
        if (now.tv_sec * 1000000000LL + now.tv_nsec > newest) return;
    }
}

QList<QByteArray> NamesIn(const QString& folder) {
    QList<QByteArray> names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..") names.append(name);
    }
    ::closedir(dir);
    // readdir promises no order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace brovanta
