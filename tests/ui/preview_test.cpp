// The preview window: its size at each scale, its place beside the main window, its
// close box, and what it shows when there is no photo or a bad one.
#include <QtTest>

#include "Convert_menu1.h"
#include "View_window.h"
#include "testversion.h"
#include "uisandbox.h"

using namespace brovanta;

namespace {

// Opens `folder` through the folder list, which selects its first photo.
void OpenFolder(TForm1& form, const QString& folder) {
    form.OpenFolder(folder);
}

void PressPreviewButton(TForm1& form) {
    QTest::mouseClick(form.miniview, Qt::LeftButton);
}

struct Photo {
    const char* name;  // the file name's bytes
    int width;
    int height;
};

// Starts the program in a folder of these photos, opened through the folder list (which
// selects the first), with the preview shown.
Program& StartWithPreview(Sandbox& sandbox, std::initializer_list<Photo> photos) {
    const QString folder = sandbox.MakeFolder("photos");
    for (const Photo& p : photos) WriteJpegAtName(folder, p.name, p.width, p.height);
    Program& program = sandbox.Start();
    program.Form1->show();
    OpenFolder(*program.Form1, folder);
    PressPreviewButton(*program.Form1);
    return program;
}

}  // namespace

class PreviewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetUpTestApplication(); }
    void fitsThePicture_data();
    void fitsThePicture();
    void keepsItsSizeWhenNotFitting();
    void standsBesideTheMainWindow();
    void closeBoxRaisesTheButton();
    void followsTheUsersSelection();
    void noPhotoIsCalm();
    void badPhotoKeepsThePicture_data();
    void badPhotoKeepsThePicture();
    void statusLineReadsTheName_data();
    void statusLineReadsTheName();
    void dragMovesTheWindow();
    void otherFormatAtEachScale_data();
    void otherFormatAtEachScale();
    void badPhotoInOtherFormat();
};

void PreviewTest::fitsThePicture_data() {
    QTest::addColumn<int>("scale");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("outer");
    QTest::newRow("   1:2") << 1 << QSize(800, 600) << QSize(800, 648);
    QTest::newRow("   1:3") << 2 << QSize(400, 300) << QSize(400, 348);
    QTest::newRow("   1:4") << 3 << QSize(200, 150) << QSize(200, 198);
}

void PreviewTest::fitsThePicture() {
    QFETCH(int, scale);
    QFETCH(QSize, picture);
    QFETCH(QSize, outer);
    Sandbox sandbox;
    Program& program = StartWithPreview(sandbox, {{"big.jpg", 1600, 1200}});
    TForm1& form = *program.Form1;
    TViewForm& preview = *program.ViewForm;
    QVERIFY(preview.isVisible());
    QVERIFY(form.miniview->isChecked());
    QVERIFY(form.ZoomBox->isEnabled());
    form.ZoomBox->setCurrentIndex(scale);
    QCOMPARE(preview.PictureImage().size(), picture);
    QTRY_COMPARE(preview.frameGeometry().size(), outer);
    QCOMPARE(preview.NameText(), QStringLiteral("Имя файла: big.jpg"));
    // The photo's folder is the current directory.
    QCOMPARE(preview.SizeText(),
             QStringLiteral("Объём файла: %1").arg(QFileInfo(QStringLiteral("big.jpg")).size()));
    QVERIFY(sandbox.desktop.boxes.isEmpty());
}

// With "Умещать в окне" cleared the window keeps its size; checking it fits at once.
void PreviewTest::keepsItsSizeWhenNotFitting() {
    Sandbox sandbox;
    Program& program = StartWithPreview(sandbox, {{"big.jpg", 1600, 1200}});
    TForm1& form = *program.Form1;
    TViewForm& preview = *program.ViewForm;
    QTRY_COMPARE(preview.frameGeometry().size(), QSize(400, 348));
    QTest::mouseClick(form.WindowZoom, Qt::LeftButton);
    QVERIFY(!form.WindowZoom->isChecked());
    form.ZoomBox->setCurrentIndex(1);
    QCOMPARE(preview.PictureImage().size(), QSize(800, 600));
    QCOMPARE(preview.frameGeometry().size(), QSize(400, 348));
    QTest::mouseClick(form.WindowZoom, Qt::LeftButton);
    QCOMPARE(preview.frameGeometry().size(), QSize(800, 648));
}

