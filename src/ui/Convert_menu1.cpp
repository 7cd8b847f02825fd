#include "Convert_menu1.h"

#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>

#include "Help.h"
#include "failure.h"
#include "filenames.h"
#include "files.h"
#include "folderbrowser.h"
#include "folderlisting.h"
#include "guirunview.h"
#include "helpnew.h"
#include "options.h"
#include "otherformats.h"
#include "photochoice.h"
#include "podpisform.h"
#include "productinfo.h"
#include "profile.h"
#include "program.h"
#include "unit2.h"
#include "windowhelpers.h"

namespace brovanta {

namespace {
constexpr int kRowHeight = 16;
constexpr QSize kClientSize{439, 374};
constexpr int kStatusHeight = 19;

QPushButton* FlatButton(const char* name, const QString& text, QWidget* parent) {
    auto* button = Named<QPushButton>(name, text, parent);
    button->setFlat(true);
    return button;
}

QLabel* StatusPanel(const char* name, QWidget* bar) {
    auto* panel = Named<QLabel>(name, bar);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setTextFormat(Qt::PlainText);
    panel->hide();
    return panel;
}

}  // namespace

TForm1::TForm1(Program& program, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      program_(program) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kMainWindowTitle.toString());
    setFixedSize(kClientSize);
    KeepNormalState(this);
    BuildControls();
    // Held as its bytes: Qt's own current path turns a name that is not UTF-8 into
    // replacement characters, and nothing in it could be listed or opened.
    folder_ = CurrentDirectory();
    FillDrives();
    FillFolderList();
    RefillFileList();
}

