#pragma once

#include <QByteArray>
#include <QDir>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "recordingview.h"
#include "testfiles.h"

namespace brovanta::badinput {

// A PNG header and a little more: what a PNG renamed to .jpg starts with.
QByteArray PngBytes();

// Every file under `root` with its bytes, by path relative to it; `skip` names
// sub-folders (relative) left out, such as the thumbnail folder a run rewrites.
QMap<QString, QByteArray> FilesUnder(const QString& root, const QStringList& skip = {});

// A file system mounted for one test and unmounted at its end: a small tmpfs, a
// read-only view of a folder, or a folder shown at a second place. `ok()` is false (with `why()`)
// where mounting is not allowed, so the test can skip with a reason.
class ScopedMount {
public:
    static ScopedMount SmallTmpfs(const QString& at, int kilobytes);
    static ScopedMount ReadOnlyView(const QString& folder);
    static ScopedMount BindAt(const QString& folder, const QString& at);
    ScopedMount(ScopedMount&& other) noexcept;
    ~ScopedMount();
    bool ok() const { return mounted_; }
    const QString& why() const { return why_; }

private:
    ScopedMount() = default;
    QString at_;
    QString why_;
    bool mounted_ = false;
};

// Moves this test's process into a mount namespace of its own, so that what it mounts
// is seen by nobody else and goes when it ends, however it ends. False (with `why`)
// where that is not allowed.
bool OwnMountNamespace(QString& why);

// Fills the file system that holds `folder` until not one more byte fits.
void FillDisk(const QString& folder);

}  // namespace brovanta::badinput
