// The Options window: its controls, the enabling rules, the quality pair, the standard
// sizes, profiles loaded into it, and its buttons.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "numberfield.h"
#include "options.h"
#include "optionsbindings.h"
#include "profile.h"
#include "testversion.h"
#include "uisandbox.h"

using namespace brovanta;

namespace {

// The position every form in these tests gets from its callback. The two coordinates differ and
// neither is zero, so a saved MainWindowXPos=123 and MainWindowYPos=45 prove that the callback was
// asked and that x and y were not swapped.
constexpr QPoint kMainWindowPos{123, 45};

// Builds the profile text by hand instead of through SaveProfile, so a test can hold just the
// entries it names, in the order given, including values out of range. Text goes out as Latin-1
// with CRLF line ends, so entries must stay within Latin-1.
void WriteProfile(const QString& path, const QStringList& entries,
                  const QString& section = QStringLiteral("Parameters")) {
    QFile file(path);
    // QVERIFY2 returns from this helper only. The test is marked as failed, but the caller carries
    // on with its next line. Truncate matters because the temporary folder is shared by all tests
    // of a run.
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QByteArray text = "[" + section.toLatin1() + "]\r\n";
    for (const QString& e : entries) text += e.toLatin1() + "\r\n";
    file.write(text);
}

// Opened without text mode, so line ends stay as CRLF and callers can split or search on "\r\n". A
// file that cannot be opened gives the same empty string as an empty file.
QString ReadText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(file.readAll());
}

// What a control shows, as text.
QString Shown(const QWidget* control) {
    // Check boxes, radio buttons and push buttons all pass here, so "on" and "off" stand for the
    // checked state and not for the caption.
    if (auto* b = qobject_cast<const QAbstractButton*>(control))
        return b->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
    if (auto* n = qobject_cast<const NumberField*>(control)) return n->text();
    if (auto* e = qobject_cast<const QLineEdit*>(control)) return e->text();
    // The index is used and not the entry's text, so a list with nothing chosen gives "-1".
    if (auto* c = qobject_cast<const QComboBox*>(control))
        return QString::number(c->currentIndex());
    // Two controls of an unlisted kind would both give "?" and compare equal, so a new kind of
    // control in eachControlHasItsField_data needs its own branch above.
    return QStringLiteral("?");
}

}  // namespace

// Qt Test runs each private slot as a test and takes the rows for a slot from the one with the
// same name plus "_data". init and cleanup run around every row, so each row starts from a new
// sandbox, a default record and a new form. Tests drive the form through Find, Click and TypeInto,
// then look at three places: the controls, the record settings_, and what the desktop recorded or
// the profile files hold. Only dir_ lasts for the whole run.
class OptionsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controls_data();
    void controls();
    void thirdTabFirst();

    void enablingRules_data();
    void enablingRules();
    void resizeOffKeepsValues();

    void qualityPair_data();
    void qualityPair();

    void numberFields_data();
    void numberFields();

    void standardSizes_data();
    void standardSizes();
    void standardSizeListDoesNotFollowEdits();

    void eachControlHasItsField_data();
    void eachControlHasItsField();
    void boundControlsCarryTheirNames();
    void rowsWithoutFittingControlsStayUnbound();

    void loadedProfileShows_data();
    void loadedProfileShows();
    void showingLoadsWorkingProfile();
    void followsLoadsMadeElsewhere();
    void closeAfterLoadingAnotherProfile();
    void onlyTheCloseButtonCloses();

    void saveButton();
    void cancelledDialogsChangeNothing();
    void unwritableProfiles_data();
    void unwritableProfiles();
    void unwritableWorkingProfileStillCloses();

    void screenshot();

private:
    // Finds by object name and type together, so a control of another class under that name counts
    // as missing. A function that returns a value cannot use QVERIFY, so qFatal ends the whole
    // run; callers can use the result without a null check.
    template <typename T>
    T* Find(const char* name) const {
        T* w = form_->findChild<T*>(QString::fromLatin1(name));
        if (!w) qFatal("no control %s", name);
        return w;
    }
    // click() works on a hidden form and on a tab that is not current, but does nothing on a
    // disabled button. A test that clicks imageadd must therefore click CheckBox7 first.
    void Click(const char* name) { Find<QAbstractButton>(name)->click(); }
    void TypeInto(const char* name, const QString& text);

    // The desktop belongs to the sandbox, so a reference kept past cleanup would dangle. It takes
    // the answer for the next file dialog and records the dialogs and message boxes shown.
    RecordingDesktop& desktop() { return sandbox_->desktop; }

    std::unique_ptr<Sandbox> sandbox_;
    // One folder for the whole run: files written by earlier tests are still there, so tests
    // either overwrite their file or compare the listing before and after.
    QTemporaryDir dir_;
    GallerySettings settings_;
    // Declared last so that it is destroyed first: the form works on settings_ and on the
    // sandbox's desktop, and both must outlive it.
    std::unique_ptr<TOptionsForm> form_;
};

// Runs before each test and each data row. When a check fails here, Qt Test skips the test
// function itself, so tests can rely on form_ being set.
void OptionsTest::init() {
    QVERIFY(dir_.isValid());
    sandbox_ = std::make_unique<Sandbox>();
    // The same record object serves every test, so it has to go back to defaults before the form
    // is built on it; otherwise the edits of the last test would show in the new controls.
    settings_ = GallerySettings{};
    form_ = std::make_unique<TOptionsForm>(
        settings_, [] { return kMainWindowPos; }, desktop());
}

void OptionsTest::cleanup() {
    // The form goes before the sandbox because it holds on to the sandbox's desktop. cleanup also
    // runs after a failed test, so a form left open does not reach the next one.
    form_.reset();
    sandbox_.reset();
}

