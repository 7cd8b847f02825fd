#include "files.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <system_error>

#include "failure.h"
#include "filenames.h"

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

QStringList ListPhotos(const QDir& folder, const QString& mask) {
    const QByteArray folderPath = DiskName(folder.path());
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folderPath.constData()), ::closedir);
    if (!dir)
        throw Failure(QStringLiteral("Cannot list the folder %1: %2")
                          .arg(NameForMessage(folder.path()), ErrorText(errno)));
    const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(mask),
                                     QRegularExpression::CaseInsensitiveOption);

    struct Entry {
        QString held;
        QString shown;
    };
    std::vector<Entry> entries;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0)
                throw Failure(QStringLiteral("Cannot list the folder %1: %2")
                                  .arg(NameForMessage(folder.path()), ErrorText(errno)));
            break;
        }
        // Names starting with "." are hidden; "." and ".." are among them.
        if (entry->d_name[0] == '.') continue;
        Entry e{NameFromDisk(entry->d_name), {}};
        e.shown = DisplayName(e.held);
        if (!pattern.match(e.shown).hasMatch()) continue;
        // Fifos, sockets, devices and dangling links are system files; folders are no photos.
        struct stat st {};
        if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
            continue;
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

QByteArray ReadWholeFile(const QString& path) {
    // Non-blocking, so that a fifo put in a photo's place never waits for a writer; the
    // flag means nothing to a regular file.
    const CloseFd file{::open(DiskName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0)
        throw Failure(
            QStringLiteral("Cannot open %1: %2").arg(NameForMessage(path), ErrorText(errno)));
    struct stat st {};
    if (::fstat(file.fd, &st) != 0)
        throw Failure(
            QStringLiteral("Cannot read %1: %2").arg(NameForMessage(path), ErrorText(errno)));
    if (!S_ISREG(st.st_mode))
        throw Failure(
            QStringLiteral("Cannot read %1: not a regular file").arg(NameForMessage(path)));
    // Read straight into the result; a file that grows meanwhile is read to its end.
    QByteArray data(static_cast<qsizetype>(st.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == data.size()) data.resize(data.size() * 2);
        const ssize_t got = ::read(file.fd, data.data() + filled, data.size() - filled);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            throw Failure(
                QStringLiteral("Cannot read %1: %2").arg(NameForMessage(path), ErrorText(errno)));
        }
        filled += got;
    }
    data.truncate(filled);
    return data;
}

namespace {

std::filesystem::path FileSystemPath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(DiskName(path).toStdString());  // a photo's very name bytes
#endif
}

// Qt's permission flags for a mode; the owner's bits count for the user as well.
QFileDevice::Permissions PermissionsOf(mode_t mode) {
    const int owner = (mode >> 6) & 7, group = (mode >> 3) & 7, other = mode & 7;
    return QFileDevice::Permissions::fromInt((owner << 12) | (owner << 8) | (group << 4) | other);
}

QString SystemErrorText(int code) {
    return QString::fromStdString(std::generic_category().message(code));
}

}  // namespace

FileReplacement::FileReplacement(const QString& path, ReplaceOptions options)
    : path_(path), options_(options) {}

FileReplacement::~FileReplacement() {
    cancel();
}

bool FileReplacement::fail(const QString& why) {
    error_ = why;
    cancel();
    return false;
}

bool FileReplacement::open() {
    cancel();
    error_.clear();
    target_ = path_;
    keptPermissions_.reset();
    // What stands at the name is looked at by its bytes: a thumbnail carries its photo's
    // name, which need not be UTF-8.
    struct stat at {};
    const bool exists = ::lstat(DiskName(path_).constData(), &at) == 0;
    const QFileInfo name(path_);
    if (exists && S_ISLNK(at.st_mode)) {
        if (options_.followLink) {
            const QString leadsTo = name.canonicalFilePath();
            if (leadsTo.isEmpty())
                return fail(QStringLiteral("it is a link to %1, which is not there")
                                .arg(name.symLinkTarget()));
            const QFileInfo target(leadsTo);
            if (!target.isFile()) return fail(QStringLiteral("it is not a regular file"));
            target_ = leadsTo;
            keptPermissions_ = target.permissions();
        }
        // Otherwise the link gives way, and what it leads to keeps every byte.
    } else if (exists) {
        if (S_ISDIR(at.st_mode)) return fail(QStringLiteral("a folder of that name is in the way"));
        if (!S_ISREG(at.st_mode)) return fail(QStringLiteral("it is not a regular file"));
        keptPermissions_ = PermissionsOf(at.st_mode);
    }
    // A rename would pass over a file that its owner made read-only; writing would not.
    if (keptPermissions_ && !QFileInfo(target_).isWritable())
        return fail(QStringLiteral("the file is read-only"));

    // A short name of its own, so that a name near the file system's limit still fits;
    // hidden, so that a folder listing never takes it for a photo.
    const QDir folder = QFileInfo(target_).dir();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QStringLiteral(".brovanta-%1.tmp")
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
        temporary_.setFileName(folder.filePath(name));
        // NewOnly never opens what is there already, a link included. In place of a file
        // that others may not read, the new one is private until it takes that file's
        // permissions.
        const QFileDevice::Permissions permissions =
            keptPermissions_
                ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
                : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                      QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
        if (temporary_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                            permissions)) {
            created_ = true;
            return true;
        }
        const QFileInfo taken(temporary_.fileName());
        if (!taken.exists() && !taken.isSymLink()) break;
    }
    return fail(temporary_.errorString());
}

bool FileReplacement::write(QByteArrayView bytes) {
    if (!temporary_.isOpen()) return fail(QStringLiteral("the file is not open"));
    // A write cut short reports no reason; the next one, with nothing written, does.
    while (!bytes.isEmpty()) {
        const qint64 written = temporary_.write(bytes.data(), bytes.size());
        if (written <= 0) return fail(temporary_.errorString());
        bytes = bytes.sliced(written);
    }
    return true;
}

bool FileReplacement::commit() {
    if (!temporary_.isOpen()) return fail(QStringLiteral("the file is not open"));
#ifdef Q_OS_UNIX
    if (options_.syncToDisk && ::fsync(temporary_.handle()) != 0)
        return fail(SystemErrorText(errno));
#endif
    if (keptPermissions_) temporary_.setPermissions(*keptPermissions_);
    temporary_.close();
    if (temporary_.error() != QFileDevice::NoError) return fail(temporary_.errorString());
    // A rename replaces the name itself: a link there is replaced, never followed.
    std::error_code error;
    std::filesystem::rename(FileSystemPath(temporary_.fileName()), FileSystemPath(target_), error);
    if (error) return fail(SystemErrorText(error.value()));
    created_ = false;
    return true;
}

void FileReplacement::cancel() {
    if (temporary_.isOpen()) temporary_.close();
    if (created_) temporary_.remove();
    created_ = false;
}

}  // namespace brovanta
