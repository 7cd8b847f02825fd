// The windows in each language. No fixed text is wider than its control (texts that
// change with the photos, such as file names, the status panels and the folder path,
// and the quick help, which wraps, are left out by name), and the files the windows
// write are the same in every language.
//
// With BROVANTA_SHOTS_DIR set, each window is also grabbed from the screen, frame and
// all, to be looked at (run it under tests/ui/with_x_server.sh --wm for a desktop).
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include "Convert_menu1.h"
#include "Help.h"
#include "View_window.h"
#include "guirunview.h"
#include "helpnew.h"
#include "options.h"
#include "podpisform.h"
#include "uisandbox.h"
#include "unit2.h"

using namespace brovanta;

Q_DECLARE_METATYPE(brovanta::Language)

namespace {

// Controls whose text is the user's data or wraps, not a fixed text.
const QStringList kExempt = {
    QStringLiteral("podpisname"),     QStringLiteral("Panel0"),
    QStringLiteral("Panel1"),         QStringLiteral("address"),
    QStringLiteral("Memo1"),          QStringLiteral("countpic"),
    QStringLiteral("FileListBox1"),   QStringLiteral("DirectoryListBox1"),
    QStringLiteral("DriveComboBox1"),
};

// The main window's two check boxes keep their given places; there the Russian captions
// fill the room beside the box to the pixel, without the few pixels of margin that the
// size hint adds. Their text is measured against that room.
const QStringList kGivenPlaceTight = {QStringLiteral("WindowZoom"), QStringLiteral("podpis")};

int TextRoom(QCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
}

QString Where(const QWidget* control) {
    return control->window()->objectName() + u'/' + control->objectName();
}

// Every fixed text of `window` that needs more width than it has, as "window/control:
// text (wanted > has)". `givenRussian`: the Russian texts at their given places.
QStringList Overflows(QWidget* window, bool givenRussian) {
    QStringList found;
    const auto report = [&found](const QWidget* control, const QString& text, int wanted, int has) {
        if (wanted > has)
            found << QStringLiteral("%1: \"%2\" (%3 > %4)")
                         .arg(Where(control), text)
                         .arg(wanted)
                         .arg(has);
    };
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(window) || kExempt.contains(control->objectName())) continue;
        auto* check = qobject_cast<QCheckBox*>(control);
        if (givenRussian && check && kGivenPlaceTight.contains(check->objectName()))
            report(check, check->text(), check->fontMetrics().horizontalAdvance(check->text()),
                   TextRoom(check));
        else if (auto* label = qobject_cast<QLabel*>(control); label && !label->text().isEmpty())
            report(label, label->text(), label->sizeHint().width(), label->width());
        else if (auto* button = qobject_cast<QAbstractButton*>(control);
                 button && !button->text().isEmpty())
            report(button, button->text(), button->sizeHint().width(), button->width());
        else if (auto* box = qobject_cast<QComboBox*>(control))
            report(box, box->currentText(), box->sizeHint().width(), box->width());
        if (auto* group = qobject_cast<QGroupBox*>(control); group && !group->title().isEmpty()) {
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                               QStyle::SC_GroupBoxLabel, group);
            const int wanted = group->fontMetrics().horizontalAdvance(group->title());
            report(group, group->title(), title.left() + wanted, group->width());
        }
        if (auto* bar = qobject_cast<QTabBar*>(control)) {
            const int padding = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
            for (int i = 0; i < bar->count(); ++i) {
                const QRect tab = bar->tabRect(i);
                report(bar, bar->tabText(i), tab.right() + 1, bar->width());
                report(bar, bar->tabText(i),
                       bar->fontMetrics().horizontalAdvance(bar->tabText(i)) + padding,
                       tab.width());
            }
        }
    }
    return found;
}

}  // namespace

class LanguageTest : public QObject {
    Q_OBJECT
private slots:
    void everyWindowInItsLanguage_data();
    void everyWindowInItsLanguage();
    void filesAreTheSameInEveryLanguage();
    void albumTextsInEveryLanguage_data();
    void albumTextsInEveryLanguage();
    void otherFormatsHintInEveryLanguage_data();
    void otherFormatsHintInEveryLanguage();
    void cleanup() { SetUpTestApplication(Language::Russian); }

private:
    void Look(QWidget* window, const QString& name);
    QString language_;
};

void LanguageTest::Look(QWidget* window, const QString& name) {
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCoreApplication::processEvents();
    const QStringList overflows = Overflows(window, language_ == u"ru");
    QVERIFY2(overflows.isEmpty(), qPrintable(overflows.join(u'\n')));
    const QString shots = qEnvironmentVariable("BROVANTA_SHOTS_DIR");
    if (shots.isEmpty()) return;
    QTest::qWait(300);  // the window manager's frame
    const QString path = QStringLiteral("%1/%2-%3.png").arg(shots, name, language_);
    QVERIFY(window->screen()->grabWindow(0).copy(window->frameGeometry()).save(path));
}

