// The about box and the quick help; where the dialogs of the main window open.
#include <QPlainTextEdit>
#include <QScreen>
#include <QtTest>

#include "Convert_menu1.h"
#include "Help.h"
#include "helpnew.h"
#include "testversion.h"
#include "uisandbox.h"

using namespace brovanta;

class AuxWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetUpTestApplication(); }
    void aboutBox();
    void aboutBoxLinkWithoutBrowser();
    void aboutBoxLinkIsWhole();
    void labelWidenedWhenNoCutFits();
    void quickHelp();
    void dialogsOpenInTheMiddleOfTheScreen_data();
    void dialogsOpenInTheMiddleOfTheScreen();
};

// The version line is set at every activation; the link opens the home page and the
// box stays open; "Ok" closes it.
void AuxWindowsTest::aboutBox() {
    Sandbox sandbox;
    Program& program = sandbox.Start();
    ThelpForm& about = *program.helpForm;
    QCOMPARE(about.windowTitle(), QStringLiteral("Help"));
    QCOMPARE(about.size(), QSize(393, 336));
    about.Label2->setText(QString());
    bool linkKeptBoxOpen = false;
    QString versionLine;
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitForWindowActive(&about)) return;
        versionLine = about.Label2->text();
        QTest::mouseClick(about.Label5, Qt::LeftButton);
        linkKeptBoxOpen = about.isVisible();
        QTest::mouseClick(about.findChild<QPushButton*>("Button1"), Qt::LeftButton);
    });
    QTest::mouseClick(program.Form1->SpeedButton1, Qt::LeftButton);
    QCOMPARE(versionLine, QStringLiteral("Версия " BROVANTA_TEST_VERSION));
    QVERIFY(linkKeptBoxOpen);
    QVERIFY(!about.isVisible());
    QCOMPARE(sandbox.desktop.opened,
             QList<QUrl>{QUrl(QStringLiteral("https://brovanta.example.org/"))});
    QCOMPARE(about.Label5->text(), QStringLiteral("Домашняя страница программы"));
}

// With no program to open pages the link says so, naming the address, and the box
// stays open.
void AuxWindowsTest::aboutBoxLinkWithoutBrowser() {
    Sandbox sandbox;
    sandbox.desktop.opens = false;
    Program& program = sandbox.Start();
    ThelpForm& about = *program.helpForm;
    bool boxKeptOpen = false;
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitForWindowActive(&about)) return;
        QTest::mouseClick(about.Label5, Qt::LeftButton);
        boxKeptOpen = about.isVisible();
        about.accept();
    });
    QTest::mouseClick(program.Form1->SpeedButton1, Qt::LeftButton);
    QVERIFY(boxKeptOpen);
    QCOMPARE(sandbox.desktop.opened,
             QList<QUrl>{QUrl(QStringLiteral("https://brovanta.example.org/"))});
    QCOMPARE(sandbox.desktop.boxes.size(), 1);
    const BoxContent& box = sandbox.desktop.boxes[0];
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.caption, QStringLiteral("Brovanta  ver " BROVANTA_TEST_VERSION));
    QCOMPARE(box.text, QStringLiteral("Не удалось открыть страницу https://brovanta.example.org/: "
                                      "нет программы для её просмотра (браузер, xdg-utils)"));
}

// The link keeps its place and is drawn whole in a cut of the window's font.
void AuxWindowsTest::aboutBoxLinkIsWhole() {
    Sandbox sandbox;
    ThelpForm& about = *sandbox.Start().helpForm;
    const QLabel* link = about.Label5;
    QCOMPARE(link->geometry(), QRect(101, 180, 167, 13));
    const QFontMetrics metrics(link->font());
    QVERIFY2(
        metrics.horizontalAdvance(link->text()) <= link->width(),
        qPrintable(QStringLiteral("%1 pixels wide").arg(metrics.horizontalAdvance(link->text()))));
    QVERIFY(metrics.height() <= link->height());
    QCOMPARE(QFontInfo(link->font()).family(), QFontInfo(about.font()).family());
    QVERIFY(link->font().pixelSize() >= 9);
    QVERIFY(link->font().underline());
}

