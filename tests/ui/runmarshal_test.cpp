// A run's calls carried from its worker thread to the progress window and the boxes: a
// window slower than the run is handed the latest picture and count, not a backlog, and
// the boxes still come after what the run showed before them.
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <thread>

#include "Convert_menu1.h"
#include "guirunview.h"
#include "runmarshal.h"
#include "uisandbox.h"
#include "unit2.h"

using namespace brovanta;

namespace {

// A small picture that differs from photo to photo, so the one shown can be told apart.
Picture Numbered(int i) {
    Picture picture;
    picture.width = 12;
    picture.height = 8;
    picture.rgb.resize(size_t(picture.width) * picture.height * 3);
    for (size_t p = 0; p < picture.rgb.size(); p += 3) {
        picture.rgb[p] = std::uint8_t(i);
        picture.rgb[p + 1] = std::uint8_t(i >> 8);
        picture.rgb[p + 2] = std::uint8_t(p);
    }
    return picture;
}

// The album that photo `photo` is in when every `albumSize` photos are one.
QString AlbumOf(int photo, int albumSize) {
    return QStringLiteral("album %1").arg((photo - 1) / albumSize);
}

// Calls `seen` for every event sent to the object it watches.
class EventWatcher : public QObject {
public:
    explicit EventWatcher(std::function<void(QEvent::Type)> seen) : seen_(std::move(seen)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        seen_(event->type());
        return false;
    }

private:
    std::function<void(QEvent::Type)> seen_;
};

// The window program's view and the marshalling in front of it, as a run has them.
struct Marshalled {
    Sandbox sandbox;
    Program& program = sandbox.Start();
    GuiRunView gui{program.desktop, *program.ProgressForm, program.Form1.get()};
    QObject context;  // where the run's calls are posted
    MarshallingView view{gui, &context};
    int posted = 0;  // events delivered to `context`
    EventWatcher postedCounter{[this](QEvent::Type type) { posted += type == QEvent::MetaCall; }};
    QList<int> steps;  // every value the progress bar took

    Marshalled() {
        context.installEventFilter(&postedCounter);
        QObject::connect(program.ProgressForm->ProgressBar1, &QProgressBar::valueChanged,
                         [this](int value) { steps.append(value); });
    }
    // The run's photos 1..count, each shown and then counted; every `albumSize` photos
    // are an album, named with its first photo.
    void ShowPhotos(int count, int albumSize = 0) {
        for (int i = 1; i <= count; ++i) {
            if (albumSize > 0 && (i - 1) % albumSize == 0) view.ShowAlbum(AlbumOf(i, albumSize));
            const Picture picture = Numbered(i);
            view.ShowCurrentPhoto(&picture);
            view.StepProgress(i);
        }
    }
    TProgressForm& progress() { return *program.ProgressForm; }
};

bool StrictlyRising(const QList<int>& values) {
    return std::adjacent_find(values.begin(), values.end(), std::greater_equal<int>()) ==
           values.end();
}

}  // namespace

class RunMarshalTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetUpTestApplication(); }
    void windowGetsTheLatestNotABacklog_data();
    void windowGetsTheLatestNotABacklog();
    void boxesComeAfterWhatWasShownBefore_data();
    void boxesComeAfterWhatWasShownBefore();
};

void RunMarshalTest::windowGetsTheLatestNotABacklog_data() {
    QTest::addColumn<bool>("guiBusy");
    QTest::addColumn<int>("albumSize");  // 0: a run of one folder
    QTest::newRow("GUI busy for the whole run") << true << 0;
    QTest::newRow("GUI handling events") << false << 0;
    QTest::newRow("albums, GUI busy for the whole run") << true << 7;
    QTest::newRow("albums, GUI handling events") << false << 7;
}

// However fast the photos come, what the window shows never goes back and ends at the
// last photo and the full count. While the GUI thread handles no events, the run leaves
// one wake-up posted, not one event per picture and step.
void RunMarshalTest::windowGetsTheLatestNotABacklog() {
    QFETCH(bool, guiBusy);
    QFETCH(int, albumSize);
    constexpr int kPhotos = 2000;
    Marshalled m;
    m.view.BeginProgress(kPhotos);  // on the GUI thread: at once
    m.steps.clear();
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        m.ShowPhotos(kPhotos, albumSize);
        finished = true;
    });
    if (guiBusy) {
        worker.join();
        // What the end of a run does before its failure box or question: the window
        // catches up at once, then the one wake-up left finds nothing more to show.
        m.view.ShowLatest();
        QCOMPARE(m.steps, QList<int>{kPhotos});
        QCOMPARE(m.posted, 0);
        QCoreApplication::sendPostedEvents(&m.context, QEvent::MetaCall);
        QCOMPARE(m.posted, 1);
        QCOMPARE(m.steps, QList<int>{kPhotos});
    } else {
        QTRY_VERIFY(finished);
        worker.join();
        // The last wake-up may still be on its way: nothing flushes it but the event loop.
        QTRY_COMPARE(m.progress().ProgressBar1->value(), kPhotos);
        QVERIFY2(StrictlyRising(m.steps), qPrintable(QString::number(m.steps.size())));
        QCOMPARE(m.steps.last(), kPhotos);
    }
    QCOMPARE(m.progress().ProgressBar1->value(), kPhotos);
    QCOMPARE(m.progress().Image1->image(), TProgressForm::VisiblePart(Numbered(kPhotos)));
    QCOMPARE(m.progress().AlbumLabel->isHidden(), albumSize == 0);
    if (albumSize > 0)
        QCOMPARE(m.progress().AlbumLabel->text(),
                 QStringLiteral("Альбом:\n") + AlbumOf(kPhotos, albumSize));
}

