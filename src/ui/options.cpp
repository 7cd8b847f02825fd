/*
 * Builds the settings window in code and keeps its controls in step with one shared settings
 * record. The Build functions create the controls; Bind then ties each field row of kSettings to
 * its control in both directions and keeps, per row, a function that shows the record's value.
 * User edits go straight into the record, while loading a profile runs those functions through
 * ShowField. Showing the window from the program reloads the working profile, and the close button
 * saves to that same path before the window goes.
 */
#include "options.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "desktopservices.h"
#include "failure.h"
#include "numberfield.h"
#include "optionsbindings.h"
#include "photoformats.h"
#include "windowhelpers.h"

namespace brovanta {

namespace {

// An empty colour leaves the label with the palette it inherits. Otherwise a copy of the palette
// is changed and set back, since palette() gives read-only access.
QLabel* MakeLabel(const QString& text, QWidget* parent, const char* name,
                  const QString& color = {}) {
    auto* label = Named<QLabel>(name, text, parent);
    if (!color.isEmpty()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor(color));
        label->setPalette(palette);
    }
    return label;
}

QVBoxLayout* Column(QWidget* owner) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(4, 1, 4, 3);
    layout->setSpacing(2);
    return layout;
}

// The standard sizes, in the order the list shows them.
struct StandardSize {
    int width;
    int height;
};
// The position in this table is also the entry's index in ComboBox1: BuildDisplaySizeGroup fills
// the list from it and the handler in Bind looks the chosen size up by it. When entries move,
// kInitialStandardSize has to move with them.
constexpr StandardSize kStandardSizes[] = {{1024, 768}, {640, 480}, {512, 384}, {320, 240},
                                           {256, 192},  {160, 120}, {128, 96},  {80, 60}};
constexpr int kInitialStandardSize = 5;  // 160x120

}  // namespace

// `settings` is held by reference and written to by the controls' handlers, so it must outlive the
// window. `mainWindowPos` is called at each save, which puts the main window's position at that
// moment into the profile.
TOptionsForm::TOptionsForm(GallerySettings& settings, std::function<QPoint()> mainWindowPos,
                           DesktopServices& desktop, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      mainWindowPos_(std::move(mainWindowPos)),
      desktop_(desktop) {
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(tr("Options"));
    // A dialog frame with a bare title bar: no close box, no window menu.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(626, 365);
    KeepNormalState(this);
    // Three tabs of captions in a window of fixed size: the condensed cut of the
    // program's font keeps every caption whole.
    QFont condensed = font();
    condensed.setStretch(QFont::Condensed);
    setFont(condensed);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);

    PageControl1 = Named<QTabWidget>("PageControl1", this);
    // The pages are made without a parent; addTab below hands them to PageControl1, which owns
    // them from then on.
    auto* tab1 = Named<QWidget>("TabSheet1");
    auto* tab2 = Named<QWidget>("TabSheet2");
    auto* tab3 = Named<QWidget>("TabSheet3");
    auto* tab4 = Named<QWidget>("TabSheet4");
    BuildSettingsTab(tab1);
    BuildExtraTab(tab2);
    BuildCaptionsTab(tab3);
    BuildAdditionsTab(tab4);
    PageControl1->addTab(tab1, tr("Настройки"));
    PageControl1->addTab(tab2, tr("Дополнительные настройки"));
    PageControl1->addTab(tab3, tr("Настройки создания подписей"));
    PageControl1->addTab(tab4, tr("Дополнения"));
    // Counted from zero, so the window first opens on the captions tab, whatever the order in
    // which the pages were built.
    PageControl1->setCurrentIndex(2);
    layout->addWidget(PageControl1, 1);

    GroupBox6 = Named<QGroupBox>("GroupBox6", this);
    BuildButtons(GroupBox6);
    layout->addWidget(GroupBox6);

    // Has to come after all the Build calls, because it works on the controls they create, and
    // before the loop below, because ShowField does nothing for a row that has no function yet.
    Bind();
    // The record may already hold a loaded profile: show it as a load would.
    for (const Setting* field : kReadOrder) ShowField(*field);
}

