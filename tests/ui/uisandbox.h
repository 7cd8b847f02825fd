#pragma once

#include <QDir>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <memory>

#include "desktopservices.h"
#include "language.h"
#include "program.h"
#include "testfiles.h"

namespace brovanta {

// A desktop that answers without a user and remembers what it was asked.
class RecordingDesktop final : public DesktopServices {
public:
    // One file dialog as the window asked for it.
    struct Dialog {
        QString kind;  // "open" or "save"
        QString title;
        QString filter;
        QString suffix;
        bool mustExist = false;
    };

    QMessageBox::StandardButton showBox(QWidget* parent, const BoxContent& content) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& filter,
                         bool mustExist) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& filter,
                         const QString& defaultSuffix) override;
    bool openUrl(const QUrl& url) override {
        opened.append(url);
        return opens;
    }
    QStringList driveRoots() override { return drives; }
    QString workingProfilePath() override { return profilePath; }

    // The last file dialog; the test fails at once when there was none.
    const Dialog& lastDialog() const;

    // Every box shown, answered from `answers` (Yes when none is left) after `onBox`
    // ran while the box was "open". With `realBoxes` the user's real box is shown too
    // and its answer counts.
    QList<BoxContent> boxes;
    QList<QMessageBox::StandardButton> answers;
    std::function<void(const BoxContent&)> onBox;
    bool realBoxes = false;

    // Every file dialog, answered with `dialogAnswer` (empty: the user cancels) after
    // `duringDialog`, which may do what a user could do while the dialog is open.
    QList<Dialog> dialogs;
    QString dialogAnswer;
    std::function<void()> duringDialog;

    // Every page or folder asked to be opened; with `opens` false no program opens it.
    QList<QUrl> opened;
    bool opens = true;
    QStringList drives{QStringLiteral("/")};
    QString profilePath;

private:
    QString AnswerDialog(Dialog dialog);
};

// Every window test runs in a sandbox: the working profile under a temporary
// configuration folder, the current directory a temporary folder, and the desktop a
// recorder. The program's windows are made by Start; a test of one window alone hands
// it `desktop`.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();

    // Creates the program's windows; call after preparing the photo folder.
    Program& Start();
    QString Path(const QString& name) const { return work_.filePath(name); }
    QString MakeFolder(const QString& name) const;
    // Turns the extra `key` ("OtherFormats") on in the working profile, as the Options
    // window saves it; the windows read it at their first activation.
    void TurnOnExtra(const char* key) const;

    RecordingDesktop desktop;
    std::unique_ptr<Program> program;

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
// Writes a PNG of the given size (a colour gradient) to `path`, with Qt's own encoder.
void WritePng(const QString& path, int width, int height);
// Writes a HEIC of the given size (the same gradient) to `path`, with libheif's heif-enc.
void WriteHeic(const QString& path, int width, int height);

// Prepares the application object as the program does: style, font, names and the
// language, so the windows under test are laid out as the user sees them. Russian
// whatever the machine's locale, unless a test asks for another language.
void SetUpTestApplication(Language language = Language::Russian);

}  // namespace brovanta
