// The caption wizard: walking the photos, storing captions, description files, the
// current directory around its dialogs; and the main window's captions box.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include "captiontable.h"
#include "filenames.h"
#include "folderlisting.h"
#include "jpegfixtures.h"
#include "podpisform.h"
#include "testfiles.h"
#include "testversion.h"
#include "uisandbox.h"

using namespace brovanta;

namespace {

// Compared as a whole with the box's text in currentDirectoryGone, so the line break has to stay
// LF then CR, in that order.
const QString kRestoreWarning = QStringLiteral(
    "Типа ошибка ф программе... по причине моей лени делать защиту от дурака!\n\r"
    "Чтобы её избежать в дальнейшем просто больше не делайте так как вы сделали!");

// The main window's photo list as the wizard reads it.
class FakePhotoList : public PhotoListAccess {
public:
    int PhotoCount() const override { return static_cast<int>(names.size()); }
    // value() gives an empty name for an index outside the list instead of asserting, so an empty
    // list can be asked too.
    QString PhotoName(int index) const override { return names.value(index); }
    int SelectedIndex() const override { return selected; }
    QString CurrentFolder() const override { return folder; }
    QPoint WindowPos() const override { return {}; }

    // Filled by the tests and not read from the folder: a name without a file behind it is how a
    // missing photo is made.
    QStringList names;
    // -1 means that no photo is selected.
    int selected = 0;
    QString folder;
};

// The lines of a description file; every line must end with CR LF.
QStringList FileLines(const QString& path) {
    // Trouble comes back as a one-line list in angle brackets, so the caller's QCOMPARE fails and
    // prints the reason.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("<cannot read>")};
    const QByteArray bytes = file.readAll();
    if (!bytes.isEmpty() && !bytes.endsWith("\r\n")) return {QStringLiteral("<no CR LF at end>")};
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    // The split leaves an empty piece after the final CR LF: "a", CR LF, "b", CR LF gives "a", "b"
    // and "". One piece is dropped, so empty lines that belong to the file are still in the
    // result, and an empty file gives an empty list.
    lines.removeLast();  // after the last CR LF
    return lines;
}

}  // namespace

// Each test gets a new sandbox, caption table, photo list and wizard from init. `dir_` alone lives
// as long as the whole run, so description files written into it stay there for later tests; the
// photo folder below it is emptied by cleanup. A test first fills the photo folder and the list,
// then shows the form, because it is showing that empties the table and loads the first photo.
class WizardTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void threePhotosTypedAndSaved();
    void oldArchiveNamesSavedAsTheyRead();
    void backThenSaveWritesUpToTheNextEntry();
    void reopeningEmptiesTheTable();
    void navigation_data();
    void navigation();
    void emptyEditKeepsCaption();
    void closingDropsTheEdit();
    void previewShowsThePhotoUpright();
    void previewScale_data();
    void previewScale();
    void previewWaitsForASelection();
    void unreadablePhotoShowsItsError();
    void otherFormatsShown_data();
    void otherFormatsShown();
    void loadDescriptionFile();
    void loadCancelledOrFailedKeepsTheTable_data();
    void loadCancelledOrFailedKeepsTheTable();
    void saveFailureIsReported();
    void currentDirectoryRestored();
    void currentDirectoryGone();
    void folderNamedInWindows1251();
    void emptyPhotoList();
    void moreThan1024Photos();

    void podpisBox_data();
    void podpisBox();
    void podpisBoxOffAndOnAsksAgain();

    void screenshot();

private:
    void MakePhotos(int count);
    void Type(const QString& text) { QTest::keyClicks(edit(), text); }
    void Enter() { QTest::keyClick(edit(), Qt::Key_Return); }
    // click() does nothing on a disabled button, as for a user. The name has to be the object name
    // of a push button in the form, since findChild gives null for any other.
    void Press(const char* name) {
        form_->findChild<QPushButton*>(QString::fromLatin1(name))->click();
    }
    QLineEdit* edit() const { return form_->findChild<QLineEdit*>(QStringLiteral("memo1")); }
    QString counter() const {
        return form_->findChild<QLabel*>(QStringLiteral("countpic"))->text();
    }
    bool enabled(const char* name) const {
        return form_->findChild<QWidget*>(QString::fromLatin1(name))->isEnabled();
    }
    // The label stretches the picture when painting, but its pixmap keeps the size it was decoded
    // to, which is what the tests measure.
    const QPixmap preview() const {
        return form_->findChild<QLabel*>(QStringLiteral("privewimage"))->pixmap();
    }

    RecordingDesktop& desktop() { return sandbox_->desktop; }

    std::unique_ptr<Sandbox> sandbox_;
    QTemporaryDir dir_;
    QString startDir_;
    // The wizard works on this very table, so a test can look at the stored entries without going
    // through a file.
    CaptionTable captions_;
    FakePhotoList photos_;
    // Declared last, so it is destroyed before the table and the list it refers to.
    std::unique_ptr<Tpodpis_form> form_;
};

