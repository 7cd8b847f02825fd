// The main window: controls, enabling after folder, filter and drive changes, and the
// moments at which the working profile is read and written.
#include <QAccessible>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QtTest>
#include <atomic>
#include <future>

#include <sys/stat.h>
#include <unistd.h>

#include "Convert_menu1.h"
#include "Help.h"
#include "View_window.h"
#include "filenames.h"
#include "folderlisting.h"
#include "options.h"
#include "otherformats.h"
#include "testversion.h"
#include "uisandbox.h"

using namespace brovanta;

Q_DECLARE_METATYPE(brovanta::Language)

namespace {

// Double-clicks the folder list's row for `path`, as the user opens a folder.
void OpenByDoubleClick(TForm1& form, const QString& path) {
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QListWidget* list = form.DirectoryListBox1;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(Qt::UserRole).toString() != path) continue;
        list->scrollToItem(list->item(i));
        const QRect rect = list->visualItemRect(list->item(i));
        // A user's double-click: a press and release, then the second press.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        return;
    }
    QFAIL(qPrintable(QStringLiteral("no row for ") + path));
}

struct Buttons {
    bool miniview, go, wizard;
};

Buttons ButtonsOf(const TForm1& form) {
    return {form.miniview->isEnabled(), form.GoButton->isEnabled(), form.podpiswizard->isEnabled()};
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Activate(QWidget* window) {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// "Привет" as an old archive names a folder: Windows-1251 bytes, no UTF-8.
const QByteArray kPrivet1251("\xcf\xf0\xe8\xe2\xe5\xf2");

// Makes the folder `name` (its bytes) in the folder `in` (UTF-8) and returns its path as
// the program holds it.
QString MakeFolderAtName(const QString& in, const QByteArray& name) {
    const QByteArray path = QFile::encodeName(in) + '/' + name;
    if (::mkdir(path.constData(), 0755) != 0) qFatal("cannot make the fixture's folder");
    return NameFromDisk(path);
}

// The texts of the folder list's rows, without their indentation.
QStringList FolderListTexts(const TForm1& form) {
    QStringList texts;
    for (int i = 0; i < form.DirectoryListBox1->count(); ++i)
        texts << form.DirectoryListBox1->item(i)->text().trimmed();
    return texts;
}

// What a screen reader's Toggle does (AT-SPI's action on a button that stays down): the
// state changes, and nothing is clicked.
void ToggleAsScreenReader(QAbstractButton* button) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
    QVERIFY(face && face->actionInterface());
    const QString toggle = QAccessibleActionInterface::toggleAction();
    QVERIFY(face->actionInterface()->actionNames().contains(toggle));
    face->actionInterface()->doAction(toggle);
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetUpTestApplication(); }
    void cleanup() { SetUpTestApplication(Language::Russian); }
    void controls_data();
    void controls();
    void startState();
    void listShowsNamesAsTheyRead();
    void folderChange_data();
    void folderChange();
    void openingTheStartFolder_data();
    void openingTheStartFolder();
    void folderListShowsPathAndSubfolders();
    void folderNamedInWindows1251();
    void folderGoneIsReported_data();
    void folderGoneIsReported();
    void filterChange();
    void driveChange_data();
    void driveChange();
    void profileReadAtActivation();
    void profileSavedBeforeOptionsAndAtClose();
    void unwritableProfileReportedOnce();
    void albumStatusLine();
    void albumCountAnswersTheLatest();
    void otherFormatsExtra();
    void screenReaderTogglesTheButtons();
    void otherFormatsFromTheProfile();
};

void MainWindowTest::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("place");  // in the window's client area
    QTest::newRow("podpiswizard") << "podpiswizard"
                                  << "Мастер зоздания подписей к фотографиям"
                                  << QRect(4, 344, 293, 25);
    QTest::newRow("miniview") << "miniview"
                              << "Окно просмотра" << QRect(310, 15, 115, 34);
    QTest::newRow("OptionsButton") << "OptionsButton"
                                   << "Настройки" << QRect(310, 60, 115, 37);
    QTest::newRow("GoButton") << "GoButton"
                              << "Генерация кода" << QRect(310, 108, 115, 37);
    QTest::newRow("WindowZoom") << "WindowZoom"
                                << "Умещать в окне" << QRect(316, 182, 103, 17);
    QTest::newRow("podpis") << "podpis"
                            << "Делать подписи" << QRect(316, 220, 105, 17);
    QTest::newRow("SpeedButton1") << "SpeedButton1"
                                  << "Инфо..." << QRect(310, 277, 115, 22);
    QTest::newRow("SpeedButton3") << "SpeedButton3"
                                  << "Помощ" << QRect(310, 307, 115, 22);
    QTest::newRow("SpeedButton2") << "SpeedButton2"
                                  << "Выход" << QRect(310, 339, 115, 22);
    QTest::newRow("FileListBox1") << "FileListBox1"
                                  << "" << QRect(6, 36, 283, 100);
    QTest::newRow("DirectoryListBox1") << "DirectoryListBox1"
                                       << "" << QRect(6, 144, 283, 165);
    QTest::newRow("ZoomBox") << "ZoomBox"
                             << "   1:3" << QRect(364, 160, 58, 21);
}

