#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include "View_window.h"
#include "albumcount.h"
#include "photolistaccess.h"

namespace brovanta {

struct Program;

// The main window: the folder browser whose file list is the photo list, the scale and
// fit choices the run and the preview share, and the buttons that start everything
// else. Its closing ends the program.
class TForm1 : public QWidget, public PhotoListAccess, public PreviewHost {
    Q_OBJECT
public:
    explicit TForm1(Program& program, QWidget* parent = nullptr);

    // PhotoListAccess
    int PhotoCount() const override;
    QString PhotoName(int index) const override;
    int SelectedIndex() const override;
    QString CurrentFolder() const override;
    QPoint WindowPos() const override;
    QStringList PhotoList() const;

    // PreviewHost
    int ThumbnailScale() const override;
    bool FitToPicture() const override;
    void PreviewClosedByUser() override;

    // Opens `path` in the folder list, as a double-click on its row does.
    void OpenFolder(const QString& path);
    // Refills the drive box from the program's drive list.
    void FillDrives();
    void ApplyPreviewScale();
    void ShowSelectedPhoto();
    bool Busy() const { return busy_; }

    // The file mask: "*.jpg" or "*.jpeg", and every photo with the extra for other formats
    QComboBox* FilterComboBox1;
    QListWidget* FileListBox1;       // the photo list
    QListWidget* DirectoryListBox1;  // the folder list
    QComboBox* DriveComboBox1;       // the drive box
    QPushButton* podpiswizard;
    QPushButton* miniview;
    QPushButton* OptionsButton;
    QPushButton* GoButton;
    QComboBox* ZoomBox;         // the thumbnail scale
    QCheckBox* WindowZoom;      // fit the preview window to its picture
    QLabel* podpisname;         // the chosen description file
    QCheckBox* podpis;          // "Делать подписи"
    QPushButton* SpeedButton1;  // "Инфо...": the about box
    QPushButton* SpeedButton3;  // "Помощ": the quick help
    QPushButton* SpeedButton2;  // "Выход": closes the program
    QWidget* StatusBar1;        // under the controls, shown only when it has something to say
    QLabel* AlbumStatus;        // with the Albums extra: the albums and photos of the folder's tree
    QLabel* FormatStatus;       // without the extra for other formats: the files it leaves out

signals:
    // The main window closed: the program ends.
    void Closed();
    // The working profile was read into the settings.
    void ProfileLoaded();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void FormActivate();
    // Runs the activation steps when the window starts to count as active.
    void BecomeActive();
    void FillFolderList();
    void RefillFileList();
    void SelectFirstPhoto();
    void SetPhotoButtons(bool enabled, bool wizardToo);
    void DirectoryListBox1Change();
    void DriveComboBox1Change(int index);
    void FilterComboBox1Change();
    void FileListBox1Change();
    void miniviewClick(bool down);
    void ZoomBoxChange();
    void WindowZoomClick();
    void OptionsButtonClick();
    void GoButtonClick();
    void podpiswizardClick();
    void SpeedButton1Click();
    void SpeedButton3Click();
    void SpeedButton2Click();
    // The working profile. A failure met at an activation is shown once: closing its
    // box activates the window again, which would show it again, forever.
    void LoadWorkingProfile();
    bool SaveWorkingProfile();
    void SetBusy(bool busy);
    // With the Albums extra the status line shows the folder's tree as a run would make
    // it into albums, counted off the GUI thread; without it the status line has no count.
    // `again` counts anew also when the folder, mask and thumbnail folder are the same.
    void ShowAlbumCount(bool again);
    void AlbumsCounted(const AlbumCount& count);
    // The extras as the settings have them now reach the window: the file-type box, the
    // file list and the status line follow them.
    void FollowExtras();
    // With the extra for other formats on, the file-type box offers every photo, chosen
    // when the extra comes on; with it off the box is as it always was, and the "every
    // photo" entry, if chosen, gives way to "*.jpg". True when the mask changed.
    bool OfferOtherFormats();
    // The status line shows when there is something to say, and the window grows by it.
    void ShowStatusLine();
    QString PhotoMask() const;

    Program& program_;
    QWidget* client_;
    QString folder_;
    int shownDrive_ = -1;
    int rowAtPress_ = -1;
    bool busy_ = false;
    // Whether the window counts as active: from its first showing, and from each time it
    // becomes active until another window takes the activation. Its activation steps
    // run when it starts to count, so a desktop's activation of a window that already
    // counts (after its first showing, after the preview opened) runs them no second time.
    bool countsActive_ = false;
    bool shown_ = false;
    QString lastProfileFailure_;
    // What the status line's count was asked for: folder, mask, thumbnail folder.
    QStringList countedFor_;
    // Whether the file list was made with the extra for other formats on, and without it
    // the files of the folder it left out for their format (held names).
    bool listedOtherFormats_ = false;
    QStringList leftOut_;
    AlbumCounter albumCounter_;
};

}  // namespace brovanta
