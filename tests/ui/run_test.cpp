// The run from "Генерация кода": its boxes as the user sees them, answered by the test,
// the progress window, and the files it leaves behind.
#include <QDirIterator>
#include <QtTest>

#include "Convert_menu1.h"
#include "guirunview.h"
#include "pictureimage.h"
#include "testversion.h"
#include "thumbnail.h"
#include "uisandbox.h"
#include "unit2.h"

using namespace brovanta;

namespace {

const QString kTitle = QStringLiteral("Brovanta  ver " BROVANTA_TEST_VERSION);
const BoxContent kConfirm{QMessageBox::Warning, QStringLiteral("Внимание"),
                          QStringLiteral("Директория с таким именем уже существует!\n\r"
                                         "Произвести в неё запись файлов ?"),
                          QMessageBox::Yes | QMessageBox::No};
const BoxContent kAskView{QMessageBox::NoIcon, QStringLiteral("Файлы успешно обработаны!"),
                          QStringLiteral("\n\rПросмотреть результат ?"),
                          QMessageBox::Yes | QMessageBox::No};
const BoxContent kNoHtmlDone{QMessageBox::NoIcon, QStringLiteral("Файлы успешно обработаны!"),
                             QStringLiteral("\n\rКонвертирование изображений завершено."),
                             QMessageBox::Ok};

bool Same(const BoxContent& a, const BoxContent& b) {
    return a.icon == b.icon && a.caption == b.caption && a.text == b.text && a.buttons == b.buttons;
}

BoxContent ConfirmAlbums(int albums) {
    return {QMessageBox::Warning, QStringLiteral("Внимание"),
            QStringLiteral("Папки миниатюр уже существуют в альбомах: %1.\n\r"
                           "Произвести в них запись файлов ?")
                .arg(albums),
            QMessageBox::Yes | QMessageBox::No};
}

// The box with the links not followed named first, then the files left out for their
// format, when there are any ("1 (JPEG)").
BoxContent WithLinks(BoxContent box, const QStringList& links, const QString& leftOut = {}) {
    QString lines;
    for (const QString& link : links) lines += QStringLiteral("не пройдено: ") + link + u'\n';
    if (!leftOut.isEmpty())
        lines += QStringLiteral("не вошли в галерею файлы других форматов: ") + leftOut +
                 QStringLiteral("; их берёт дополнение «Фото в других форматах»\n");
    box.text.prepend(lines);
    return box;
}

// A tree of albums: photos in the top folder, in a/ and in a/b/, a folder without photos,
// and a link to a folder outside, which is not followed.
struct AlbumTreeFixture {
    QString top, outside;
    explicit AlbumTreeFixture(const Sandbox& sandbox) {
        top = sandbox.MakeFolder("Фото");
        outside = sandbox.MakeFolder("outside");
        sandbox.MakeFolder("Фото/a/b");
        sandbox.MakeFolder("Фото/empty");
        WriteJpeg(top + "/1.jpg", 64, 48);
        WriteJpeg(top + "/a/2.jpg", 64, 48);
        WriteJpeg(top + "/a/3.jpeg", 64, 48);
        WriteJpeg(top + "/a/b/4.jpg", 64, 48);
        WriteJpeg(outside + "/5.jpg", 64, 48);
        if (!QFile::link(outside, top + "/link")) qFatal("cannot make the fixture's link");
    }
    QString link() const { return QStringLiteral("link → ") + outside; }
    QStringList albums() const { return {top, top + "/a", top + "/a/b"}; }
};

// Every file below `folder` but `leaveOut`, by its path there, with its bytes.
QMap<QString, QByteArray> FilesBelow(const QString& folder, const QStringList& leaveOut) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(folder).relativeFilePath(path);
        if (leaveOut.contains(name)) continue;
        QFile file(path);
        files[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
    }
    return files;
}

}  // namespace

class RunTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetUpTestApplication(); }
    void runFromTheButton_data();
    void runFromTheButton();
    void failureLeavesTheProgressOpen();
    void visiblePartShowsWhatTheWholePictureWould_data();
    void visiblePartShowsWhatTheWholePictureWould();
    void realMessageBox();
    void pageThatCannotBeOpenedIsNamed();
    void albumsFromTheButton_data();
    void albumsFromTheButton();
    void failedRunNamesItsAlbum();
    void albumsTakeTheFilterMask();
    void albumLineNamesTheAlbum_data();
    void albumLineNamesTheAlbum();
    void otherFormatsFromTheButton();
    void otherFormatsOffWritesWhatJpegsAloneDo();
    void filesLeftOutNamedAtTheEnd_data();
    void filesLeftOutNamedAtTheEnd();
};

void RunTest::runFromTheButton_data() {
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<bool>("noHtml");
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<int>("expectedBoxes");  // 1 confirm, 2 ask view, 3 NoHtml info
    QTest::addColumn<bool>("pageWritten");
    QTest::addColumn<bool>("opened");
    using B = QMessageBox::StandardButton;
    QTest::newRow("fresh, view yes") << false << false << QList<B>{B::Yes} << 2 << true << true;
    QTest::newRow("fresh, view no") << false << false << QList<B>{B::No} << 2 << true << false;
    QTest::newRow("folder exists, no") << true << false << QList<B>{B::No} << 1 << false << false;
    QTest::newRow("folder exists, yes")
        << true << false << QList<B>{B::Yes, B::Yes} << 12 << true << true;
    QTest::newRow("thumbnails only") << false << true << QList<B>{B::Ok} << 3 << false << false;
}

