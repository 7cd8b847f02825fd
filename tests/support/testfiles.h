#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

namespace brovanta {

// The whole file; empty when it cannot be read. Never opens a fifo, which would wait
// for a writer.
QByteArray ReadBytes(const QString& path);

// Creates or replaces the file with these bytes; false when that failed.
bool WriteBytes(const QString& path, const QByteArray& bytes);

// Files whose names are bytes that need not be UTF-8, in a folder named in UTF-8.
bool WriteBytesAtName(const QString& folder, const QByteArray& name, const QByteArray& bytes);
QByteArray ReadBytesAtName(const QString& folder, const QByteArray& name);
// The folder's entries as bytes, "." and ".." left out, sorted.
QList<QByteArray> NamesIn(const QString& folder);

// Waits until the clock that stamps files has passed the newest time stamp (modified or
// changed) of the files in `folder`: a run trusts a photo to be unchanged only when it was
// stamped before the run began, since a change within the same tick leaves no trace.
void WaitForTheFileClockToPass(const QString& folder);

// A temporary folder that is removed whole, whatever its files are named: Qt's own
// removal passes over names that are not UTF-8.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

}  // namespace brovanta