// Where not even the smallest cut fits, the label keeps its font and grows to the text
// about its centre.
void AuxWindowsTest::labelWidenedWhenNoCutFits() {
    QLabel label(QStringLiteral("Домашняя страница программы"));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    label.setFont(font);
    const QRect place(101, 180, 40, 13);
    FitLabelText(&label, place, 9);
    QCOMPARE(label.font().pixelSize(), 11);
    const int advance = QFontMetrics(label.font()).horizontalAdvance(label.text());
    QCOMPARE(label.width(), advance);
    QVERIFY(qAbs(label.geometry().center().x() - place.center().x()) <= 1);
    QCOMPARE(label.y(), place.y());
}

// 25 lines exactly; typing changes nothing; "Всё понятно!" closes.
void AuxWindowsTest::quickHelp() {
    Sandbox sandbox;
    Program& program = sandbox.Start();
    Tnewhelpform& help = *program.newhelpform;
    QCOMPARE(help.windowTitle(), QStringLiteral("Помощ к программе"));
    QCOMPARE(help.size(), QSize(579, 476));
    const QStringList lines = help.Memo1->toPlainText().split(u'\n');
    QCOMPARE(lines.size(), 25);
    QCOMPARE(lines[0], QStringLiteral("                                 Краткая справочная "
                                      "информация по работе с программой Brovanta ™"));
    QCOMPARE(lines[1], QString());
    QCOMPARE(lines[20], QStringLiteral("рекомендуется сохранять в той же директории где лежат "
                                       "ваши фотографии. "));
    QCOMPARE(lines[23], QStringLiteral("(её имя вы можете указать сами)  в которую она поместит "
                                       "уменьшенные образы ваших фотоматериалов"));
    QCOMPARE(lines[24], QStringLiteral("и HTML файл."));
    bool unchanged = false;
    QTimer::singleShot(0, [&] {
        const QString before = help.Memo1->toPlainText();
        QTest::keyClicks(help.Memo1, "typed");
        QTest::keyClick(help.Memo1, Qt::Key_Backspace);
        unchanged = help.Memo1->toPlainText() == before;
        QTest::mouseClick(help.findChild<QPushButton*>("SpeedButton1"), Qt::LeftButton);
    });
    QTest::mouseClick(program.Form1->SpeedButton3, Qt::LeftButton);
    QVERIFY(unchanged);
    QVERIFY(!help.isVisible());
}

// Each dialog of the main window opens in the middle of the screen's free area, not over
// the main window, wherever that stands.
void AuxWindowsTest::dialogsOpenInTheMiddleOfTheScreen_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("about box") << "SpeedButton1";
    QTest::newRow("quick help") << "SpeedButton3";
    QTest::newRow("Options") << "OptionsButton";
    QTest::newRow("caption wizard") << "podpiswizard";
}

void AuxWindowsTest::dialogsOpenInTheMiddleOfTheScreen() {
    QFETCH(QString, button);
    Sandbox sandbox;
    WriteJpeg(sandbox.Path(QStringLiteral("a.jpg")), 64, 48);
    TForm1& form = *sandbox.Start().Form1;
    form.show();
    form.move(0, 0);
    form.OpenFolder(QDir::currentPath());
    auto* opener = form.findChild<QPushButton*>(button);
    QVERIFY(opener && opener->isEnabled());

    // Looks until the dialog is up and running its own event loop, then ends it (the
    // Options window refuses to be closed other than by its own button).
    QRect opened;
    QRect area;
    QTimer look;
    connect(&look, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible()) return;
        look.stop();
        opened = dialog->frameGeometry();
        area = dialog->screen()->availableGeometry();
        if (auto* box = qobject_cast<QDialog*>(dialog)) box->done(QDialog::Rejected);
    });
    look.start(10);
    QTest::mouseClick(opener, Qt::LeftButton);
    QVERIFY2(opened.isValid(), "no dialog opened");
    QVERIFY2(area.contains(opened), "the dialog does not fit the screen of this test");
    // Within a frame's width: a dialog placed before it is shown learns its frame later.
    QVERIFY2((opened.center() - area.center()).manhattanLength() <= 8,
             qPrintable(QStringLiteral("centred at %1,%2, the screen's middle is %3,%4")
                            .arg(opened.center().x())
                            .arg(opened.center().y())
                            .arg(area.center().x())
                            .arg(area.center().y())));
}

QTEST_MAIN(AuxWindowsTest)
#include "auxwindows_test.moc"