void RunTest::runFromTheButton() {
    QFETCH(bool, folderExists);
    QFETCH(bool, noHtml);
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(int, expectedBoxes);
    QFETCH(bool, pageWritten);
    QFETCH(bool, opened);
    Sandbox sandbox;
    const QString folder = sandbox.MakeFolder("photos");
    WriteJpeg(folder + "/a.jpg", 320, 240);
    WriteJpeg(folder + "/b.jpg", 160, 120);
    if (folderExists) {
        QDir(folder).mkdir("lowsrc");
        WriteGarbage(folder + "/lowsrc/keep.txt");
    }
    sandbox.desktop.answers = answers;
    Program& program = sandbox.Start();
    TForm1& form = *program.Form1;
    form.show();
    form.OpenFolder(folder);
    program.settings.NoHtml = noHtml;
    bool busyDuringBoxes = true;
    // The GUI keeps its event loop while the photos are converted: a timer ticks.
    int ticks = 0, ticksAtLastBox = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(0);
    // The count the progress window showed when the last box came: the full count, as
    // the window skips steps but never the last before a question.
    int countAtLastBox = -1;
    sandbox.desktop.onBox = [&](const BoxContent&) {
        busyDuringBoxes = busyDuringBoxes && form.Busy() && !form.GoButton->isEnabled();
        ticksAtLastBox = ticks;
        countAtLastBox = program.ProgressForm->ProgressBar1->value();
    };

    QTest::mouseClick(form.GoButton, Qt::LeftButton);

    QList<BoxContent> expected;
    for (int digits = expectedBoxes; digits > 0; digits /= 10) {
        const int kind = digits % 10;
        expected.prepend(kind == 1 ? kConfirm : kind == 2 ? kAskView : kNoHtmlDone);
    }
    QCOMPARE(sandbox.desktop.boxes.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(Same(sandbox.desktop.boxes[i], expected[i]),
                 qPrintable(sandbox.desktop.boxes[i].text));
    QVERIFY(busyDuringBoxes);
    if (expected.size() > 1 || !folderExists) QVERIFY(ticksAtLastBox > 0);
    QVERIFY(!form.Busy());
    QVERIFY(form.GoButton->isEnabled());

    const bool declined = folderExists && answers.first() == QMessageBox::No;
    QCOMPARE(QFile::exists(folder + "/lowsrc/a.jpg"), !declined);
    QCOMPARE(QFile::exists(folder + "/lowsrc/b.jpg"), !declined);
    QCOMPARE(QFile::exists(folder + "/lowsrc/keep.txt"), folderExists);
    QCOMPARE(QFile::exists(folder + "/index.html"), pageWritten);
    QCOMPARE(sandbox.desktop.opened.size(), opened ? 1 : 0);
    if (opened) QCOMPARE(sandbox.desktop.opened[0], QUrl::fromLocalFile(folder + "/index.html"));
    QVERIFY(!program.ProgressForm->isVisible());
    if (!declined) {
        QCOMPARE(countAtLastBox, 2);
        QCOMPARE(program.ProgressForm->ProgressBar1->value(), 2);
    }
}

// A photo that is no JPEG ends the run: the failure is shown, the progress window
// stays open at the count so far, and it can be closed afterwards.
// With no program to open pages (no browser, no xdg-utils) "Да" to "Просмотреть
// результат ?" says so and names the page.
void RunTest::pageThatCannotBeOpenedIsNamed() {
    Sandbox sandbox;
    const QString folder = sandbox.MakeFolder("Фото");
    WriteJpeg(folder + "/a.jpg", 64, 48);
    sandbox.desktop.opens = false;
    sandbox.desktop.answers = {QMessageBox::Yes};
    Program& program = sandbox.Start();
    TForm1& form = *program.Form1;
    form.show();
    form.OpenFolder(folder);
    QTest::mouseClick(form.GoButton, Qt::LeftButton);
    const QString page = folder + "/index.html";
    QCOMPARE(sandbox.desktop.opened, QList<QUrl>{QUrl::fromLocalFile(page)});
    QCOMPARE(sandbox.desktop.boxes.size(), 2);
    QVERIFY(Same(sandbox.desktop.boxes[0], kAskView));
    const BoxContent cannot{QMessageBox::Critical, kTitle,
                            QStringLiteral("Не удалось открыть страницу %1: нет программы для её "
                                           "просмотра (браузер, xdg-utils)")
                                .arg(page),
                            QMessageBox::Ok};
    QVERIFY2(Same(sandbox.desktop.boxes[1], cannot), qPrintable(sandbox.desktop.boxes[1].text));
    QVERIFY(!form.Busy());
    QVERIFY(form.GoButton->isEnabled());
}

void RunTest::failureLeavesTheProgressOpen() {
    Sandbox sandbox;
    const QString folder = sandbox.MakeFolder("photos");
    WriteJpeg(folder + "/a.jpg", 1600, 1200);
    WriteGarbage(folder + "/b.jpg");
    WriteJpeg(folder + "/c.jpg", 64, 48);
    Program& program = sandbox.Start();
    TForm1& form = *program.Form1;
    form.show();
    form.OpenFolder(folder);
    TProgressForm& progress = *program.ProgressForm;
    // What the progress window showed when the failure came: the last photo converted.
    int countAtBox = -1;
    QImage pictureAtBox;
    sandbox.desktop.onBox = [&](const BoxContent&) {
        countAtBox = progress.ProgressBar1->value();
        pictureAtBox = progress.Image1->grab().toImage().convertToFormat(QImage::Format_RGB888);
    };

    QTest::mouseClick(form.GoButton, Qt::LeftButton);

    QCOMPARE(sandbox.desktop.boxes.size(), 1);
    QCOMPARE(sandbox.desktop.boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(sandbox.desktop.boxes[0].caption, kTitle);
    QCOMPARE(sandbox.desktop.boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(QFile::exists(folder + "/lowsrc/a.jpg"));
    QVERIFY(!QFile::exists(folder + "/lowsrc/c.jpg"));
    QVERIFY(!QFile::exists(folder + "/index.html"));
    QVERIFY(progress.isVisible());
    QCOMPARE(countAtBox, 1);
    QCOMPARE(progress.ProgressBar1->value(), 1);
    QCOMPARE(progress.ProgressBar1->maximum(), 3);
    QCOMPARE(progress.windowTitle(), QStringLiteral("Процесс..."));
    QVERIFY(progress.windowFlags() & Qt::WindowStaysOnTopHint);
    // The 1600 × 1200 photo at "   1:3" is 400 × 300; its middle shows in 149 × 119.
    QCOMPARE(progress.Image1->size(), QSize(149, 119));
    const DecodedPhoto photo = DecodePhoto(ReadBytes(folder + "/a.jpg"), 2);
    QVERIFY(photo.picture);
    QCOMPARE(QSize(photo.picture->width, photo.picture->height), QSize(400, 300));
    const QImage middle = ToImage(*photo.picture).copy(125, 90, 149, 119);
    QCOMPARE(pictureAtBox, middle);
    QCOMPARE(progress.Image1->grab().toImage().convertToFormat(QImage::Format_RGB888), middle);
    QVERIFY(progress.close());
    QVERIFY(!progress.isVisible());
    QVERIFY(form.GoButton->isEnabled());
}

void RunTest::visiblePartShowsWhatTheWholePictureWould_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("smaller") << QSize(80, 60);
    QTest::newRow("exactly the area") << QSize(149, 119);
    QTest::newRow("one pixel larger") << QSize(150, 120);
    QTest::newRow("camera photo at 1:3") << QSize(400, 300);
    QTest::newRow("odd sizes") << QSize(401, 301);
    QTest::newRow("wide and low") << QSize(1000, 50);
    QTest::newRow("narrow and tall") << QSize(20, 500);
}

// The run hands the progress window only the part it shows; the window looks the same
// as with the whole picture in it.
void RunTest::visiblePartShowsWhatTheWholePictureWould() {
    QFETCH(QSize, size);
    Picture picture;
    picture.width = size.width();
    picture.height = size.height();
    picture.rgb.resize(size_t(size.width()) * size.height() * 3);
    for (size_t i = 0; i < picture.rgb.size(); ++i) picture.rgb[i] = std::uint8_t(i * 7 + i / 997);
    const auto shown = [](const QImage& image) {
        ImageArea area(ImageArea::Placement::Centre);
        area.resize(149, 119);
        area.setImage(image);
        return area.grab().toImage();
    };
    const QImage part = TProgressForm::VisiblePart(picture);
    QVERIFY(part.width() <= 149 && part.height() <= 119);
    QCOMPARE(shown(part), shown(ToImage(picture)));
}

// The real box: caption, text, icon and buttons as the user sees them.
void RunTest::realMessageBox() {
    Sandbox sandbox;
    const QString folder = sandbox.MakeFolder("photos");
    WriteJpeg(folder + "/a.jpg", 32, 24);
    QDir(folder).mkdir("lowsrc");
    Program& program = sandbox.Start();
    sandbox.desktop.realBoxes = true;
    TForm1& form = *program.Form1;
    form.show();
    form.OpenFolder(folder);
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        timer.stop();
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = static_cast<int>(box->standardButtons());
        box->button(QMessageBox::No)->click();
    });
    timer.start();
    QTest::mouseClick(form.GoButton, Qt::LeftButton);
    QCOMPARE(caption, kConfirm.caption);
    QCOMPARE(text, kConfirm.text);
    QCOMPARE(icon, QMessageBox::Warning);
    QCOMPARE(buttons, static_cast<int>(QMessageBox::Yes | QMessageBox::No));
    QVERIFY(!QFile::exists(folder + "/lowsrc/a.jpg"));
}