void WizardTest::init() {
    QVERIFY(dir_.isValid());
    // The sandbox changes the current directory in its constructor. Made before `startDir_` is
    // read, it makes that the sandbox's work folder; the folder the test program was started in
    // comes back when the sandbox is destroyed.
    sandbox_ = std::make_unique<Sandbox>();
    startDir_ = QDir::currentPath();
    photos_ = FakePhotoList{};
    photos_.folder = dir_.filePath(QStringLiteral("photos"));
    QVERIFY(QDir().mkpath(photos_.folder));
    // The wizard puts the current directory back after its dialogs, and the tests compare it with
    // the photo folder, so each test starts inside that folder.
    QVERIFY(QDir::setCurrent(photos_.folder));
    captions_ = CaptionTable{};
    // Made but not shown: the test still has to prepare its photos.
    form_ = std::make_unique<Tpodpis_form>(captions_, photos_, desktop());
}

void WizardTest::cleanup() {
    // The wizard refers to the sandbox's desktop, so it has to go before `sandbox_` does.
    form_.reset();
    // Leaves the photo folder before it is removed; `startDir_` still exists, as the sandbox goes
    // last.
    QDir::setCurrent(startDir_);
    QDir(photos_.folder).removeRecursively();
    sandbox_.reset();
}

// Names run from img_0001.jpg, padded to four digits, so that 1030 photos still sort by number.
// They are added behind names already in the list, and a test can append its own after them.
void WizardTest::MakePhotos(int count) {
    // Encoded once and written `count` times, which keeps the test with 1030 photos quick.
    const QByteArray jpeg = fixtures::MakePhoto({});
    for (int i = 1; i <= count; ++i) {
        const QString name = QStringLiteral("img_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        QVERIFY(fixtures::WriteFile(QDir(photos_.folder).filePath(name), jpeg));
        photos_.names << name;
    }
}

void WizardTest::threePhotosTypedAndSaved() {
    MakePhotos(3);
    form_->show();
    QCOMPARE(counter(), QStringLiteral("1/3"));
    Type(QStringLiteral("a"));
    Enter();
    QCOMPARE(counter(), QStringLiteral("2/3"));
    Type(QStringLiteral("b"));
    Enter();
    QCOMPARE(counter(), QStringLiteral("3/3"));
    // No Enter after this one: saving has to store the caption still in the edit.
    Type(QStringLiteral("c"));

    const QString path = dir_.filePath(QStringLiteral("captions.of"));
    desktop().dialogAnswer = path;
    Press("SpeedButton4");
    QCOMPARE(desktop().lastDialog().kind, QStringLiteral("save"));
    QCOMPARE(desktop().lastDialog().title, QStringLiteral("Сохранение файла с описаниями"));
    QCOMPARE(desktop().lastDialog().filter, QStringLiteral("Описания файлов (*.of)"));
    QCOMPARE(desktop().lastDialog().suffix, QStringLiteral("of"));
    // Saving writes the entries up to one past the current photo. At photo 3 that is four entries
    // of two lines each, and the fourth is empty, hence the two empty lines at the end.
    QCOMPARE(FileLines(path),
             (QStringList{"img_0001.jpg", "a", "img_0002.jpg", "b", "img_0003.jpg", "c", "", ""}));
    QCOMPARE(form_->WizardPosition(), 3);  // saving does not move
}

// An old archive's photo, named in Windows-1251 bytes, is shown, and its entry holds its
// name as it reads: the description file carries the name's own bytes, which the page
// matches again.
void WizardTest::oldArchiveNamesSavedAsTheyRead() {
    // The first name is not valid UTF-8, the second is: one folder holds both kinds.
    const QList<QByteArray> disk = {"\xcf\xf0\xe8\xe2\xe5\xf2.jpg",
                                    "\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe.jpg"};
    // Qt's own removal passes over names that are not UTF-8.
    auto removeThem = qScopeGuard([&] {
        // The guard is set up before the files are written, so it also runs when a QVERIFY leaves
        // the test early; unlink simply fails for a file that was not made yet.
        for (const QByteArray& name : disk)
            ::unlink((QFile::encodeName(photos_.folder) + '/' + name).constData());
    });
    for (const QByteArray& name : disk) {
        QVERIFY(WriteBytesAtName(photos_.folder, name,
                                 fixtures::MakePhoto({.width = 40, .height = 30})));
        photos_.names << NameFromDisk(name);
    }
    form_->show();
    // The size is that of the photo on disk, so the name in the list led back to the file with
    // those bytes.
    QCOMPARE(preview().size(), QSize(40, 30));
    Type(QStringLiteral("a"));
    Enter();
    QCOMPARE(preview().size(), QSize(40, 30));
    Type(QStringLiteral("b"));
    const QString path = dir_.filePath(QStringLiteral("captions.of"));
    desktop().dialogAnswer = path;
    Press("SpeedButton4");
    // The first name comes out with the bytes it has on disk. The second, eight bytes of UTF-8 on
    // disk, is written as four single bytes. The two line ends after "b" are the empty third
    // entry, one past photo 2.
    QCOMPARE(ReadBytes(path), QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2.jpg\r\na\r\n"
                                         "\xd4\xee\xf2\xee.jpg\r\nb\r\n\r\n\r\n"));
    QVERIFY(desktop().boxes.isEmpty());
}