void PreviewTest::standsBesideTheMainWindow() {
    Sandbox sandbox;
    Program& program = sandbox.Start();
    TForm1& form = *program.Form1;
    form.move(40, 30);
    form.show();
    PressPreviewButton(form);
    const QRect main = form.frameGeometry();
    QCOMPARE(program.ViewForm->frameGeometry().topLeft(), QPoint(main.right() + 1, main.top()));
    QCOMPARE(program.ViewForm->windowTitle(), QStringLiteral("View window"));
}

void PreviewTest::statusLineReadsTheName_data() {
    QTest::addColumn<QByteArray>("disk");
    QTest::addColumn<QString>("shown");
    QTest::newRow("utf-8") << QByteArray("\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe.jpg")
                           << QStringLiteral("Фото.jpg");
    QTest::newRow("windows-1251") << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2.jpg")
                                  << QStringLiteral("Привет.jpg");
    QTest::newRow("undefined byte")
        << QByteArray("\xcf\xf0\x98.jpg") << QStringLiteral("Пр\\x98.jpg");
}

// An old archive's photo, whose name's bytes are Windows-1251, is shown, and its name
// reads as Windows-1251; its size is that very file's.
void PreviewTest::statusLineReadsTheName() {
    QFETCH(QByteArray, disk);
    QFETCH(QString, shown);
    Sandbox sandbox;
    Program& program = StartWithPreview(sandbox, {{disk.constData(), 320, 240}});
    TViewForm& preview = *program.ViewForm;
    QCOMPARE(preview.PictureImage().size(), QSize(80, 60));
    QTRY_COMPARE(preview.NameText(), QStringLiteral("Имя файла: ") + shown);
    QTRY_COMPARE(
        preview.SizeText(),
        QStringLiteral("Объём файла: %1").arg(ReadBytesAtName(QDir::currentPath(), disk).size()));
    QVERIFY(sandbox.desktop.boxes.isEmpty());
}

// The close box hides the preview, raises "Окно просмотра" and disables the scale box;
// pressing the button again shows the photo selected then.
void PreviewTest::closeBoxRaisesTheButton() {
    Sandbox sandbox;
    Program& program = StartWithPreview(sandbox, {{"a.jpg", 64, 48}, {"b.jpg", 128, 96}});
    TForm1& form = *program.Form1;
    TViewForm& preview = *program.ViewForm;
    QVERIFY(preview.close());
    QVERIFY(!preview.isVisible());
    QVERIFY(!form.miniview->isChecked());
    QVERIFY(!form.ZoomBox->isEnabled());

    form.FileListBox1->setCurrentRow(1);
    PressPreviewButton(form);
    QVERIFY(preview.isVisible());
    QCOMPARE(preview.PictureImage().size(), QSize(32, 24));
    QCOMPARE(preview.NameText(), QStringLiteral("Имя файла: b.jpg"));

    // Pressing the button up hides the preview without its close steps.
    PressPreviewButton(form);
    QVERIFY(!preview.isVisible());
    QVERIFY(!form.ZoomBox->isEnabled());
}

void PreviewTest::followsTheUsersSelection() {
    Sandbox sandbox;
    Program& program = StartWithPreview(sandbox, {{"a.jpg", 64, 48}, {"b.jpg", 128, 96}});
    TForm1& form = *program.Form1;
    TViewForm& preview = *program.ViewForm;
    QListWidget* list = form.FileListBox1;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    QCOMPARE(preview.NameText(), QStringLiteral("Имя файла: b.jpg"));
    QCOMPARE(preview.PictureImage().size(), QSize(32, 24));
}

