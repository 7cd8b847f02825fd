// Extras as a user turns them on, on a real X server under the openbox window manager:
// the extra ticked in the Options window, a run from the button over a small tree of
// albums (the real end box answered, the top page opened) or over a folder of photos in
// other formats. Every click is real input (XTEST). Run by with_x_server.sh --wm.
//
// With BROVANTA_SHOTS_DIR set, the Options window's additions tab, the main window's
// status line, the end box and the progress window of a run over albums, and the main
// window without and with the extra for other formats, are also grabbed
// from the screen, frame and all, to be looked at.
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <deque>
#include <functional>

#include "Convert_menu1.h"
#include "guirunview.h"
#include "options.h"
#include "text1251.h"
#include "uisandbox.h"
#include "unit2.h"
#include "windowhelpers.h"
#include "xdesktop.h"

using namespace brovanta;
using brovanta::testing::ReadyTestDesktop;
using brovanta::testing::XDesktop;

namespace {

// What the desktop does without input is waited for with this limit: long enough for a
// slow machine, there only so that a desktop that never gets there fails the test.
constexpr int kGuardMs = 30000;

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The page's lines, read as the Windows-1251 it is written in.
QStringList PageLines(const QString& path) {
    return FromWindows1251(ReadFile(path)).split(QStringLiteral("\r\n"));
}

QString LineAfterBody(const QStringList& page) {
    for (qsizetype i = 0; i + 1 < page.size(); ++i)
        if (page[i].startsWith(QStringLiteral("<BODY"))) return page[i + 1];
    return QStringLiteral("no body");
}

QPoint CentreOf(const QWidget* widget) {
    return widget->mapToGlobal(widget->rect().center());
}

// Grabs `window` from the screen, frame and all, when BROVANTA_SHOTS_DIR asks for it.
void Shoot(XDesktop& x, QWidget* window, const QString& name) {
    const QString shots = qEnvironmentVariable("BROVANTA_SHOTS_DIR");
    if (shots.isEmpty()) return;
    // The window manager has handled all that came before, the drawing of the window's
    // frame included.
    if (!x.SyncWithWindowManager(kGuardMs)) qWarning("openbox does not answer");
    const QString path = QStringLiteral("%1/albums-%2.png").arg(shots, name);
    if (!window->screen()->grabWindow(0).copy(window->frameGeometry()).save(path))
        qWarning("could not save %s", qPrintable(path));
}

// The steps a user takes in windows that a modal loop runs: each acts once its window
// is ready for it, checked as the loop goes on, while the test waits in the call that
// opened the window. Steps not done by the deadline close the modal window, so that
// the test fails instead of waiting for ever.
class Steps {
public:
    explicit Steps(QDeadlineTimer deadline) {
        QObject::connect(&timer_, &QTimer::timeout, [this, deadline] {
            if (steps_.empty()) return;
            if (deadline.hasExpired()) {
                timedOut_ = true;
                steps_.clear();
                if (QWidget* modal = QApplication::activeModalWidget()) modal->hide();
                return;
            }
            if (!steps_.front().ready()) return;
            const auto act = std::move(steps_.front().act);
            steps_.pop_front();
            act();
        });
        timer_.start(20);
    }
    void Then(std::function<bool()> ready, std::function<void()> act) {
        steps_.push_back({std::move(ready), std::move(act)});
    }
    bool Done() const { return steps_.empty(); }
    bool TimedOut() const { return timedOut_; }

private:
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    std::deque<Step> steps_;
    bool timedOut_ = false;
    QTimer timer_;
};

bool Exposed(QWidget* window) {
    return window && window->isVisible() && window->windowHandle() &&
           window->windowHandle()->isExposed();
}

// A window is ready for a real click once it is on the screen where the program thinks it
// is. The window manager frames and places a new window: until the program has read
// where, a click aimed from the place it thinks (off by the frame's title bar, say) falls
// beside its target, and a slow machine may draw the window long before that.
bool ReadyForClicks(XDesktop& x, QWidget* window) {
    return Exposed(window) &&
           x.ScreenOrigin(XDesktop::Window(window->winId())) == window->mapToGlobal(QPoint(0, 0));
}

// Starts the program with its message boxes real, and shows its main window in the middle
// of the desktop, as a user starts it.
Program& StartOnDesktop(Sandbox& sandbox) {
    Program& program = sandbox.Start();
    sandbox.desktop.realBoxes = true;
    CentreOnDesktop(program.Form1.get());
    program.Form1->show();
    return program;
}

}  // namespace

class AlbumsDesktopTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void albumsTickedAndMade();
    void progressWindowNamesTheAlbum();
    void otherFormatsTickedAndMade();

private:
    // Ticks the extra `box` in the Options window's "Дополнения" tab with real clicks, the
    // window opened from the main window's button and closed by its own; the window is
    // grabbed as `shot` before it closes. The box, or none when the clicks failed.
    QCheckBox* TickExtra(Program& program, const char* box, const QString& shot,
                         const QDeadlineTimer& deadline);
    // Starts a run with a real click on "Генерация кода" and answers the end box with a
    // real click on `answer`, the box grabbed as `shot` first when one is named; empty when
    // the run ended and the box took the click, else what went wrong.
    QString RunAnsweringTheEndBox(TForm1& form, QMessageBox::StandardButton answer,
                                  const QString& shot, const QDeadlineTimer& deadline);

    std::unique_ptr<XDesktop> x_;
    bool windowManager_ = false;
};

QString AlbumsDesktopTest::RunAnsweringTheEndBox(TForm1& form, QMessageBox::StandardButton answer,
                                                 const QString& shot,
                                                 const QDeadlineTimer& deadline) {
    Steps steps(deadline);
    bool boxUp = false;
    QString aimed;  // where the click on the box's button went, and where the box was
    steps.Then(
        [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            boxUp = boxUp || Exposed(box);
            return ReadyForClicks(*x_, box);
        },
        [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!shot.isEmpty()) Shoot(*x_, box, shot);
            const QPoint at = CentreOf(box->button(answer));
            aimed = QStringLiteral("%1,%2 in the box at %3,%4")
                        .arg(at.x())
                        .arg(at.y())
                        .arg(box->x())
                        .arg(box->y());
            x_->Click(at);
        });
    if (!QTest::qWaitFor([&] { return ReadyForClicks(*x_, &form); }, deadline.remainingTime()))
        return QStringLiteral("the main window is not where the program has it");
    x_->Click(CentreOf(form.GoButton));
    const auto ended = [&] { return steps.Done() && !form.Busy(); };
    if (QTest::qWaitFor(ended, deadline.remainingTime()) && !steps.TimedOut()) return {};
    if (!aimed.isEmpty()) return QStringLiteral("the end box did not take the click at ") + aimed;
    return boxUp ? QStringLiteral("the end box never was where the program has it")
                 : QStringLiteral("no end box came");
}