// Sends real key presses, so the field's own filtering and range rules take part, which setValue
// would not show. The field must be enabled first, since a disabled widget takes no key presses.
void OptionsTest::TypeInto(const char* name, const QString& text) {
    auto* field = Find<NumberField>(name);
    // With everything selected, the first key replaces the old text: typing "150" over "85" gives
    // "150" and not "85150".
    field->selectAll();
    // An empty text would send no key at all, so Backspace deletes the selection instead.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}

// Every control a user meets: its kind, caption and initial state for a record of
// defaults.
void OptionsTest::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    // The caption column holds whatever text the control shows: the label of a button, the
    // contents of a field, or the current entry of a list.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checked");

    // The name is also the row's tag, so it must be unique. The checked value is compared only for
    // buttons; for labels, fields and lists it is ignored.
    const auto row = [](const char* name, const char* cls, const QString& caption,
                        bool enabled = true, bool checked = false) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(cls) << caption
                            << enabled << checked;
    };
    row("CheckBox1", "QCheckBox", QStringLiteral("Центровать таблицу"), true, true);
    row("CheckBox2", "QCheckBox", QStringLiteral("Центровать каждое изображение"), true, true);
    row("CheckBox3", "QCheckBox", QStringLiteral("Рамка у изображений"));
    // Disabled because CheckBox3 starts off. In the same way Hirina, Visota and ComboBox1 wait for
    // CheckBox4, and imageadd and td wait for CheckBox7.
    row("Border1", "brovanta::NumberField", QStringLiteral("0"), false);
    row("Count_Rows", "brovanta::NumberField", QStringLiteral("4"));
    row("Label11", "QLabel", QStringLiteral("Количество рядов "));
    row("CheckBox4", "QCheckBox", QStringLiteral("Включить изменение размеров"));
    row("Hirina", "brovanta::NumberField", QStringLiteral("160"), false);
    row("Visota", "brovanta::NumberField", QStringLiteral("120"), false);
    // The list starts on the entry that matches the default width of 160 and height of 120 in the
    // two rows above.
    row("ComboBox1", "QComboBox", QStringLiteral("160x120"), false);
    row("Label8", "QLabel", QStringLiteral("Стандартные  "));
    row("CheckBox5", "QCheckBox", QStringLiteral("Название файла изображения"));
    row("CheckBox6", "QCheckBox", QStringLiteral("Занимаемое место на диске"));
    // The two radio rows together show that exactly one of the pair is on at the start;
    // RadioButton3 and RadioButton4 are checked the same way.
    row("RadioButton1", "QRadioButton", QStringLiteral("Поместить объём в Title"), true, true);
    row("RadioButton2", "QRadioButton", QStringLiteral("Поместить объём в Alt"));
    row("CheckBox8", "QCheckBox", QStringLiteral("Размер в Килобайтах"), true, true);
    row("Edit4", "QLineEdit", QStringLiteral("Kb"));
    row("SpinEdit1", "brovanta::NumberField", QStringLiteral("85"));
    row("SortMode", "QComboBox", QStringLiteral("без сортировки"));
    row("CheckBox9", "QCheckBox", QStringLiteral("Каждое изображение в новом окне"), true, true);
    row("CheckBox10", "QCheckBox", QStringLiteral("Использовать скрипт"), true, true);
    row("noHTML", "QCheckBox", QStringLiteral("Не генерировать HTML код, только конвертирование"));
    row("Edit2", "QLineEdit", QStringLiteral("index.html"));
    row("Edit3", "QLineEdit", QStringLiteral("lowsrc"));
    // Taken from a default record, so this row follows the default body text when that changes.
    // Label19 below spells its text out.
    row("editbody", "QLineEdit", GallerySettings{}.BodyText);
    row("editfont1", "QLineEdit", QString());
    row("editfont2", "QLineEdit", QString());
    row("Label19", "QLabel",
        QStringLiteral(
            "bgcolor=\"black\" text=\"gold\" link=\"gold\" alink=\"blue\" vlink=\"gold\""));
    row("CheckBox7", "QCheckBox", QStringLiteral("Использовать подписи"));
    row("RadioButton3", "QRadioButton", QStringLiteral("Поместить подписи в Title"), true, true);
    row("RadioButton4", "QRadioButton", QStringLiteral("Поместить подписи в Alt"));
    row("imageadd", "QCheckBox", QStringLiteral("Делать подпись под изображением"), false);
    row("td", "brovanta::NumberField", QStringLiteral("175"), false);
    row("Label23", "QLabel", QStringLiteral("Ширина ячейки:"));
    // Our own additions, all off.
    row("LazyLoading", "QCheckBox", QStringLiteral("Загружать миниатюры по мере прокрутки"));
    row("HiDpiThumbnails", "QCheckBox",
        QStringLiteral("Чёткие миниатюры для экранов высокой плотности"));
    row("PopupEscape", "QCheckBox", QStringLiteral("Закрывать всплывающее окно клавишей Esc"));
    row("ConvertAll", "QCheckBox", QStringLiteral("Пересоздать все миниатюры"));
    row("Albums", "QCheckBox", QStringLiteral("Альбомы из подпапок"));
    row("OtherFormats", "QCheckBox", QStringLiteral("Фото в других форматах"));
    row("BitBtn5", "QPushButton", QStringLiteral("Загрузить настройки"));
    row("BitBtn4", "QPushButton", QStringLiteral("Сохранить настройки"));
    // text() returns the caption with its ampersand, which marks the letter for the Alt shortcut,
    // so the ampersand belongs in the expected value.
    row("BitBtn6", "QPushButton", QStringLiteral("З&акрыть окно"));
}

void OptionsTest::controls() {
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    QFETCH(bool, checked);

    auto* w = form_->findChild<QWidget*>(name);
    QVERIFY2(w, qPrintable(name));
    // Compares the exact class, with its namespace, so even a subclass of the expected widget
    // would fail the row.
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), className);
    QCOMPARE(w->isEnabled(), enabled);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        QCOMPARE(b->text(), caption);
        QCOMPARE(b->isChecked(), checked);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        QCOMPARE(l->text(), caption);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        QCOMPARE(e->text(), caption);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        QCOMPARE(c->currentText(), caption);
    } else if (auto* n = qobject_cast<NumberField*>(w)) {
        QCOMPARE(n->text(), caption);
    }
    // Applies to the BitBtn rows only, as check boxes and radio buttons are not QPushButton.
    if (auto* b = qobject_cast<QPushButton*>(w)) QVERIFY(!b->icon().isNull());
}

void OptionsTest::thirdTabFirst() {
    QCOMPARE(form_->windowTitle(), QStringLiteral("Options"));
    auto* tabs = Find<QTabWidget>("PageControl1");
    QCOMPARE(tabs->count(), 4);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Настройки"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Дополнительные настройки"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Настройки создания подписей"));
    QCOMPARE(tabs->tabText(3), QStringLiteral("Дополнения"));
    QCOMPARE(tabs->currentIndex(), 2);
    QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("TabSheet3"));
    // The title bar offers no close button and no system menu, which goes with
    // onlyTheCloseButtonCloses: the way out is the form's own button.
    QVERIFY(!(form_->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(form_->windowFlags() & Qt::WindowSystemMenuHint));
    // The screenshot test relies on the same size, so a change of layout has to update both.
    QCOMPARE(form_->size(), QSize(626, 365));
    // The tab chosen last stays chosen across showings.
    tabs->setCurrentIndex(1);
    // Two showings are needed: the first shows that opening the form does not force the third tab
    // back, the second that hiding and reopening does not either.
    form_->show();
    form_->hide();
    form_->show();
    QCOMPARE(tabs->currentIndex(), 1);
}