void TOptionsForm::BuildSettingsTab(QWidget* page) {
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(2, 3, 2, 2);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(2);
    // Top: the table, the display size, the file's name and size; in the middle the
    // quality and the order; at the bottom what the run writes.
    grid->addWidget(BuildTableGroup(page), 0, 0);
    grid->addWidget(BuildDisplaySizeGroup(page), 0, 1);
    grid->addWidget(BuildFileNoteGroup(page), 0, 2);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(3);
    // The stretch factors 3 and 2 share the row's width: the quality slider gets three fifths, the
    // sort list two.
    middle->addWidget(BuildQualityGroup(page), 3);
    middle->addWidget(BuildSortGroup(page), 2);
    // Spans all three columns, so the widths of the groups above do not dictate how this row is
    // divided.
    grid->addLayout(middle, 1, 0, 1, 3);
    grid->addWidget(BuildCodeGroup(page), 2, 0, 1, 3);
}

// The number fields get no range here. Until BindField sets the one from the field's row, a
// NumberField holds 0..0 and would bring any value down to 0.
QGroupBox* TOptionsForm::BuildTableGroup(QWidget* page) {
    auto* group = Named<QGroupBox>("GroupBox1", page);
    auto* col = Column(group);
    auto* row = new QHBoxLayout;
    row->addWidget(MakeLabel(tr("Количество рядов "), group, "Label11"));
    Count_Rows = Named<NumberField>("Count_Rows", group);
    row->addWidget(Count_Rows);
    row->addStretch();
    col->addLayout(row);
    CheckBox1 = Named<QCheckBox>("CheckBox1", tr("Центровать таблицу"), group);
    CheckBox2 = Named<QCheckBox>("CheckBox2", tr("Центровать каждое изображение"), group);
    CheckBox3 = Named<QCheckBox>("CheckBox3", tr("Рамка у изображений"), group);
    Border1 = Named<NumberField>("Border1", group);
    col->addWidget(CheckBox1);
    col->addWidget(CheckBox2);
    auto* borderRow = new QHBoxLayout;
    borderRow->addWidget(CheckBox3);
    borderRow->addWidget(Border1);
    borderRow->addStretch();
    col->addLayout(borderRow);
    col->addStretch();
    return group;
}

QGroupBox* TOptionsForm::BuildDisplaySizeGroup(QWidget* page) {
    auto* group = Named<QGroupBox>("GroupBox4", page);
    auto* col = Column(group);
    CheckBox4 = Named<QCheckBox>("CheckBox4", tr("Включить изменение размеров"), group);
    col->addWidget(CheckBox4);
    auto* sizes = new QGridLayout;
    sizes->setHorizontalSpacing(4);
    sizes->setVerticalSpacing(2);
    Hirina = Named<NumberField>("Hirina", group);
    Visota = Named<NumberField>("Visota", group);
    sizes->addWidget(MakeLabel(tr("Ширина"), group, "Label7"), 0, 0);
    sizes->addWidget(Hirina, 0, 1);
    sizes->addWidget(MakeLabel(tr("Pixels"), group, "Label5"), 0, 2);
    sizes->addWidget(MakeLabel(tr("Высота"), group, "Label4"), 1, 0);
    sizes->addWidget(Visota, 1, 1);
    sizes->addWidget(MakeLabel(tr("Pixels"), group, "Label6"), 1, 2);
    // Column 3 holds nothing and takes the spare width, which keeps the labels and fields together
    // on the left.
    sizes->setColumnStretch(3, 1);
    col->addLayout(sizes);
    auto* row = new QHBoxLayout;
    row->addWidget(MakeLabel(tr("Стандартные  "), group, "Label8"));
    ComboBox1 = Named<QComboBox>("ComboBox1", group);
    for (const StandardSize& s : kStandardSizes)
        ComboBox1->addItem(QStringLiteral("%1x%2").arg(s.width).arg(s.height));
    // Only the list shows 160x120 after this; the width and height fields stay as they are, since
    // the handler in Bind answers to a choice by the user and not to setCurrentIndex.
    ComboBox1->setCurrentIndex(kInitialStandardSize);
    ComboBox1->setToolTip(tr("Наиболее часто используемые графические разрешения"));
    row->addWidget(ComboBox1);
    row->addStretch();
    col->addLayout(row);
    col->addStretch();
    return group;
}