// Opened with nothing selected, the preview shows an empty area and dashes.
void PreviewTest::noPhotoIsCalm() {
    Sandbox sandbox;
    Program& program = sandbox.Start();
    TForm1& form = *program.Form1;
    form.show();
    PressPreviewButton(form);
    TViewForm& preview = *program.ViewForm;
    QVERIFY(preview.isVisible());
    QVERIFY(preview.PictureImage().isNull());
    QCOMPARE(preview.NameText(), QStringLiteral("Имя файла: —"));
    QCOMPARE(preview.SizeText(), QStringLiteral("Объём файла: —"));
    form.ZoomBox->setCurrentIndex(0);
    preview.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&preview));
    QVERIFY(sandbox.desktop.boxes.isEmpty());
}

void PreviewTest::badPhotoKeepsThePicture_data() {
    QTest::addColumn<qint64>("sparseSize");  // 0: a file of garbage
    QTest::addColumn<QString>("saying");
    QTest::newRow("garbage") << qint64(0) << QString();
    // Refused by its size before any of it is read: never held whole in memory.
    QTest::newRow("larger than any photo") << (qint64(50) << 30) << QStringLiteral("b.jpg");
}

// A photo that cannot be loaded is reported; the preview keeps picture and texts.
void PreviewTest::badPhotoKeepsThePicture() {
    QFETCH(qint64, sparseSize);
    QFETCH(QString, saying);
    Sandbox sandbox;
    const QString folder = sandbox.MakeFolder("photos");
    WriteJpeg(folder + "/a.jpg", 64, 48);
    if (sparseSize == 0) {
        WriteGarbage(folder + "/b.jpg");
    } else {
        QFile huge(folder + "/b.jpg");
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(sparseSize));
    }
    Program& program = sandbox.Start();
    TForm1& form = *program.Form1;
    form.show();
    OpenFolder(form, folder);
    PressPreviewButton(form);
    TViewForm& preview = *program.ViewForm;
    const QSize before = preview.frameGeometry().size();
    QListWidget* list = form.FileListBox1;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    QCOMPARE(sandbox.desktop.boxes.size(), 1);
    QCOMPARE(sandbox.desktop.boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(sandbox.desktop.boxes[0].caption,
             QStringLiteral("Brovanta  ver " BROVANTA_TEST_VERSION));
    QVERIFY(!sandbox.desktop.boxes[0].text.isEmpty());
    QVERIFY2(sandbox.desktop.boxes[0].text.contains(saying),
             qPrintable(sandbox.desktop.boxes[0].text));
    QCOMPARE(preview.PictureImage().size(), QSize(16, 12));
    QCOMPARE(preview.NameText(), QStringLiteral("Имя файла: a.jpg"));
    QCOMPARE(preview.frameGeometry().size(), before);

    // Activations that meet the same failure do not show it again and again.
    for (int i = 0; i < 3; ++i) {
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        preview.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&preview));
    }
    QCOMPARE(sandbox.desktop.boxes.size(), 2);
}

void PreviewTest::dragMovesTheWindow() {
    Sandbox sandbox;
    Program& program = StartWithPreview(sandbox, {{"a.jpg", 800, 600}});
    TViewForm& preview = *program.ViewForm;
    const QPoint start = preview.pos();
    QWidget* picture = preview.Image1;
    QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(20, 20));
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 45), picture->mapToGlobal(QPointF(50, 45)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(picture, &move);
    QTest::mouseRelease(picture, Qt::LeftButton, {}, QPoint(50, 45));
    QCOMPARE(preview.pos(), start + QPoint(30, 25));
    QTest::mouseDClick(picture, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(preview.PictureImage().size(), QSize(200, 150));
}

void PreviewTest::otherFormatAtEachScale_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QSize>("picture");  // rounded up, as the run's thumbnail
    QTest::newRow("png 1:1") << "p.png" << QSize(641, 481) << 0 << QSize(641, 481);
    QTest::newRow("png 1:2") << "p.png" << QSize(641, 481) << 1 << QSize(321, 241);
    QTest::newRow("png 1:3") << "p.png" << QSize(641, 481) << 2 << QSize(161, 121);
    QTest::newRow("png 1:4") << "p.png" << QSize(641, 481) << 3 << QSize(81, 61);
    QTest::newRow("heic 1:2") << "p.HEIC" << QSize(640, 480) << 1 << QSize(320, 240);
    QTest::newRow("heic 1:4") << "p.HEIC" << QSize(640, 480) << 3 << QSize(80, 60);
    // Shown as what it holds, as the run makes it.
    QTest::newRow("heic named .jpg 1:2") << "p.jpg" << QSize(640, 480) << 1 << QSize(320, 240);
}