void RunMarshalTest::boxesComeAfterWhatWasShownBefore_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("photosBefore");
    // A photo that does not decode is reported before it is shown: the box comes after
    // the photo before it.
    QTest::newRow("failure after a photo") << "failure" << 1;
    QTest::newRow("failure after many") << "failure" << 500;
    QTest::newRow("info") << "info" << 300;
    QTest::newRow("notice") << "notice" << 300;
    QTest::newRow("existing folder, asked again") << "confirm" << 300;
    QTest::newRow("existing folders of albums") << "confirm albums" << 300;
    QTest::newRow("links not followed, then the question") << "links" << 300;
    QTest::newRow("view the page?") << "ask" << 300;
    QTest::newRow("end of progress") << "end" << 300;
}

// A question or message comes after the picture and step the run made before it, also
// when the GUI thread was busy while the run went on and only gets to both at once.
void RunMarshalTest::boxesComeAfterWhatWasShownBefore() {
    QFETCH(QString, call);
    QFETCH(int, photosBefore);
    Marshalled m;
    m.sandbox.desktop.answers = {QMessageBox::No};
    m.view.BeginProgress(photosBefore + 1);
    int stepWhenAsked = -1;
    QImage pictureWhenAsked;
    QString albumWhenAsked;
    const auto note = [&] {
        stepWhenAsked = m.progress().ProgressBar1->value();
        pictureWhenAsked = m.progress().Image1->image();
        albumWhenAsked = m.progress().AlbumLabel->text();
    };
    m.sandbox.desktop.onBox = [&](const BoxContent&) { note(); };
    EventWatcher hidden([&](QEvent::Type type) {
        if (type == QEvent::Hide) note();
    });
    m.progress().installEventFilter(&hidden);

    std::promise<void> shown;
    std::atomic<bool> finished{false};
    bool answer = true;
    constexpr int kAlbumSize = 7;
    std::thread worker([&] {
        m.ShowPhotos(photosBefore, kAlbumSize);
        shown.set_value();
        if (call == "failure") m.view.ShowFailure(QStringLiteral("b.jpg: not a JPEG file"));
        if (call == "info") m.view.ShowInfo(QStringLiteral("caption"), QStringLiteral("text"));
        if (call == "notice") m.view.ShowNotice(QStringLiteral("notice"));
        if (call == "confirm") answer = m.view.ConfirmExistingFolder();
        if (call == "confirm albums") answer = m.view.ConfirmExistingFolders(3);
        if (call == "links") {
            m.view.NoteLinksNotFollowed({QStringLiteral("a/link → /elsewhere")});
            m.view.NotePhotosInThumbnailFolders({QStringLiteral("a/lowsrc/old")});
            answer = m.view.AskViewResult();
        }
        if (call == "ask") answer = m.view.AskViewResult();
        if (call == "end") m.view.EndProgress();
        finished = true;
    });
    shown.get_future().wait();  // the GUI thread handles nothing while the photos come
    QTRY_VERIFY(finished);
    worker.join();

    QCOMPARE(stepWhenAsked, photosBefore);
    QCOMPARE(pictureWhenAsked, TProgressForm::VisiblePart(Numbered(photosBefore)));
    QCOMPARE(albumWhenAsked, QStringLiteral("Альбом:\n") + AlbumOf(photosBefore, kAlbumSize));
    QVERIFY(StrictlyRising(m.steps));
    if (call.startsWith(u"confirm") || call == "ask" || call == "links") QCOMPARE(answer, false);
    QCOMPARE(m.sandbox.desktop.boxes.size(), call == "end" ? 0 : 1);
    if (call == "confirm albums")
        QVERIFY(m.sandbox.desktop.boxes[0].text.contains(QStringLiteral("в альбомах: 3.")));
    if (call == "links")
        QVERIFY(m.sandbox.desktop.boxes[0].text.startsWith(
            QStringLiteral("не пройдено: a/link → /elsewhere\n"
                           "не вошли в галерею фото в папке миниатюр: a/lowsrc/old\n")));
    QCOMPARE(m.progress().isVisible(), call != "end");
}

QTEST_MAIN(RunMarshalTest)
#include "runmarshal_test.moc"