QGroupBox* TOptionsForm::BuildFileNoteGroup(QWidget* page) {
    auto* group = Named<QGroupBox>("GroupBox7", page);
    auto* col = Column(group);
    CheckBox5 = Named<QCheckBox>("CheckBox5", tr("Название файла изображения"), group);
    CheckBox6 = Named<QCheckBox>("CheckBox6", tr("Занимаемое место на диске"), group);
    // The window's own starting state; showing the record (in the constructor, and at
    // every load) sets it to the field, which is off by default.
    CheckBox6->setChecked(true);
    // Radio buttons with the same parent exclude each other in Qt. These two share GroupBox7 with
    // no other radio button, so they form one pair, apart from RadioButton3 and RadioButton4 in
    // GroupBox9.
    RadioButton1 = Named<QRadioButton>("RadioButton1", tr("Поместить объём в Title"), group);
    RadioButton2 = Named<QRadioButton>("RadioButton2", tr("Поместить объём в Alt"), group);
    CheckBox8 = Named<QCheckBox>("CheckBox8", tr("Размер в Килобайтах"), group);
    col->addWidget(CheckBox5);
    col->addWidget(CheckBox6);
    col->addWidget(RadioButton1);
    col->addWidget(RadioButton2);
    col->addWidget(CheckBox8);
    auto* row = new QHBoxLayout;
    row->addWidget(MakeLabel(tr("Подпись к объёму"), group, "Label9"));
    Edit4 = Named<QLineEdit>("Edit4", group);
    row->addWidget(Edit4);
    col->addLayout(row);
    col->addStretch();
    return group;
}

// Only the look is set here. The range of both controls and the link that keeps them at one value
// come from the QualityPair case of BindField.
QGroupBox* TOptionsForm::BuildQualityGroup(QWidget* page) {
    auto* group = Named<QGroupBox>("GroupBox5", tr("Выбор степени сжатия изображений"), page);
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(4, 1, 4, 3);
    TrackBar1 = Named<QSlider>("TrackBar1", Qt::Horizontal, group);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setTickInterval(1);
    TrackBar1->setSingleStep(1);
    TrackBar1->setPageStep(2);
    SpinEdit1 = Named<NumberField>("SpinEdit1", group);
    row->addWidget(TrackBar1, 1);
    row->addWidget(SpinEdit1);
    return group;
}

QGroupBox* TOptionsForm::BuildSortGroup(QWidget* page) {
    auto* group = Named<QGroupBox>("GroupBox8", tr("Режимы сортировки файлов"), page);
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(4, 1, 4, 3);
    SortMode = Named<QComboBox>("SortMode", group);
    // The order of the entries matters: BindField stores the chosen index itself as the sort
    // order, so "по названию (вниз)" is 2. An entry put in between would shift the meaning of
    // numbers already saved.
    SortMode->addItems({tr("без сортировки"), tr("по названию (вверх)"), tr("по названию (вниз)"),
                        tr("по времени (вверх)"), tr("по времени (вниз)")});
    row->addWidget(SortMode, 1);
    return group;
}

QGroupBox* TOptionsForm::BuildCodeGroup(QWidget* page) {
    auto* group = Named<QGroupBox>("GroupBox2", tr("Настройки генератора кода"), page);
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(4, 1, 4, 3);
    auto* checks = new QVBoxLayout;
    checks->setSpacing(2);
    CheckBox9 = Named<QCheckBox>("CheckBox9", tr("Каждое изображение в новом окне"), group);
    CheckBox10 = Named<QCheckBox>("CheckBox10", tr("Использовать скрипт"), group);
    noHTML =
        Named<QCheckBox>("noHTML", tr("Не генерировать HTML код, только конвертирование"), group);
    checks->addWidget(CheckBox9);
    checks->addWidget(CheckBox10);
    checks->addWidget(noHTML);
    row->addLayout(checks);
    row->addWidget(BuildOutputNamesGroup(group), 1);
    return group;
}