// Clicks in order, then the enabled state of every dependent control, written as
// "name=0/1 ...". The cell width follows whichever of its two boxes changed last.
void OptionsTest::enablingRules_data() {
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("expected");

    // Only the controls named in the expected string are checked. This row and the last one list
    // all six dependents; the rows between list those the clicks concern.
    QTest::newRow("nothing") << QStringList{}
                             << "Border1=0 Hirina=0 Visota=0 ComboBox1=0 imageadd=0 td=0";
    QTest::newRow("border on") << QStringList{"CheckBox3"} << "Border1=1";
    QTest::newRow("border on, off") << QStringList{"CheckBox3", "CheckBox3"} << "Border1=0";
    QTest::newRow("resize on") << QStringList{"CheckBox4"} << "Hirina=1 Visota=1 ComboBox1=1";
    QTest::newRow("resize on, off")
        << QStringList{"CheckBox4", "CheckBox4"} << "Hirina=0 Visota=0 ComboBox1=0";
    // Turning captions on enables the cell width even though imageadd is still unchecked, because
    // CheckBox7 is the box that changed last.
    QTest::newRow("captions on: both, whatever imageadd")
        << QStringList{"CheckBox7"} << "imageadd=1 td=1";
    QTest::newRow("then imageadd on") << QStringList{"CheckBox7", "imageadd"} << "imageadd=1 td=1";
    // Here imageadd changed last and ended off, so td goes off while imageadd itself stays enabled
    // through CheckBox7.
    QTest::newRow("then imageadd on, off")
        << QStringList{"CheckBox7", "imageadd", "imageadd"} << "imageadd=1 td=0";
    QTest::newRow("captions off disables both")
        << QStringList{"CheckBox7", "imageadd", "CheckBox7"} << "imageadd=0 td=0";
    // Traced for td: captions on gives 1, imageadd on 1, imageadd off 0, captions off 0, captions
    // on again 1. The result is 1 although imageadd is unchecked, so td cannot be worked out from
    // the two boxes alone; the order of changes counts.
    QTest::newRow("captions on again enables td with imageadd off")
        << QStringList{"CheckBox7", "imageadd", "imageadd", "CheckBox7", "CheckBox7"}
        << "imageadd=1 td=1";
    QTest::newRow("unrelated boxes change nothing")
        << QStringList{"CheckBox6", "CheckBox10", "CheckBox5"}
        << "Border1=0 Hirina=0 Visota=0 ComboBox1=0 imageadd=0 td=0";
}

void OptionsTest::enablingRules() {
    QFETCH(QStringList, clicks);
    QFETCH(QString, expected);
    // The byte array made by toLatin1 lives until the end of the whole statement, so the pointer
    // stays valid during Click.
    for (const QString& name : clicks) Click(name.toLatin1().constData());
    for (const QString& pair : expected.split(u' ')) {
        const QStringList kv = pair.split(u'=');
        auto* w = form_->findChild<QWidget*>(kv[0]);
        QVERIFY(w);
        // The pair itself is the failure message, so a failed row shows which control was wrong,
        // for example "td=0".
        QVERIFY2(w->isEnabled() == (kv[1] == u"1"), qPrintable(pair));
    }
    // Each box's field follows it.
    QCOMPARE(settings_.ImageBorder, Find<QCheckBox>("CheckBox3")->isChecked());
    QCOMPARE(settings_.ResizeEnabled, Find<QCheckBox>("CheckBox4")->isChecked());
    QCOMPARE(settings_.UseCaptions, Find<QCheckBox>("CheckBox7")->isChecked());
    QCOMPARE(settings_.CaptionUnderImage, Find<QCheckBox>("imageadd")->isChecked());
    QCOMPARE(settings_.ShowFileSize, Find<QCheckBox>("CheckBox6")->isChecked());
}

// Switching resizing off must only disable the fields and clear the flag. If it also reset the
// width, a user who turned the box off and on again would lose the 300 typed here.
void OptionsTest::resizeOffKeepsValues() {
    Click("CheckBox4");
    TypeInto("Hirina", QStringLiteral("300"));
    Click("CheckBox4");
    QCOMPARE(Find<NumberField>("Hirina")->text(), QStringLiteral("300"));
    QCOMPARE(settings_.DisplayWidth, 300);
    QVERIFY(!settings_.ResizeEnabled);
}

// The slider and the field always show one value, and it is the quality.
void OptionsTest::qualityPair_data() {
    // An action is a list of steps separated by semicolons, run in order on a form that starts at
    // quality 85.
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("shown");

    QTest::newRow("slider to 30") << "slide 30" << 30;
    // Unlike the fields in numberFields_data, this one corrects its text at once: after "150" it
    // already reads 100, with no need for the focus to leave.
    QTest::newRow("type 150") << "type 150" << 100;
    QTest::newRow("type 150 with the slider at 100") << "slide 100;type 150" << 100;
    // The space after "type" is needed: the text after it is empty, which TypeInto turns into a
    // Backspace. An empty field counts as the minimum, 1.
    QTest::newRow("empty field") << "type " << 1;
    QTest::newRow("type 0") << "type 0" << 1;
    QTest::newRow("type 42") << "type 42" << 42;
    QTest::newRow("step up at 100") << "slide 100;up" << 100;
    QTest::newRow("step down at 1") << "slide 1;down" << 1;
    // 85 and two steps of one make 87. The slider's page step gives the same 87 with one key,
    // while its arrow key moves by one to 86.
    QTest::newRow("step up") << "up;up" << 87;
    QTest::newRow("slider page up") << "pageup" << 87;
    QTest::newRow("slider arrow key") << "right" << 86;
}