void LanguageTest::everyWindowInItsLanguage_data() {
    QTest::addColumn<Language>("language");
    QTest::newRow("ru") << Language::Russian;
    QTest::newRow("en") << Language::English;
}

void LanguageTest::everyWindowInItsLanguage() {
    QFETCH(Language, language);
    language_ = QString::fromLatin1(QTest::currentDataTag());
    SetUpTestApplication(language);
    Sandbox sandbox;
    const QString folder = sandbox.MakeFolder("photos");
    WriteJpeg(folder + "/a.jpg", 640, 480);
    WriteJpeg(folder + "/b.jpg", 480, 640);
    Program& program = sandbox.Start();
    TForm1& main = *program.Form1;
    main.show();
    main.OpenFolder(folder);
    Look(&main, QStringLiteral("main"));
    // With the Albums extra, the status line under it.
    program.settings.Albums = true;
    main.OpenFolder(folder);
    QTRY_VERIFY(main.AlbumStatus->text().contains(u'2'));
    Look(&main, QStringLiteral("main-albums"));
    // Without the extra for other formats, what it leaves out beside the count.
    WritePng(folder + "/c.png", 16, 12);
    main.OpenFolder(folder);
    QTRY_VERIFY(main.AlbumStatus->text().contains(u'2'));
    QVERIFY(!main.FormatStatus->isHidden());
    Look(&main, QStringLiteral("main-left-out"));
    program.settings.Albums = false;
    main.OpenFolder(folder);
    Look(&main, QStringLiteral("main-left-out-alone"));
    // With it, every photo in the file-type box.
    program.settings.OtherFormats = true;
    main.OpenFolder(folder);
    QCOMPARE(main.PhotoCount(), 3);
    Look(&main, QStringLiteral("main-other-formats"));
    QVERIFY(QFile::remove(folder + "/c.png"));
    program.settings.OtherFormats = false;
    main.OpenFolder(folder);

    QTest::mouseClick(main.miniview, Qt::LeftButton);
    Look(program.ViewForm, QStringLiteral("preview"));
    program.ViewForm->close();

    TOptionsForm& options = *program.OptionsForm;
    options.show();
    auto* tabs = options.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    QVERIFY(tabs);
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        Look(&options, QStringLiteral("options-tab%1").arg(i + 1));
    }
    options.hide();

    program.podpis_form->show();
    Look(program.podpis_form, QStringLiteral("wizard"));
    program.podpis_form->hide();

    program.ProgressForm->BeginProgress(2);
    program.ProgressForm->StepProgress(1);
    Look(program.ProgressForm, QStringLiteral("progress"));
    program.ProgressForm->ShowAlbum(QStringLiteral("2004/лето"));
    Look(program.ProgressForm, QStringLiteral("progress-album"));
    program.ProgressForm->EndProgress();

    program.helpForm->show();
    Look(program.helpForm, QStringLiteral("about"));
    program.helpForm->hide();

    program.newhelpform->show();
    Look(program.newhelpform, QStringLiteral("quickhelp"));
    program.newhelpform->hide();
}

// A profile, a description file, and a run's page, script and thumbnail, written through
// the windows in Russian and in English, are the same.
void LanguageTest::filesAreTheSameInEveryLanguage() {
    QMap<QString, QByteArray> written[2];
    for (const Language language : {Language::Russian, Language::English}) {
        SetUpTestApplication(language);
        Sandbox sandbox;
        const QString folder = sandbox.MakeFolder("photos");
        WriteJpeg(folder + "/a.jpg", 640, 480);
        Program& program = sandbox.Start();
        TForm1& main = *program.Form1;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.OpenFolder(folder);

        TOptionsForm& options = *program.OptionsForm;
        options.show();
        options.findChild<QCheckBox*>(QStringLiteral("CheckBox5"))->click();
        options.findChild<QCheckBox*>(QStringLiteral("CheckBox6"))->click();
        sandbox.desktop.dialogAnswer = sandbox.Path(QStringLiteral("saved.ini"));
        options.findChild<QPushButton*>(QStringLiteral("BitBtn4"))->click();
        options.hide();

        Tpodpis_form& wizard = *program.podpis_form;
        wizard.show();
        wizard.findChild<QLineEdit*>(QStringLiteral("memo1"))->setText(QStringLiteral("Море"));
        sandbox.desktop.dialogAnswer = sandbox.Path(QStringLiteral("captions.of"));
        wizard.findChild<QPushButton*>(QStringLiteral("SpeedButton4"))->click();
        wizard.hide();

        sandbox.desktop.answers = {QMessageBox::No};  // no look at the page
        QTest::mouseClick(main.GoButton, Qt::LeftButton);
        QTRY_VERIFY(QFileInfo::exists(folder + "/index.html"));
        // The run's question comes in the windows' language.
        QCOMPARE(sandbox.desktop.boxes.size(), 1);
        QCOMPARE(sandbox.desktop.boxes.first().text,
                 language == Language::English ? QStringLiteral("\n\rView the result?")
                                               : QStringLiteral("\n\rПросмотреть результат ?"));

        QMap<QString, QByteArray>& files = written[language == Language::English];
        for (const QString& path :
             {sandbox.Path(QStringLiteral("saved.ini")),
              sandbox.Path(QStringLiteral("captions.of")), folder + "/index.html",
              folder + "/lowsrc/popup.js", folder + "/lowsrc/a.jpg"}) {
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            files.insert(QFileInfo(path).fileName(), file.readAll());
        }
        main.close();
    }
    QVERIFY(written[0].value(QStringLiteral("saved.ini")).contains("Box5=1"));
    for (auto it = written[0].cbegin(); it != written[0].cend(); ++it)
        QVERIFY2(written[1].value(it.key()) == it.value(), qPrintable(it.key()));
}