void WizardTest::backThenSaveWritesUpToTheNextEntry() {
    MakePhotos(3);
    form_->show();
    for (const char* caption : {"a", "b", "c"}) {
        Type(QString::fromLatin1(caption));
        Enter();
    }
    // Enter at the last photo stores and stays, the caption still shown.
    QCOMPARE(counter(), QStringLiteral("3/3"));
    QCOMPARE(edit()->text(), QStringLiteral("c"));
    // Two steps back from photo 3, to photo 1.
    Press("SpeedButton1");
    Press("SpeedButton1");
    QCOMPARE(counter(), QStringLiteral("1/3"));
    QCOMPARE(edit()->text(), QStringLiteral("a"));

    const QString path = dir_.filePath(QStringLiteral("back.of"));
    desktop().dialogAnswer = path;
    Press("SpeedButton4");
    // At photo 1 the file ends with entry 2, so "c", though stored in the table, is not in it.
    QCOMPARE(FileLines(path), (QStringList{"img_0001.jpg", "a", "img_0002.jpg", "b"}));
}

void WizardTest::reopeningEmptiesTheTable() {
    MakePhotos(3);
    form_->show();
    Type(QStringLiteral("a"));
    Enter();
    Type(QStringLiteral("b"));
    Enter();
    QCOMPARE(captions_.GetEntryCaption(2), QStringLiteral("b"));
    // Closes the window. The table outlives the closing and is emptied by the next show, so the
    // captions can still be used in between.
    Press("SpeedButton5");
    QVERIFY(!form_->isVisible());
    QCOMPARE(captions_.GetEntryCaption(1), QStringLiteral("a"));  // kept for the next run

    form_->show();
    QCOMPARE(captions_.GetEntryCaption(1), QString());
    // The names are emptied together with the captions.
    QCOMPARE(captions_.GetEntryName(2), QString());
    QCOMPARE(counter(), QStringLiteral("1/3"));
    QCOMPARE(edit()->text(), QString());
    QVERIFY(!enabled("SpeedButton1"));
    QVERIFY(enabled("SpeedButton2"));
}

// Steps (F forward, B back, E Enter), then the position and the two buttons.
void WizardTest::navigation_data() {
    QTest::addColumn<int>("photos");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("count");
    QTest::addColumn<bool>("back");
    QTest::addColumn<bool>("forward");

    // At the first photo there is no way back, and forward is open.
    QTest::newRow("opened") << 3 << ""
                            << "1/3" << false << true;
    QTest::newRow("forward") << 3 << "F"
                             << "2/3" << true << true;
    QTest::newRow("to the end") << 3 << "FF"
                                << "3/3" << true << false;
    // Enter at the last photo neither moves nor wraps round, and it leaves the buttons as they
    // were.
    QTest::newRow("Enter past the end") << 3 << "FFEE"
                                        << "3/3" << true << false;
    QTest::newRow("back to the start") << 3 << "FFBB"
                                       << "1/3" << false << true;
    // With a single photo the position cannot change, but the buttons still swap: forward turns
    // itself off and back on, and back does the reverse. The counter reads 1/1 throughout.
    QTest::newRow("one photo, forward") << 1 << "F"
                                        << "1/1" << true << false;
    QTest::newRow("one photo, forward, back") << 1 << "FB"
                                              << "1/1" << false << true;
    // Enter swaps the buttons of a single photo just as forward does.
    QTest::newRow("one photo, Enter") << 1 << "E"
                                      << "1/1" << true << false;
}

void WizardTest::navigation() {
    QFETCH(int, photos);
    QFETCH(QString, steps);
    QFETCH(QString, count);
    QFETCH(bool, back);
    QFETCH(bool, forward);
    MakePhotos(photos);
    form_->show();
    // The steps are taken in order, one letter each; the empty string of "opened" checks the form
    // as it comes up.
    for (const QChar step : steps) {
        if (step == u'F') Press("SpeedButton2");
        if (step == u'B') Press("SpeedButton1");
        if (step == u'E') Enter();
    }
    QCOMPARE(counter(), count);
    QCOMPARE(enabled("SpeedButton1"), back);
    QCOMPARE(enabled("SpeedButton2"), forward);
}

void WizardTest::emptyEditKeepsCaption() {
    MakePhotos(2);
    form_->show();
    Type(QStringLiteral("x"));
    Enter();
    Press("SpeedButton1");
    QCOMPARE(edit()->text(), QStringLiteral("x"));
    // An empty edit stores nothing, so Enter moves on to photo 2 and entry 1 still holds "x".
    edit()->clear();
    Enter();
    QCOMPARE(captions_.GetEntryCaption(1), QStringLiteral("x"));
    // A single photo's own caption comes back after forward and back.
    Press("SpeedButton1");
    QCOMPARE(edit()->text(), QStringLiteral("x"));
    edit()->setText(QStringLiteral("y"));
    // Forward stores the edit as Enter does, here replacing "x" by "y".
    Press("SpeedButton2");
    QCOMPARE(captions_.GetEntryCaption(1), QStringLiteral("y"));
    // A caption is stored together with its photo's name.
    QCOMPARE(captions_.GetEntryName(1), QStringLiteral("img_0001.jpg"));
}