void OptionsTest::qualityPair() {
    QFETCH(QString, action);
    QFETCH(int, shown);
    auto* slider = Find<QSlider>("TrackBar1");
    auto* field = Find<NumberField>("SpinEdit1");
    // A step that matches no branch is skipped without a message, so a new kind of action in the
    // rows needs a branch here as well.
    for (const QString& step : action.split(u';')) {
        if (step.startsWith(u"slide "))
            slider->setValue(step.mid(6).toInt());
        else if (step.startsWith(u"type "))
            TypeInto("SpinEdit1", step.mid(5));
        else if (step == u"up")
            QTest::keyClick(field, Qt::Key_Up);
        else if (step == u"down")
            QTest::keyClick(field, Qt::Key_Down);
        else if (step == u"pageup")
            QTest::keyClick(slider, Qt::Key_PageUp);
        else if (step == u"right")
            QTest::keyClick(slider, Qt::Key_Right);
    }
    // All three are compared because each could lag behind: a change made in the field has to
    // reach the slider and the record, and a change of the slider has to reach the field and the
    // record.
    QCOMPARE(slider->value(), shown);
    QCOMPARE(field->text(), QString::number(shown));
    QCOMPARE(settings_.JpegQuality, shown);
}

// Number fields refuse other keys, step by one and keep their field in range; the
// text itself is brought into range when the focus leaves.
void OptionsTest::numberFields_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    // Text and value are separate columns because they differ while the user types. The record
    // must stay in range at every key, but correcting the text that early would get in the way: on
    // the way to 300, a width first reads "3".
    QTest::addColumn<QString>("textBeforeLeaving");
    QTest::addColumn<int>("value");

    // The text stays "12" while the value is already held at the maximum of 10. After the focus
    // leaves, the text becomes "10" too.
    QTest::newRow("rows 12") << "Count_Rows"
                             << "12"
                             << "12" << 10;
    QTest::newRow("rows 0") << "Count_Rows"
                            << "0"
                            << "0" << 1;
    // The digit is kept and the letter dropped as it is typed, so the text never holds "7x".
    QTest::newRow("rows letters refused") << "Count_Rows"
                                          << "7x"
                                          << "7" << 7;
    QTest::newRow("rows empty") << "Count_Rows"
                                << ""
                                << "" << 1;
    QTest::newRow("border 20") << "Border1"
                               << "20"
                               << "20" << 15;
    QTest::newRow("width 10") << "Hirina"
                              << "10"
                              << "10" << 25;
    QTest::newRow("height 2000") << "Visota"
                                 << "2000"
                                 << "2000" << 1024;
    // The minus sign is accepted as a key, unlike a letter; the negative number is then raised to
    // the minimum of 25.
    QTest::newRow("cell width -5") << "td"
                                   << "-5"
                                   << "-5" << 25;
    QTest::newRow("cell width 300") << "td"
                                    << "300"
                                    << "300" << 300;
}

void OptionsTest::numberFields() {
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, textBeforeLeaving);
    QFETCH(int, value);

    const QByteArray n = name.toLatin1();
    // These three clicks enable Border1, then Hirina and Visota, then td, so every row can type
    // into its field. Clicking boxes a row does not need changes none of the values it checks.
    Click("CheckBox3");
    Click("CheckBox4");
    Click("CheckBox7");
    auto* field = Find<NumberField>(n.constData());
    TypeInto(n.constData(), typed);
    QCOMPARE(field->text(), textBeforeLeaving);
    QCOMPARE(field->value(), value);
    // The last arm takes every name not listed before it, which today is td alone. A row for
    // another field needs its own arm, or it would be compared with the cell width.
    const int GallerySettings::*member = name == u"Count_Rows" ? &GallerySettings::CountRows
                                         : name == u"Border1"  ? &GallerySettings::Border
                                         : name == u"Hirina"   ? &GallerySettings::DisplayWidth
                                         : name == u"Visota"   ? &GallerySettings::DisplayHeight
                                                               : &GallerySettings::CellWidth;
    // Checked before the focus leaves: the record already holds the value in range although the
    // text may not.
    QCOMPARE(settings_.*member, value);

    // The form is not shown in this test, so no real focus can be lost; the event is sent straight
    // to the field instead.
    QFocusEvent leave(QEvent::FocusOut);
    QApplication::sendEvent(field, &leave);
    QCOMPARE(field->text(), QString::number(value));

    QTest::keyClick(field, Qt::Key_Up);
    // The step up stops at the maximum. For "rows 12" the value is 10 and stays 10, and two steps
    // down then give 8. For "rows 0" the value goes from 1 to 2, and two steps down stop at the
    // minimum of 1.
    const int up = std::min(value + 1, field->maximum());
    QCOMPARE(settings_.*member, up);
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Down);
    QCOMPARE(settings_.*member, std::max(up - 2, field->minimum()));
}

void OptionsTest::standardSizes_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // The order is that of the entries in ComboBox1, largest first, since the index of a pair is
    // also the number of Down presses that reach it.
    const int sizes[][2] = {{1024, 768}, {640, 480}, {512, 384}, {320, 240},
                            {256, 192},  {160, 120}, {128, 96},  {80, 60}};
    for (int i = 0; i < 8; ++i) {
        const QString entry = QStringLiteral("%1x%2").arg(sizes[i][0]).arg(sizes[i][1]);
        QTest::newRow(qPrintable(entry)) << i << entry << sizes[i][0] << sizes[i][1];
    }
}

void OptionsTest::standardSizes() {
    QFETCH(int, index);
    QFETCH(QString, entry);
    QFETCH(int, width);
    QFETCH(int, height);
    // The list takes no keys until resizing is on.
    Click("CheckBox4");
    auto* list = Find<QComboBox>("ComboBox1");
    // Chosen with the keyboard, as a user would: first entry, then down.
    QTest::keyClick(list, Qt::Key_Home);
    // Home comes first because the list starts on 160x120, the sixth entry. Each Down passes
    // through an entry, so for 512x384 the width goes 1024, 640, 512; only the last one may remain
    // in the fields and the record.
    for (int i = 0; i < index; ++i) QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentText(), entry);
    QCOMPARE(Find<NumberField>("Hirina")->text(), QString::number(width));
    QCOMPARE(Find<NumberField>("Visota")->text(), QString::number(height));
    QCOMPARE(settings_.DisplayWidth, width);
    QCOMPARE(settings_.DisplayHeight, height);
}

void OptionsTest::standardSizeListDoesNotFollowEdits() {
    Click("CheckBox4");
    auto* list = Find<QComboBox>("ComboBox1");
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentText(), QStringLiteral("640x480"));
    // Choosing an entry fills both fields, but the link runs one way. After this edit the record
    // holds 700 by 480 while the list still reads 640x480, and the height is left alone.
    TypeInto("Hirina", QStringLiteral("700"));
    QCOMPARE(settings_.DisplayWidth, 700);
    QCOMPARE(settings_.DisplayHeight, 480);
    QCOMPARE(list->currentText(), QStringLiteral("640x480"));
}

