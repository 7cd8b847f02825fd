// The run from "Генерация кода" with the user's choices made in the main window: the
// scale box, and captions through the "Делать подписи" box and its file dialog.
#include <QtTest>

#include "Convert_menu1.h"
#include "jpegfixtures.h"
#include "testfiles.h"
#include "uisandbox.h"

using namespace brovanta;

class RunChoicesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetUpTestApplication(); }
    void scaleAndCaptions_data();
    void scaleAndCaptions();
};

void RunChoicesTest::scaleAndCaptions_data() {
    QTest::addColumn<int>("scale");  // the scale box's entry
    QTest::addColumn<bool>("captions");
    QTest::addColumn<QSize>("thumbnail");  // of a 320 x 240 photo
    QTest::newRow("full size, captions") << 0 << true << QSize(320, 240);
    QTest::newRow("half, no captions") << 1 << false << QSize(160, 120);
    QTest::newRow("an eighth, captions") << 3 << true << QSize(40, 30);
}

void RunChoicesTest::scaleAndCaptions() {
    QFETCH(int, scale);
    QFETCH(bool, captions);
    QFETCH(QSize, thumbnail);
    Sandbox sandbox;
    const QString folder = sandbox.MakeFolder("photos");
    WriteJpeg(folder + "/a.jpg", 320, 240);
    WriteJpeg(folder + "/b.jpg", 320, 240);
    const QString descriptions = sandbox.Path("captions.of");
    QVERIFY(WriteBytes(descriptions, "a.jpg\r\nSunset\r\n"));
    Program& program = sandbox.Start();
    TForm1& form = *program.Form1;
    form.show();
    form.OpenFolder(folder);
    // Captions in the page follow the box alone: the settings say to use them.
    program.settings.UseCaptions = true;
    program.settings.CaptionsInTitle = true;
    form.ZoomBox->setCurrentIndex(scale);
    if (captions) {
        sandbox.desktop.dialogAnswer = descriptions;
        QTest::mouseClick(form.podpis, Qt::LeftButton);
        QCOMPARE(sandbox.desktop.dialogs.size(), 1);
        QCOMPARE(sandbox.desktop.lastDialog().kind, QStringLiteral("open"));
        QVERIFY(sandbox.desktop.lastDialog().mustExist);
        QVERIFY(form.podpis->isChecked());
        QCOMPARE(form.podpisname->text(), QStringLiteral("captions.of"));
    }
    QVERIFY(form.GoButton->isEnabled());

    QTest::mouseClick(form.GoButton, Qt::LeftButton);

    QCOMPARE(sandbox.desktop.opened.size(), 1);  // the run finished and the page was opened
    for (const char* name : {"/lowsrc/a.jpg", "/lowsrc/b.jpg"}) {
        const fixtures::Frame frame = fixtures::ReadFrame(ReadBytes(folder + name));
        QCOMPARE(QSize(frame.width, frame.height), thumbnail);
    }
    const QByteArray page = ReadBytes(folder + "/index.html");
    QCOMPARE(page.contains("<img src=\"lowsrc/a.jpg\"  BORDER=\"0\" Title=\"Sunset\"></A>"),
             captions);
    QVERIFY(page.contains("<img src=\"lowsrc/b.jpg\"  BORDER=\"0\" Title></A>"));
}

QTEST_MAIN(RunChoicesTest)
#include "runchoices_test.moc"