QGroupBox* TOptionsForm::BuildOutputNamesGroup(QWidget* parent) {
    auto* group = Named<QGroupBox>("GroupBox3", parent);
    auto* names = new QGridLayout(group);
    names->setContentsMargins(4, 3, 4, 3);
    names->setVerticalSpacing(2);
    Edit2 = Named<QLineEdit>("Edit2", group);
    Edit3 = Named<QLineEdit>("Edit3", group);
    names->addWidget(MakeLabel(tr("Файл результата"), group, "Label2"), 0, 0);
    names->addWidget(Edit2, 0, 1);
    names->addWidget(MakeLabel(tr("Директория для образов"), group, "Label3"), 1, 0);
    names->addWidget(Edit3, 1, 1);
    return group;
}

// Three text fields, each under a caption and a sample of what can be typed into it. The samples
// stay outside tr(), as HTML is the same in every language.
void TOptionsForm::BuildExtraTab(QWidget* page) {
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(8, 8, 8, 8);
    col->setSpacing(3);
    const QString blue = QStringLiteral("blue");

    auto* bodyLine = new QHBoxLayout;
    bodyLine->setSpacing(0);
    bodyLine->addWidget(MakeLabel(tr("Тег "), page, "Label16"));
    bodyLine->addWidget(MakeLabel(QStringLiteral("BODY"), page, "Label17", QStringLiteral("red")));
    bodyLine->addSpacing(12);
    bodyLine->addWidget(MakeLabel(tr("Образец:"), page, "Label18"));
    bodyLine->addSpacing(4);
    bodyLine->addWidget(MakeLabel(
        QStringLiteral(
            "bgcolor=\"black\" text=\"gold\" link=\"gold\" alink=\"blue\" vlink=\"gold\""),
        page, "Label19", blue));
    bodyLine->addStretch();
    col->addLayout(bodyLine);
    editbody = Named<QLineEdit>("editbody", page);
    col->addWidget(editbody);
    col->addSpacing(10);

    col->addWidget(MakeLabel(tr("Вставлять эту строчку перед кодом отображающим изображение"), page,
                             "Label10"));
    auto* startSample = new QHBoxLayout;
    startSample->addWidget(MakeLabel(tr("Образец:"), page, "Label12"));
    startSample->addWidget(MakeLabel(
        QStringLiteral("<font color=\"#0099ff\" size=\"4\"></font><br>"), page, "Label13", blue));
    startSample->addStretch();
    col->addLayout(startSample);
    editfont1 = Named<QLineEdit>("editfont1", page);
    col->addWidget(editfont1);
    col->addSpacing(10);

    col->addWidget(MakeLabel(tr("Вставлять эту строчку после кода отображающего изображение"), page,
                             "Label1"));
    auto* endSample = new QHBoxLayout;
    endSample->addWidget(MakeLabel(tr("Образец:"), page, "Label15"));
    endSample->addWidget(MakeLabel(QStringLiteral("<br><font color=\"#0099ff\" size=\"4\"></font>"),
                                   page, "Label14", blue));
    endSample->addStretch();
    col->addLayout(endSample);
    editfont2 = Named<QLineEdit>("editfont2", page);
    col->addWidget(editfont2);
    col->addStretch();

    // The samples are HTML source, shown as text.
    for (QLabel* label : page->findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
}

// Our own additions, each off by default: with all of them off the page and the
// script are what they always were.
void TOptionsForm::BuildAdditionsTab(QWidget* page) {
    // Two kinds of rows share one builder: those inside the group box, which concern the page for
    // browsers, and those placed straight on the tab below it.
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(8, 8, 8, 8);
    col->setSpacing(3);
    auto* group = Named<QGroupBox>("GroupBoxExtras", page);
    group->setTitle(tr("Страница для современных браузеров"));
    auto* rows = new QVBoxLayout(group);
    // A checkbox with a gray note under it, in `layout` of `parent`.
    const auto addTo = [](QWidget* parent, QVBoxLayout* layout, int noteBottom) {
        // Captures by value, because this inner function is returned and used after addTo's own
        // parameters are gone. It gives back the checkbox, which the caller keeps as a member for
        // BindField to find.
        return [=](const char* name, const QString& text, const QString& hint) {
            auto* box = Named<QCheckBox>(name, text, parent);
            layout->addWidget(box);
            QLabel* note = MakeLabel(hint, parent, nullptr, QStringLiteral("gray"));
            // The left margin of 22 sets the note in from the edge, so that it reads as belonging
            // to the checkbox above it.
            note->setContentsMargins(22, 0, 0, noteBottom);
            layout->addWidget(note);
            return box;
        };
    };
    // Notes in the group get 4 pixels below them to part the rows; the ones made by addWithNote
    // get 0.
    const auto add = addTo(group, rows, 4);
    LazyLoading = add("LazyLoading", tr("Загружать миниатюры по мере прокрутки"),
                      tr("loading=\"lazy\" и размеры у каждой миниатюры"));
    HiDpiThumbnails = add("HiDpiThumbnails", tr("Чёткие миниатюры для экранов высокой плотности"),
                          tr("вторая миниатюра, вдвое больше, в папке 2x"));
    PopupEscape = add("PopupEscape", tr("Закрывать всплывающее окно клавишей Esc"),
                      tr("в popup.js, вместе с закрытием по щелчку"));
    col->addWidget(group);
    col->addSpacing(2);
    const auto addWithNote = addTo(page, col, 0);
    ConvertAll = addWithNote(
        "ConvertAll", tr("Пересоздать все миниатюры"),
        tr("Иначе миниатюра, которая не изменилась с прошлого раза, не создаётся заново"));
    Albums = addWithNote(
        "Albums", tr("Альбомы из подпапок"),
        tr("галерея в каждой подпапке с фотографиями, со ссылкой на неё со страницы выше"));
    // The formats from their table, each by its usual name alone: the line is short.
    const QStringList formats = OtherFormatNames(/*firstNamesOnly=*/true);
    // The last name goes to %2 and the rest, joined with commas, to %1: names A, B and C give "A,
    // B и C". This needs at least one name, as both first(size - 1) and last() rely on a non-empty
    // list. Passing both texts to one arg() call keeps a percent sign in the first from being
    // taken for a place marker.
    OtherFormats = addWithNote(
        "OtherFormats", tr("Фото в других форматах"),
        tr("%1 и %2; миниатюры и копии для браузера — в JPEG")
            .arg(formats.first(formats.size() - 1).join(QStringLiteral(", ")), formats.last()));
    col->addStretch();
}

void TOptionsForm::BuildCaptionsTab(QWidget* page) {
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(6);

    // A local pointer is enough for the two group boxes of this tab: their parent owns them, and
    // no binding refers to them.
    auto* GroupBox9 = Named<QGroupBox>("GroupBox9", tr("Настройки формирования подписей"), page);
    {
        auto* col = Column(GroupBox9);
        CheckBox7 = Named<QCheckBox>("CheckBox7", tr("Использовать подписи"), GroupBox9);
        RadioButton3 =
            Named<QRadioButton>("RadioButton3", tr("Поместить подписи в Title"), GroupBox9);
        RadioButton4 =
            Named<QRadioButton>("RadioButton4", tr("Поместить подписи в Alt"), GroupBox9);
        col->addWidget(CheckBox7);
        col->addSpacing(6);
        col->addWidget(RadioButton3);
        col->addWidget(RadioButton4);
        col->addStretch();
    }

    auto* GroupBox10 = Named<QGroupBox>("GroupBox10", page);
    {
        auto* col = Column(GroupBox10);
        imageadd = Named<QCheckBox>("imageadd", tr("Делать подпись под изображением"), GroupBox10);
        col->addWidget(imageadd);
        col->addSpacing(6);
        // One sentence spread over three labels, broken by hand to fit the box. Each label is
        // translated on its own, so a translation has to keep to the same breaks.
        col->addWidget(
            MakeLabel(tr("Чтобы подписи разной длинны не испортили "), GroupBox10, "Label20"));
        col->addWidget(
            MakeLabel(tr("вид таблицы, рекомендуеться указывать ширину "), GroupBox10, "Label21"));
        col->addWidget(MakeLabel(tr("ячеек с изображениями"), GroupBox10, "Label22"));
        auto* widthRow = new QHBoxLayout;
        widthRow->addWidget(MakeLabel(tr("Ширина ячейки:"), GroupBox10, "Label23"));
        td = Named<NumberField>("td", GroupBox10);
        widthRow->addWidget(td);
        widthRow->addWidget(MakeLabel(tr("Pixels"), GroupBox10, "Label24"));
        widthRow->addStretch();
        col->addLayout(widthRow);
        col->addSpacing(10);
        col->addWidget(
            MakeLabel(tr("Чтобы изменить цвет шрифта подписи перейдите"), GroupBox10, "Label25"));
        col->addWidget(
            MakeLabel(tr("на закладку дополнительные насройки, в них в"), GroupBox10, "Label26"));
        col->addWidget(
            MakeLabel(tr("в строке тега BODY измените заначение"), GroupBox10, "Label27"));
        col->addWidget(MakeLabel(tr("TEXT на желаемый цвет текста"), GroupBox10, "Label28"));
        col->addStretch();
    }

    row->addWidget(GroupBox9, 2);
    row->addWidget(GroupBox10, 3);
}

// The strip holds load and save on the left and close on the right, with the stretch between them.
// Load and save work with a file the user picks, close with the working profile.
void TOptionsForm::BuildButtons(QGroupBox* strip) {
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(6, 4, 6, 4);
    QStyle* st = style();
    BitBtn5 = Named<QPushButton>("BitBtn5", st->standardIcon(QStyle::SP_DialogOpenButton),
                                 tr("Загрузить настройки"), strip);
    BitBtn4 = Named<QPushButton>("BitBtn4", st->standardIcon(QStyle::SP_DialogSaveButton),
                                 tr("Сохранить настройки"), strip);
    BitBtn6 = Named<QPushButton>("BitBtn6", st->standardIcon(QStyle::SP_DialogCloseButton),
                                 tr("З&акрыть окно"), strip);
    for (QPushButton* b : {BitBtn5, BitBtn4, BitBtn6}) {
        b->setAutoDefault(false);  // Enter in a field presses no button
        b->setMinimumWidth(150);
    }
    row->addWidget(BitBtn5);
    row->addWidget(BitBtn4);
    row->addStretch();
    row->addWidget(BitBtn6);
    connect(BitBtn5, &QPushButton::clicked, this, &TOptionsForm::BitBtn5Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TOptionsForm::BitBtn4Click);
    connect(BitBtn6, &QPushButton::clicked, this, &TOptionsForm::BitBtn6Click);
}

// Fills showField_, which ShowField reads, and sets up the connections between controls. It is
// meant to run once: a second run would connect every handler again.
void TOptionsForm::Bind() {
    // `row` must stay a reference to the element in kSettings. The handlers made by BindField keep
    // that reference for the window's whole life, and a copy made by the loop would be gone after
    // each round.
    for (const Setting& row : kSettings)
        if (row.isField()) showField_[SettingIndex(row)] = BindField(row);
    // Connected before the constructor shows the record, so that a checkbox switched by ShowField
    // also switches the controls that depend on it.
    BindEnabling();

    // `activated` comes only from a choice by the user, even of the entry already shown. Choosing
    // index 3 sets 320 and 240; the two fields then report the change themselves, and that writes
    // the sizes into the record.
    connect(ComboBox1, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= static_cast<int>(std::size(kStandardSizes))) return;
        Hirina->setValue(kStandardSizes[index].width);
        Visota->setValue(kStandardSizes[index].height);
    });
}