void MainWindowTest::controls() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, place);
    Sandbox sandbox;
    TForm1& form = *sandbox.Start().Form1;
    auto* control = form.findChild<QWidget*>(name);
    QVERIFY(control);
    const QRect inWindow(control->mapTo(&form, QPoint(0, 0)), control->size());
    QCOMPARE(inWindow, place);
    if (auto* button = qobject_cast<QAbstractButton*>(control)) QCOMPARE(button->text(), text);
    if (auto* combo = qobject_cast<QComboBox*>(control)) QCOMPARE(combo->currentText(), text);
}

// The start folder's photos are listed, none selected; only the preview button works.
void MainWindowTest::startState() {
    Sandbox sandbox;
    WriteJpeg(sandbox.Path("b.JPG"), 32, 24);
    WriteJpeg(sandbox.Path("a.jpg"), 32, 24);
    WriteJpeg(sandbox.Path(".hidden.jpg"), 32, 24);
    WriteJpeg(sandbox.Path("c.jpeg"), 32, 24);
    TForm1& form = *sandbox.Start().Form1;
    // The status line names the .jpeg the list leaves out, as the command line does.
    QCOMPARE(form.size(), QSize(439, 393));
    QCOMPARE(form.FormatStatus->text(), QStringLiteral("Не показаны файлы других форматов: 1"));
    QCOMPARE(form.PhotoList(), (QStringList{"a.jpg", "b.JPG"}));
    QCOMPARE(form.SelectedIndex(), -1);
    QCOMPARE(form.FilterComboBox1->currentText(), QStringLiteral("Jpg Files"));
    QVERIFY(form.miniview->isEnabled());
    QVERIFY(!form.miniview->isChecked());
    QVERIFY(!form.GoButton->isEnabled());
    QVERIFY(!form.podpiswizard->isEnabled());
    QVERIFY(!form.ZoomBox->isEnabled());
    QCOMPARE(form.ThumbnailScale(), 2);
    QVERIFY(form.WindowZoom->isChecked());
    QVERIFY(!form.podpis->isChecked());
    QCOMPARE(form.podpisname->text(), QString());
    form.show();
    Activate(&form);
    QCOMPARE(form.windowTitle(), QStringLiteral("Brovanta   version " BROVANTA_TEST_VERSION));
    QVERIFY(sandbox.desktop.boxes.isEmpty());
}

// Every photo is listed whatever its name's bytes: an old archive's Windows-1251 name
// reads as Windows-1251, and the list hands on the name that reaches that very file.
void MainWindowTest::listShowsNamesAsTheyRead() {
    Sandbox sandbox;
    const QList<QByteArray> disk = {"a.jpg", "\xcf\xf0\xe8\xe2\xe5\xf2.jpg",
                                    "\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe.jpg", "\xff\x98.jpg"};
    for (const QByteArray& name : disk) WriteJpegAtName(QDir::currentPath(), name, 32, 24);
    TForm1& form = *sandbox.Start().Form1;
    QStringList shown;
    for (int i = 0; i < form.FileListBox1->count(); ++i)
        shown << form.FileListBox1->item(i)->text();
    QCOMPARE(shown, (QStringList{"a.jpg", "Привет.jpg", "Фото.jpg", "я\\x98.jpg"}));
    QList<QByteArray> names;
    for (const QString& name : form.PhotoList()) names << DiskName(name);
    QCOMPARE(names, disk);
}

void MainWindowTest::folderChange_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("photos") << QStringList{"z.jpg", "Y.jpg", "x.txt"}
                            << QStringList{"Y.jpg", "z.jpg"};
    QTest::newRow("no photos") << QStringList{"notes.txt"} << QStringList{};
    QTest::newRow("only jpeg") << QStringList{"a.jpeg"} << QStringList{};
    QTest::newRow("hidden only") << QStringList{".a.jpg"} << QStringList{};
}

// Opening a folder makes it current, lists its photos and sets the three buttons.
void MainWindowTest::folderChange() {
    QFETCH(QStringList, files);
    QFETCH(QStringList, listed);
    Sandbox sandbox;
    const QString sub = sandbox.MakeFolder("sub");
    for (const QString& name : files) WriteJpeg(sub + u'/' + name, 16, 16);
    TForm1& form = *sandbox.Start().Form1;
    form.show();
    OpenByDoubleClick(form, sub);
    QCOMPARE(QDir::currentPath(), sub);
    QCOMPARE(form.CurrentFolder(), sub);
    QCOMPARE(form.PhotoList(), listed);
    const bool any = !listed.isEmpty();
    const Buttons buttons = ButtonsOf(form);
    QCOMPARE(buttons.miniview, any);
    QCOMPARE(buttons.go, any);
    QCOMPARE(buttons.wizard, any);
    QCOMPARE(form.SelectedIndex(), any ? 0 : -1);

    // Opening the folder that is shown is an opening too: the first photo is selected.
    form.FileListBox1->clearSelection();
    OpenByDoubleClick(form, sub);
    QCOMPARE(form.SelectedIndex(), any ? 0 : -1);

    // Back up with the Enter key on the parent's row.
    QListWidget* list = form.DirectoryListBox1;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toString() == QFileInfo(sub).path())
            list->setCurrentRow(i);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(QDir::currentPath(), QFileInfo(sub).path());
    QVERIFY(sandbox.desktop.boxes.isEmpty());
}