void AlbumsDesktopTest::initTestCase() {
    SetUpTestApplication();
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    x_ = std::make_unique<XDesktop>();
    const QString problem = ReadyTestDesktop(*x_, windowManager_);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

QCheckBox* AlbumsDesktopTest::TickExtra(Program& program, const char* box, const QString& shot,
                                        const QDeadlineTimer& deadline) {
    TOptionsForm& options = *program.OptionsForm;
    auto* tabs = options.findChild<QTabWidget*>("PageControl1");
    auto* extra = options.findChild<QCheckBox*>(QString::fromLatin1(box));
    auto* close = options.findChild<QPushButton*>("BitBtn6");
    if (!tabs || !extra || !close) return nullptr;
    Steps steps(deadline);
    steps.Then([&] { return ReadyForClicks(*x_, &options); },
               [&] {
                   QTabBar* bar = tabs->tabBar();
                   x_->Click(bar->mapToGlobal(bar->tabRect(3).center()));
               });
    steps.Then(
        [&] { return tabs->currentIndex() == 3 && extra->isVisible(); },
        // On the box itself: a click beside its text does not tick it.
        [&] { x_->Click(extra->mapToGlobal(QPoint(extra->height() / 2, extra->height() / 2))); });
    steps.Then([&] { return extra->isChecked(); },
               [&] {
                   Shoot(*x_, &options, shot);
                   x_->Click(CentreOf(close));
               });
    if (!QTest::qWaitFor([&] { return ReadyForClicks(*x_, program.Form1.get()); },
                         deadline.remainingTime()))
        return nullptr;
    x_->Click(CentreOf(program.Form1->OptionsButton));
    if (!QTest::qWaitFor([&] { return steps.Done() && !options.isVisible(); },
                         deadline.remainingTime()) ||
        steps.TimedOut())
        return nullptr;
    return extra;
}

// "Альбомы из подпапок" ticked in the Options window's "Дополнения" tab makes the next
// run a run over the folder's tree: a page in every album, each linked from the one
// above and back, the link to a folder outside named in the end box, and its "Yes"
// opening the top page.
void AlbumsDesktopTest::albumsTickedAndMade() {
    Sandbox sandbox;
    const QString top = sandbox.MakeFolder("Фото");
    const QString outside = sandbox.MakeFolder("outside");
    sandbox.MakeFolder("Фото/a/b");
    WriteJpeg(top + "/1.jpg", 640, 480);
    WriteJpeg(top + "/a/2.jpg", 480, 640);
    WriteJpeg(top + "/a/b/3.jpg", 320, 240);
    WriteJpeg(outside + "/4.jpg", 320, 240);
    QVERIFY(QFile::link(outside, top + "/link"));
    Program& program = StartOnDesktop(sandbox);
    TForm1& form = *program.Form1;
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.OpenFolder(top);
    QVERIFY(form.StatusBar1->isHidden());

    const QDeadlineTimer deadline(kGuardMs);
    QCheckBox* albums = TickExtra(program, "Albums", QStringLiteral("options"), deadline);
    QVERIFY2(albums, "the Options window did not take the clicks");
    auto* tabs = program.OptionsForm->findChild<QTabWidget*>("PageControl1");
    QCOMPARE(tabs->tabText(3), QStringLiteral("Дополнения"));
    QCOMPARE(albums->text(), QStringLiteral("Альбомы из подпапок"));
    QVERIFY(program.settings.Albums);
    QVERIFY(ReadFile(sandbox.desktop.profilePath).contains("Albums=1"));
    QVERIFY(!form.StatusBar1->isHidden());
    QTRY_COMPARE_WITH_TIMEOUT(form.AlbumStatus->text(),
                              QStringLiteral("Альбомов: 3, фотографий: 3"),
                              deadline.remainingTime());
    Shoot(*x_, &form, QStringLiteral("main"));

    const QString ran =
        RunAnsweringTheEndBox(form, QMessageBox::Yes, QStringLiteral("endbox"), deadline);
    QVERIFY2(ran.isEmpty(), qPrintable(ran));
    QCOMPARE(sandbox.desktop.boxes.size(), 1);
    QCOMPARE(sandbox.desktop.boxes[0].caption, QStringLiteral("Файлы успешно обработаны!"));
    QCOMPARE(sandbox.desktop.boxes[0].text, QStringLiteral("не пройдено: link → ") + outside +
                                                QStringLiteral("\n\n\rПросмотреть результат ?"));
    QCOMPARE(sandbox.desktop.opened, QList<QUrl>{QUrl::fromLocalFile(top + "/index.html")});

    // A page in every album: each links to the albums below it, and all but the top one
    // back up, on the first line of its body; nothing is made where the link leads.
    const QStringList topPage = PageLines(top + "/index.html");
    const QStringList aPage = PageLines(top + "/a/index.html");
    const QStringList bPage = PageLines(top + "/a/b/index.html");
    QVERIFY(topPage.contains(QStringLiteral("<A href=\"a/index.html\">")));
    QCOMPARE(LineAfterBody(topPage), QStringLiteral("<CENTER>"));
    QVERIFY(aPage.contains(QStringLiteral("<A href=\"b/index.html\">")));
    QCOMPARE(LineAfterBody(aPage),
             QStringLiteral("<A href=\"../index.html\">&#8593; Фото</A><br>"));
    QCOMPARE(LineAfterBody(bPage), QStringLiteral("<A href=\"../index.html\">&#8593; a</A><br>"));
    for (const QString& album : {top, top + "/a", top + "/a/b"})
        QVERIFY2(QFile::exists(album + "/lowsrc"), qPrintable(album));
    QVERIFY(QFile::exists(top + "/lowsrc/1.jpg"));
    QVERIFY(QFile::exists(top + "/a/lowsrc/2.jpg"));
    QVERIFY(QFile::exists(top + "/a/b/lowsrc/3.jpg"));
    QVERIFY(!QFile::exists(outside + "/lowsrc"));
}

// The progress window of a run over albums as the desktop shows it: the album's line
// beside the picture, whole, inside the window.
void AlbumsDesktopTest::progressWindowNamesTheAlbum() {
    Sandbox sandbox;
    Program& program = sandbox.Start();
    TProgressForm& progress = *program.ProgressForm;
    GuiRunView view(program.desktop, progress, program.Form1.get(), QStringLiteral("Фото"));
    view.BeginProgress(3);
    view.StepProgress(1);
    view.ShowAlbum(QStringLiteral("2004/лето"));
    Picture picture;
    picture.width = 200;
    picture.height = 150;
    picture.rgb.assign(std::size_t(200) * 150 * 3, 0);
    for (std::size_t i = 0; i < picture.rgb.size(); i += 3) picture.rgb[i] = std::uint8_t(i / 600);
    view.ShowCurrentPhoto(&picture);
    QVERIFY(QTest::qWaitForWindowExposed(&progress));
    QCOMPARE(progress.AlbumLabel->text(), QStringLiteral("Альбом:\n2004/лето"));
    QVERIFY(progress.AlbumLabel->isVisible());
    QVERIFY(progress.rect().contains(progress.AlbumLabel->geometry()));
    QVERIFY(progress.AlbumLabel->sizeHint().width() <= progress.AlbumLabel->width());
    QVERIFY(progress.AlbumLabel->sizeHint().height() <= progress.AlbumLabel->height());
    Shoot(*x_, &progress, QStringLiteral("progress"));
    view.EndProgress();
}

// "Фото в других форматах" ticked in the Options window: the main window's file-type box
// offers every photo and has it chosen, and a run from the button over a JPEG and a PNG
// makes the PNG's thumbnail and links the PNG itself.
void AlbumsDesktopTest::otherFormatsTickedAndMade() {
    Sandbox sandbox;
    const QString folder = sandbox.MakeFolder("mixed");
    WriteJpeg(folder + "/a.jpg", 640, 480);
    WritePng(folder + "/b.png", 480, 640);
    Program& program = StartOnDesktop(sandbox);
    TForm1& form = *program.Form1;
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.OpenFolder(folder);
    QCOMPARE(form.PhotoList(), QStringList{"a.jpg"});
    QTRY_COMPARE(form.FormatStatus->text(), QStringLiteral("Не показаны файлы других форматов: 1"));
    Shoot(*x_, &form, QStringLiteral("other-formats-off"));

    const QDeadlineTimer deadline(kGuardMs);
    QCheckBox* extra =
        TickExtra(program, "OtherFormats", QStringLiteral("other-formats-options"), deadline);
    QVERIFY2(extra, "the Options window did not take the clicks");
    QCOMPARE(extra->text(), QStringLiteral("Фото в других форматах"));
    QVERIFY(program.settings.OtherFormats);
    QVERIFY(ReadFile(sandbox.desktop.profilePath).contains("OtherFormats=1"));
    QCOMPARE(form.FilterComboBox1->currentText(), QStringLiteral("Все фото"));
    QCOMPARE(form.PhotoList(), (QStringList{"a.jpg", "b.png"}));
    QVERIFY(form.StatusBar1->isHidden());
    Shoot(*x_, &form, QStringLiteral("other-formats-on"));

    const QString ran = RunAnsweringTheEndBox(form, QMessageBox::No, {}, deadline);
    QVERIFY2(ran.isEmpty(), qPrintable(ran));
    QCOMPARE(sandbox.desktop.boxes.size(), 1);
    QCOMPARE(sandbox.desktop.boxes[0].caption, QStringLiteral("Файлы успешно обработаны!"));
    QVERIFY(sandbox.desktop.opened.isEmpty());
    QVERIFY(QFile::exists(folder + "/lowsrc/a.jpg"));
    QVERIFY(QFile::exists(folder + "/lowsrc/b.png.jpg"));
    QVERIFY(ReadFile(folder + "/index.html").contains("OpenPopUp('b.png','');"));
}

QTEST_MAIN(AlbumsDesktopTest)
#include "albumsdesktop_test.moc"