// Each control stores its own field, seen in the profile saved after the change, and
// shows that field when a profile holding the entry is loaded into a window.
void OptionsTest::eachControlHasItsField_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");  // a check box is turned over, a radio button chosen
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("section");

    // The section matters only for loading; the comparison of the saved files looks at single
    // lines and not at the section they stand in.
    const auto row = [](const char* control, const char* value, const char* entry,
                        const char* section = "Parameters") {
        QTest::newRow(control) << QString::fromLatin1(control) << QString::fromLatin1(value)
                               << QString::fromLatin1(entry) << QString::fromLatin1(section);
    };
    // Each entry must differ from the default, or the two saved files would be equal. CheckBox1
    // starts on, so turning it over stores 0; CheckBox3 starts off and stores 1.
    row("CheckBox1", "", "Box1=0");
    row("CheckBox2", "", "Box2=0");
    row("CheckBox3", "", "Box3=1");
    row("CheckBox4", "", "Box4=1");
    row("CheckBox5", "", "Box5=1");
    row("CheckBox6", "", "Box6=1");
    // A radio pair shares one field: choosing the second button stores 0. The row names the button
    // that starts off, because choosing the one already on would change nothing.
    row("RadioButton2", "", "Box7=0");
    row("CheckBox8", "", "Box8=0");
    row("CheckBox9", "", "Box9=0");
    row("CheckBox10", "", "Box10=0");
    row("noHTML", "", "Box11=1");
    row("Count_Rows", "7", "CountRows=7");
    row("Border1", "3", "Border=3");
    row("Hirina", "300", "Hr=300");
    row("Visota", "200", "Vi=200");
    row("SpinEdit1", "50", "JpegQuality=50");
    row("Edit2", "a.htm", "ResultName=a.htm");
    row("Edit3", "thumbs", "ResultDir=thumbs");
    row("Edit4", "bytes", "SizePrefix=bytes");
    // The value has an equals sign of its own, so a load that split at the last sign instead of
    // the first would fail here.
    row("editbody", "text=red", "BodyText=text=red");
    row("SortMode", "3", "SortMode=3");
    row("editfont1", "<p>", "StartText=<p>");
    row("editfont2", "</p>", "Endtext=</p>");
    row("RadioButton4", "", "radio3-4=0");
    row("imageadd", "", "imageadd=1");
    row("CheckBox7", "", "usepodpis=1");
    row("td", "300", "TD=300");
    // The last six entries live in a section of their own, and loading them from "Parameters" is
    // not what these rows test, so the section is named.
    row("LazyLoading", "", "LazyLoading=1", "Brovanta extras");
    row("HiDpiThumbnails", "", "HiDpiThumbnails=1", "Brovanta extras");
    row("PopupEscape", "", "PopupEscape=1", "Brovanta extras");
    row("ConvertAll", "", "ConvertAll=1", "Brovanta extras");
    row("Albums", "", "Albums=1", "Brovanta extras");
    row("OtherFormats", "", "OtherFormats=1", "Brovanta extras");
}

void OptionsTest::eachControlHasItsField() {
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QString, entry);
    QFETCH(QString, section);

    auto* w = form_->findChild<QWidget*>(control);
    QVERIFY(w);
    // The changes are made by setter and not by click or key, because some of these controls, such
    // as imageadd, Border1 and td, are disabled on a default form. The radio test comes first
    // because a radio button is chosen and not turned over.
    if (auto* radio = qobject_cast<QRadioButton*>(w))
        radio->setChecked(true);
    else if (auto* box = qobject_cast<QCheckBox*>(w))
        box->setChecked(!box->isChecked());
    else if (auto* number = qobject_cast<NumberField*>(w))
        number->setValue(value.toInt());
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(value);
    else if (auto* list = qobject_cast<QComboBox*>(w))
        list->setCurrentIndex(value.toInt());

    const QString edited = dir_.filePath(QStringLiteral("edited.ini"));
    const QString defaults = dir_.filePath(QStringLiteral("defaults.ini"));
    // Both files get the same window position, so any line that differs must come from the control
    // that was changed.
    SaveProfile(edited, settings_, kMainWindowPos);
    SaveProfile(defaults, GallerySettings{}, kMainWindowPos);
    const QStringList after = ReadText(edited).split(QStringLiteral("\r\n"));
    const QStringList before = ReadText(defaults).split(QStringLiteral("\r\n"));
    // The files are compared line by line at the same index, which only makes sense when they have
    // the same number of lines.
    QCOMPARE(after.size(), before.size());
    QStringList changed;
    for (qsizetype i = 0; i < after.size(); ++i)
        if (after[i] != before[i]) changed << after[i];
    // Exactly one line may differ. This catches a control that stores nothing, one that stores
    // into the wrong field, and one that changes a second field along the way.
    QCOMPARE(changed, QStringList{entry});

    const QString single = dir_.filePath(QStringLiteral("single.ini"));
    WriteProfile(single, {entry}, section);
    // A second form with its own record, so nothing from the edited form can help it. The record
    // is declared first and so outlives the form that uses it.
    GallerySettings fresh;
    TOptionsForm other(
        fresh, [] { return kMainWindowPos; }, desktop());
    // The callback receives the settings as they are loaded and lets the form show each one;
    // without it only the record would change.
    LoadProfile(single, fresh, [&other](const Setting& f) { other.ShowField(f); });
    // Compares what the two windows show, for example "7" in both Count_Rows fields: one got it by
    // editing, the other from the file.
    QCOMPARE(Shown(other.findChild<QWidget*>(control)), Shown(w));
}

// The binding reaches each control through the window's member, not by its name: the
// member must be the control that carries the name kSettings and the tests know.
void OptionsTest::boundControlsCarryTheirNames() {
    for (const OptionsControls::Control& c : OptionsControls::kAll) {
        // The members point to different widget types, and std::visit needs one return type for
        // all of them, so the lambda states const QWidget* itself.
        const QWidget* control = std::visit(
            [this](auto member) -> const QWidget* { return form_.get()->*member; }, c.member);
        // The length is passed along with the characters, so the name does not have to end in a
        // zero byte.
        const QString name = QString::fromLatin1(c.name.data(), qsizetype(c.name.size()));
        QVERIFY2(control, qPrintable(name));
        QCOMPARE(control->objectName(), name);
        // A control could carry the right name and still sit outside the form; this makes sure the
        // form is its top-level window.
        QCOMPARE(control->window(), form_.get());
    }
}