void MainWindowTest::openingTheStartFolder_data() {
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<QByteArray>("startIn");  // a sub-folder's bytes, or empty for the sandbox
    QTest::newRow("double-click") << false << QByteArray();
    QTest::newRow("Enter") << true << QByteArray();
    QTest::newRow("Windows-1251 folder, double-click") << false << kPrivet1251;
    QTest::newRow("Windows-1251 folder, Enter") << true << kPrivet1251;
}

// A new user's first run: the program starts in a folder of photos, the user opens
// that very folder, and the buttons are enabled with the first photo selected. A photo
// added meanwhile is listed. A folder from an old archive, named in Windows-1251, is
// shown as it reads and works like any other.
void MainWindowTest::openingTheStartFolder() {
    QFETCH(bool, byEnter);
    QFETCH(QByteArray, startIn);
    Sandbox sandbox;
    const QString root = QDir::currentPath();
    const QString start = startIn.isEmpty() ? root : MakeFolderAtName(root, startIn);
    const QByteArray prefix = startIn.isEmpty() ? QByteArray() : startIn + '/';
    WriteJpegAtName(root, prefix + "b.jpg", 16, 16);
    QVERIFY(SetCurrentDirectory(start));
    TForm1& form = *sandbox.Start().Form1;
    form.show();
    const QString here = form.CurrentFolder();
    QCOMPARE(here, start);
    QCOMPARE(FolderListTexts(form).last(), DisplayName(QFileInfo(start).fileName()));
    QCOMPARE(form.PhotoList(), QStringList{"b.jpg"});
    QVERIFY(!form.GoButton->isEnabled());
    WriteJpegAtName(root, prefix + "a.jpg", 16, 16);
    if (byEnter) {
        QListWidget* list = form.DirectoryListBox1;
        QCOMPARE(list->currentItem()->data(Qt::UserRole).toString(), here);
        QTest::keyClick(list, Qt::Key_Return);
    } else {
        OpenByDoubleClick(form, here);
    }
    QCOMPARE(form.CurrentFolder(), here);
    QCOMPARE(CurrentDirectory(), here);
    QCOMPARE(form.PhotoList(), (QStringList{"a.jpg", "b.jpg"}));
    const Buttons buttons = ButtonsOf(form);
    QVERIFY(buttons.miniview && buttons.go && buttons.wizard);
    QCOMPARE(form.SelectedIndex(), 0);
    QVERIFY(sandbox.desktop.boxes.isEmpty());
}

void MainWindowTest::folderListShowsPathAndSubfolders() {
    Sandbox sandbox;
    sandbox.MakeFolder("beta");
    sandbox.MakeFolder("Alpha");
    sandbox.MakeFolder(".hidden");
    TForm1& form = *sandbox.Start().Form1;
    QListWidget* list = form.DirectoryListBox1;
    QStringList paths;
    for (int i = 0; i < list->count(); ++i) paths << list->item(i)->data(Qt::UserRole).toString();
    const QString here = QDir::currentPath();
    QCOMPARE(paths.first(), QStringLiteral("/"));
    QCOMPARE(paths.mid(paths.size() - 3), (QStringList{here, here + "/Alpha", here + "/beta"}));
    QCOMPARE(list->currentItem()->data(Qt::UserRole).toString(), here);
}

// A sub-folder named in Windows-1251 is listed as it reads and opens like any other:
// its photos are listed, the preview shows them, and it becomes the current directory.
void MainWindowTest::folderNamedInWindows1251() {
    Sandbox sandbox;
    const QString root = QDir::currentPath();
    const QString privet = MakeFolderAtName(root, kPrivet1251);
    MakeFolderAtName(root, "plain");
    WriteJpegAtName(root, kPrivet1251 + "/a.jpg", 64, 48);
    WriteJpegAtName(root, kPrivet1251 + "/\xcf\xee\xeb\xe5.jpg", 32, 24);  // "Поле.jpg"
    Program& program = sandbox.Start();
    TForm1& form = *program.Form1;
    form.show();
    QCOMPARE(FolderListTexts(form).mid(FolderListTexts(form).size() - 2),
             (QStringList{"plain", "Привет"}));

    OpenByDoubleClick(form, privet);
    QVERIFY(sandbox.desktop.boxes.isEmpty());
    QCOMPARE(form.CurrentFolder(), privet);
    QCOMPARE(CurrentDirectory(), privet);
    QCOMPARE(FolderListTexts(form).last(), QStringLiteral("Привет"));
    QCOMPARE(form.DirectoryListBox1->currentItem()->data(Qt::UserRole).toString(), privet);
    QStringList shown;
    for (int i = 0; i < form.FileListBox1->count(); ++i)
        shown << form.FileListBox1->item(i)->text();
    QCOMPARE(shown, (QStringList{"a.jpg", "Поле.jpg"}));
    const Buttons buttons = ButtonsOf(form);
    QVERIFY(buttons.miniview && buttons.go && buttons.wizard);
    QCOMPARE(form.SelectedIndex(), 0);

    QTest::mouseClick(form.miniview, Qt::LeftButton);
    TViewForm& preview = *program.ViewForm;
    QCOMPARE(preview.PictureImage().size(), QSize(16, 12));
    QTRY_COMPARE(preview.NameText(), QStringLiteral("Имя файла: a.jpg"));
    QTRY_COMPARE(preview.SizeText(),
                 QStringLiteral("Объём файла: %1")
                     .arg(ReadBytesAtName(root, kPrivet1251 + "/a.jpg").size()));
    QVERIFY(sandbox.desktop.boxes.isEmpty());
}

