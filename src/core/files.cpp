#include "files.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <functional>
#include <memory>

#include "failure.h"
#include "filenames.h"
#include "runmessages.h"

namespace brovanta {
namespace {

QString ErrorText(int error) {
    return qt_error_string(error);
}

struct CloseFd {
    int fd;
    ~CloseFd() {
        if (fd >= 0) ::close(fd);
    }
};

RegularFileFacts FactsOf(const struct stat& st) {
    return {static_cast<qint64>(st.st_size),
            static_cast<qint64>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000};
}

}  // namespace

qint64 FileClockNowNs() {
    // The kernel stamps files with its coarse clock, which may lag the fine one by a tick.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::optional<RegularFileFacts> RegularFile(const QString& path) {
    struct stat st {};
    // stat follows links: a link to a photo is a photo, a dangling one is nothing.
    if (::stat(DiskName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return FactsOf(st);
}

std::optional<FileIdentity> IdentifyFile(const QString& path, bool followLink) {
    struct stat st {};
    const QByteArray name = DiskName(path);
    const int result = followLink ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st);
    if (result != 0 || !S_ISREG(st.st_mode)) return {};
    constexpr qint64 kNs = 1000000000;
    return FileIdentity{.size = st.st_size,
                        .modifiedNs = st.st_mtim.tv_sec * kNs + st.st_mtim.tv_nsec,
                        .changedNs = st.st_ctim.tv_sec * kNs + st.st_ctim.tv_nsec,
                        .inode = st.st_ino,
                        .device = st.st_dev};
}

bool IsRegularFile(const QString& path) {
    return RegularFile(path).has_value();
}

QString FileSizeText(const QDir& folder, const QString& name) {
    const auto facts = RegularFile(folder.filePath(name));
    return facts ? QString::number(facts->size) : QString();
}

namespace {

// A listed entry: the name held and the name as shown, which the listing sorts by.
struct ListedName {
    QString held;
    QString shown;
};

// By the name as shown without regard to case; names that differ only in case, or only
// in their bytes, still come in one fixed order.
template <typename Entry>
void SortListed(std::vector<Entry>& entries) {
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int byCase = a.shown.compare(b.shown, Qt::CaseInsensitive);
        if (byCase != 0) return byCase < 0;
        return a.shown != b.shown ? a.shown < b.shown : a.held < b.held;
    });
}

// Calls `take` with every entry of the open listing that is not hidden; false, with
// errno set, when the listing breaks off.
bool ForEachVisible(DIR* dir, const std::function<void(const char*)>& take) {
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) return errno == 0;
        // Names starting with "." are hidden; "." and ".." are among them.
        if (entry->d_name[0] == '.') continue;
        take(entry->d_name);
    }
}

}  // namespace

std::optional<QStringList> ListVisibleEntries(
    const QString& folder, const std::function<bool(const QString&, const struct stat&)>& keep) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(DiskName(folder).constData()), ::closedir);
    if (!dir) return std::nullopt;
    std::vector<ListedName> entries;
    const bool whole = ForEachVisible(dir.get(), [&](const char* name) {
        ListedName e{NameFromDisk(name), {}};
        e.shown = DisplayName(e.held);
        struct stat st {};
        if (::fstatat(::dirfd(dir.get()), name, &st, 0) != 0 || !keep(e.shown, st)) return;
        entries.push_back(std::move(e));
    });
    if (!whole) return std::nullopt;
    SortListed(entries);
    QStringList names;
    names.reserve(static_cast<qsizetype>(entries.size()));
    for (ListedName& e : entries) names.append(std::move(e.held));
    return names;
}

std::optional<std::vector<FolderEntry>> ListFolderEntries(const FolderHandle& folder,
                                                          bool* temporariesSeen) {
    const int fd = folder.fd();
    std::vector<FolderEntry> entries;
    const bool whole = folder.forEachEntry([&](const char* name, unsigned char type) {
        // Names starting with "." are hidden; "." and ".." are among them.
        if (name[0] == '.') {
            if (temporariesSeen && IsTemporaryFileName(name)) *temporariesSeen = true;
            return;
        }
        struct stat st {};
        // The listing tells a plain file or folder from a link by itself; only a link, or
        // an entry of a file system that doesn't say, is looked at.
        if (type == DT_REG)
            st.st_mode = S_IFREG;
        else if (type == DT_DIR)
            st.st_mode = S_IFDIR;
        else if (type != DT_UNKNOWN && type != DT_LNK)
            st.st_mode = S_IFIFO;  // a device, fifo or socket: never a photo or an album
        else if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return;  // gone meanwhile
        FolderEntry entry;
        entry.held = NameFromDisk(name);
        entry.shown = DisplayName(entry.held);
        if (S_ISLNK(st.st_mode)) {
            entry.kind = EntryKind::Link;
            // Where it leads is looked at, never entered.
            struct stat target {};
            if (::fstatat(fd, name, &target, 0) == 0) {
                entry.leadsToFolder = S_ISDIR(target.st_mode);
                entry.leadsToFile = S_ISREG(target.st_mode);
            }
        } else {
            entry.kind = S_ISDIR(st.st_mode)   ? EntryKind::Folder
                         : S_ISREG(st.st_mode) ? EntryKind::File
                                               : EntryKind::Other;
            entry.leadsToFolder = S_ISDIR(st.st_mode);
            entry.leadsToFile = S_ISREG(st.st_mode);
        }
        entries.push_back(std::move(entry));
    });
    if (!whole) return std::nullopt;
    SortListed(entries);
    return entries;
}