// A row that names a control the window lacks, or controls its field cannot be shown
// in, resolves to nothing, which the build refuses for any row of kSettings; the same
// controls named as their fields need them resolve.
void OptionsTest::rowsWithoutFittingControlsStayUnbound() {
    using namespace settingrows;
    using G = GallerySettings;
    using K = BindingKind;
    // Pairs a settings row with the kind of binding it should resolve to. The text is the failure
    // message, so it should say what is odd about the row.
    struct Case {
        const char* what;
        Setting row;
        BindingKind kind;
    };
    // All rows share the key "x", as only the type of the field and the named controls matter
    // here. The rows that must resolve stand beside near misses: two radio buttons form a pair,
    // but one alone or one with a check box does not, and a number may have a slider as its second
    // control but cannot be shown in the slider alone.
    const Case cases[] = {
        {"no such control", Flag(u"x", &G::CenterTable, true, 1, "CheckBox99"), K::None},
        {"flag in a number field", Flag(u"x", &G::CenterTable, true, 1, "Count_Rows"), K::None},
        {"check box with a second control",
         Flag(u"x", &G::CenterTable, true, 1, "CheckBox1", "CheckBox2"), K::None},
        {"radio button alone", Flag(u"x", &G::SizeInTitle, true, 1, "RadioButton1"), K::None},
        {"radio button with a check box",
         Flag(u"x", &G::SizeInTitle, true, 1, "RadioButton1", "CheckBox1"), K::None},
        {"radio pair", Flag(u"x", &G::SizeInTitle, true, 1, "RadioButton1", "RadioButton2"),
         K::RadioPair},
        {"number beside a check box",
         Number(u"x", &G::JpegQuality, 85, {1, 100}, 1, "SpinEdit1", "CheckBox1"), K::None},
        {"slider without its field", Number(u"x", &G::JpegQuality, 85, {1, 100}, 1, "TrackBar1"),
         K::None},
        {"number with its slider",
         Number(u"x", &G::JpegQuality, 85, {1, 100}, 1, "SpinEdit1", "TrackBar1"), K::QualityPair},
        {"number in a line", Number(u"x", &G::CountRows, 4, {1, 10}, 1, "Edit2"), K::None},
        {"text in a list", Text(u"x", &G::ResultName, u"", 1, "SortMode"), K::None},
        {"choice in a number field", Choice(u"x", &G::SortMode, 0, {0, 4}, 1, "Count_Rows"),
         K::None},
    };
    for (const Case& c : cases) QVERIFY2(BindingOf(c.row).kind == c.kind, c.what);
}

// A profile loaded with "Загрузить настройки" shows in the controls with the
// reactions of a user's change, field by field in the order of loading.
void OptionsTest::loadedProfileShows_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("before");  // clicks made before loading
    // Each item is a control name, a colon and then pairs of letter and digit: "imageadd:c1e0"
    // means checked but disabled. Controls that are not listed are not checked.
    QTest::addColumn<QString>("expected");    // name=checked/enabled pairs: "c1 e0"

    QTest::newRow("captions in Alt")
        << QStringList{"radio3-4=0"} << QStringList{} << "RadioButton3:c0 RadioButton4:c1";
    // Only imageadd changes here, so it is the last to change and enables td. It is itself
    // disabled because captions stay off, a state that clicks alone reach only by turning captions
    // off again.
    QTest::newRow("imageadd on, usepodpis off, into a window with both off")
        << QStringList{"usepodpis=0", "imageadd=1"} << QStringList{}
        << "imageadd:c1e0 td:e1 CheckBox7:c0";
    // imageadd=0 changes nothing in a window where it is already off, so the reaction to CheckBox7
    // stands and td stays enabled.
    QTest::newRow("usepodpis on, imageadd off: captions changed last")
        << QStringList{"usepodpis=1", "imageadd=0"} << QStringList{}
        << "imageadd:c0e1 td:e1 CheckBox7:c1";
    // The same entries as the row above give the opposite td, because of the window they meet:
    // captions are already on, so only imageadd changes, and going off it disables td.
    QTest::newRow("imageadd off into a window with captions and imageadd on")
        << QStringList{"usepodpis=1", "imageadd=0"} << QStringList{"CheckBox7", "imageadd"}
        << "imageadd:c0e1 td:e0 CheckBox7:c1";
    QTest::newRow("both on into a window with both off")
        << QStringList{"usepodpis=1", "imageadd=1"} << QStringList{}
        << "imageadd:c1e1 td:e1 CheckBox7:c1";
    QTest::newRow("border and resize")
        << QStringList{"Box3=1", "Box4=1", "Box7=0"} << QStringList{}
        << "Border1:e1 Hirina:e1 Visota:e1 ComboBox1:e1 RadioButton1:c0 RadioButton2:c1";
    QTest::newRow("border and resize off again")
        << QStringList{"Box3=0", "Box4=0"} << QStringList{"CheckBox3", "CheckBox4"}
        << "Border1:e0 Hirina:e0 ComboBox1:e0 CheckBox3:c0";
}

void OptionsTest::loadedProfileShows() {
    QFETCH(QStringList, entries);
    QFETCH(QStringList, before);
    QFETCH(QString, expected);
    for (const QString& name : before) Click(name.toLatin1().constData());

    const QString path = dir_.filePath(QStringLiteral("other.ini"));
    WriteProfile(path, entries);
    // The answer must be set before the click, since the button asks for the file name at once.
    desktop().dialogAnswer = path;
    Click("BitBtn5");
    QCOMPARE(desktop().lastDialog().kind, QStringLiteral("open"));
    QCOMPARE(desktop().lastDialog().title, QString());
    QCOMPARE(desktop().lastDialog().filter, QStringLiteral("Ini Файлы (*.ini)"));
    // The load dialog also accepts the name of a file that does not exist; unwritableProfiles
    // relies on this for its "load" row.
    QVERIFY(!desktop().lastDialog().mustExist);

    for (const QString& item : expected.split(u' ')) {
        const QStringList parts = item.split(u':');
        auto* w = form_->findChild<QWidget*>(parts[0]);
        QVERIFY2(w, qPrintable(parts[0]));
        const QString states = parts[1];
        // Walks the states two characters at a time. For "c1e0" the first pass checks the checked
        // state against 1, the second the enabled state against 0.
        for (int i = 0; i + 1 < states.size(); i += 2) {
            const bool want = states[i + 1] == u'1';
            if (states[i] == u'c') {
                auto* b = qobject_cast<QAbstractButton*>(w);
                QVERIFY(b);
                QVERIFY2(b->isChecked() == want, qPrintable(item));
            } else {
                QVERIFY2(w->isEnabled() == want, qPrintable(item));
            }
        }
    }
}