void MainWindowTest::folderGoneIsReported_data() {
    QTest::addColumn<Language>("language");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("message");  // before the folder's path as it reads
    QTest::newRow("ru") << Language::Russian << QByteArray("gone")
                        << QStringLiteral("Не удалось открыть папку ");
    QTest::newRow("ru, Windows-1251 name")
        << Language::Russian << kPrivet1251 << QStringLiteral("Не удалось открыть папку ");
    QTest::newRow("en") << Language::English << QByteArray("gone")
                        << QStringLiteral("Unable to open the folder ");
}

// A folder removed after it was listed: the general error report in the windows'
// language, naming the folder as it reads; the lists stay.
void MainWindowTest::folderGoneIsReported() {
    QFETCH(Language, language);
    QFETCH(QByteArray, name);
    QFETCH(QString, message);
    SetUpTestApplication(language);
    Sandbox sandbox;
    const QString before = QDir::currentPath();
    const QString gone = MakeFolderAtName(before, name);
    WriteJpeg(sandbox.Path("here.jpg"), 16, 16);
    TForm1& form = *sandbox.Start().Form1;
    form.show();
    QVERIFY(::rmdir(DiskName(gone).constData()) == 0);
    OpenByDoubleClick(form, gone);
    QCOMPARE(sandbox.desktop.boxes.size(), 1);
    QCOMPARE(sandbox.desktop.boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(sandbox.desktop.boxes[0].text, message + NameForMessage(gone));
    QCOMPARE(QDir::currentPath(), before);
    QCOMPARE(form.CurrentFolder(), before);
    QCOMPARE(form.PhotoList(), QStringList{"here.jpg"});
    QVERIFY(!form.GoButton->isEnabled());
}

// A change of filter refills the list and leaves every button as it was.
void MainWindowTest::filterChange() {
    Sandbox sandbox;
    const QString sub = sandbox.MakeFolder("photos");
    WriteJpeg(sub + "/a.jpg", 16, 16);
    WriteJpeg(sub + "/b.jpeg", 16, 16);
    TForm1& form = *sandbox.Start().Form1;
    form.show();
    OpenByDoubleClick(form, sub);
    form.FilterComboBox1->setCurrentIndex(1);
    QCOMPARE(form.PhotoList(), QStringList{"b.jpeg"});
    QCOMPARE(form.SelectedIndex(), -1);
    const Buttons buttons = ButtonsOf(form);
    QVERIFY(buttons.miniview && buttons.go && buttons.wizard);

    // In a folder with only .jpg files "Jpeg Files" empties the list, buttons unchanged.
    QFile::remove(sub + "/b.jpeg");
    form.FilterComboBox1->setCurrentIndex(0);
    form.FilterComboBox1->setCurrentIndex(1);
    QCOMPARE(form.PhotoCount(), 0);
    QVERIFY(form.GoButton->isEnabled());
}

void MainWindowTest::driveChange_data() {
    QTest::addColumn<bool>("readable");
    QTest::addColumn<bool>("photosOnDrive");
    QTest::addColumn<bool>("photosShown");
    QTest::newRow("unreadable, photos shown") << false << false << true;
    QTest::newRow("unreadable, empty list") << false << false << false;
    QTest::newRow("readable with photos") << true << true << false;
    QTest::newRow("readable without photos") << true << false << true;
}

void MainWindowTest::driveChange() {
    QFETCH(bool, readable);
    QFETCH(bool, photosOnDrive);
    QFETCH(bool, photosShown);
    Sandbox sandbox;
    const QString start = sandbox.MakeFolder("start");
    if (photosShown) WriteJpeg(start + "/s.jpg", 16, 16);
    const QString volume = readable ? sandbox.MakeFolder("volume") : sandbox.Path("no-medium");
    if (photosOnDrive) WriteJpeg(volume + "/v.jpg", 16, 16);
    sandbox.desktop.drives = QStringList{QStringLiteral("/"), volume};
    TForm1& form = *sandbox.Start().Form1;
    form.show();
    OpenByDoubleClick(form, start);
    const Buttons before = ButtonsOf(form);
    form.FileListBox1->clearSelection();

    form.DriveComboBox1->setCurrentIndex(1);

    QCOMPARE(form.DriveComboBox1->currentText(), volume);
    if (!readable) {
        QCOMPARE(sandbox.desktop.boxes.size(), 1);
        QCOMPARE(sandbox.desktop.boxes[0].text, QStringLiteral("Ошибка при доступе к устройству!"));
        QCOMPARE(sandbox.desktop.boxes[0].caption,
                 QStringLiteral("Brovanta  ver " BROVANTA_TEST_VERSION));
        QCOMPARE(sandbox.desktop.boxes[0].icon, QMessageBox::NoIcon);
        QCOMPARE(sandbox.desktop.boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(form.CurrentFolder(), start);
        QCOMPARE(QDir::currentPath(), start);
        QCOMPARE(form.podpiswizard->isEnabled(), before.wizard);
    } else {
        QVERIFY(sandbox.desktop.boxes.isEmpty());
        QCOMPARE(form.CurrentFolder(), volume);
        QCOMPARE(form.podpiswizard->isEnabled(), photosOnDrive);
    }
    const bool listed = form.PhotoCount() > 0;
    QCOMPARE(listed, readable ? photosOnDrive : photosShown);
    QCOMPARE(form.miniview->isEnabled(), listed);
    QCOMPARE(form.GoButton->isEnabled(), listed);
    QCOMPARE(form.SelectedIndex(), listed ? 0 : -1);
}

// A hand edit of the working profile becomes the setting at the next activation.
void MainWindowTest::profileReadAtActivation() {
    Sandbox sandbox;
    Program& program = sandbox.Start();
    TForm1& form = *program.Form1;
    form.show();
    Activate(&form);
    QVERIFY(QFile::exists(sandbox.desktop.profilePath));
    QCOMPARE(program.settings.CountRows, 4);

    QFile file(sandbox.desktop.profilePath);
    QVERIFY(file.open(QIODevice::Append));
    file.write("[Parameters]\r\nCountRows=7\r\n");
    file.close();
    QCOMPARE(program.settings.CountRows, 4);

    QWidget other;
    other.show();
    Activate(&other);
    Activate(&form);
    QCOMPARE(program.settings.CountRows, 7);
    QVERIFY(sandbox.desktop.boxes.isEmpty());
}

void MainWindowTest::profileSavedBeforeOptionsAndAtClose() {
    Sandbox sandbox;
    Program& program = sandbox.Start();
    TForm1& form = *program.Form1;
    form.show();
    Activate(&form);

    // "Настройки" saves before the Options window shows.
    program.settings.CountRows = 6;
    bool savedBeforeShown = false;
    QTimer::singleShot(0, [&] {
        savedBeforeShown = ReadFile(sandbox.desktop.profilePath).contains("CountRows=6");
        if (QWidget* modal = QApplication::activeModalWidget()) modal->hide();
    });
    QTest::mouseClick(form.OptionsButton, Qt::LeftButton);
    QVERIFY(savedBeforeShown);

    // The close box saves, then the program ends.
    program.settings.CountRows = 9;
    QSignalSpy closed(&form, &TForm1::Closed);
    QVERIFY(form.close());
    QCOMPARE(closed.size(), 1);
    QVERIFY(ReadFile(sandbox.desktop.profilePath).contains("CountRows=9"));
}

// A profile that cannot be written is reported once, not at every activation; the
// Options window is not shown after a failed save, and the program still closes.
void MainWindowTest::unwritableProfileReportedOnce() {
    Sandbox sandbox;
    Program& program = sandbox.Start();
    sandbox.desktop.profilePath = sandbox.Path("missing-folder/default.ini");
    TForm1& form = *program.Form1;
    form.show();
    QWidget other;
    other.show();
    for (int i = 0; i < 3; ++i) {
        Activate(&form);
        Activate(&other);
    }
    QCOMPARE(sandbox.desktop.boxes.size(), 1);
    QCOMPARE(sandbox.desktop.boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(sandbox.desktop.boxes[0].caption,
             QStringLiteral("Brovanta  ver " BROVANTA_TEST_VERSION));
    QVERIFY(sandbox.desktop.boxes[0].text.startsWith(QStringLiteral("Unable to write to ")));

    QTest::mouseClick(form.OptionsButton, Qt::LeftButton);  // would block if shown
    QCOMPARE(sandbox.desktop.boxes.size(), 2);

    QSignalSpy closed(&form, &TForm1::Closed);
    QVERIFY(form.close());
    QCOMPARE(closed.size(), 1);
    QCOMPARE(sandbox.desktop.boxes.size(), 3);
}

// With the Albums extra the status line under the controls counts the tree of the folder
// as a run would make it into albums, again as the folder, the filter or the thumbnail
// folder change; a tree that can't be walked gets a short note. Without the extra the
// window is as it always was.
void MainWindowTest::albumStatusLine() {
    Sandbox sandbox;
    const QString top = sandbox.MakeFolder("top");
    sandbox.MakeFolder("top/a/b");
    sandbox.MakeFolder("top/empty");
    sandbox.MakeFolder("top/lowsrc");
    sandbox.MakeFolder("top/.hidden");
    for (const char* name : {"1.jpg", "a/2.jpg", "a/3.jpeg", "a/b/4.jpg", "a/b/5.jpg",
                             "lowsrc/1.jpg", ".hidden/6.jpg"})
        WriteJpeg(top + u'/' + QLatin1String(name), 16, 12);
    Program& program = sandbox.Start();
    TForm1& form = *program.Form1;
    form.show();
    Activate(&form);
    form.OpenFolder(top);
    QVERIFY(form.StatusBar1->isHidden());
    QCOMPARE(form.size(), QSize(439, 374));

    // What a user changes in the Options window shows when it closes.
    TOptionsForm& options = *program.OptionsForm;
    const auto inOptions = [&](const std::function<void()>& change) {
        QTimer::singleShot(0, [&] {
            change();
            options.findChild<QPushButton*>("BitBtn6")->click();
        });
        QTest::mouseClick(form.OptionsButton, Qt::LeftButton);
    };
    inOptions([&] { options.findChild<QCheckBox*>("Albums")->click(); });
    QVERIFY(program.settings.Albums);
    QVERIFY(!form.StatusBar1->isHidden());
    QCOMPARE(form.size(), QSize(439, 393));
    QTRY_COMPARE(form.AlbumStatus->text(), QStringLiteral("Альбомов: 3, фотографий: 4"));

    form.FilterComboBox1->setCurrentIndex(1);  // "*.jpeg": only a/ holds one
    QTRY_COMPARE(form.AlbumStatus->text(), QStringLiteral("Альбомов: 2, фотографий: 1"));
    form.FilterComboBox1->setCurrentIndex(0);
    // a/ as the thumbnail folder: no album, nor is anything below it.
    inOptions([&] { options.findChild<QLineEdit*>("Edit3")->setText(QStringLiteral("a")); });
    QTRY_COMPARE(form.AlbumStatus->text(), QStringLiteral("Альбомов: 2, фотографий: 2"));
    form.OpenFolder(top + "/a");
    QTRY_COMPARE(form.AlbumStatus->text(), QStringLiteral("Альбомов: 2, фотографий: 3"));

    // The folder gone: a note, the reason under the pointer.
    QVERIFY(QDir(top).removeRecursively());
    form.FilterComboBox1->setCurrentIndex(1);
    QTRY_COMPARE(form.AlbumStatus->text(), QStringLiteral("Альбомы не сосчитаны"));
    QVERIFY2(form.AlbumStatus->toolTip().contains(top + "/a"),
             qPrintable(form.AlbumStatus->toolTip()));

    inOptions([&] { options.findChild<QCheckBox*>("Albums")->click(); });
    QVERIFY(!program.settings.Albums);
    QVERIFY(form.StatusBar1->isHidden());
    QCOMPARE(form.size(), QSize(439, 374));
    QVERIFY(sandbox.desktop.boxes.isEmpty());
}

// The counter walks the tree as a run does; a tree that can't be walked is counted as its
// failure. Of folders asked for one after the other only the latest one's count comes,
// also when an older walk was under way.
void MainWindowTest::albumCountAnswersTheLatest() {
    Sandbox sandbox;
    const QString big = sandbox.MakeFolder("big");
    for (int i = 0; i < 200; ++i) {
        const QString album = sandbox.MakeFolder(QStringLiteral("big/%1/%1").arg(i));
        WriteJpeg(album + "/p.jpg", 8, 8);
    }
    AlbumWalk walk;
    walk.resultDir = QStringLiteral("lowsrc");
    QList<AlbumCount> counts;
    const auto record = [&counts](const AlbumCount& count) { counts.append(count); };
    {
        AlbumCounter counter;
        QObject::connect(&counter, &AlbumCounter::Counted, record);
        counter.Count(big, walk);
        QTRY_COMPARE(counts.size(), 1);
        QCOMPARE(counts[0].albums, 401);
        QCOMPARE(counts[0].photos, 200);
        QVERIFY(counts[0].failure.isEmpty());
        counter.Count(sandbox.Path("missing"), walk);
        QTRY_COMPARE(counts.size(), 2);
        QVERIFY2(counts[1].failure.contains(sandbox.Path("missing")),
                 qPrintable(counts[1].failure));
    }

    // Each walk counts as many photos as its folder's name is long, and the first one
    // waits until it is let go.
    std::promise<void> firstStarted, letGo;
    std::shared_future<void> gate = letGo.get_future().share();
    std::atomic<int> walks{0};
    AlbumCounter counter([&](const QString& folder, const AlbumWalk&) {
        if (walks++ == 0) {
            firstStarted.set_value();
            gate.wait();
        }
        return AlbumCount{1, static_cast<int>(folder.size()), {}};
    });
    counts.clear();
    QObject::connect(&counter, &AlbumCounter::Counted, record);
    counter.Count(QStringLiteral("first"), walk);
    firstStarted.get_future().wait();
    counter.Count(QStringLiteral("second"), walk);  // waits, then is replaced
    counter.Count(QStringLiteral("3"), walk);
    letGo.set_value();
    QTRY_COMPARE(counts.size(), 1);
    QCOMPARE(counts[0].photos, 1);
    // The walks done: the first (dropped) and the third; the second never ran.
    QCOMPARE(walks.load(), 2);
}

namespace {
// The file-type box's entries: text and mask.
QStringList FilterEntries(const TForm1& form) {
    QStringList entries;
    for (int i = 0; i < form.FilterComboBox1->count(); ++i)
        entries << form.FilterComboBox1->itemText(i) + u' ' +
                       form.FilterComboBox1->itemData(i).toString();
    return entries;
}
}  // namespace

// The extra for other formats in the main window: with it on, the file-type box offers
// every photo and the list shows them; with it off the box is as it always was, and the
// status line counts the photos in other formats the list leaves out, when there are any.
void MainWindowTest::otherFormatsExtra() {
    Sandbox sandbox;
    const QString mixed = sandbox.MakeFolder("mixed");
    const QString jpegs = sandbox.MakeFolder("jpegs");
    WriteJpeg(mixed + "/a.jpg", 16, 12);
    WriteJpeg(mixed + "/b.jpeg", 16, 12);
    WritePng(mixed + "/c.png", 16, 12);
    WriteHeic(mixed + "/d.HEIC", 16, 12);
    WritePng(mixed + "/e.gif.txt", 16, 12);  // no photo in any format
    QVERIFY(QDir(mixed).mkdir("f.png"));     // nor a folder
    WriteJpeg(jpegs + "/a.jpg", 16, 12);
    Program& program = sandbox.Start();
    TForm1& form = *program.Form1;
    form.show();
    Activate(&form);
    const QStringList jpegEntries{"Jpg Files *.jpg", "Jpeg Files *.jpeg"};

    // Off: the box as it always was; the line shows only when the folder has such photos.
    form.OpenFolder(jpegs);
    QCOMPARE(FilterEntries(form), jpegEntries);
    QVERIFY(form.StatusBar1->isHidden());
    QCOMPARE(form.size(), QSize(439, 374));
    form.OpenFolder(mixed);
    QCOMPARE(form.PhotoList(), QStringList{"a.jpg"});
    QVERIFY(!form.StatusBar1->isHidden());
    QVERIFY(form.AlbumStatus->isHidden());
    QCOMPARE(form.size(), QSize(439, 393));
    QCOMPARE(form.FormatStatus->geometry(), QRect(0, 1, 439, 18));
    // A .jpeg is left out as the command line leaves it out: the extra would take it.
    QCOMPARE(form.FormatStatus->text(), QStringLiteral("Не показаны файлы других форматов: 3"));
    QVERIFY2(form.FormatStatus->toolTip().startsWith(QStringLiteral("JPEG, PNG, HEIC: ")),
             qPrintable(form.FormatStatus->toolTip()));
    QVERIFY(form.FormatStatus->toolTip().contains(QStringLiteral("Настройки → Дополнения")));
    form.FilterComboBox1->setCurrentIndex(1);
    QCOMPARE(form.PhotoList(), QStringList{"b.jpeg"});
    QCOMPARE(form.FormatStatus->text(), QStringLiteral("Не показаны файлы других форматов: 3"));
    QVERIFY2(form.FormatStatus->toolTip().startsWith(QStringLiteral("JPG, PNG, HEIC: ")),
             qPrintable(form.FormatStatus->toolTip()));
    form.FilterComboBox1->setCurrentIndex(0);

    TOptionsForm& options = *program.OptionsForm;
    const auto tickInOptions = [&](const char* box) {
        QTimer::singleShot(0, [&] {
            options.findChild<QCheckBox*>(box)->click();
            options.findChild<QPushButton*>("BitBtn6")->click();
        });
        QTest::mouseClick(form.OptionsButton, Qt::LeftButton);
    };
    // With Albums too, the count beside the album count.
    tickInOptions("Albums");
    QTRY_COMPARE(form.AlbumStatus->text(), QStringLiteral("Альбомов: 1, фотографий: 1"));
    QVERIFY(!form.FormatStatus->isHidden());
    QCOMPARE(form.size(), QSize(439, 393));
    QCOMPARE(form.AlbumStatus->geometry().top(), 1);
    QVERIFY(form.AlbumStatus->geometry().right() < form.FormatStatus->geometry().left());
    tickInOptions("Albums");
    QVERIFY(form.AlbumStatus->isHidden());

    // On: every photo offered and chosen, nothing left out.
    tickInOptions("OtherFormats");
    QVERIFY(program.settings.OtherFormats);
    QCOMPARE(FilterEntries(form), jpegEntries + QStringList{"Все фото " + OtherFormatsMask()});
    QCOMPARE(form.FilterComboBox1->currentIndex(), 2);
    QCOMPARE(form.PhotoList(), (QStringList{"a.jpg", "b.jpeg", "c.png", "d.HEIC"}));
    QVERIFY(form.StatusBar1->isHidden());
    QCOMPARE(form.size(), QSize(439, 374));
    // A JPEG entry chosen with the extra on shows its JPEGs alone, and says nothing.
    form.FilterComboBox1->setCurrentIndex(0);
    QCOMPARE(form.PhotoList(), QStringList{"a.jpg"});
    QVERIFY(form.StatusBar1->isHidden());
    // The activations that read the profile keep the user's choice.
    QWidget other;
    other.show();
    Activate(&other);
    Activate(&form);
    QCOMPARE(form.FilterComboBox1->currentIndex(), 0);
    form.FilterComboBox1->setCurrentIndex(2);

    // Off again: the entry goes, and the list falls back to *.jpg.
    tickInOptions("OtherFormats");
    QVERIFY(!program.settings.OtherFormats);
    QCOMPARE(FilterEntries(form), jpegEntries);
    QCOMPARE(form.FilterComboBox1->currentIndex(), 0);
    QCOMPARE(form.PhotoList(), QStringList{"a.jpg"});
    QCOMPARE(form.FormatStatus->text(), QStringLiteral("Не показаны файлы других форматов: 3"));
    QVERIFY(sandbox.desktop.boxes.isEmpty());
}

// The profile read at an activation brings the extra to the window as the Options
// window does.
void MainWindowTest::otherFormatsFromTheProfile() {
    Sandbox sandbox;
    const QString folder = sandbox.MakeFolder("photos");
    WriteJpeg(folder + "/a.jpg", 16, 12);
    WritePng(folder + "/b.PNG", 16, 12);
    Program& program = sandbox.Start();
    TForm1& form = *program.Form1;
    form.show();
    Activate(&form);
    form.OpenFolder(folder);
    QCOMPARE(form.PhotoList(), QStringList{"a.jpg"});
    QCOMPARE(form.FormatStatus->text(), QStringLiteral("Не показаны файлы других форматов: 1"));
    QVERIFY(form.FormatStatus->toolTip().startsWith(QStringLiteral("PNG: ")));

    QFile file(sandbox.desktop.profilePath);
    QVERIFY(file.open(QIODevice::Append));
    file.write("[Brovanta extras]\r\nOtherFormats=1\r\n");
    file.close();
    QWidget other;
    other.show();
    Activate(&other);
    Activate(&form);
    QVERIFY(program.settings.OtherFormats);
    QCOMPARE(form.FilterComboBox1->currentData().toString(), OtherFormatsMask());
    QCOMPARE(form.PhotoList(), (QStringList{"a.jpg", "b.PNG"}));
    QVERIFY(form.StatusBar1->isHidden());
    QVERIFY(sandbox.desktop.boxes.isEmpty());
}

// The buttons that stay down do for a screen reader's Toggle what they do for a click.
void MainWindowTest::screenReaderTogglesTheButtons() {
    Sandbox sandbox;
    const QString folder = sandbox.MakeFolder("photos");
    WriteJpeg(folder + "/big.jpg", 1600, 1200);
    const QString descriptions = sandbox.Path("captions.of");
    QVERIFY(WriteBytes(descriptions, "big.jpg\r\nSunset\r\n"));
    Program& program = sandbox.Start();
    TForm1& form = *program.Form1;
    TViewForm& preview = *program.ViewForm;
    form.show();
    form.OpenFolder(folder);

    // "Окно просмотра" down shows the preview and its scale box.
    ToggleAsScreenReader(form.miniview);
    QVERIFY(form.miniview->isChecked());
    QVERIFY(preview.isVisible());
    QVERIFY(form.ZoomBox->isEnabled());
    QTRY_COMPARE(preview.frameGeometry().size(), QSize(400, 348));
    // "Умещать в окне" off keeps the window's size at another scale; on, it fits at once.
    ToggleAsScreenReader(form.WindowZoom);
    QVERIFY(!form.WindowZoom->isChecked());
    form.ZoomBox->setCurrentIndex(1);
    QCOMPARE(preview.frameGeometry().size(), QSize(400, 348));
    ToggleAsScreenReader(form.WindowZoom);
    QVERIFY(form.WindowZoom->isChecked());
    QCOMPARE(preview.frameGeometry().size(), QSize(800, 648));
    // Up again, it hides them.
    ToggleAsScreenReader(form.miniview);
    QVERIFY(!form.miniview->isChecked());
    QVERIFY(!preview.isVisible());
    QVERIFY(!form.ZoomBox->isEnabled());

    // "Делать подписи" on asks for the description file, once; with none chosen it is
    // off again, with one it stays on and names it; off, it forgets it.
    ToggleAsScreenReader(form.podpis);
    QCOMPARE(sandbox.desktop.dialogs.size(), 1);
    QVERIFY(!form.podpis->isChecked());
    sandbox.desktop.dialogAnswer = descriptions;
    ToggleAsScreenReader(form.podpis);
    QCOMPARE(sandbox.desktop.dialogs.size(), 2);
    QCOMPARE(sandbox.desktop.lastDialog().kind, QStringLiteral("open"));
    QVERIFY(form.podpis->isChecked());
    QCOMPARE(form.podpisname->text(), QStringLiteral("captions.of"));
    ToggleAsScreenReader(form.podpis);
    QVERIFY(!form.podpis->isChecked());
    QVERIFY(form.podpisname->text().isEmpty());
    QCOMPARE(sandbox.desktop.dialogs.size(), 2);
    QVERIFY(sandbox.desktop.boxes.isEmpty());
}

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