QRegularExpression PhotoPattern(const QString& mask) {
    QStringList alternatives;
    for (const QString& one : mask.split(u' ', Qt::SkipEmptyParts))
        alternatives << QRegularExpression::wildcardToRegularExpression(one);
    return QRegularExpression(
        alternatives.size() == 1 ? alternatives.front() : u'(' + alternatives.join(u'|') + u')',
        QRegularExpression::CaseInsensitiveOption);
}

QStringList ListPhotos(const QDir& folder, const QString& mask) {
    const QRegularExpression pattern = PhotoPattern(mask);
    // Fifos, sockets, devices and dangling links are system files; folders are no photos.
    std::optional<QStringList> names =
        ListVisibleEntries(folder.path(), [&](const QString& shown, const struct stat& st) {
            return pattern.match(shown).hasMatch() && S_ISREG(st.st_mode);
        });
    if (!names)
        throw Failure(RunMessages::tr("Не удаётся прочитать содержимое папки %1: %2")
                          .arg(NameForMessage(folder.path()), ErrorText(errno)));
    return std::move(*names);
}

bool FileHoldsExactly(const FolderHandle& folder, const QString& name, QByteArrayView bytes) {
    const int fd = ::openat(folder.fd(), DiskName(name).constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
                st.st_size == bytes.size();
    // On the stack: a re-run compares a page for every album, and a large block taken
    // and given back each time costs more than the comparison.
    constexpr qsizetype kChunk = 16 * 1024;
    char chunk[kChunk];
    for (qsizetype at = 0; same && at < bytes.size();) {
        const ssize_t got = ::read(fd, chunk, std::min(kChunk, bytes.size() - at));
        if (got <= 0) {
            same = false;
            break;
        }
        same = QByteArrayView(chunk, got) == bytes.sliced(at, got);
        at += got;
    }
    ::close(fd);
    return same;
}

QByteArray ReadOpenFile(int fd, const QString& path, qint64 maxBytes) {
    const CloseFd file{fd};
    if (file.fd < 0)
        throw Failure(RunMessages::tr("Не удаётся открыть %1: %2")
                          .arg(NameForMessage(path), ErrorText(errno)));
    struct stat st {};
    if (::fstat(file.fd, &st) != 0)
        throw Failure(RunMessages::tr("Не удаётся прочитать %1: %2")
                          .arg(NameForMessage(path), ErrorText(errno)));
    if (!S_ISREG(st.st_mode))
        throw Failure(RunMessages::tr("Не удаётся прочитать %1: это не обычный файл")
                          .arg(NameForMessage(path)));
    const auto tooLarge = [&] {
        return Failure(RunMessages::tr("Не удаётся прочитать %1: файл больше %2 МиБ, "
                                       "больше любой фотографии")
                           .arg(NameForMessage(path))
                           .arg(maxBytes >> 20));
    };
    if (maxBytes >= 0 && st.st_size > maxBytes) throw tooLarge();
    // Read straight into the result; a file that grows meanwhile is read to its end, and
    // no further than the bound.
    QByteArray data(static_cast<qsizetype>(st.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (maxBytes >= 0 && filled > maxBytes) throw tooLarge();
        if (filled == data.size())
            data.resize(maxBytes >= 0 ? std::min<qint64>(data.size() * 2, maxBytes + 1)
                                      : data.size() * 2);
        const ssize_t got = ::read(file.fd, data.data() + filled, data.size() - filled);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            throw Failure(RunMessages::tr("Не удаётся прочитать %1: %2")
                              .arg(NameForMessage(path), ErrorText(errno)));
        }
        filled += got;
    }
    data.truncate(filled);
    return data;
}

QByteArray ReadWholeFile(const QString& path, qint64 maxBytes) {
    // Non-blocking, so that a fifo put in a photo's place never waits for a writer; the
    // flag means nothing to a regular file.
    return ReadOpenFile(::open(DiskName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK), path,
                        maxBytes);
}

FileReplacement::FileReplacement(const QString& path, ReplaceOptions options)
    : path_(path), options_(options) {}

FileReplacement::FileReplacement(const FolderHandle& folder, const QString& name,
                                 ReplaceOptions options)
    : path_(folder.filePath(name)), options_(options), folder_(&folder), name_(name) {}

FileReplacement::~FileReplacement() {
    cancel();
}

bool FileReplacement::fail(const QString& why) {
    error_ = why;
    cancel();
    return false;
}

bool FileReplacement::findFolder() {
    if (folder_ && !ownFolder_) return true;
    // A path of the user's own choosing: its folder is opened as the path says, and a
    // link at the name leads to the file to replace when the options say so.
    QString target = path_;
    if (options_.followLink) {
        struct stat at {};
        if (::lstat(DiskName(path_).constData(), &at) == 0 && S_ISLNK(at.st_mode)) {
            target = CanonicalPath(path_);
            if (target.isEmpty())
                return fail(RunMessages::tr("это ссылка на %1, которого нет")
                                .arg(NameForMessage(LinkTarget(path_))));
        }
    }
    const PathParts parts = SplitPath(target);
    name_ = parts.name;
    std::optional<FolderHandle> opened = FolderHandle::TryOpen(parts.folder);
    if (!opened) return fail(ErrorText(errno));
    ownFolder_ = std::make_unique<FolderHandle>(std::move(*opened));
    folder_ = ownFolder_.get();
    return true;
}

bool FileReplacement::open() {
    cancel();
    error_.clear();
    keptMode_.reset();
    if (!findFolder()) return false;
    const int dir = folder_->fd();
    const QByteArray name = DiskName(name_);
    struct stat at {};
    const bool exists = ::fstatat(dir, name.constData(), &at, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISLNK(at.st_mode)) {
        // A link still here was not to be followed (or changed since): it gives way, and
        // what it leads to keeps every byte.
        if (options_.followLink) return fail(RunMessages::tr("это не обычный файл"));
    } else if (exists) {
        if (S_ISDIR(at.st_mode))
            return fail(RunMessages::tr("на этом месте папка с тем же именем"));
        if (!S_ISREG(at.st_mode)) return fail(RunMessages::tr("это не обычный файл"));
        keptMode_ = at.st_mode & 07777;
        // A rename would pass over a file that its owner made read-only; writing would not.
        if (::faccessat(dir, name.constData(), W_OK, AT_EACCESS) != 0)
            return fail(RunMessages::tr("файл только для чтения"));
    }

    // In place of a file that others may not read, the new one is private until it
    // takes that file's permissions.
    const mode_t mode = keptMode_ ? 0600 : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryName_ = DiskName(TemporaryFileName(QRandomGenerator::global()->generate()));
        // O_EXCL never opens what is there already, a link included.
        fd_ = ::openat(dir, temporaryName_.constData(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd_ >= 0) return true;
        if (errno != EEXIST) break;
    }
    return fail(ErrorText(errno));
}

bool FileReplacement::write(QByteArrayView bytes) {
    if (fd_ < 0) return fail(RunMessages::tr("файл не открыт"));
    // A write cut short reports no reason; the next one, with nothing written, does.
    while (!bytes.isEmpty()) {
        const ssize_t written = ::write(fd_, bytes.data(), static_cast<size_t>(bytes.size()));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return fail(ErrorText(written < 0 ? errno : ENOSPC));
        bytes = bytes.sliced(written);
    }
    return true;
}

bool FileReplacement::commit() {
    if (fd_ < 0) return fail(RunMessages::tr("файл не открыт"));
    if (options_.syncToDisk && ::fsync(fd_) != 0) return fail(ErrorText(errno));
    if (keptMode_ && ::fchmod(fd_, *keptMode_) != 0) return fail(ErrorText(errno));
    const int closed = ::close(std::exchange(fd_, -1));
    if (closed != 0) return fail(ErrorText(errno));
    // A rename replaces the name itself: a link there is replaced, never followed.
    const int dir = folder_->fd();
    if (::renameat(dir, temporaryName_.constData(), dir, DiskName(name_).constData()) != 0)
        return fail(ErrorText(errno));
    temporaryName_.clear();
    return true;
}

void FileReplacement::cancel() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (!temporaryName_.isEmpty() && folder_)
        ::unlinkat(folder_->fd(), temporaryName_.constData(), 0);
    temporaryName_.clear();
}

}  // namespace brovanta