void TForm1::BuildControls() {
    // Every control lives in one client widget, so a run can disable them all at once
    // and give each its own state back afterwards.
    client_ = Named<QWidget>("client", this);
    client_->setGeometry(QRect(QPoint(0, 0), kClientSize));
    QStyle* look = style();

    auto* GroupBox2 = Named<QGroupBox>("GroupBox2", client_);
    GroupBox2->setGeometry(0, 0, 297, 337);
    FilterComboBox1 = Named<QComboBox>("FilterComboBox1", GroupBox2);
    FilterComboBox1->setGeometry(6, 9, 283, 21);
    FilterComboBox1->addItem(tr("Jpg Files"), QStringLiteral("*.jpg"));
    FilterComboBox1->addItem(tr("Jpeg Files"), QStringLiteral("*.jpeg"));
    FileListBox1 = Named<QListWidget>("FileListBox1", GroupBox2);
    FileListBox1->setGeometry(6, 36, 283, 100);
    FileListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    FileListBox1->setUniformItemSizes(true);
    DirectoryListBox1 = Named<QListWidget>("DirectoryListBox1", GroupBox2);
    DirectoryListBox1->setGeometry(6, 144, 283, 165);
    DirectoryListBox1->setUniformItemSizes(true);
    DriveComboBox1 = Named<QComboBox>("DriveComboBox1", GroupBox2);
    DriveComboBox1->setGeometry(6, 313, 283, 19);
    podpiswizard =
        FlatButton("podpiswizard", tr("Мастер зоздания подписей к фотографиям"), client_);
    podpiswizard->setGeometry(4, 344, 293, 25);
    podpiswizard->setEnabled(false);

    auto* GroupBox1 = Named<QGroupBox>("GroupBox1", client_);
    GroupBox1->setGeometry(301, 0, 133, 369);
    miniview = Named<QPushButton>("miniview", tr("Окно просмотра"), GroupBox1);
    miniview->setGeometry(9, 15, 115, 34);
    miniview->setCheckable(true);
    OptionsButton = Named<QPushButton>("OptionsButton", tr("Настройки"), GroupBox1);
    OptionsButton->setGeometry(9, 60, 115, 37);
    OptionsButton->setIcon(look->standardIcon(QStyle::SP_FileDialogDetailedView));
    GoButton = Named<QPushButton>("GoButton", tr("Генерация кода"), GroupBox1);
    GoButton->setGeometry(9, 108, 115, 37);
    GoButton->setEnabled(false);

    auto* GroupBox3 = Named<QGroupBox>("GroupBox3", GroupBox1);
    GroupBox3->setGeometry(9, 150, 115, 55);
    auto* Label1 = Named<QLabel>("Label1", tr("Масштаб"), GroupBox3);
    Label1->move(6, 12);
    Label1->adjustSize();
    ZoomBox = Named<QComboBox>("ZoomBox", GroupBox3);
    ZoomBox->setGeometry(54, 10, 58, 21);
    ZoomBox->addItems({QStringLiteral("   1:1"), QStringLiteral("   1:2"), QStringLiteral("   1:3"),
                       QStringLiteral("   1:4")});
    ZoomBox->setCurrentIndex(2);
    ZoomBox->setEnabled(false);
    WindowZoom = Named<QCheckBox>("WindowZoom", tr("Умещать в окне"), GroupBox3);
    WindowZoom->setGeometry(6, 32, 103, 17);
    WindowZoom->setChecked(true);

    auto* GroupBox4 = Named<QGroupBox>("GroupBox4", GroupBox1);
    GroupBox4->setGeometry(8, 208, 117, 61);
    podpisname = Named<QLabel>("podpisname", GroupBox4);
    podpisname->setGeometry(8, 40, 105, 16);
    podpis = Named<QCheckBox>("podpis", tr("Делать подписи"), client_);
    podpis->setGeometry(316, 220, 105, 17);
    podpis->raise();

    SpeedButton1 = FlatButton("SpeedButton1", tr("Инфо..."), GroupBox1);
    SpeedButton1->setGeometry(9, 277, 115, 22);
    SpeedButton1->setIcon(look->standardIcon(QStyle::SP_MessageBoxInformation));
    SpeedButton3 = FlatButton("SpeedButton3", tr("Помощ"), GroupBox1);
    SpeedButton3->setGeometry(9, 307, 115, 22);
    SpeedButton3->setIcon(look->standardIcon(QStyle::SP_MessageBoxQuestion));
    SpeedButton2 = FlatButton("SpeedButton2", tr("Выход"), GroupBox1);
    SpeedButton2->setGeometry(9, 339, 115, 22);
    SpeedButton2->setIcon(look->standardIcon(QStyle::SP_DialogCloseButton));

    // Its panels share the line; one alone takes all of it.
    StatusBar1 = Named<QWidget>("StatusBar1", this);
    StatusBar1->setGeometry(0, kClientSize.height(), kClientSize.width(), kStatusHeight);
    auto* panels = new QHBoxLayout(StatusBar1);
    panels->setContentsMargins(0, 1, 0, 0);
    panels->setSpacing(2);
    AlbumStatus = StatusPanel("AlbumStatus", StatusBar1);
    FormatStatus = StatusPanel("FormatStatus", StatusBar1);
    panels->addWidget(AlbumStatus, 1);
    panels->addWidget(FormatStatus, 1);
    StatusBar1->hide();

    connect(FilterComboBox1, &QComboBox::currentIndexChanged, this, &TForm1::FilterComboBox1Change);
    connect(FileListBox1, &QListWidget::itemSelectionChanged, this, &TForm1::FileListBox1Change);
    // A click on the entry that is already selected changes no selection, yet the
    // user asked for that photo: show it as well.
    connect(FileListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (FileListBox1->row(item) == rowAtPress_) FileListBox1Change();
    });
    FileListBox1->viewport()->installEventFilter(this);
    connect(DirectoryListBox1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { OpenFolder(item->data(Qt::UserRole).toString()); });
    DirectoryListBox1->installEventFilter(this);
    connect(DriveComboBox1, &QComboBox::currentIndexChanged, this, &TForm1::DriveComboBox1Change);
    // The three buttons that stay down answer their state's change, however it came: a
    // click, a key, or a screen reader's Toggle, which changes the state and clicks nothing.
    // The program's own changes of their state block their signals.
    connect(miniview, &QPushButton::toggled, this, &TForm1::miniviewClick);
    connect(ZoomBox, &QComboBox::currentIndexChanged, this, &TForm1::ZoomBoxChange);
    connect(WindowZoom, &QCheckBox::toggled, this, &TForm1::WindowZoomClick);
    connect(OptionsButton, &QPushButton::clicked, this, &TForm1::OptionsButtonClick);
    connect(GoButton, &QPushButton::clicked, this, &TForm1::GoButtonClick);
    connect(podpiswizard, &QPushButton::clicked, this, &TForm1::podpiswizardClick);
    connect(podpis, &QCheckBox::toggled, this, [this] {
        podpisClick(program_.desktop, this, podpis, podpisname, program_.DescriptionFileName);
    });
    connect(SpeedButton1, &QPushButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TForm1::SpeedButton3Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TForm1::SpeedButton2Click);
    connect(&albumCounter_, &AlbumCounter::Counted, this, &TForm1::AlbumsCounted);
}

