#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace brovanta {

struct FileIdentity;
struct RegularFileFacts;

// What stands at a name, the name itself looked at (a link is not followed).
enum class EntryKind { Missing, File, Folder, Link, Other };

// A folder held open. Every name below it is looked up relative to the handle, with its
// exact disk bytes (filenames.h), so a link swapped in for the folder or for any folder
// above it afterwards can't redirect what is read or written through it.
class FolderHandle {
public:
    FolderHandle() = default;
    ~FolderHandle();
    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    // The folder at `path`, a link there followed: the user chose it. Throws Failure
    // naming the path when it is no folder or can't be opened.
    static FolderHandle Open(const QString& path);
    // The same, with nothing and errno set when it can't be opened.
    static std::optional<FolderHandle> TryOpen(const QString& path);

    // The subfolder `name` (one level), never through a link; nothing when it can't be
    // opened, with errno telling why (ELOOP or ENOTDIR for a link or a file there).
    std::optional<FolderHandle> openSubfolder(const QString& name) const;

    // The folder at `relativePath` ("a/b/c") below this one, never through a link at any
    // level; nothing when it can't be opened, with errno telling why.
    std::optional<FolderHandle> openBelow(const QString& relativePath) const;

    // A second handle of the same folder.
    FolderHandle duplicate() const;
    // Takes the folder's lock for this handle without waiting; false when another
    // handle (of this process or another) holds it. It goes when the handle closes.
    bool lockExclusively() const;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The folder's path as held text, for messages and for the paths below it.
    const QString& path() const { return path_; }
    QString filePath(const QString& name) const;

    EntryKind kindOf(const QString& name) const;
    // Where the link at `name` points, as written in it.
    QString linkTarget(const QString& name) const;
    // Where the link at `name` leads in the end, or where it would lead when it leads
    // nowhere: for messages that name a link.
    QString whereLinkLeads(const QString& name) const;

    // The identity of the regular file at `name` (of the file a link leads to when
    // `followLink`); nothing for anything else.
    std::optional<FileIdentity> identify(const QString& name, bool followLink) const;
    // Size and time of the regular file at `name` or the regular file its link leads to.
    std::optional<RegularFileFacts> regularFile(const QString& name) const;
    // Opens the regular file at `name` (or where its link leads) for reading without
    // waiting: a fifo put there is refused, never waited on. -1 with errno set otherwise.
    int openForReading(const QString& name) const;
    // Reads a whole regular file; throws Failure with a message naming its path, also
    // for a file larger than `maxBytes` (when given), which is never held.
    QByteArray readFile(const QString& name, qint64 maxBytes = -1) const;
    // Makes the subfolder `name`; false with errno set when it can't.
    bool makeSubfolder(const QString& name) const;
    // True when the folder is the same as `other` (one device, one inode).
    bool sameFolderAs(const FolderHandle& other) const;

    // Calls `take` with the name and the listed type (DT_REG, DT_DIR, DT_LNK, …, or
    // DT_UNKNOWN where the file system doesn't tell) of every entry of the folder, hidden
    // ones, "." and ".." included; false, with errno set, when it can't be listed whole.
    bool forEachEntry(const std::function<void(const char*, unsigned char)>& take) const;

    // Removes what a killed run left: the hidden temporary files that a write makes
    // beside its name (FileReplacement) and renames in place when it succeeds.
    void removeStrayTemporaries() const;

private:
    FolderHandle(int fd, QString path) : fd_(fd), path_(std::move(path)) {}

    int fd_ = -1;
    QString path_;
};

// The process's limit of open files, its soft limit raised to the hard one while this
// lives: a run over a tree of albums holds each album's folder open, for its lock. Put
// back as it was when this goes, so that programs started afterwards (the browser that
// opens the page) get the limit they expect.
class OpenFileLimitRaised {
public:
    OpenFileLimitRaised();
    ~OpenFileLimitRaised();
    OpenFileLimitRaised(const OpenFileLimitRaised&) = delete;
    OpenFileLimitRaised& operator=(const OpenFileLimitRaised&) = delete;

    // How many files the process may hold open now.
    qint64 limit() const { return limit_; }

private:
    qint64 limit_ = 0;
    qint64 softBefore_ = -1;  // the soft limit to put back; -1 when it was left as it was
};

// How many files the process holds open now.
int OpenFileCount();

// The name of a write's temporary file, hidden so that a listing never takes it for a
// photo, and short so that a name near the file system's limit still has room beside it.
QString TemporaryFileName(quint32 random);
bool IsTemporaryFileName(QStringView name);
// The same for a name as a listing gives it: every name of a folder passes here, and one
// that can't be a temporary file's is passed over without being made text.
bool IsTemporaryFileName(const char* diskName);

// A path's folder ("." for a bare name) and its last name.
struct PathParts {
    QString folder;
    QString name;
};
PathParts SplitPath(const QString& path);

// Where the link at `path` points, as written in it; empty for anything else.
QString LinkTarget(const QString& path);

// The canonical form of a held path (every link resolved), or empty when it leads
// nowhere; by its bytes, so a name that isn't UTF-8 resolves like any other.
QString CanonicalPath(const QString& path);

}  // namespace brovanta