// Ties one row to its control in both directions. The connection made here carries the control's
// changes into the record; the returned function carries the record's value into the control.
// Showing a value may set off the connection in turn, which writes to that same row and so ends
// there.
std::function<void()> TOptionsForm::BindField(const Setting& row) {
    using C = OptionsControls;
    GallerySettings& s = settings_;
    // Resolved by the compiler: the kind fits the row, and its controls exist.
    const FieldBinding& binding = kFieldBindings[SettingIndex(row)];
    switch (binding.kind) {
        case BindingKind::Check: {
            auto* box = C::In<QCheckBox>(*this, binding.control);
            // `row.flag` is a pointer to a member, so s.*row.flag is the record's field that this
            // row describes. The same handler therefore serves every checkbox row.
            connect(box, &QCheckBox::toggled, this, [&s, &row](bool on) { s.*row.flag = on; });
            return [box, &s, &row] { box->setChecked(s.*row.flag); };
        }
        case BindingKind::Text: {
            auto* edit = C::In<QLineEdit>(*this, binding.control);
            connect(edit, &QLineEdit::textChanged, this,
                    [&s, &row](const QString& text) { s.*row.text = text; });
            return [edit, &s, &row] { edit->setText(s.*row.text); };
        }
        case BindingKind::Number: {
            auto* field = C::In<NumberField>(*this, binding.control);
            // Needed before the first value is shown, since setValue brings a number into the
            // range in force at that moment.
            field->setRange(row.range.min, row.range.max);
            // Reads through value() and not the raw text, so the record gets a number within the
            // range even while the text is half typed: an empty field counts as the minimum.
            connect(field, &NumberField::changed, this,
                    [&s, &row, field] { s.*row.number = field->value(); });
            return [field, &s, &row] { field->setValue(s.*row.number); };
        }
        // A pair of radio buttons: the field's button stands for true, and exactly one
        // of the two is on.
        case BindingKind::RadioPair: {
            auto* yes = C::In<QRadioButton>(*this, binding.control);
            auto* no = C::In<QRadioButton>(*this, binding.other);
            // Listening to one button is enough: choosing the other switches this one off, which
            // arrives here as false.
            connect(yes, &QRadioButton::toggled, this, [&s, &row](bool on) { s.*row.flag = on; });
            // Switches on whichever button fits the value. Calling setChecked(false) on the one
            // that is on would do nothing, because Qt does not let the checked button of an
            // exclusive pair be cleared.
            return [yes, no, &s, &row] { (s.*row.flag ? yes : no)->setChecked(true); };
        }
        // The quality: the slider and the field show one value; a field text that is no
        // number or out of range is replaced by the value at once.
        case BindingKind::QualityPair: {
            auto* field = C::In<NumberField>(*this, binding.control);
            auto* slider = C::In<QSlider>(*this, binding.other);
            field->setRange(row.range.min, row.range.max);
            slider->setRange(row.range.min, row.range.max);
            connect(slider, &QSlider::valueChanged, this, [field](int v) { field->setValue(v); });
            // The two controls set each other, and it ends because neither signals when its value
            // or text stays the same. With a range of 1 to 100, typing 150 gives v = 100: the
            // record gets 100, the slider moves to 100 and sets the field's text to "100", and the
            // nested call finds nothing left to change.
            connect(field, &NumberField::changed, this, [&s, &row, field, slider] {
                const int v = field->value();
                s.*row.number = v;
                slider->setValue(v);
                field->setValue(v);
            });
            // Sets the field alone; the slider follows through the handler above.
            return [field, &s, &row] { field->setValue(s.*row.number); };
        }
        // The sort order: the list's index; no choice shows no entry.
        case BindingKind::List: {
            auto* list = C::In<QComboBox>(*this, binding.control);
            // This signal also comes when the program changes the index, and it passes -1 when no
            // entry is selected, so the record can hold -1.
            connect(list, &QComboBox::currentIndexChanged, this,
                    [&s, &row](int index) { s.*row.number = index; });
            return [list, &s, &row] { list->setCurrentIndex(s.*row.number); };
        }
        case BindingKind::None:
            break;
    }
    // The function returned is empty; ShowField tests for that before calling.
    return {};  // not a field: nothing to show
}