void WizardTest::closingDropsTheEdit() {
    MakePhotos(2);
    form_->show();
    Type(QStringLiteral("z"));
    Press("SpeedButton5");
    // The edit reaches the table on a step or a save. Closing does neither, so both caption and
    // name of entry 1 are still empty.
    QCOMPARE(captions_.GetEntryCaption(1), QString());
    QCOMPARE(captions_.GetEntryName(1), QString());
}

void WizardTest::previewShowsThePhotoUpright() {
    // Turned a quarter by its EXIF tag: 64 by 48 stored, 48 by 64 upright.
    fixtures::PhotoRecipe recipe;
    // The recipe is otherwise the default one, 64 by 48, so a preview of 64 by 48 would mean that
    // the tag was passed over.
    recipe.orientation = 6;
    QVERIFY(fixtures::WriteFile(QDir(photos_.folder).filePath(QStringLiteral("a.jpg")),
                                fixtures::MakePhoto(recipe)));
    QVERIFY(fixtures::WriteFile(QDir(photos_.folder).filePath(QStringLiteral("b.jpg")),
                                fixtures::MakePhoto({.width = 40, .height = 30})));
    photos_.names = {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")};
    photos_.selected = 1;  // whichever is selected, the wizard starts at the first photo
    form_->show();
    QCOMPARE(preview().size(), QSize(48, 64));
    Press("SpeedButton2");
    QCOMPARE(preview().size(), QSize(40, 30));
    auto* image = form_->findChild<QLabel*>(QStringLiteral("privewimage"));
    // The label keeps its 377 x 285 while its pixmap is 40 x 30. These two numbers are also the
    // limits that the scales in previewScale_data are chosen by.
    QCOMPARE(image->size(), QSize(377, 285));
    QVERIFY(image->hasScaledContents());
}

// A photo is decoded no finer than the preview needs: the picture is stretched anyway.
void WizardTest::previewScale_data() {
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<QSize>("decoded");
    // Already smaller than the preview: it is neither reduced nor decoded larger.
    QTest::newRow("small: whole") << QSize(64, 48) << QSize(64, 48);
    // Half would be 350 x 300, and 350 is less than the preview's 377, so the photo is decoded
    // whole.
    QTest::newRow("half would be too small") << QSize(700, 600) << QSize(700, 600);
    // 400 x 300 still covers 377 x 285; a quarter, 200 x 150, would not.
    QTest::newRow("half") << QSize(800, 600) << QSize(400, 300);
    // 380 x 500 covers the preview by three pixels in width; both sides have to be large enough.
    QTest::newRow("portrait half") << QSize(760, 1000) << QSize(380, 500);
    // A quarter, 800 x 600, would fill the preview as well, but the coarsest scale that does is
    // taken: 3200 / 8 = 400 and 2400 / 8 = 300.
    QTest::newRow("camera: an eighth") << QSize(3200, 2400) << QSize(400, 300);
}

void WizardTest::previewScale() {
    QFETCH(QSize, photo);
    QFETCH(QSize, decoded);
    QVERIFY(fixtures::WriteFile(
        QDir(photos_.folder).filePath(QStringLiteral("p.jpg")),
        fixtures::MakePhoto({.width = photo.width(), .height = photo.height(), .quality = 50})));
    // One photo, so the picture loaded at opening is the one measured.
    photos_.names = {QStringLiteral("p.jpg")};
    form_->show();
    QCOMPARE(preview().size(), decoded);
}

void WizardTest::previewWaitsForASelection() {
    MakePhotos(2);
    // With nothing selected the form opens without a picture, and the first step brings one.
    photos_.selected = -1;
    form_->show();
    QVERIFY(preview().isNull());
    Press("SpeedButton2");
    QVERIFY(!preview().isNull());
}

// A photo that cannot be loaded is reported; the position, counter and edit move on,
// and the picture still shows what it showed before.
void WizardTest::unreadablePhotoShowsItsError() {
    MakePhotos(1);
    QVERIFY(fixtures::WriteFile(QDir(photos_.folder).filePath(QStringLiteral("zz_bad.jpg")),
                                "not a jpeg at all"));
    QVERIFY(fixtures::WriteFile(QDir(photos_.folder).filePath(QStringLiteral("zz_empty.jpg")),
                                QByteArray()));
    // The list now has one good photo and three bad ones: wrong bytes, an empty file, and a name
    // for which no file is written.
    photos_.names << QStringLiteral("zz_bad.jpg") << QStringLiteral("zz_empty.jpg")
                  << QStringLiteral("zz_missing.jpg");
    form_->show();
    // Kept to compare against after each failure; checked not to be null, or the comparisons would
    // prove nothing.
    const QImage first = preview().toImage();
    QVERIFY(!first.isNull());
    Type(QStringLiteral("first"));
    // Stores "first" for photo 1 and moves to the damaged photo 2, which brings the first box.
    Press("SpeedButton2");
    QCOMPARE(desktop().boxes.size(), 1);
    QCOMPARE(desktop().boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(desktop().boxes[0].caption, QStringLiteral("Brovanta  ver " BROVANTA_TEST_VERSION));
    QVERIFY(!desktop().boxes[0].text.isEmpty());
    QCOMPARE(counter(), QStringLiteral("2/4"));
    QCOMPARE(preview().toImage(), first);
    // A photo that cannot be shown can still be given a caption: this one is stored by the next
    // step and checked at the end.
    Type(QStringLiteral("second"));
    Press("SpeedButton2");
    QCOMPARE(desktop().boxes.size(), 2);
    QCOMPARE(counter(), QStringLiteral("3/4"));
    QCOMPARE(preview().toImage(), first);
    // From the empty file to the missing one, whose message has to contain the file's name.
    Press("SpeedButton2");
    QCOMPARE(desktop().boxes.size(), 3);
    QVERIFY2(desktop().boxes[2].text.contains(QStringLiteral("zz_missing.jpg")),
             qPrintable(desktop().boxes[2].text));
    QCOMPARE(counter(), QStringLiteral("4/4"));
    QCOMPARE(preview().toImage(), first);
    QCOMPARE(captions_.GetEntryCaption(1), QStringLiteral("first"));
    QCOMPARE(captions_.GetEntryCaption(2), QStringLiteral("second"));
}

// Photos in other formats show as JPEGs do, decoded whole and averaged to the coarsest
// scale that still fills the preview; a damaged one is reported naming it.
void WizardTest::otherFormatsShown_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<QSize>("decoded");
    QTest::newRow("png small: whole") << "p.png" << QSize(64, 48) << QSize(64, 48);
    // Odd sizes round up when halved: 801 becomes 401 and 601 becomes 301.
    QTest::newRow("png half, rounded up") << "p.png" << QSize(801, 601) << QSize(401, 301);
    // The extension is in capitals here, so its case must not matter.
    QTest::newRow("png an eighth") << "p.PNG" << QSize(3200, 2400) << QSize(400, 300);
    // Needs heif-enc on the machine: WriteHeic stops the test program without it.
    QTest::newRow("heic half") << "p.heic" << QSize(800, 600) << QSize(400, 300);
}

void WizardTest::otherFormatsShown() {
    QFETCH(QString, name);
    QFETCH(QSize, photo);
    QFETCH(QSize, decoded);
    const QDir folder(photos_.folder);
    // Case matters in this test, and everything but ".heic" is written as a PNG, p.PNG included.
    if (name.endsWith(QStringLiteral(".heic")))
        WriteHeic(folder.filePath(name), photo.width(), photo.height());
    else
        WritePng(folder.filePath(name), photo.width(), photo.height());
    // Bytes that are no picture, under a PNG name, as the second photo.
    WriteGarbage(folder.filePath(QStringLiteral("zz_bad.png")));
    photos_.names = {name, QStringLiteral("zz_bad.png")};
    form_->show();
    QCOMPARE(preview().size(), decoded);
    // The damaged photo is not reported until the wizard gets to it.
    QVERIFY(desktop().boxes.isEmpty());
    const QImage first = preview().toImage();
    Press("SpeedButton2");
    QCOMPARE(desktop().boxes.size(), 1);
    QCOMPARE(desktop().boxes[0].icon, QMessageBox::Critical);
    // The file's name and a colon stand before the reason.
    QVERIFY2(desktop().boxes[0].text.contains(QStringLiteral("zz_bad.png: ")),
             qPrintable(desktop().boxes[0].text));
    QCOMPARE(counter(), QStringLiteral("2/2"));
    QCOMPARE(preview().toImage(), first);
}

void WizardTest::loadDescriptionFile() {
    MakePhotos(3);
    const QString path = dir_.filePath(QStringLiteral("in.of"));
    // The file alternates name and caption, one line each, and has no entry for the third photo.
    QVERIFY(fixtures::WriteFile(path, "img_0001.jpg\r\none\r\nimg_0002.jpg\r\ntwo\r\n"));
    form_->show();
    Press("SpeedButton2");  // at photo 2
    desktop().dialogAnswer = path;
    Press("SpeedButton3");
    QCOMPARE(desktop().lastDialog().kind, QStringLiteral("open"));
    QCOMPARE(desktop().lastDialog().title, QString());  // the platform's own
    QCOMPARE(desktop().lastDialog().filter, QStringLiteral("Описания файлов (*.of)"));
    // Loading leaves the wizard at photo 2 and refills the edit with that photo's caption from the
    // file.
    QCOMPARE(edit()->text(), QStringLiteral("two"));
    QCOMPARE(counter(), QStringLiteral("2/3"));
    QCOMPARE(captions_.GetEntryCaption(1), QStringLiteral("one"));
    // The caption of photo 1 came from the file too, as nothing was typed in this test.
    Press("SpeedButton1");
    QCOMPARE(edit()->text(), QStringLiteral("one"));
}

// Pressing load and then cancelling, or choosing a file that cannot be read, keeps
// the captions typed so far.
void WizardTest::loadCancelledOrFailedKeepsTheTable_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("error");
    QTest::newRow("cancel") << "" << false;
    // The recorder hands back its answer without looking at the disk, so a file that does not
    // exist does reach the wizard.
    QTest::newRow("missing file") << "nothing-here.of" << true;
    // Resolves to the temporary folder itself, which exists but cannot be read as a file.
    QTest::newRow("a folder") << "." << true;
}

