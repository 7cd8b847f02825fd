// The program on a real X server, with the openbox window manager and without any:
// which window ends active after the preview opens, and when the working profile is
// first read. Run by with_x_server.sh, which starts the server (and openbox).
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include "Convert_menu1.h"
#include "View_window.h"
#include "uisandbox.h"
#include "windowhelpers.h"
#include "xdesktop.h"

using namespace brovanta;
using brovanta::testing::ReadyTestDesktop;
using brovanta::testing::XDesktop;

namespace {
constexpr std::uint32_t kDownKey = 0xff54;  // XK_Down
// What the desktop does without input is waited for with this limit: long enough for a
// slow machine, there only so that a desktop that never gets there fails the test.
constexpr int kGuardMs = 30000;

QString NameOf(const QWidget* widget) {
    return widget ? widget->objectName() : QStringLiteral("none");
}
}  // namespace

class DesktopTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void settingsReadOnceAtFirstShowing_data();
    void settingsReadOnceAtFirstShowing();
    void previewLeavesTheMainWindowActive();
    void previewFitsItsPictureAtOnce();

private:
    // What differs from "the main window is active, the file list has the focus", as
    // the X server, the window manager and the program see it; empty when all agree.
    QString MainWindowNotActive(TForm1& form, QWidget& preview);
    // Returns once the desktop has handled what the program asked of it so far.
    void Settle(int ms);

    std::unique_ptr<XDesktop> x_;
    bool windowManager_ = false;
};

void DesktopTest::initTestCase() {
    SetUpTestApplication();
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    x_ = std::make_unique<XDesktop>();
    const QString problem = ReadyTestDesktop(*x_, windowManager_);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

QString DesktopTest::MainWindowNotActive(TForm1& form, QWidget& preview) {
    QStringList wrong;
    const XDesktop::Window main = static_cast<XDesktop::Window>(form.winId());
    const XDesktop::Window other = static_cast<XDesktop::Window>(preview.winId());
    auto name = [&](XDesktop::Window w) {
        return w == main    ? QStringLiteral("TForm1")
               : w == other ? QStringLiteral("TViewForm")
                            : QStringLiteral("window 0x") + QString::number(w, 16);
    };
    if (x_->InputFocus() != main) wrong << QStringLiteral("X focus on ") + name(x_->InputFocus());
    if (windowManager_ && x_->ActiveWindow() != main)
        wrong << QStringLiteral("window manager's active window ") + name(x_->ActiveWindow());
    if (QApplication::activeWindow() != &form)
        wrong << QStringLiteral("active window ") + NameOf(QApplication::activeWindow());
    if (QApplication::focusWidget() != form.FileListBox1)
        wrong << QStringLiteral("focus on ") + NameOf(QApplication::focusWidget());
    return wrong.join(QStringLiteral("; "));
}

void DesktopTest::Settle(int ms) {
    QCoreApplication::processEvents();
    if (windowManager_) QVERIFY2(x_->SyncWithWindowManager(ms), "openbox does not answer");
    QCoreApplication::processEvents();
}

void DesktopTest::settingsReadOnceAtFirstShowing_data() {
    QTest::addColumn<QByteArray>("profile");  // empty: no working profile yet
    QTest::addColumn<int>("rows");
    QTest::newRow("no profile yet") << QByteArray() << 4;
    QTest::newRow("profile on disk") << QByteArray("[Parameters]\r\nCountRows=7\r\n") << 7;
}

// The first showing counts as the main window's activation whatever the desktop does:
// the working profile is created or read at once, and the desktop's own activation of
// the new window that follows reads it no second time.
void DesktopTest::settingsReadOnceAtFirstShowing() {
    QFETCH(QByteArray, profile);
    QFETCH(int, rows);
    Sandbox sandbox;
    Program& program = sandbox.Start();
    if (!profile.isEmpty()) {
        QFile file(sandbox.desktop.profilePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(profile);
    }
    TForm1& form = *program.Form1;
    QSignalSpy reads(&form, &TForm1::ProfileLoaded);
    CentreOnDesktop(&form);
    // The settings are read without any input.
    const QDeadlineTimer deadline(kGuardMs);
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(reads.size() >= 1, deadline.remainingTime());
    QVERIFY(QFile::exists(sandbox.desktop.profilePath));
    QCOMPARE(program.settings.CountRows, rows);

    QTRY_VERIFY_WITH_TIMEOUT(form.isActiveWindow(), 5000);
    Settle(5000);
    QTRY_VERIFY(form.isActiveWindow());
    QCOMPARE(reads.size(), 1);
}

// "Окно просмотра" shows the preview beside the main window and hands the focus back
// to the file list: the main window is the active one, and Down moves the selection.
void DesktopTest::previewLeavesTheMainWindowActive() {
    Sandbox sandbox;
    const QString folder = sandbox.MakeFolder("photos");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) WriteJpeg(folder + u'/' + name, 320, 240);
    Program& program = sandbox.Start();
    TForm1& form = *program.Form1;
    CentreOnDesktop(&form);
    form.show();
    form.activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(form.isActiveWindow(), 5000);
    form.OpenFolder(folder);
    QCOMPARE(form.SelectedIndex(), 0);
    Settle(5000);
    QSignalSpy reads(&form, &TForm1::ProfileLoaded);

    // The click is the only input the rest needs.
    const QDeadlineTimer deadline(kGuardMs);
    x_->Click(form.miniview->mapToGlobal(form.miniview->rect().center()));
    TViewForm& preview = *program.ViewForm;
    QTRY_VERIFY_WITH_TIMEOUT(preview.isVisible(), deadline.remainingTime());
    QVERIFY(QTest::qWaitForWindowExposed(&preview, deadline.remainingTime()));
    Settle(deadline.remainingTime());
    QTRY_COMPARE_WITH_TIMEOUT(MainWindowNotActive(form, preview), QString(),
                              deadline.remainingTime());
    QVERIFY(x_->PressKey(kDownKey));
    QTRY_COMPARE_WITH_TIMEOUT(form.SelectedIndex(), 1, deadline.remainingTime());
    QCOMPARE(preview.NameText(), QStringLiteral("Имя файла: b.jpg"));
    // The main window became active again once, with its activation steps.
    QCOMPARE(reads.size(), 1);
}

// With "Умещать в окне" the preview's outer size, the desktop's frame included, is the
// picture's width by its height plus 48 from its first showing on.
void DesktopTest::previewFitsItsPictureAtOnce() {
    Sandbox sandbox;
    const QString folder = sandbox.MakeFolder("photos");
    WriteJpeg(folder + "/a.jpg", 1280, 960);
    Program& program = sandbox.Start();
    TForm1& form = *program.Form1;
    CentreOnDesktop(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.OpenFolder(folder);
    QTest::mouseClick(form.miniview, Qt::LeftButton);
    TViewForm& preview = *program.ViewForm;
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    const auto window = static_cast<XDesktop::Window>(preview.winId());
    QTRY_COMPARE_WITH_TIMEOUT(x_->OuterSize(window), QSize(320, 288), kGuardMs);
    Settle(5000);
    QTRY_COMPARE(x_->OuterSize(window), QSize(320, 288));
}

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
