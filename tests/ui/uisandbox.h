#pragma once

#include <QDir>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

#include "program.h"
#include "testfiles.h"

namespace brovanta {

// A program in a sandbox: its profile under a temporary configuration folder, the
// current directory a temporary photo folder, message boxes and the desktop replaced
// by recorders. Boxes are answered from `answers` (Yes when none is left).
class Sandbox {
public:
    Sandbox();
    ~Sandbox();

    // Creates the program's windows; call after preparing the photo folder.
    Program& Start();
    QString Path(const QString& name) const { return work_.filePath(name); }
    QString MakeFolder(const QString& name) const;

    std::unique_ptr<Program> program;
    QList<BoxContent> boxes;
    QList<QMessageBox::StandardButton> answers;
    QList<QUrl> opened;
    QStringList drives;
    // Called from inside every box, while it is "open".
    std::function<void(const BoxContent&)> onBox;

private:
    QTemporaryDir config_;
    ScratchFolder workDir_;  // removed whole, also names that are not UTF-8
    QDir work_;
    QString oldCurrent_;
};

// Writes a JPEG of the given size (a colour gradient) to `path`.
void WriteJpeg(const QString& path, int width, int height);
// The same in `folder`, under a name given as bytes (not always UTF-8).
void WriteJpegAtName(const QString& folder, const QByteArray& name, int width, int height);
// Writes bytes that are no JPEG.
void WriteGarbage(const QString& path);

// Prepares the application object once: offscreen look, fonts, names.
void SetUpTestApplication();

}  // namespace brovanta