void WizardTest::loadCancelledOrFailedKeepsTheTable() {
    QFETCH(QString, answer);
    QFETCH(bool, error);
    MakePhotos(2);
    form_->show();
    Type(QStringLiteral("kept"));
    Enter();
    // Left in the edit without Enter, to see that the attempt to load does not clear it.
    Type(QStringLiteral("typing"));
    // filePath of an empty name would be the folder's own path, not the empty answer that stands
    // for a cancelled dialog.
    desktop().dialogAnswer = answer.isEmpty() ? QString() : dir_.filePath(answer);
    Press("SpeedButton3");
    QCOMPARE(desktop().boxes.size(), error ? 1 : 0);
    if (error) {
        QCOMPARE(desktop().boxes[0].icon, QMessageBox::Critical);
        // The message has to say which file could not be read.
        QVERIFY2(desktop().boxes[0].text.contains(desktop().dialogAnswer),
                 qPrintable(desktop().boxes[0].text));
    }
    QCOMPARE(captions_.GetEntryCaption(1), QStringLiteral("kept"));
    QCOMPARE(edit()->text(), QStringLiteral("typing"));
}

void WizardTest::saveFailureIsReported() {
    MakePhotos(2);
    form_->show();
    Type(QStringLiteral("a"));
    // The parent folder does not exist, so the file cannot be created.
    const QString path = dir_.filePath(QStringLiteral("no-such-folder/x.of"));
    desktop().dialogAnswer = path;
    Press("SpeedButton4");
    QCOMPARE(desktop().boxes.size(), 1);
    QCOMPARE(desktop().boxes[0].icon, QMessageBox::Critical);
    QVERIFY2(desktop().boxes[0].text.contains(path), qPrintable(desktop().boxes[0].text));
    QCOMPARE(captions_.GetEntryCaption(1), QStringLiteral("a"));  // stored before the dialog
    // A failed save also leaves the current directory where it was.
    QCOMPARE(QDir::currentPath(), photos_.folder);
}