void OptionsTest::showingLoadsWorkingProfile() {
    // Written before the form is shown, as showing is what loads it. The values cover the range
    // rules: quality 150 is held at 100, cell width 12 is raised to 25, and a sort mode of 7 is
    // turned into no choice.
    WriteProfile(desktop().profilePath, {"CountRows=7", "JpegQuality=150", "SortMode=7",
                                         "ResultName=", "Box6=1", "StartText=<b>", "TD=12"});
    form_->show();
    QCOMPARE(Find<NumberField>("Count_Rows")->text(), QStringLiteral("7"));
    QCOMPARE(Find<NumberField>("SpinEdit1")->text(), QStringLiteral("100"));
    QCOMPARE(Find<QSlider>("TrackBar1")->value(), 100);
    // A sort mode out of range is not moved to the nearest entry: the list shows nothing chosen
    // and the record holds -1.
    QCOMPARE(Find<QComboBox>("SortMode")->currentIndex(), -1);
    // An entry that is present but empty stays empty; it does not fall back to the default
    // "index.html".
    QCOMPARE(Find<QLineEdit>("Edit2")->text(), QString());
    QCOMPARE(Find<QLineEdit>("editfont1")->text(), QStringLiteral("<b>"));
    QCOMPARE(Find<NumberField>("td")->text(), QStringLiteral("25"));
    QVERIFY(Find<QCheckBox>("CheckBox6")->isChecked());
    QCOMPARE(settings_.CountRows, 7);
    QCOMPARE(settings_.SortMode, -1);
    QCOMPARE(settings_.JpegQuality, 100);
    QCOMPARE(settings_.CellWidth, 25);
}

// The main window loads the working profile while this window is hidden; handing
// ShowField to the load keeps the controls and their enabled states in step.
void OptionsTest::followsLoadsMadeElsewhere() {
    const QString path = dir_.filePath(QStringLiteral("elsewhere.ini"));
    // The body text has both quotes and an equals sign, and must come through with both in place.
    WriteProfile(path, {"imageadd=1", "Box4=1", "JpegQuality=33", "BodyText=text=\"red\""});
    LoadProfile(path, settings_, [this](const Setting& f) { form_->ShowField(f); });
    QVERIFY(Find<QCheckBox>("imageadd")->isChecked());
    // Captions are off, so the loaded imageadd is checked but disabled, while td is enabled since
    // imageadd changed last. The enabling reactions therefore run on a hidden form too.
    QVERIFY(!Find<QCheckBox>("imageadd")->isEnabled());
    QVERIFY(Find<NumberField>("td")->isEnabled());
    QVERIFY(Find<QComboBox>("ComboBox1")->isEnabled());
    QCOMPARE(Find<QSlider>("TrackBar1")->value(), 33);
    QCOMPARE(Find<QLineEdit>("editbody")->text(), QStringLiteral("text=\"red\""));
}

void OptionsTest::closeAfterLoadingAnotherProfile() {
    form_->show();
    const QString path = dir_.filePath(QStringLiteral("theirs.ini"));
    WriteProfile(path, {"Box1=0", "CountRows=2", "JpegQuality=40", "ResultDir=thumbs",
                        "usepodpis=1", "imageadd=1", "TD=300", "radio3-4=0"});
    desktop().dialogAnswer = path;
    Click("BitBtn5");
    // Loaded values live in the record only until the window is closed.
    GallerySettings onDisk;
    // Loaded without a callback, so only this local record is filled and the form is left as it
    // is. The 4 below is the default, while the profile just loaded into the form says 2.
    LoadProfile(desktop().profilePath, onDisk);
    QCOMPARE(onDisk.CountRows, 4);

    Click("BitBtn6");
    QVERIFY(!form_->isVisible());
    // The close button ends the dialog as accepted; onlyTheCloseButtonCloses shows that Escape and
    // close() do not end it.
    QCOMPARE(form_->result(), int(QDialog::Accepted));

    // What the chosen file holds is read straight into one record and the working profile into
    // another. Comparing whole records also covers the fields that are not named below.
    GallerySettings expected;
    LoadProfile(path, expected);
    GallerySettings saved;
    LoadProfile(desktop().profilePath, saved);
    QCOMPARE(saved, expected);
    QCOMPARE(saved.CountRows, 2);
    QCOMPARE(saved.ResultDir, QStringLiteral("thumbs"));
    QVERIFY(!saved.CaptionsInTitle);
    const QString text = ReadText(desktop().profilePath);
    // The chosen profile has no position entries, so these two lines come from the form's callback
    // at the time of saving.
    QVERIFY(text.contains(QStringLiteral("MainWindowXPos=123\r\n")));
    QVERIFY(text.contains(QStringLiteral("MainWindowYPos=45\r\n")));
}

void OptionsTest::onlyTheCloseButtonCloses() {
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    // A plain QDialog is dismissed by Escape, so this fails if the form stops handling the key
    // itself.
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    QVERIFY(form_->isVisible());
    // close() returns false when the window refuses the close event, which also covers closing
    // asked for by the window system.
    QVERIFY(!form_->close());
    QVERIFY(form_->isVisible());
    // Enter in a field presses no button.
    QTest::keyClick(Find<NumberField>("Count_Rows"), Qt::Key_Return);
    QVERIFY(form_->isVisible());
    QVERIFY(!QFileInfo::exists(dir_.filePath(QStringLiteral("x.ini"))));
    Click("BitBtn6");
    QVERIFY(!form_->isVisible());
}

// The form is deliberately not shown: showing it goes to the working profile, which would spoil
// the last check, that no such file exists.
void OptionsTest::saveButton() {
    Click("CheckBox1");  // CenterTable off
    Find<QLineEdit>("editbody")->setText(QStringLiteral("bgcolor=\"white\""));
    const QString path = dir_.filePath(QStringLiteral("mine.ini"));
    desktop().dialogAnswer = path;
    Click("BitBtn4");
    QCOMPARE(desktop().lastDialog().kind, QStringLiteral("save"));
    QCOMPARE(desktop().lastDialog().title,
             QStringLiteral("Введите имя файла для сохранения в нём вашего профиля."));
    QCOMPARE(desktop().lastDialog().filter, QStringLiteral("Ini Файлы (*.ini)"));
    QCOMPARE(desktop().lastDialog().suffix, QStringLiteral("ini"));

    GallerySettings read;
    LoadProfile(path, read);
    // Comparing whole records proves that every field compared survives saving and loading; the
    // two named fields below make sure that the edits were in it.
    QCOMPARE(read, settings_);
    QVERIFY(!read.CenterTable);
    QCOMPARE(read.BodyText, QStringLiteral("bgcolor=\"white\""));
    QVERIFY(ReadText(path).contains(QStringLiteral("MainWindowXPos=123\r\n")));
    // The working profile is written only by the close button.
    QVERIFY(!QFileInfo::exists(desktop().profilePath));
}

