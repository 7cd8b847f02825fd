// The run from "Генерация кода" in a folder from an old archive, whose name is
// Windows-1251 bytes: the run is handed the folder by those bytes, writes the gallery
// into it, and the page it offers to open is that folder's.
#include <QtTest>

#include <sys/stat.h>

#include "Convert_menu1.h"
#include "filenames.h"
#include "uisandbox.h"

using namespace brovanta;

class RunFolderNamesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetUpTestApplication(); }
    void runInAFolderNamedInWindows1251();
};

void RunFolderNamesTest::runInAFolderNamedInWindows1251() {
    Sandbox sandbox;
    const QString root = QDir::currentPath();
    const QByteArray name("\xcf\xf0\xe8\xe2\xe5\xf2");  // "Привет"
    const QByteArray folder = QFile::encodeName(root) + '/' + name;
    QVERIFY(::mkdir(folder.constData(), 0755) == 0);
    WriteJpegAtName(root, name + "/a.jpg", 320, 240);
    sandbox.desktop.answers = {QMessageBox::Yes};
    Program& program = sandbox.Start();
    TForm1& form = *program.Form1;
    form.show();
    form.OpenFolder(NameFromDisk(folder));
    QVERIFY(form.GoButton->isEnabled());

    QTest::mouseClick(form.GoButton, Qt::LeftButton);

    QCOMPARE(sandbox.desktop.boxes.size(), 1);
    QVERIFY2(sandbox.desktop.boxes[0].caption == QStringLiteral("Файлы успешно обработаны!"),
             qPrintable(sandbox.desktop.boxes[0].text));
    QVERIFY(!ReadBytesAtName(root, name + "/lowsrc/a.jpg").isEmpty());
    QVERIFY(ReadBytesAtName(root, name + "/index.html").contains("lowsrc/a.jpg"));
    QCOMPARE(sandbox.desktop.opened.size(), 1);
    QCOMPARE(sandbox.desktop.opened[0].toEncoded(),
             "file://" + QFile::encodeName(root) + "/%CF%F0%E8%E2%E5%F2/index.html");
}

QTEST_MAIN(RunFolderNamesTest)
#include "run_foldernames_test.moc"