// A dialog that moves the current directory: it is put back after every operation.
void WizardTest::currentDirectoryRestored() {
    MakePhotos(1);
    const QString path = dir_.filePath(QStringLiteral("moved.of"));
    desktop().dialogAnswer = path;
    // Runs inside the dialog call, just before the answer is returned, as a dialog would in which
    // the user browses to another folder.
    desktop().duringDialog = [this] { QDir::setCurrent(dir_.path()); };
    form_->show();
    // Save comes first because it creates moved.of, which load then reads.
    for (const char* button : {"SpeedButton4", "SpeedButton3"}) {
        Press(button);
        QCOMPARE(QDir::currentPath(), photos_.folder);
    }
    QCheckBox podpis;
    QLabel podpisname;
    QString chosen;
    // podpisClick is called directly here, with the box in the state it has after the user's
    // click.
    podpis.setChecked(true);
    podpisClick(desktop(), nullptr, &podpis, &podpisname, chosen);
    QCOMPARE(QDir::currentPath(), photos_.folder);
}

// The folder vanished while a dialog was open: the warning, for each of the three.
void WizardTest::currentDirectoryGone() {
    MakePhotos(1);
    form_->show();
    // No dialogAnswer is set, so each dialog counts as cancelled, and the one box expected per
    // operation is the warning alone.
    desktop().duringDialog = [this] {
        // Leaves the folder before removing it, so there is no folder left to go back to.
        QDir::setCurrent(dir_.path());
        QDir(photos_.folder).removeRecursively();
    };
    QCheckBox podpis;
    QLabel podpisname;
    QString chosen;
    const std::function<void()> operations[] = {
        [this] { Press("SpeedButton4"); },
        [this] { Press("SpeedButton3"); },
        [&] {
            podpis.setChecked(true);
            podpisClick(desktop(), nullptr, &podpis, &podpisname, chosen);
        },
    };
    for (const auto& operation : operations) {
        // The operation before this one removed the folder, so it is made again and entered before
        // the next.
        QVERIFY(QDir().mkpath(photos_.folder));
        QVERIFY(QDir::setCurrent(photos_.folder));
        const auto before = desktop().boxes.size();
        operation();
        QCOMPARE(desktop().boxes.size(), before + 1);
        QCOMPARE(desktop().boxes.last().text, kRestoreWarning);
        QCOMPARE(desktop().boxes.last().icon, QMessageBox::Warning);
        QCOMPARE(desktop().boxes.last().caption,
                 QStringLiteral("Brovanta  ver " BROVANTA_TEST_VERSION));
    }
    // The dialog was cancelled, so the box is off again although the warning came as well.
    QVERIFY(!podpis.isChecked());
}