void OptionsTest::cancelledDialogsChangeNothing() {
    form_->show();
    Click("CheckBox3");
    // A copy, not a reference: settings_ is the object the form keeps editing.
    const GallerySettings before = settings_;
    // The folder may hold files from earlier tests, so the listing is compared with itself and not
    // with an empty one.
    const QStringList filesBefore = QDir(dir_.path()).entryList(QDir::Files);
    Click("BitBtn5");
    Click("BitBtn4");
    // The sandbox is new for this test and no answer was set, so both dialogs end without a file
    // name. The count shows that they did open, so the checks below do not pass merely because the
    // buttons did nothing.
    QCOMPARE(desktop().dialogs.size(), 2);
    QCOMPARE(settings_, before);
    // Border1 is enabled only through the click on CheckBox3; a reset of the controls to defaults
    // would disable it again.
    QVERIFY(Find<NumberField>("Border1")->isEnabled());
    QCOMPARE(QDir(dir_.path()).entryList(QDir::Files), filesBefore);
}

// A profile that cannot be written is reported with its full name; the record and
// the window stay as they were.
void OptionsTest::unwritableProfiles_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("save") << "BitBtn4";
    QTest::newRow("load") << "BitBtn5";
}

void OptionsTest::unwritableProfiles() {
    QFETCH(QString, button);
    form_->show();
    // Moves the form away from defaults in a flag and in a number, so a record that was reset or
    // partly loaded after the failure would show.
    Click("CheckBox4");
    TypeInto("Count_Rows", QStringLiteral("9"));
    const GallerySettings before = settings_;
    // Opening a file does not create missing folders, so the write fails on any system and for any
    // user rights. The load button reports the same message.
    const QString path = dir_.filePath(QStringLiteral("missing-folder/p.ini"));
    desktop().dialogAnswer = path;
    Click(button.toLatin1().constData());
    // One failure gives one message box: a second report of the same error would fail here.
    QCOMPARE(desktop().boxes.size(), 1);
    QCOMPARE(desktop().boxes[0].text, QStringLiteral("Unable to write to ") + path);
    QCOMPARE(desktop().boxes[0].caption, QStringLiteral("Brovanta  ver " BROVANTA_TEST_VERSION));
    QCOMPARE(desktop().boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(settings_, before);
    QCOMPARE(Find<NumberField>("Count_Rows")->text(), QStringLiteral("9"));
    QVERIFY(Find<NumberField>("Hirina")->isEnabled());
    QVERIFY(form_->isVisible());
    QVERIFY(!QFileInfo::exists(path));
}

// When default.ini cannot be written the user is told, and the window still closes:
// its edits stay in the record and a window that cannot be left would lock the program.
void OptionsTest::unwritableWorkingProfileStillCloses() {
    // A folder with the file's own name makes opening it for writing fail, without any change of
    // access rights.
    QVERIFY(QDir().mkpath(desktop().profilePath));  // a folder where the file should be
    form_->show();
    // The message may come after show() has returned, so the check runs the event loop until the
    // box appears or the time is up.
    QTRY_COMPARE(desktop().boxes.size(), 1);
    QCOMPARE(desktop().boxes[0].text,
             QStringLiteral("Unable to write to ") + desktop().profilePath);
    Click("CheckBox5");
    Click("BitBtn6");
    // One box from showing and one from closing: the failed save is reported again, yet the window
    // goes away and the edit to ShowFileName stays in the record.
    QCOMPARE(desktop().boxes.size(), 2);
    QCOMPARE(desktop().boxes[1].text,
             QStringLiteral("Unable to write to ") + desktop().profilePath);
    QVERIFY(!form_->isVisible());
    QVERIFY(settings_.ShowFileName);
}

void OptionsTest::screenshot() {
    form_->show();
    // Grabbing and measuring start only once the window is on screen, when its layout has settled.
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    auto* tabs = Find<QTabWidget>("PageControl1");
    const QString folder = QStringLiteral(BROVANTA_SCREENSHOT_DIR);
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        const QImage shot = form_->grab().toImage();
        // The size of an image counts device pixels, so this check holds at a screen scale of one.
        QCOMPARE(shot.size(), QSize(626, 365));
        // Files are numbered from one, so the first tab goes to options-tab1.png. The folder must
        // already exist, since save does not create it.
        QVERIFY(shot.save(QStringLiteral("%1/options-tab%2.png").arg(folder).arg(i + 1)));
        // Every label and button on the tab shows its whole text.
        for (QLabel* label : form_->findChildren<QLabel*>()) {
            // Labels on the other tabs are passed over here; each gets its turn when its own tab
            // is current.
            if (!label->isVisibleTo(form_.get())) continue;
            QVERIFY2(label->width() >= label->sizeHint().width(),
                     qPrintable(QStringLiteral("%1 %2 < %3")
                                    .arg(label->objectName())
                                    .arg(label->width())
                                    .arg(label->sizeHint().width())));
        }
        for (QAbstractButton* b : form_->findChildren<QAbstractButton*>()) {
            // Buttons without a name are left out as well, as the message could not say which one
            // was too narrow.
            if (!b->isVisibleTo(form_.get()) || b->objectName().isEmpty()) continue;
            QVERIFY2(b->width() >= b->sizeHint().width(),
                     qPrintable(QStringLiteral("%1 %2 < %3")
                                    .arg(b->objectName())
                                    .arg(b->width())
                                    .arg(b->sizeHint().width())));
        }
    }
}

// Written out instead of using QTEST_MAIN, because the application has to be prepared after it is
// created and before the first form is built.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SetUpTestApplication();
    // Declared after the application, so the test object and any widget it still holds are
    // destroyed before the application is.
    OptionsTest test;
    // The exit code is the number of failed tests, so zero means that all passed.
    return QTest::qExec(&test, argc, argv);
}

#include "options_test.moc"
