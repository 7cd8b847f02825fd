// What a user meets around the run: "Выход" saves the working profile before the program
// ends, the quick help holds its whole text, and the preview reads the photo again when
// it is activated.
#include <QtTest>

#include "Convert_menu1.h"
#include "View_window.h"
#include "helpnew.h"
#include "testfiles.h"
#include "uisandbox.h"

using namespace brovanta;

namespace {

// The quick help, line by line, blanks at the ends included.
const char* const kQuickHelp[] = {
    "                                 Краткая справочная информация по работе с программой "
    "Brovanta ™",
    "",
    "Программа Brovanta призвана помочь обладателям цифровых фотоаппаратов обрабатывать и ",
    "помещать их фотографические снимки в интернет или подготавливать галереи для их последующей "
    "записи ",
    "на CD.",
    "",
    "Начало работы с программой:",
    "После запуска программы Brovanta вы должны выбрать директорию с фотографиями ",
    "предназначенными для помещения в галерею. После того как вы укажете программе доступ к папке "
    "с ",
    "изображениями, ранее неактивные кнопки станут доступными.",
    "",
    "А именно:",
    "кнопка «окно просмотра» в этом окне будут отображаться фотографии в размере который они ",
    "будут иметь как “привью” в вашей галерее.",
    "",
    "Кнопка “генерация кода” говорит программе о том что всё готово к созданию галереи, и после её "
    "нажатия ",
    "галерея будет создана.",
    "",
    "Кнопка “Мастер создания подписей к фотографиям” откроет окно мастера в котором вы сможете ",
    "создать/отредактировать подписи к фотографиям. Файл с описаниями имеет расширение *.of ",
    "рекомендуется сохранять в той же директории где лежат ваши фотографии. ",
    "",
    "В процессе работы программа создаст в указанной вами директории с фотографиями ещё одну "
    "директорию",
    "(её имя вы можете указать сами)  в которую она поместит уменьшенные образы ваших "
    "фотоматериалов",
    "и HTML файл.",
};

// A failed QVERIFY records the failure and returns from this helper only, so the calling test
// still runs its next lines.
void Activate(QWidget* window) {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

}  // namespace

// Each test builds its own Sandbox and the class keeps no fields, so the tests pass nothing to one
// another and can run singly or in any order.
class AroundTheRunTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetUpTestApplication(); }
    void exitSavesTheWorkingProfile();
    void quickHelpHoldsTheWholeText();
    void previewReadsThePhotoAgainWhenActivated();
};

void AroundTheRunTest::exitSavesTheWorkingProfile() {
    Sandbox sandbox;
    Program& program = sandbox.Start();
    TForm1& form = *program.Form1;
    form.show();
    QCOMPARE(form.SpeedButton2->text(), QStringLiteral("Выход"));
    // Set after show(), because the first showing reads the working profile into the settings and
    // would overwrite them. The 9 differs from the 4 rows of a fresh profile, so finding it on
    // disk proves a save.
    program.settings.CountRows = 9;
    program.settings.ResultDir = QStringLiteral("mine");
    QSignalSpy closed(&form, &TForm1::Closed);
    bool savedBeforeClosed = false;
    // The slot runs inside the emission of Closed, so it sees the file as it stands at that
    // moment. Reading the profile after the click instead would also accept a save made after the
    // signal.
    connect(&form, &TForm1::Closed, this, [&] {
        const QByteArray profile = ReadBytes(sandbox.desktop.profilePath);
        savedBeforeClosed = profile.contains("CountRows=9") && profile.contains("ResultDir=mine");
    });

    QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);

    QCOMPARE(closed.size(), 1);
    QVERIFY(savedBeforeClosed);
    QVERIFY(!form.isVisible());
    // Leaving asks no question and reports no error.
    QVERIFY(sandbox.desktop.boxes.isEmpty());
}

void AroundTheRunTest::quickHelpHoldsTheWholeText() {
    Sandbox sandbox;
    Program& program = sandbox.Start();
    QStringList expected;
    // An empty entry becomes a blank line, and adjacent literals with no comma between them form
    // one line. The 25 entries are joined by 24 breaks, with none after the last.
    for (const char* line : kQuickHelp) expected << QString::fromUtf8(line);
    QCOMPARE(program.newhelpform->Memo1->toPlainText(), expected.join(u'\n'));
}

void AroundTheRunTest::previewReadsThePhotoAgainWhenActivated() {
    Sandbox sandbox;
    const QString folder = sandbox.MakeFolder("photos");
    WriteJpeg(folder + "/a.jpg", 320, 240);
    Program& program = sandbox.Start();
    TForm1& form = *program.Form1;
    form.show();
    // Opening the folder also selects its first photo, so the click on the preview button below
    // has a.jpg to show.
    form.OpenFolder(folder);
    QTest::mouseClick(form.miniview, Qt::LeftButton);
    TViewForm& preview = *program.ViewForm;
    QVERIFY(preview.isVisible());
    const QSize before = preview.PictureImage().size();
    QCOMPARE(before, QSize(80, 60));  // "   1:3" is a quarter

    // Another picture under the same name, while another window is active.
    Activate(&form);
    // The new proportions differ from the old: a quarter of 160 by 400 is 40 by 100, which the
    // earlier 80 by 60 picture cannot be mistaken for.
    WriteJpeg(folder + "/a.jpg", 160, 400);
    // Rewriting the file alone changes nothing: the preview keeps the picture it has already read.
    QCOMPARE(preview.PictureImage().size(), before);
    Activate(&preview);
    // Retried while events are handled, so the new picture may arrive after Activate returns.
    QTRY_COMPARE(preview.PictureImage().size(), QSize(40, 100));
}

QTEST_MAIN(AroundTheRunTest)
#include "aroundtherun_test.moc"