// An old archive's folder, named in Windows-1251: the wizard names it as it reads,
// shows its photos, and puts the current directory back into it after each dialog.
void WizardTest::folderNamedInWindows1251() {
    const QByteArray name("\xcf\xf0\xe8\xe2\xe5\xf2");  // "Привет"
    // The path is put together as bytes, since the folder's name is not valid UTF-8; mkdir, unlink
    // and rmdir are given these bytes as they are.
    const QByteArray folder = QFile::encodeName(dir_.path()) + '/' + name;
    QVERIFY(::mkdir(folder.constData(), 0755) == 0);
    // Qt's own removal passes over names that are not UTF-8.
    auto removeIt = qScopeGuard([&] {
        ::unlink((folder + "/a.jpg").constData());
        ::rmdir(folder.constData());
    });
    QVERIFY(WriteBytesAtName(dir_.path(), name + "/a.jpg",
                             fixtures::MakePhoto({.width = 40, .height = 30})));
    // The whole path goes through NameFromDisk, so the wizard has one string for the folder, to
    // show and to find the files by.
    photos_.folder = NameFromDisk(folder);
    photos_.names = QStringList{QStringLiteral("a.jpg")};
    // The program's own function enters the folder; CurrentDirectory, below, is its counterpart
    // for comparing.
    QVERIFY(SetCurrentDirectory(photos_.folder));
    form_->show();
    const QString shown = dir_.path() + QStringLiteral("/Привет");
    // The tooltip has the path in readable letters.
    QCOMPARE(form_->findChild<QLabel*>(QStringLiteral("address"))->toolTip(), shown);
    QCOMPARE(preview().size(), QSize(40, 30));

    desktop().dialogAnswer = dir_.filePath(QStringLiteral("captions.of"));
    // The dialog moves the current directory out of the old folder, and each operation has to find
    // the way back into it.
    desktop().duringDialog = [this] { QDir::setCurrent(dir_.path()); };
    for (const char* button : {"SpeedButton4", "SpeedButton3"}) {
        Press(button);
        QCOMPARE(CurrentDirectory(), photos_.folder);
    }
    // A directory that could not be put back, or a file that could not be saved or loaded, would
    // have brought a box.
    QVERIFY(desktop().boxes.isEmpty());
}

void WizardTest::emptyPhotoList() {
    form_->show();
    // No photo is current, so the count starts at 0 and not at 1.
    QCOMPARE(counter(), QStringLiteral("0/0"));
    QVERIFY(!enabled("SpeedButton1"));
    QVERIFY(!enabled("SpeedButton2"));
    QVERIFY(!enabled("memo1"));
    QVERIFY(!enabled("SpeedButton4"));
    // Closing is the one thing still possible among the controls checked here.
    QVERIFY(enabled("SpeedButton5"));
    Enter();
    // Both buttons are disabled, so these presses do nothing; neither they nor Enter may create an
    // entry.
    Press("SpeedButton1");
    Press("SpeedButton2");
    QCOMPARE(counter(), QStringLiteral("0/0"));
    QCOMPARE(captions_.GetEntryName(0), QString());
    QCOMPARE(captions_.GetEntryName(1), QString());
    // Photos come back: the next opening works as usual.
    form_->hide();
    MakePhotos(2);
    // Showing again asks the list for its count anew and turns the controls back on.
    form_->show();
    QCOMPARE(counter(), QStringLiteral("1/2"));
    QVERIFY(enabled("memo1"));
    QVERIFY(enabled("SpeedButton4"));
}

void WizardTest::moreThan1024Photos() {
    MakePhotos(1030);
    form_->show();
    // 1026 Enters with an empty edit, from photo 1 to photo 1027: each one moves on without
    // storing a caption.
    for (int i = 1; i < 1027; ++i) Enter();
    QCOMPARE(counter(), QStringLiteral("1027/1030"));
    Type(QStringLiteral("far"));
    // Stores "far" at 1027 and moves on to 1028, the position the file is saved from.
    Enter();
    QCOMPARE(captions_.GetEntryCaption(1027), QStringLiteral("far"));
    QCOMPARE(captions_.GetEntryName(1027), QStringLiteral("img_1027.jpg"));

    const QString path = dir_.filePath(QStringLiteral("many.of"));
    desktop().dialogAnswer = path;
    Press("SpeedButton4");
    const QStringList lines = FileLines(path);
    // Saved at photo 1028, the file goes up to entry 1029, with two lines for each entry.
    QCOMPARE(lines.size(), 2 * 1029);
    QCOMPARE(lines[2 * 1026], QStringLiteral("img_1027.jpg"));
    QCOMPARE(lines[2 * 1026 + 1], QStringLiteral("far"));
}