// A box's dependants are enabled exactly while it is on. The cell width has two such
// boxes and follows whichever changed last.
void TOptionsForm::BindEnabling() {
    const auto enables = [this](QCheckBox* box, std::initializer_list<QWidget*> dependants) {
        // Copied because the handler outlives this call, while the array behind an
        // initializer_list does not.
        const std::vector<QWidget*> controls(dependants);
        // Sets the starting state, since `toggled` reports only later changes: a box that is off
        // now and stays off would otherwise leave its controls enabled.
        for (QWidget* w : controls) w->setEnabled(box->isChecked());
        connect(box, &QCheckBox::toggled, this, [controls](bool on) {
            for (QWidget* w : controls) w->setEnabled(on);
        });
    };
    enables(CheckBox3, {Border1});
    enables(CheckBox4, {Hirina, Visota, ComboBox1});
    enables(CheckBox7, {imageadd, td});
    // Coming after the call for CheckBox7, this one decides the starting state of td. Turning
    // CheckBox7 off later disables both imageadd and td, even if imageadd itself stays checked.
    enables(imageadd, {td});
}

// Brings one control up to date with the record. A row whose index lies beyond showField_, or that
// has no function there, is passed over, so callers can hand in rows that are not fields.
void TOptionsForm::ShowField(const Setting& field) {
    const std::size_t index = SettingIndex(field);
    if (index < showField_.size() && showField_[index]) showField_[index]();
}

