// Grabs every window of the program to PNG files in the build folder, to be looked at.
#include <QtTest>

#include "Convert_menu1.h"
#include "Help.h"
#include "View_window.h"
#include "files.h"
#include "helpnew.h"
#include "pictureimage.h"
#include "thumbnail.h"
#include "uisandbox.h"
#include "unit2.h"

using namespace brovanta;

class ScreenshotsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetUpTestApplication(); }
    void grabWindows();
};

namespace {
// The window stays shown afterwards; a caller that wants it gone hides it itself.
void Save(QWidget* window, const QString& name) {
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // On a high-density screen (QT_SCALE_FACTOR=2) the grab has twice the pixels.
    const qreal ratio = window->devicePixelRatioF();
    const QString scale = ratio == 1 ? QString() : QStringLiteral("@%1x").arg(ratio);
    const QString path =
        QStringLiteral(BROVANTA_SCREENSHOT_DIR "/screenshot-%1%2.png").arg(name, scale);
    QVERIFY(window->grab().save(path));
}
}  // namespace

void ScreenshotsTest::grabWindows() {
    Sandbox sandbox;
    const QString folder = sandbox.MakeFolder("Фотографии");
    sandbox.MakeFolder("Фотографии/2004 лето");
    WriteJpeg(folder + "/dsc00001.jpg", 640, 480);
    WriteJpeg(folder + "/dsc00002.jpg", 480, 640);
    WriteJpeg(folder + "/море.jpg", 320, 240);
    // The photos are on disk before the windows exist and before OpenFolder is given the folder.
    Program& program = sandbox.Start();
    TForm1& form = *program.Form1;
    form.show();
    form.OpenFolder(folder);
    Save(&form, "main");

    QTest::mouseClick(form.miniview, Qt::LeftButton);
    // The preview may not have its size right after the click: this runs the event loop until the
    // frame measures 160 x 168, and the grab comes after that.
    QTRY_COMPARE(program.ViewForm->frameGeometry().size(), QSize(160, 168));
    Save(program.ViewForm, "preview");

    TProgressForm& progress = *program.ProgressForm;
    // Three steps for the three photos: after step 1 the bar stands at a third in the grab.
    progress.BeginProgress(3);
    progress.StepProgress(1);
    DecodedPhoto photo = DecodePhoto(ReadWholeFile(folder + "/dsc00001.jpg"), 2);
    progress.ShowCurrentPhoto(ToImage(*photo.picture));
    Save(&progress, "progress");
    progress.EndProgress();

    Save(program.helpForm, "about");
    program.helpForm->hide();
    Save(program.newhelpform, "quickhelp");
    program.newhelpform->hide();
}

QTEST_MAIN(ScreenshotsTest)
#include "screenshots_test.moc"
