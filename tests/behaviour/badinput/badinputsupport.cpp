/*
 * Puts a file system into awkward states for the tests and captures its files so they can be
 * compared. Mounting goes through the mount and umount programs, run by one helper whose exit
 * status decides whether a ScopedMount counts as mounted; the program's own text becomes the
 * reason when it does not. Destroying a mounted object unmounts it, and moving one hands that duty
 * over, so the unmount runs once. A capture maps relative paths to bytes, so two of them compare
 * with ==.
 */
#include "badinputsupport.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <vector>

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace brovanta::badinput {
namespace {

// A program that does not start, crashes or runs past 30 seconds gives -1, so callers need only
// compare with 0. When it does not start or finish in time, `output` is left untouched. The
// channels are merged because mount explains a refusal on standard error.
int Run(const QString& program, const QStringList& args, QString* output = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(30000)) return -1;
    if (output) *output = QString::fromLocal8Bit(p.readAll()).trimmed();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

}  // namespace

QByteArray PngBytes() {
    // The length is passed because the literal contains zero bytes, where a plain conversion would
    // stop.
    return QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0\x90wS\xde",
                      33);
}

QMap<QString, QByteArray> FilesUnder(const QString& root, const QStringList& skip) {
    QMap<QString, QByteArray> files;
    const QDir base(root);
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = base.relativeFilePath(path);
        bool skipped = false;
        // The slash limits the match to whole folder names: "lowsrc" leaves out "lowsrc/a.jpg" but
        // keeps "lowsrc2/a.jpg" and a plain file called "lowsrc".
        for (const QString& folder : skip)
            if (relative.startsWith(folder + u'/')) skipped = true;
        if (!skipped) files.insert(relative, ReadBytes(path));
    }
    return files;
}

ScopedMount ScopedMount::SmallTmpfs(const QString& at, int kilobytes) {
    ScopedMount m;
    m.at_ = at;
    QDir().mkpath(at);
    QString output;
    const int status = Run(QStringLiteral("mount"),
                           {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                            QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("tmpfs"), at},
                           &output);
    m.mounted_ = status == 0;
    if (!m.mounted_) m.why_ = QStringLiteral("cannot mount a small tmpfs here: ") + output;
    return m;
}

ScopedMount ScopedMount::ReadOnlyView(const QString& folder) {
    ScopedMount m;
    m.at_ = folder;
    QString output;
    if (Run(QStringLiteral("mount"), {QStringLiteral("--bind"), folder, folder}, &output) != 0) {
        m.why_ = QStringLiteral("cannot bind-mount a folder here: ") + output;
        return m;
    }
    m.mounted_ = true;
    // A fresh bind mount keeps the options of the file system it shows, so read-only takes this
    // second step.
    if (Run(QStringLiteral("mount"),
            {QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), folder}, &output) != 0) {
        m.why_ = QStringLiteral("cannot make a bind mount read-only here: ") + output;
        // The bind itself is already in place, and the destructor skips an object whose mounted_
        // is false, so it is undone here.
        Run(QStringLiteral("umount"), {folder});
        m.mounted_ = false;
    }
    return m;
}

ScopedMount ScopedMount::BindAt(const QString& folder, const QString& at) {
    ScopedMount m;
    m.at_ = at;
    QDir().mkpath(at);
    QString output;
    m.mounted_ = Run(QStringLiteral("mount"), {QStringLiteral("--bind"), folder, at}, &output) == 0;
    if (!m.mounted_) m.why_ = QStringLiteral("cannot bind-mount a folder here: ") + output;
    return m;
}

ScopedMount::ScopedMount(ScopedMount&& other) noexcept
    : at_(std::move(other.at_)), why_(std::move(other.why_)), mounted_(other.mounted_) {
    other.mounted_ = false;
}

ScopedMount::~ScopedMount() {
    if (mounted_) Run(QStringLiteral("umount"), {at_});
}

bool OwnMountNamespace(QString& why) {
    if (::unshare(CLONE_NEWNS) != 0) {
        why = QStringLiteral("cannot have a mount namespace of its own here: ") +
              QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Nothing mounted from now on is passed back to the namespace it came from.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why = QStringLiteral("cannot make the mounts private here: ") +
              QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

void FillDisk(const QString& folder) {
    QFile filler(folder + QStringLiteral("/.filler"));
    if (!filler.open(QIODevice::WriteOnly)) return;
    const QByteArray block(4096, 'x');
    // QFile buffers writes, so a full disk may show only at flush(); both are checked each time.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    // The last bytes that fit, one by one.
    while (filler.write("x", 1) == 1 && filler.flush()) {
    }
}

}  // namespace brovanta::badinput