// The one way a profile gets into the window, used at each show and by the load button.
// LoadProfile works on the shared record and reports fields through the callback, which shows
// them. A Failure goes on to the caller, and both callers catch it.
void TOptionsForm::LoadInto(const QString& path) {
    LoadProfile(path, settings_, [this](const Setting& field) { ShowField(field); });
}

void TOptionsForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored. Going on then would reload the profile over the edits made since the window was
    // opened.
    if (event->spontaneous()) return;
    CentreOnDesktop(this);
    // The message is copied into the timer's function because the Failure itself is gone once the
    // catch block ends. Naming `this` as the timer's context drops the call if the window is
    // destroyed first.
    try {
        LoadInto(desktop_.workingProfilePath());
    } catch (const Failure& failure) {
        // Reported once the window is up, so the box has a window to sit on.
        QTimer::singleShot(
            0, this, [this, message = failure.message()] { desktop_.showFailure(this, message); });
    }
}

// QDialog calls this for Esc and for a request to close the window, so with an empty body neither
// hides it. That leaves BitBtn6Click, which saves first and then calls accept().
void TOptionsForm::reject() {}

// Saves to a file of the user's choice and leaves the window open. The record already holds the
// edits, as the controls write to it on every change, so nothing has to be gathered from them
// first.
void TOptionsForm::BitBtn4Click() {
    const QString path =
        desktop_.saveFileName(this, tr("Введите имя файла для сохранения в нём вашего профиля."),
                              tr("Ini Файлы (*.ini)"), QStringLiteral("ini"));
    // Empty means the user cancelled: nothing is written and no message appears.
    if (path.isEmpty()) return;
    try {
        SaveProfile(path, settings_, mainWindowPos_());
    } catch (const Failure& failure) {
        desktop_.showFailure(this, failure.message());
    }
}

void TOptionsForm::BitBtn5Click() {
    // With mustExist false a typed name may belong to no file; it is passed to LoadInto like any
    // other, and a Failure from there is shown below.
    const QString path = desktop_.openFileName(this, QString(), tr("Ini Файлы (*.ini)"),
                                               /*mustExist=*/false);
    if (path.isEmpty()) return;
    try {
        LoadInto(path);
    } catch (const Failure& failure) {
        desktop_.showFailure(this, failure.message());
    }
}

// Saves to the path showEvent loads from, which is how the settings reach the window the next time
// it is shown.
void TOptionsForm::BitBtn6Click() {
    try {
        SaveProfile(desktop_.workingProfilePath(), settings_, mainWindowPos_());
    } catch (const Failure& failure) {
        // The edits stay in the record; keeping the user in a window that cannot be
        // left would only freeze the program.
        desktop_.showFailure(this, failure.message());
    }
    // Reached after a failed save as well, once the message has been closed. It has to be
    // accept(), because reject() does nothing in this window.
    accept();
}

}  // namespace brovanta
