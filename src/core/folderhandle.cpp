/*
 * Holds a folder open by its descriptor and looks up, reads, lists and cleans up what is in it
 * through that descriptor, with the path kept beside it as text for messages and longer paths.
 * TryOpen starts from a path; openSubfolder and openBelow go down from a handle without following
 * links, and each handle closes its own descriptor. Failed lookups come back as an empty value,
 * while Open, duplicate and readFile throw. The rest handles the limit of open files, temporary
 * names and paths.
 */
#include "folderhandle.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

#include "failure.h"
#include "filenames.h"
#include "files.h"
#include "runmessages.h"

namespace brovanta {
namespace {

QString ErrorText(int error) {
    return qt_error_string(error);
}

constexpr qint64 kNs = 1000000000;

// Seconds and nanoseconds become one count: 2 s and 5 ns give 2000000005. The status change time
// is kept too, because setting a file's modification time back still moves it.
FileIdentity IdentityOf(const struct stat& st) {
    return FileIdentity{.size = st.st_size,
                        .modifiedNs = st.st_mtim.tv_sec * kNs + st.st_mtim.tv_nsec,
                        .changedNs = st.st_ctim.tv_sec * kNs + st.st_ctim.tv_nsec,
                        .inode = st.st_ino,
                        .device = st.st_dev};
}

}  // namespace

FolderHandle::~FolderHandle() {
    if (fd_ >= 0) ::close(fd_);
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    // Without this test, a handle assigned to itself would close the descriptor it goes on
    // holding.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

std::optional<FolderHandle> FolderHandle::TryOpen(const QString& path) {
    // Close-on-exec matters for the lock too: a started program that inherited the descriptor
    // could keep the folder locked after this handle is gone.
    const int fd = ::open(DiskName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    return FolderHandle(fd, path);
}

FolderHandle FolderHandle::Open(const QString& path) {
    std::optional<FolderHandle> folder = TryOpen(path);
    if (!folder)
        throw Failure(RunMessages::tr("Не удаётся открыть %1: %2")
                          .arg(NameForMessage(path), ErrorText(errno)));
    return std::move(*folder);
}

std::optional<FolderHandle> FolderHandle::openSubfolder(const QString& name) const {
    // O_NOFOLLOW guards only the last part of a path, so `name` must be a single level: in "a/b" a
    // link at "a" would be followed.
    const int fd =
        ::openat(fd_, DiskName(name).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    return FolderHandle(fd, filePath(name));
}

std::optional<FolderHandle> FolderHandle::openBelow(const QString& relativePath) const {
    // One lookup for all levels where the kernel can refuse a link at any of them.
    open_how how{};
    how.flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    // The first flag covers the levels that O_NOFOLLOW leaves out; the second refuses an absolute
    // path or a ".." that climbs above this folder.
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH;
    const int fd = static_cast<int>(
        ::syscall(SYS_openat2, fd_, DiskName(relativePath).constData(), &how, sizeof how));
    if (fd >= 0) return FolderHandle(fd, filePath(relativePath));
    // These two errors are taken to mean that the call is unavailable; another one, such as ELOOP
    // for a link, is the answer.
    if (errno != ENOSYS && errno != EPERM) return std::nullopt;
    // An older kernel, or a sandbox that refuses the call: a level at a time.
    FolderHandle folder = duplicate();
    for (const QString& level : relativePath.split(u'/', Qt::SkipEmptyParts)) {
        std::optional<FolderHandle> next = folder.openSubfolder(level);
        if (!next) return std::nullopt;
        // For "a/b/c" this holds a, then b, then c; the assignment closes the upper level once the
        // lower one is open.
        folder = std::move(*next);
    }
    return folder;
}

FolderHandle FolderHandle::duplicate() const {
    // Both descriptors share one open file description, so a lock taken through either belongs to
    // both and lasts until the two are closed.
    const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        throw Failure(RunMessages::tr("Не удаётся открыть %1: %2")
                          .arg(NameForMessage(path_), ErrorText(errno)));
    return FolderHandle(fd, path_);
}

bool FolderHandle::lockExclusively() const {
    return ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

QString FolderHandle::filePath(const QString& name) const {
    if (path_.isEmpty() || path_.endsWith(u'/')) return path_ + name;
    return path_ + u'/' + name;
}

EntryKind FolderHandle::kindOf(const QString& name) const {
    struct stat st {};
    if (::fstatat(fd_, DiskName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return EntryKind::Missing;
    if (S_ISLNK(st.st_mode)) return EntryKind::Link;
    if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
    if (S_ISREG(st.st_mode)) return EntryKind::File;
    return EntryKind::Other;
}

namespace {

QString ReadLink(int folder, const QString& name) {
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length =
        ::readlinkat(folder, DiskName(name).constData(), target.data(), target.size());
    if (length < 0) return {};
    target.truncate(length);
    return NameFromDisk(target);
}

}  // namespace

QString FolderHandle::linkTarget(const QString& name) const {
    return ReadLink(fd_, name);
}

QString LinkTarget(const QString& path) {
    return ReadLink(AT_FDCWD, path);
}

QString FolderHandle::whereLinkLeads(const QString& name) const {
    const QString target = linkTarget(name);
    const QString from = target.startsWith(u'/') ? target : filePath(target);
    const QString canonical = CanonicalPath(from);
    if (!canonical.isEmpty()) return canonical;
    // A link that leads nowhere: the folder it would lead into, resolved, and its last name.
    const qsizetype slash = from.lastIndexOf(u'/');
    const QString folder = slash > 0 ? CanonicalPath(from.left(slash)) : QString();
    // If /p/l leads to /q and x.jpg is missing there, "/p/l/x.jpg" gives "/q" plus "/x.jpg", the
    // slash coming with the slice. When the folder can't be resolved either, the path stays as it
    // was built.
    return folder.isEmpty() ? from : folder + from.sliced(slash);
}

std::optional<FileIdentity> FolderHandle::identify(const QString& name, bool followLink) const {
    struct stat st {};
    if (::fstatat(fd_, DiskName(name).constData(), &st, followLink ? 0 : AT_SYMLINK_NOFOLLOW) !=
            0 ||
        !S_ISREG(st.st_mode))
        return std::nullopt;
    return IdentityOf(st);
}

std::optional<RegularFileFacts> FolderHandle::regularFile(const QString& name) const {
    const auto id = identify(name, /*followLink=*/true);
    if (!id) return std::nullopt;
    return RegularFileFacts{id->size, id->modifiedNs / 1000000};
}

int FolderHandle::openForReading(const QString& name) const {
    // Non-blocking, so that a fifo put in a photo's place never waits for a writer; the
    // flag means nothing to a regular file.
    const int fd = ::openat(fd_, DiskName(name).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISREG(st.st_mode) ? errno : EINVAL;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

QByteArray FolderHandle::readFile(const QString& name, qint64 maxBytes) const {
    return ReadOpenFile(
        ::openat(fd_, DiskName(name).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK),
        filePath(name), maxBytes);
}

bool FolderHandle::makeSubfolder(const QString& name) const {
    return ::mkdirat(fd_, DiskName(name).constData(), 0777) == 0;
}

bool FolderHandle::sameFolderAs(const FolderHandle& other) const {
    struct stat a {
    }, b{};
    // Inode numbers repeat across devices, hence both are compared. A handle that isn't open fails
    // fstat and matches nothing, itself included.
    return ::fstat(fd_, &a) == 0 && ::fstat(other.fd_, &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

bool FolderHandle::forEachEntry(const std::function<void(const char*, unsigned char)>& take) const {
    // A listing of its own, read straight from the kernel: a directory stream would take
    // and give back a large buffer for every folder, and look the folder up twice more.
    const int fd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    alignas(8) char buffer[8192];
    bool whole = true;
    for (;;) {
        // Gives the number of bytes filled with records, 0 at the end. Entries are handed over
        // block by block, so `take` may have had some before a later call fails.
        const long got = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            whole = false;
            break;
        }
        for (long at = 0; at < got;) {
            struct Entry {  // the kernel's linux_dirent64
                std::uint64_t inode;
                std::int64_t next;
                unsigned short length;
                unsigned char type;
                char name[1];
            };
            const auto* entry = reinterpret_cast<const Entry*>(buffer + at);
            // The name runs past its one declared character to a closing zero. It lies in the
            // buffer that the next call overwrites, so `take` must copy what it keeps.
            take(entry->name, entry->type);
            at += entry->length;
        }
    }
    const int error = errno;
    ::close(fd);
    errno = error;
    return whole;
}

// A matching name and type are enough for removal, with no look at the file's age, so no write may
// be under way in the folder meanwhile.
void FolderHandle::removeStrayTemporaries() const {
    forEachEntry([this](const char* name, unsigned char type) {
        if (!IsTemporaryFileName(name)) return;
        // Only what a write leaves: a file, never a folder of that name.
        bool leftByWrite = type == DT_REG || type == DT_LNK;
        if (type == DT_UNKNOWN) {
            struct stat st {};
            leftByWrite = ::fstatat(fd_, name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                          (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
        }
        if (leftByWrite) ::unlinkat(fd_, name, 0);
    });
}

OpenFileLimitRaised::OpenFileLimitRaised() {
    rlimit now{};
    if (::getrlimit(RLIMIT_NOFILE, &now) != 0) {
        limit_ = 1024;  // what a system gives a program unless told otherwise
        return;
    }
    // RLIM_INFINITY has all its bits set and would turn into -1 as a qint64, hence INT_MAX.
    limit_ = now.rlim_cur == RLIM_INFINITY ? INT_MAX : qint64(now.rlim_cur);
    if (now.rlim_cur == now.rlim_max) return;
    rlimit raised = now;
    raised.rlim_cur = now.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) != 0) return;
    // Set only once the limit is raised: from 1024 soft and 4096 hard, limit() gives 4096 and the
    // destructor goes back to 1024.
    softBefore_ = limit_;
    limit_ = raised.rlim_cur == RLIM_INFINITY ? INT_MAX : qint64(raised.rlim_cur);
}

OpenFileLimitRaised::~OpenFileLimitRaised() {
    if (softBefore_ < 0) return;
    rlimit now{};
    if (::getrlimit(RLIMIT_NOFILE, &now) != 0) return;
    now.rlim_cur = rlim_t(softBefore_);
    ::setrlimit(RLIMIT_NOFILE, &now);
}

int OpenFileCount() {
    // Every entry of the process's own descriptor folder but ".", ".." and the listing's.
    const std::optional<FolderHandle> fds = FolderHandle::TryOpen(QStringLiteral("/proc/self/fd"));
    if (!fds) return 0;
    int count = 0;
    fds->forEachEntry([&](const char* name, unsigned char) {
        if (name[0] != '.') ++count;
    });
    // With only descriptors 0, 1 and 2 open before, five names are counted and 3 is returned; the
    // lower bound covers a failed listing.
    return std::max(0, count - 2);  // the folder's handle and its listing's
}

QString TemporaryFileName(quint32 random) {
    // Lower-case hex padded with zeros: 31 gives ".brovanta-0000001f.tmp", and any value gives 22
    // characters.
    return QStringLiteral(".brovanta-%1.tmp").arg(random, 8, 16, QChar(u'0'));
}

bool IsTemporaryFileName(QStringView name) {
    static const QString prefix = QStringLiteral(".brovanta-");
    static const QString suffix = QStringLiteral(".tmp");
    constexpr int kDigits = 8;
    // The exact length keeps the slice below in range and leaves no room for the prefix and suffix
    // to overlap.
    if (name.size() != prefix.size() + kDigits + suffix.size() || !name.startsWith(prefix) ||
        !name.endsWith(suffix))
        return false;
    for (QChar c : name.sliced(prefix.size(), kDigits))
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
    return true;
}

bool IsTemporaryFileName(const char* diskName) {
    // An empty name stops at the first test, before its second byte is read. Latin-1 makes one
    // character of each byte, so the length is checked in bytes.
    return diskName[0] == '.' && diskName[1] == 'b' &&
           IsTemporaryFileName(QString::fromLatin1(diskName));
}

PathParts SplitPath(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0) return {QStringLiteral("."), path};
    // In "/a" the slash is at 0, and keeping at least one character makes the folder "/" instead
    // of empty. "a/" gives "a" and an empty name.
    return {path.left(std::max<qsizetype>(slash, 1)), path.sliced(slash + 1)};
}

QString CanonicalPath(const QString& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(
        ::realpath(DiskName(path).constData(), nullptr), &std::free);
    return resolved ? NameFromDisk(resolved.get()) : QString();
}

}  // namespace brovanta