// The main window's "Делать подписи": on only together with a chosen file.
void WizardTest::podpisBox_data() {
    QTest::addColumn<bool>("turnOn");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("shown");
    // Whether a file dialog is expected: turning the box off must not open one.
    QTest::addColumn<bool>("asked");

    // The label shows the file's name without its folder.
    QTest::newRow("on, file chosen")
        << true << "my captions.of" << true << "my captions.of" << true;
    // Cancelling turns the box off again, so it cannot stay on without a file.
    QTest::newRow("on, cancelled") << true << "" << false << "" << true;
    QTest::newRow("off") << false << "" << false << "" << false;
}

void WizardTest::podpisBox() {
    QFETCH(bool, turnOn);
    QFETCH(QString, answer);
    QFETCH(bool, checked);
    QFETCH(QString, shown);
    QFETCH(bool, asked);

    QCheckBox podpis(QStringLiteral("Делать подписи"));
    QLabel podpisname;
    if (!turnOn) {
        // Set before the signal is connected, so this does not count as a click; the box starts
        // on, with an earlier file shown.
        podpis.setChecked(true);
        podpisname.setText(QStringLiteral("old.of"));
    }
    // A path from before, to tell whether the click replaced it or left it alone.
    QString DescriptionFileName = QStringLiteral("/earlier/old.of");
    desktop().dialogAnswer = answer.isEmpty() ? QString() : dir_.filePath(answer);
    // clicked() comes after the box has changed its state, and setChecked does not emit it, so
    // podpisClick can turn the box off without being called again.
    QObject::connect(&podpis, &QCheckBox::clicked, [&] {
        podpisClick(desktop(), nullptr, &podpis, &podpisname, DescriptionFileName);
    });
    podpis.click();

    QCOMPARE(podpis.isChecked(), checked);
    QCOMPARE(podpisname.text(), shown);
    QCOMPARE(desktop().dialogs.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(desktop().lastDialog().title,
                 QStringLiteral("Выбор файла с описаниями изображений"));
        QCOMPARE(desktop().lastDialog().filter, QStringLiteral("Описания файлов (*.of)"));
    }
    // The file name is kept (full path) only when one was chosen.
    QCOMPARE(DescriptionFileName,
             answer.isEmpty() ? QStringLiteral("/earlier/old.of") : dir_.filePath(answer));
}

void WizardTest::podpisBoxOffAndOnAsksAgain() {
    QCheckBox podpis;
    QLabel podpisname;
    QString DescriptionFileName;
    desktop().dialogAnswer = dir_.filePath(QStringLiteral("one.of"));
    QObject::connect(&podpis, &QCheckBox::clicked, [&] {
        podpisClick(desktop(), nullptr, &podpis, &podpisname, DescriptionFileName);
    });
    // Turns the box on: the first dialog, answered with one.of.
    podpis.click();
    desktop().dialogAnswer = dir_.filePath(QStringLiteral("two.of"));
    // Turns it off: no dialog, although a new answer is ready, and the label is emptied.
    podpis.click();
    QVERIFY(!podpis.isChecked());
    QCOMPARE(podpisname.text(), QString());
    // Turns it on again: the earlier choice is not reused, the second dialog is shown and two.of
    // taken.
    podpis.click();
    QCOMPARE(desktop().dialogs.size(), 2);
    QVERIFY(podpis.isChecked());
    QCOMPARE(podpisname.text(), QStringLiteral("two.of"));
    QCOMPARE(DescriptionFileName, dir_.filePath(QStringLiteral("two.of")));
}

void WizardTest::screenshot() {
    QVERIFY(fixtures::WriteFile(
        QDir(photos_.folder).filePath(QStringLiteral("sunset.jpg")),
        fixtures::MakePhoto(
            {.width = 320, .height = 240, .pattern = fixtures::Pattern::Gradient})));
    // x.jpg and y.jpg are names without files; the wizard stays at the first photo here and they
    // just make the counter read as one of three.
    photos_.names = {QStringLiteral("sunset.jpg"), QStringLiteral("x.jpg"),
                     QStringLiteral("y.jpg")};
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    edit()->setText(QStringLiteral("Закат над морем"));
    QCOMPARE(form_->windowTitle(), QStringLiteral("Мастер создания подписей к фотографиям"));
    const QImage shot = form_->grab().toImage();
    // Exact pixels, so this expects a screen with a device pixel ratio of 1: at 2 the image would
    // be 832 x 938.
    QCOMPARE(shot.size(), QSize(416, 469));
    QVERIFY(shot.save(QStringLiteral(BROVANTA_SCREENSHOT_DIR "/wizard.png")));
    // Looks for controls narrower than their size hint, whose text would be cut off. Line edits
    // are let through, as they scroll, and so are widgets without an object name and the address
    // label.
    for (QWidget* w : form_->findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || w->objectName() == u"address") continue;
        QVERIFY2(w->width() >= w->sizeHint().width() || qobject_cast<QLineEdit*>(w),
                 qPrintable(QStringLiteral("%1 %2 < %3")
                                .arg(w->objectName())
                                .arg(w->width())
                                .arg(w->sizeHint().width())));
    }
}

// Written out instead of QTEST_MAIN so that style, font and language are set before the test
// object exists. The application has to come first, because widgets need it, and being declared
// first it is also destroyed last.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SetUpTestApplication();
    WizardTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "wizard_test.moc"