// --- what other windows read -------------------------------------------------------

int TForm1::PhotoCount() const {
    return FileListBox1->count();
}

// Entries show a name as people read it and keep the name that reaches the file.
QString TForm1::PhotoName(int index) const {
    const QListWidgetItem* item = FileListBox1->item(index);
    return item ? item->data(Qt::UserRole).toString() : QString();
}

int TForm1::SelectedIndex() const {
    const QModelIndexList rows = FileListBox1->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QString TForm1::CurrentFolder() const {
    return folder_;
}

QPoint TForm1::WindowPos() const {
    // Wayland tells no client where its windows are: Qt has the window at the screen's
    // corner and its frame off the screen, a place that would put another program's
    // window off the screen too. The profile gets the corner.
    if (OnWayland()) return {};
    return frameGeometry().topLeft();
}

QStringList TForm1::PhotoList() const {
    QStringList names;
    for (int i = 0; i < FileListBox1->count(); ++i) names.append(PhotoName(i));
    return names;
}

int TForm1::ThumbnailScale() const {
    return ZoomBox->currentIndex();
}

bool TForm1::FitToPicture() const {
    return WindowZoom->isChecked();
}

void TForm1::PreviewClosedByUser() {
    // The preview is closing already: the button only shows it.
    const QSignalBlocker quiet(miniview);
    miniview->setChecked(false);
    ZoomBox->setEnabled(false);
}

// --- folder browser ----------------------------------------------------------------

void TForm1::FillDrives() {
    const QStringList roots = program_.desktop.driveRoots();
    QSignalBlocker blocker(DriveComboBox1);
    DriveComboBox1->clear();
    DriveComboBox1->addItems(roots);
    shownDrive_ = DriveComboBox1->findText(DriveOf(roots, folder_));
    DriveComboBox1->setCurrentIndex(shownDrive_);
}

void TForm1::FillFolderList() {
    QSignalBlocker blocker(DirectoryListBox1);
    DirectoryListBox1->clear();
    QStyle* look = style();
    for (const FolderRow& row : FolderRows(folder_)) {
        auto* item = new QListWidgetItem(QString(row.depth * 2, u' ') + row.text);
        item->setData(Qt::UserRole, row.path);
        item->setIcon(
            look->standardIcon(row.onPath ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon));
        item->setSizeHint(QSize(0, kRowHeight));
        DirectoryListBox1->addItem(item);
        if (row.onPath) DirectoryListBox1->setCurrentItem(item);
    }
}

void TForm1::RefillFileList() {
    OfferOtherFormats();
    {
        QSignalBlocker blocker(FileListBox1);
        FileListBox1->clear();
        const QString mask = PhotoMask();
        listedOtherFormats_ = program_.settings.OtherFormats;
        leftOut_.clear();
        QStringList names;
        try {
            PhotoChoice choice = ChoosePhotos(QDir(folder_), mask, listedOtherFormats_);
            names = std::move(choice.photos);
            leftOut_ = std::move(choice.leftOut);
        } catch (const Failure&) {
            // A folder that cannot be read lists nothing; opening one is refused with a message.
        }
        for (const QString& name : names) {
            auto* item = new QListWidgetItem(DisplayName(name));
            item->setData(Qt::UserRole, name);
            item->setSizeHint(QSize(0, kRowHeight));
            FileListBox1->addItem(item);
        }
        FileListBox1->setCurrentRow(-1);
    }
    if (leftOut_.isEmpty()) {
        FormatStatus->clear();
        FormatStatus->setToolTip({});
    } else {
        FormatStatus->setText(tr("Не показаны файлы других форматов: %1").arg(leftOut_.size()));
        FormatStatus->setToolTip(tr("%1: их показывает дополнение «Фото в других форматах» "
                                    "(Настройки → Дополнения)")
                                     .arg(FormatsOf(leftOut_)));
    }
    ShowAlbumCount(true);
    FileListBox1Change();
}

QString TForm1::PhotoMask() const {
    return FilterComboBox1->currentData().toString();
}

bool TForm1::OfferOtherFormats() {
    const bool on = program_.settings.OtherFormats;
    const int entry = FilterComboBox1->findData(OtherFormatsMask());
    if (on == (entry >= 0)) return false;
    // The caller refills the list; the box's own change would refill it once more.
    QSignalBlocker blocker(FilterComboBox1);
    if (on) {
        FilterComboBox1->addItem(tr("Все фото"), OtherFormatsMask());
        FilterComboBox1->setCurrentIndex(FilterComboBox1->count() - 1);
        return true;
    }
    const bool chosen = FilterComboBox1->currentIndex() == entry;
    FilterComboBox1->removeItem(entry);
    if (chosen) FilterComboBox1->setCurrentIndex(0);
    return chosen;
}

void TForm1::FollowExtras() {
    if (OfferOtherFormats() || listedOtherFormats_ != program_.settings.OtherFormats)
        RefillFileList();
    else
        ShowAlbumCount(false);
}

// Opening the folder that is already open is an opening too: its photos are read
// again and the folder change enables the buttons, so a run can start in the folder
// the program started in.
void TForm1::OpenFolder(const QString& path) {
    const QString target = AbsoluteCleanPath(path);
    if (!IsOpenableFolder(target) || !SetCurrentDirectory(target)) {
        program_.desktop.showFailure(this,
                                     tr("Не удалось открыть папку %1").arg(NameForMessage(target)));
        return;
    }
    folder_ = target;
    FillFolderList();
    RefillFileList();
    DirectoryListBox1Change();
}

// Selecting from the program marks the entry but raises no selection change.
void TForm1::SelectFirstPhoto() {
    QSignalBlocker blocker(FileListBox1);
    FileListBox1->setCurrentRow(0);
}

void TForm1::SetPhotoButtons(bool enabled, bool wizardToo) {
    miniview->setEnabled(enabled);
    GoButton->setEnabled(enabled);
    if (wizardToo) podpiswizard->setEnabled(enabled);
    if (enabled) SelectFirstPhoto();
}

void TForm1::DirectoryListBox1Change() {
    SetPhotoButtons(PhotoCount() > 0, true);
}

void TForm1::DriveComboBox1Change(int index) {
    if (index < 0 || index == shownDrive_) return;
    shownDrive_ = index;
    const QString root = DriveComboBox1->itemText(index);
    if (IsOpenableFolder(root)) {
        OpenFolder(root);
    } else {
        // The lists keep their folder; the box keeps showing the drive picked.
        program_.desktop.showPlain(this, tr("Ошибка при доступе к устройству!"));
    }
    SetPhotoButtons(PhotoCount() > 0, false);
}

// A change of filter refills the list and changes no control's state.
void TForm1::FilterComboBox1Change() {
    RefillFileList();
}

void TForm1::FileListBox1Change() {
    if (!miniview->isChecked() || SelectedIndex() < 0) return;
    ShowSelectedPhoto();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FileListBox1->viewport() && event->type() == QEvent::MouseButtonPress)
        rowAtPress_ = SelectedIndex();
    if (watched == DirectoryListBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && DirectoryListBox1->currentItem()) {
            OpenFolder(DirectoryListBox1->currentItem()->data(Qt::UserRole).toString());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- preview -----------------------------------------------------------------------

void TForm1::ShowSelectedPhoto() {
    const int index = SelectedIndex();
    if (index < 0) return;
    try {
        program_.ViewForm->ShowPhoto(PhotoName(index));
    } catch (const Failure& failure) {
        program_.desktop.showFailure(this, failure.message());
    }
}

void TForm1::ApplyPreviewScale() {
    try {
        program_.ViewForm->ApplyPreviewScale();
    } catch (const Failure& failure) {
        program_.desktop.showFailure(this, failure.message());
    }
}

void TForm1::miniviewClick(bool down) {
    TViewForm* preview = program_.ViewForm;
    if (!down) {
        ZoomBox->setEnabled(false);
        preview->hide();
        return;
    }
    // The preview's frame goes against our right edge with both tops level. A window
    // never shown has no frame yet, so its client area is placed using our own frame's
    // margins, which the same desktop gives it.
    const QRect frame = frameGeometry();
    const QPoint clientOffset = geometry().topLeft() - frame.topLeft();
    preview->setGeometry(
        QRect(QPoint(frame.left() + frame.width(), frame.top()) + clientOffset, preview->size()));
    // The preview comes up without the focus and its activation steps run here: a
    // desktop that activates a new window when it maps it would otherwise do so after
    // the focus went back to the file list, and keys would go to the preview.
    preview->show();
    preview->raise();
    preview->LoadSelected();
    ZoomBox->setEnabled(true);
    // The focus goes to the file list, and the main window is active again with its
    // activation steps.
    countsActive_ = false;
    FileListBox1->setFocus();
    RequestActivation(this);
    BecomeActive();
    ApplyPreviewScale();
}

void TForm1::ZoomBoxChange() {
    ApplyPreviewScale();
}

void TForm1::WindowZoomClick() {
    if (miniview->isChecked()) ApplyPreviewScale();
}

// --- buttons -----------------------------------------------------------------------

void TForm1::OptionsButtonClick() {
    if (!SaveWorkingProfile()) return;
    program_.OptionsForm->exec();
    FollowExtras();
}

void TForm1::GoButtonClick() {
    // The folder as held: the run reaches every file in it by the name's bytes.
    RunInputs inputs{QDir(folder_),
                     program_.settings,
                     PhotoList(),
                     ThumbnailScale(),
                     {podpis->isChecked(), program_.DescriptionFileName},
                     PhotoMask(),
                     leftOut_};
    const QString ownName = folder_.section(u'/', -1);
    GuiRunView view(program_.desktop, *program_.ProgressForm, this,
                    ownName.isEmpty() ? NameForMessage(folder_) : DisplayName(ownName));
    // The run goes on off the GUI thread; meanwhile nothing can be started or changed.
    SetBusy(true);
    RunGalleryOffGuiThread(inputs, program_.captions, view, program_.snapshot);
    program_.ProgressForm->SetRunning(false);
    SetBusy(false);
}

void TForm1::podpiswizardClick() {
    program_.podpis_form->exec();
}

void TForm1::SpeedButton1Click() {
    CentreOnDesktop(program_.helpForm);
    program_.helpForm->exec();
}

void TForm1::SpeedButton3Click() {
    CentreOnDesktop(program_.newhelpform);
    program_.newhelpform->exec();
}

void TForm1::SpeedButton2Click() {
    close();
}

void TForm1::SetBusy(bool busy) {
    busy_ = busy;
    client_->setEnabled(!busy);
    program_.ViewForm->SetBusy(busy);
}

void TForm1::ShowStatusLine() {
    const bool albums = program_.settings.Albums;
    const bool leftOut = !leftOut_.isEmpty();
    AlbumStatus->setVisible(albums);
    FormatStatus->setVisible(leftOut);
    const bool on = albums || leftOut;
    if (on != !StatusBar1->isHidden()) {
        StatusBar1->setVisible(on);
        setFixedSize(kClientSize + QSize(0, on ? kStatusHeight : 0));
    }
}

void TForm1::ShowAlbumCount(bool again) {
    ShowStatusLine();
    const bool on = program_.settings.Albums;
    if (!on) {
        countedFor_.clear();
        AlbumStatus->clear();
        AlbumStatus->setToolTip({});
        return;
    }
    const QStringList what{folder_, PhotoMask(), program_.settings.ResultDir};
    if (!again && what == countedFor_) return;
    countedFor_ = what;
    AlbumStatus->setText(tr("Альбомы: подсчёт…"));
    AlbumStatus->setToolTip({});
    albumCounter_.Count(folder_, {.photoMask = what[1],
                                  .leftOutMask = {},
                                  .resultDir = what[2],
                                  .sortMode = 0,
                                  .topPhotos = {},
                                  .abandoned = nullptr});
}

void TForm1::AlbumsCounted(const AlbumCount& count) {
    if (AlbumStatus->isHidden()) return;  // counted before the extra went off
    if (!count.failure.isEmpty()) {
        // A short note; the whole message waits under the pointer.
        AlbumStatus->setText(tr("Альбомы не сосчитаны"));
        AlbumStatus->setToolTip(count.failure);
        return;
    }
    AlbumStatus->setText(tr("Альбомов: %1, фотографий: %2").arg(count.albums).arg(count.photos));
}

// --- activation, profile, close ----------------------------------------------------

void TForm1::FormActivate() {
    LoadWorkingProfile();
    setWindowTitle(kMainWindowTitle.toString());
}

void TForm1::LoadWorkingProfile() {
    try {
        // The hidden Options window follows every field as it is loaded, with the
        // same reactions as a user's change.
        TOptionsForm* options = program_.OptionsForm;
        LoadProfile(program_.desktop.workingProfilePath(), program_.settings,
                    [options](const Setting& field) {
                        if (options) options->ShowField(field);
                    });
        lastProfileFailure_.clear();
        FollowExtras();
        emit ProfileLoaded();
    } catch (const Failure& failure) {
        if (failure.message() == lastProfileFailure_) return;
        lastProfileFailure_ = failure.message();
        program_.desktop.showFailure(this, failure.message());
    }
}

bool TForm1::SaveWorkingProfile() {
    try {
        SaveProfile(program_.desktop.workingProfilePath(), program_.settings, WindowPos());
        lastProfileFailure_.clear();
        return true;
    } catch (const Failure& failure) {
        lastProfileFailure_ = failure.message();
        program_.desktop.showFailure(this, failure.message());
        return false;
    }
}

void TForm1::BecomeActive() {
    if (countsActive_) return;
    countsActive_ = true;
    FormActivate();
}

void TForm1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    if (isActiveWindow())
        BecomeActive();
    else
        countsActive_ = false;
}

// The first showing is the first activation, whether or not the desktop activates a
// new window (a bare X server never does): the settings are read now, and the
// desktop's activation that may follow is the same one.
void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) return;
    shown_ = true;
    RequestActivation(this);
    BecomeActive();
}

// A profile that cannot be written is reported, and the program closes all the same:
// the user must always be able to leave.
void TForm1::closeEvent(QCloseEvent* event) {
    if (busy_) {
        event->ignore();
        return;
    }
    SaveWorkingProfile();
    event->accept();
    emit Closed();
}

}  // namespace brovanta
