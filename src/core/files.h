#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct stat;

#include "folderhandle.h"

namespace brovanta {

// Every function here takes names and paths as held text (filenames.h) and reaches the
// disk with their exact bytes, so a name that is not UTF-8 is found like any other.

// What the file system says of a regular file, or of the regular file a link leads to.
struct RegularFileFacts {
    qint64 size = 0;
    qint64 lastWriteMSecs = 0;  // since the epoch
};

// Now, by the clock the file system stamps files with (nanoseconds since the epoch): a
// file written from now on is stamped with this time or later.
qint64 FileClockNowNs();

// The facts of `path` when it is a regular file or a link to one; nothing for fifos,
// devices, sockets, folders, dangling links and missing files.
std::optional<RegularFileFacts> RegularFile(const QString& path);

// What tells one version of a file from another: a file rewritten, replaced by another
// or touched differs in at least one of these.
struct FileIdentity {
    qint64 size = 0;
    qint64 modifiedNs = 0;  // modification time, nanoseconds since the epoch
    qint64 changedNs = 0;   // status change time, likewise
    quint64 inode = 0;
    quint64 device = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the regular file at `path` (of the file a link leads to when
// `followLink`); nothing for anything else, a link when not followed included.
std::optional<FileIdentity> IdentifyFile(const QString& path, bool followLink);

// True for a regular file, or a link to one; fifos, devices, sockets, folders and
// dangling links are never photos.
bool IsRegularFile(const QString& path);

// The size in bytes of the file `name` in `folder`, as decimal digits; the name is
// taken as it is, never as a pattern. Empty when there is no such regular file.
QString FileSizeText(const QDir& folder, const QString& name);

// The entries of `folder` that are not hidden and that `keep` takes (by the name as shown
// and what the entry is, a link followed), as held names sorted by name as shown without
// regard to case. Nothing, with errno set, when the folder can't be listed.
std::optional<QStringList> ListVisibleEntries(
    const QString& folder, const std::function<bool(const QString&, const struct stat&)>& keep);

// One visible entry of a folder held open: what stands at the name itself, and for a
// link, what it leads to.
struct FolderEntry {
    QString held;   // the name as held (filenames.h)
    QString shown;  // the name as people read it
    EntryKind kind = EntryKind::Missing;
    bool leadsToFolder = false;  // a folder, or a link to one
    bool leadsToFile = false;    // a regular file, or a link to one
};

// The entries of a folder held open that are not hidden, sorted as ListVisibleEntries
// sorts them. Nothing, with errno set, when the folder can't be listed. Sets
// `*temporariesSeen` when it holds a temporary file that a write left (hidden, so not
// among the entries).
std::optional<std::vector<FolderEntry>> ListFolderEntries(const FolderHandle& folder,
                                                          bool* temporariesSeen = nullptr);

// The folder's photos as the file list shows them: regular files whose names match
// `mask` ("*.jpg" or "*.jpeg", without regard to case), hidden files left out,
// sorted by name as shown, without regard to case. Read permission plays no part: a
// photo that cannot be read is listed, and the run reports it. Throws Failure when
// the folder cannot be read.
QStringList ListPhotos(const QDir& folder, const QString& mask);

// The mask as a pattern that matches the names (as shown) of the photos it takes; a mask
// of several patterns ("*.jpg *.png") takes a name that any of them takes.
QRegularExpression PhotoPattern(const QString& mask);

// Reads a whole regular file; throws Failure with a message naming the path, also when
// it is larger than `maxBytes` (when given), before any of it is held.
QByteArray ReadWholeFile(const QString& path, qint64 maxBytes = -1);

// Reads the whole regular file open as `fd` (closed afterwards); throws Failure naming
// `path` when `fd` is -1 (errno telling why) or the file can't be read, and when it is
// larger than `maxBytes` (when given), before any of it is held.
QByteArray ReadOpenFile(int fd, const QString& path, qint64 maxBytes = -1);

struct ReplaceOptions {
    // A link at the name leads to the file to replace, which stays behind the link: for
    // files the user chose (profiles, description files). Otherwise the link itself gives
    // way to the new file and nothing is ever written where it leads: for files written
    // into a photo folder that someone else may have filled.
    bool followLink = false;
    // The new bytes are on the disk before they replace the old file.
    bool syncToDisk = true;
};

// Writes a file whole under its name, or not at all: the bytes go to a new file beside
// the name, which is then renamed over it. Until commit() succeeds the old file stays as
// it was, and a failed or abandoned replacement leaves nothing beside it. Only a
// regular file (or a link, see ReplaceOptions) is replaced, never a folder, a device,
// a fifo or a socket. A replaced file keeps its permissions; a new one gets the usual.
// Writes are unbuffered, so a short write (full disk, size limit) is seen at once.
// True when `name` in the folder is a regular file of its own (no link, no other name
// for it) that holds exactly `bytes`: a run that would write the same again can leave it.
bool FileHoldsExactly(const FolderHandle& folder, const QString& name, QByteArrayView bytes);

class FileReplacement {
public:
    // The file at `path`, whose folder is opened as the path says.
    explicit FileReplacement(const QString& path, ReplaceOptions options = {});
    // The file `name` in a folder held open, which must outlive the replacement: every
    // step is taken relative to it, so nothing can redirect the write.
    FileReplacement(const FolderHandle& folder, const QString& name, ReplaceOptions options = {});
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Makes the new file; false when the name cannot take one (a folder or a special
    // file there, a folder that is missing or cannot be written to).
    bool open();
    // False when not every byte was written.
    bool write(QByteArrayView bytes);
    // Puts the new file in place of the old one.
    bool commit();
    // Drops the new file; the old one stays.
    void cancel();

    // Why the last step failed, in words for the user.
    QString errorString() const { return error_; }

private:
    bool fail(const QString& why);
    // For a path: opens its folder, or the folder of the file its link leads to.
    bool findFolder();

    QString path_;
    ReplaceOptions options_;
    const FolderHandle* folder_ = nullptr;
    std::unique_ptr<FolderHandle> ownFolder_;  // the folder of a path
    QString name_;                             // in folder_
    std::optional<unsigned> keptMode_;         // the permissions of the file replaced
    QByteArray temporaryName_;                 // the new file's, while it is ours
    int fd_ = -1;
    QString error_;
};

}  // namespace brovanta
