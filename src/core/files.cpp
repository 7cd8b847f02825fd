#include "files.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "failure.h"

namespace brovanta {

bool IsRegularFile(const QString& path) {
    QFileInfo info(path);
    // QFileInfo::isFile follows links and is false for fifos, devices and sockets.
    return info.exists() && info.isFile();
}

QString FileSizeText(const QDir& folder, const QString& name) {
    QFileInfo info(folder, name);
    if (!info.exists() || !info.isFile()) return {};
    return QString::number(info.size());
}

QStringList ListPhotos(const QDir& folder, const QString& mask) {
    // QDir::Files without QDir::System leaves out fifos, sockets, devices and
    // dangling links; without QDir::Hidden it leaves out names starting with ".".
    QStringList names = folder.entryList({mask}, QDir::Files | QDir::Readable, QDir::NoSort);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString& n) { return n.startsWith(u'.'); }),
                names.end());
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        int byCase = a.compare(b, Qt::CaseInsensitive);
        return byCase != 0 ? byCase < 0 : a < b;
    });
    return names;
}

QByteArray ReadWholeFile(const QString& path) {
    QFile file(path);
    if (!IsRegularFile(path))
        throw Failure(QStringLiteral("Cannot read %1: not a regular file").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Failure(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return data;
}

namespace {

std::filesystem::path FileSystemPath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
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
    const QFileInfo name(path_);
    if (name.isSymLink()) {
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
    } else if (name.exists()) {
        if (name.isDir()) return fail(QStringLiteral("a folder of that name is in the way"));
        if (!name.isFile()) return fail(QStringLiteral("it is not a regular file"));
        keptPermissions_ = name.permissions();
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