void LanguageTest::albumTextsInEveryLanguage_data() {
    QTest::addColumn<Language>("language");
    QTest::addColumn<QStringList>("texts");  // one album's folder, three, the links, the count
    QTest::newRow("ru") << Language::Russian
                        << QStringList{
                               QStringLiteral("Папки миниатюр уже существуют в альбомах: 1.\n\r"
                                              "Произвести в них запись файлов ?"),
                               QStringLiteral("Папки миниатюр уже существуют в альбомах: 3.\n\r"
                                              "Произвести в них запись файлов ?"),
                               QStringLiteral("не пройдено: a → /b\nне пройдено: c → /d\n"
                                              "\n\rПросмотреть результат ?"),
                               QStringLiteral("Альбомов: 2, фотографий: 3")};
    QTest::newRow("en") << Language::English
                        << QStringList{QStringLiteral("1 album already has its thumbnail folder!"
                                                      "\n\rWrite the files into it?"),
                                       QStringLiteral("3 albums already have their thumbnail "
                                                      "folders!\n\rWrite the files into them?"),
                                       QStringLiteral("not followed: a → /b\nnot followed: c → /d\n"
                                                      "\n\rView the result?"),
                                       QStringLiteral("Albums: 2, photos: 3")};
}

// The texts a run over albums shows, in the windows' language: the one question for
// the thumbnail folders there already, as many as they are, the links not followed in
// the end box, and the status line's count.
void LanguageTest::albumTextsInEveryLanguage() {
    QFETCH(Language, language);
    QFETCH(QStringList, texts);
    SetUpTestApplication(language);
    Sandbox sandbox;
    const QString folder = sandbox.MakeFolder("photos");
    sandbox.MakeFolder("photos/a");
    WriteJpeg(folder + "/1.jpg", 16, 12);
    WriteJpeg(folder + "/a/2.jpg", 16, 12);
    WriteJpeg(folder + "/a/3.jpg", 16, 12);
    Program& program = sandbox.Start();
    GuiRunView view(program.desktop, *program.ProgressForm, program.Form1.get());
    view.ConfirmExistingFolders(1);
    view.ConfirmExistingFolders(3);
    view.NoteLinksNotFollowed({QStringLiteral("a → /b"), QStringLiteral("c → /d")});
    view.AskViewResult();
    QStringList shown;
    for (const BoxContent& box : sandbox.desktop.boxes) shown << box.text;
    program.settings.Albums = true;
    program.Form1->OpenFolder(folder);
    QTRY_COMPARE(program.Form1->AlbumStatus->text(), texts[3]);
    QCOMPARE(shown, texts.mid(0, 3));
}

void LanguageTest::otherFormatsHintInEveryLanguage_data() {
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("hint");
    QTest::newRow("ru") << Language::Russian
                        << QStringLiteral(
                               "PNG, WebP, GIF, TIFF, HEIC и AVIF; миниатюры и копии "
                               "для браузера — в JPEG");
    QTest::newRow("en") << Language::English
                        << QStringLiteral(
                               "PNG, WebP, GIF, TIFF, HEIC and AVIF; thumbnails and "
                               "browser copies in JPEG");
}

// The note under "Фото в других форматах" names the formats from their table, each by its
// usual name, joined in the window's language.
void LanguageTest::otherFormatsHintInEveryLanguage() {
    QFETCH(Language, language);
    QFETCH(QString, hint);
    SetUpTestApplication(language);
    Sandbox sandbox;
    Program& program = sandbox.Start();
    QStringList notes;
    for (const QLabel* label : program.OptionsForm->findChildren<QLabel*>())
        if (label->text().contains(u"AVIF")) notes << label->text();
    QCOMPARE(notes, QStringList{hint});
}

QTEST_MAIN(LanguageTest)
#include "language_test.moc"
