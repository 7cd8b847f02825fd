#pragma once

// Helpers for the window tests: file dialogs that answer without a user, and a
// watcher that reads and dismisses the message boxes a window shows.

#include <QApplication>
#include <QFont>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleFactory>
#include <QTimer>
#include <functional>

#include "filedialogs.h"

namespace brovanta::testing {

// The style and font the program sets for all its windows, so that the windows under
// test are laid out as the user sees them.
inline void UseProgramLook(QApplication& app) {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    app.setFont(font);
}

// Answers every file dialog with `answer` (empty: the user cancels), after running
// `during`, which may do what a user could do while the dialog is open.
class FakeFileDialogs : public FileDialogs {
public:
    FakeFileDialogs() { InstallFileDialogs(this); }
    ~FakeFileDialogs() override { InstallFileDialogs(nullptr); }

    QString OpenFileName(QWidget*, const QString& title, const QString& filter,
                         bool mustExist) override {
        return Answer(QStringLiteral("open"), title, filter, {}, mustExist);
    }
    QString SaveFileName(QWidget*, const QString& title, const QString& filter,
                         const QString& defaultSuffix) override {
        return Answer(QStringLiteral("save"), title, filter, defaultSuffix, false);
    }

    QString answer;
    std::function<void()> during;

    int calls = 0;
    QString kind;
    QString title;
    QString filter;
    QString suffix;
    bool mustExist = false;

private:
    QString Answer(const QString& k, const QString& t, const QString& f, const QString& s,
                   bool exist) {
        ++calls;
        kind = k;
        title = t;
        filter = f;
        suffix = s;
        mustExist = exist;
        if (during) during();
        return answer;
    }
};

// One message box as the user saw it.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// While alive, closes every message box that becomes the modal window, pressing its
// first button, and remembers what it said.
class MessageBoxWatcher {
public:
    MessageBoxWatcher() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }

    QList<SeenBox> seen;

private:
    void Poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        seen.append({box->windowTitle(), box->text(), box->icon()});
        const auto buttons = box->buttons();
        if (!buttons.isEmpty())
            buttons.first()->click();
        else
            box->close();
    }

    QTimer timer_;
};

}  // namespace brovanta::testing