void RunTest::albumsFromTheButton_data() {
    QTest::addColumn<int>("existing");  // albums whose thumbnail folder is there already
    QTest::addColumn<bool>("noHtml");
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("opened");
    using B = QMessageBox::StandardButton;
    QTest::newRow("fresh, view yes") << 0 << false << QList<B>{B::Yes} << true << true;
    QTest::newRow("fresh, view no") << 0 << false << QList<B>{B::No} << true << false;
    QTest::newRow("one folder there, no") << 1 << false << QList<B>{B::No} << false << false;
    QTest::newRow("two folders there, yes")
        << 2 << false << QList<B>{B::Yes, B::Yes} << true << true;
    QTest::newRow("thumbnails only") << 0 << true << QList<B>{B::Ok} << true << false;
}

// With the Albums extra one run makes the whole tree: one question for every thumbnail
// folder already there, the album being made beside the picture, the link not followed
// named in the run's end box, and the top page opened.
void RunTest::albumsFromTheButton() {
    QFETCH(int, existing);
    QFETCH(bool, noHtml);
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(bool, written);
    QFETCH(bool, opened);
    Sandbox sandbox;
    const AlbumTreeFixture tree(sandbox);
    const QStringList albums = tree.albums();
    for (int i = 0; i < existing; ++i) QDir(albums[albums.size() - 1 - i]).mkdir("lowsrc");
    sandbox.desktop.answers = answers;
    Program& program = sandbox.Start();
    TForm1& form = *program.Form1;
    form.show();
    form.OpenFolder(tree.top);
    program.settings.Albums = true;
    program.settings.NoHtml = noHtml;
    TProgressForm& progress = *program.ProgressForm;
    QString albumAtLastBox;
    sandbox.desktop.onBox = [&](const BoxContent&) {
        albumAtLastBox = progress.AlbumLabel->text();
    };

    QTest::mouseClick(form.GoButton, Qt::LeftButton);

    QList<BoxContent> expected;
    if (existing > 0) expected << ConfirmAlbums(existing);
    // a/3.jpeg is left out of a run of *.jpg, as the command line leaves it out.
    if (written)
        expected << WithLinks(noHtml ? kNoHtmlDone : kAskView, {tree.link()},
                              QStringLiteral("1 (JPEG)"));
    QCOMPARE(sandbox.desktop.boxes.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(Same(sandbox.desktop.boxes[i], expected[i]),
                 qPrintable(sandbox.desktop.boxes[i].text));
    // The folders made beforehand are the deepest ones.
    for (int i = 0; i < albums.size(); ++i) {
        QCOMPARE(QFileInfo::exists(albums[i] + "/lowsrc"),
                 written || i >= albums.size() - existing);
        QCOMPARE(QFile::exists(albums[i] + "/index.html"), written && !noHtml);
    }
    QCOMPARE(QFile::exists(tree.top + "/lowsrc/1.jpg"), written);
    QCOMPARE(QFile::exists(tree.top + "/a/lowsrc/2.jpg"), written);
    QCOMPARE(QFile::exists(tree.top + "/a/b/lowsrc/4.jpg"), written);
    QVERIFY(!QFile::exists(tree.top + "/empty/lowsrc"));
    QVERIFY(!QFile::exists(tree.outside + "/lowsrc"));
    QCOMPARE(sandbox.desktop.opened,
             opened ? QList<QUrl>{QUrl::fromLocalFile(tree.top + "/index.html")} : QList<QUrl>{});
    if (written) {
        // The last album made is the deepest; the end box came after it was named.
        QCOMPARE(albumAtLastBox, QStringLiteral("Альбом:\na/b"));
        QCOMPARE(progress.ProgressBar1->value(), 3);
        QCOMPARE(progress.ProgressBar1->maximum(), 3);
    }

    // A run of one folder afterwards shows no album line.
    program.settings.Albums = false;
    sandbox.desktop.answers = {QMessageBox::Yes, QMessageBox::No};
    QTest::mouseClick(form.GoButton, Qt::LeftButton);
    QVERIFY(progress.AlbumLabel->isHidden());
}

// A photo that ends the run leaves the album it is in named: the top one by its folder's
// name.
void RunTest::failedRunNamesItsAlbum() {
    Sandbox sandbox;
    const AlbumTreeFixture tree(sandbox);
    WriteGarbage(tree.top + "/1.jpg");
    Program& program = sandbox.Start();
    TForm1& form = *program.Form1;
    form.show();
    form.OpenFolder(tree.top);
    program.settings.Albums = true;
    QTest::mouseClick(form.GoButton, Qt::LeftButton);
    QCOMPARE(sandbox.desktop.boxes.size(), 1);
    QCOMPARE(sandbox.desktop.boxes[0].icon, QMessageBox::Critical);
    QVERIFY(program.ProgressForm->isVisible());
    QCOMPARE(program.ProgressForm->AlbumLabel->text(), QStringLiteral("Альбом:\nФото"));
    QVERIFY(program.ProgressForm->close());
}

// The run's albums list the photos the file list's filter takes.
void RunTest::albumsTakeTheFilterMask() {
    Sandbox sandbox;
    const AlbumTreeFixture tree(sandbox);
    WriteJpeg(tree.top + "/6.jpeg", 64, 48);
    Program& program = sandbox.Start();
    TForm1& form = *program.Form1;
    form.show();
    form.OpenFolder(tree.top);
    form.FilterComboBox1->setCurrentIndex(form.FilterComboBox1->findData(QStringLiteral("*.jpeg")));
    QCOMPARE(form.PhotoList(), QStringList{"6.jpeg"});
    program.settings.Albums = true;
    sandbox.desktop.answers = {QMessageBox::No};
    QTest::mouseClick(form.GoButton, Qt::LeftButton);
    QVERIFY(QFile::exists(tree.top + "/lowsrc/6.jpeg"));
    QVERIFY(!QFile::exists(tree.top + "/lowsrc/1.jpg"));
    QVERIFY(QFile::exists(tree.top + "/a/lowsrc/3.jpeg"));
    QVERIFY(!QFile::exists(tree.top + "/a/lowsrc/2.jpg"));
    // Nothing in a/b/ is a photo under this filter: it is no album.
    QVERIFY(!QFile::exists(tree.top + "/a/b/lowsrc"));
    QVERIFY(!QFile::exists(tree.top + "/a/b/index.html"));
    QVERIFY(QFile::exists(tree.top + "/a/index.html"));
}

void RunTest::albumLineNamesTheAlbum_data() {
    QTest::addColumn<QString>("album");
    QTest::addColumn<QString>("shown");  // after "Альбом:"; empty: cut in its middle
    QTest::newRow("the top album") << QString() << QStringLiteral("Фото");
    QTest::newRow("a sub-album") << QStringLiteral("2004/лето") << QStringLiteral("2004/лето");
    QTest::newRow("a long path") << QStringLiteral("путешествия/") + QString(60, u'д') +
                                        QStringLiteral("/море")
                                 << QString();
}

// The album line names the album the run makes; the top album by the run's folder's
// name. A path longer than the line keeps its start and its own name.
void RunTest::albumLineNamesTheAlbum() {
    QFETCH(QString, album);
    QFETCH(QString, shown);
    Sandbox sandbox;
    Program& program = sandbox.Start();
    TProgressForm& progress = *program.ProgressForm;
    GuiRunView view(program.desktop, progress, program.Form1.get(), QStringLiteral("Фото"));
    view.BeginProgress(2);
    QVERIFY(progress.AlbumLabel->isHidden());
    view.ShowAlbum(album);
    QVERIFY(progress.AlbumLabel->isVisible());
    const QStringList lines = progress.AlbumLabel->text().split(u'\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("Альбом:"));
    if (!shown.isEmpty()) {
        QCOMPARE(lines[1], shown);
    } else {
        QVERIFY(lines[1].startsWith(QStringLiteral("путеш")));
        QVERIFY(lines[1].endsWith(QStringLiteral("/море")));
        QVERIFY(lines[1].contains(QChar(0x2026)));
    }
    QVERIFY(progress.AlbumLabel->sizeHint().width() <= progress.AlbumLabel->width());
    QVERIFY(progress.AlbumLabel->geometry().right() < progress.Image1->parentWidget()->x());
    view.EndProgress();
}

// With the extra for other formats on, the box's "every photo" entry is chosen and the run
// takes what the list shows: a PNG linked as it is, a HEIC through its JPEG copy.
void RunTest::otherFormatsFromTheButton() {
    Sandbox sandbox;
    const QString folder = sandbox.MakeFolder("photos");
    WriteJpeg(folder + "/a.jpg", 64, 48);
    WritePng(folder + "/b.png", 64, 48);
    WriteHeic(folder + "/c.heic", 64, 48);
    sandbox.TurnOnExtra("OtherFormats");
    Program& program = sandbox.Start();
    TForm1& form = *program.Form1;
    form.show();
    form.OpenFolder(folder);
    QCOMPARE(form.PhotoList(), (QStringList{"a.jpg", "b.png", "c.heic"}));
    sandbox.desktop.answers = {QMessageBox::No};
    QTest::mouseClick(form.GoButton, Qt::LeftButton);
    for (const char* made :
         {"lowsrc/a.jpg", "lowsrc/b.png.jpg", "lowsrc/c.heic.jpg", "lowsrc/web/c.heic.jpg"})
        QVERIFY2(QFile::exists(folder + u'/' + QLatin1String(made)), made);
    QFile page(folder + "/index.html");
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QByteArray html = page.readAll();
    QVERIFY(html.contains("OpenPopUp('b.png','');"));
    QVERIFY(html.contains("OpenPopUp('lowsrc/web/c.heic.jpg','');"));
    for (const BoxContent& box : sandbox.desktop.boxes)
        QVERIFY2(box.icon != QMessageBox::Critical, qPrintable(box.text));
}

// With the extra off a folder of JPEGs and photos in other formats gets, byte for byte,
// what its JPEGs alone get.
void RunTest::otherFormatsOffWritesWhatJpegsAloneDo() {
    Sandbox sandbox;
    const QString folder = sandbox.MakeFolder("photos");
    WriteJpeg(folder + "/a.jpg", 64, 48);
    WriteJpeg(folder + "/d.jpg", 48, 64);
    Program& program = sandbox.Start();
    TForm1& form = *program.Form1;
    form.show();
    const auto run = [&] {
        form.OpenFolder(folder);
        sandbox.desktop.answers = {QMessageBox::No};
        QTest::mouseClick(form.GoButton, Qt::LeftButton);
    };
    run();
    const QMap<QString, QByteArray> alone = FilesBelow(folder, {});
    QVERIFY(alone.contains("lowsrc/a.jpg"));
    QVERIFY(QDir(folder + "/lowsrc").removeRecursively());
    for (const QString& name : alone.keys())
        if (name != "a.jpg" && name != "d.jpg") QFile::remove(folder + u'/' + name);
    WritePng(folder + "/b.png", 64, 48);
    WriteHeic(folder + "/c.heic", 64, 48);
    run();
    QCOMPARE(form.PhotoList(), (QStringList{"a.jpg", "d.jpg"}));
    QCOMPARE(FilesBelow(folder, {"b.png", "c.heic"}), alone);
}

void RunTest::filesLeftOutNamedAtTheEnd_data() {
    QTest::addColumn<bool>("albums");
    QTest::addColumn<bool>("otherFormats");
    QTest::addColumn<QString>("line");  // the end box's line of files left out; empty: none
    QTest::newRow("one folder") << false << false << QStringLiteral("1 (PNG)");
    QTest::newRow("albums below") << true << false << QStringLiteral("4 (JPEG, PNG, GIF, HEIC)");
    QTest::newRow("extra on, albums") << true << true << QString();
}

// With the extra for other formats off the run's end box counts the files it left out for
// their format, as the command line's last line does: the folder's own, or with albums
// those of every album below too (a hidden folder is not walked). The status line counts
// the folder's own before the run.
void RunTest::filesLeftOutNamedAtTheEnd() {
    QFETCH(bool, albums);
    QFETCH(bool, otherFormats);
    QFETCH(QString, line);
    Sandbox sandbox;
    const QString top = sandbox.MakeFolder("tree");
    sandbox.MakeFolder("tree/sub/only-gif");
    sandbox.MakeFolder("tree/.hidden");
    WriteJpeg(top + "/1.jpg", 32, 32);
    WritePng(top + "/2.png", 32, 32);
    WriteJpeg(top + "/sub/3.jpg", 32, 32);
    WriteJpeg(top + "/sub/3b.jpeg", 32, 32);
    WriteHeic(top + "/sub/4.heic", 32, 32);
    WritePng(top + "/sub/only-gif/5.gif.png", 32, 32);
    QVERIFY(QFile::rename(top + "/sub/only-gif/5.gif.png", top + "/sub/only-gif/5.gif"));
    WritePng(top + "/.hidden/6.png", 32, 32);
    Program& program = sandbox.Start();
    TForm1& form = *program.Form1;
    form.show();
    program.settings.Albums = albums;
    program.settings.OtherFormats = otherFormats;
    form.OpenFolder(top);
    // The Jpg entry with the extra on is the user's choice: nothing is left out.
    form.FilterComboBox1->setCurrentIndex(0);
    QCOMPARE(form.PhotoList(), QStringList{"1.jpg"});
    QCOMPARE(form.FormatStatus->isHidden(), otherFormats);
    if (!otherFormats)
        QCOMPARE(form.FormatStatus->text(), QStringLiteral("Не показаны файлы других форматов: 1"));
    sandbox.desktop.answers = {QMessageBox::No};
    QTest::mouseClick(form.GoButton, Qt::LeftButton);
    QCOMPARE(sandbox.desktop.boxes.size(), 1);
    QVERIFY2(Same(sandbox.desktop.boxes[0], WithLinks(kAskView, {}, line)),
             qPrintable(sandbox.desktop.boxes[0].text));
}

QTEST_MAIN(RunTest)
#include "run_test.moc"