// A photo in another format shows at the size of its thumbnail at each scale, its
// pixels averaged as the run averages them.
void PreviewTest::otherFormatAtEachScale() {
    QFETCH(QString, name);
    QFETCH(QSize, photo);
    QFETCH(int, scale);
    QFETCH(QSize, picture);
    Sandbox sandbox;
    const QString folder = sandbox.MakeFolder("photos");
    if (name.endsWith(".png"))
        WritePng(folder + u'/' + name, photo.width(), photo.height());
    else
        WriteHeic(folder + u'/' + name, photo.width(), photo.height());
    sandbox.TurnOnExtra("OtherFormats");
    Program& program = sandbox.Start();
    TForm1& form = *program.Form1;
    form.show();
    OpenFolder(form, folder);
    QCOMPARE(form.PhotoList(), QStringList{name});
    PressPreviewButton(form);
    form.ZoomBox->setCurrentIndex(scale);
    TViewForm& preview = *program.ViewForm;
    QCOMPARE(preview.PictureImage().size(), picture);
    QTRY_COMPARE(preview.frameGeometry().size(), picture + QSize(0, 48));
    QCOMPARE(preview.NameText(), QStringLiteral("Имя файла: ") + name);
    QVERIFY(sandbox.desktop.boxes.isEmpty());
    // The photo itself, upright: its gradient's dark corner top left, its light one
    // bottom right.
    const QImage shown = preview.PictureImage();
    QVERIFY(qRed(shown.pixel(0, 0)) < 24 && qGreen(shown.pixel(0, 0)) < 24);
    const QRgb corner = shown.pixel(shown.width() - 1, shown.height() - 1);
    QVERIFY2(qRed(corner) > 230 && qGreen(corner) > 230, qPrintable(QString::number(corner, 16)));
}

// A damaged photo in another format is reported naming it, and the preview keeps what
// it showed.
void PreviewTest::badPhotoInOtherFormat() {
    Sandbox sandbox;
    const QString folder = sandbox.MakeFolder("photos");
    WriteJpeg(folder + "/a.jpg", 64, 48);
    WriteGarbage(folder + "/b.png");
    QFile heic(folder + "/c.heic");
    QVERIFY(heic.open(QIODevice::WriteOnly));
    heic.write(
        QByteArray("\0\0\0\x18"
                   "ftypheic\0\0\0\0heicmif1",
                   24));  // its header alone
    heic.close();
    sandbox.TurnOnExtra("OtherFormats");
    Program& program = sandbox.Start();
    TForm1& form = *program.Form1;
    form.show();
    OpenFolder(form, folder);
    PressPreviewButton(form);
    TViewForm& preview = *program.ViewForm;
    QCOMPARE(preview.PictureImage().size(), QSize(16, 12));
    QCOMPARE(form.PhotoList(), (QStringList{"a.jpg", "b.png", "c.heic"}));
    QListWidget* list = form.FileListBox1;
    for (int row : {1, 2}) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
        QCOMPARE(sandbox.desktop.boxes.size(), row);
        const BoxContent& box = sandbox.desktop.boxes.last();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY2(box.text.startsWith(form.PhotoName(row) + QStringLiteral(": ")),
                 qPrintable(box.text));
        QVERIFY(box.text.size() > form.PhotoName(row).size() + 2);
        QCOMPARE(preview.PictureImage().size(), QSize(16, 12));
        QCOMPARE(preview.NameText(), QStringLiteral("Имя файла: a.jpg"));
    }
}

QTEST_MAIN(PreviewTest)
#include "preview_test.moc"
