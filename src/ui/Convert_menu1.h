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

    QComboBox* FilterComboBox1;      // the file mask: "*.jpg" or "*.jpeg"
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
    QWidget* StatusBar1;        // under the controls, shown only with the Albums extra
    QLabel* AlbumStatus;        // the albums and photos of the folder's tree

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
    // it into albums, counted off the GUI thread; without it there is no status line.
    // `again` counts anew also when the folder, mask and thumbnail folder are the same.
    void ShowAlbumCount(bool again);
    void AlbumsCounted(const AlbumCount& count);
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
    AlbumCounter albumCounter_;
};

}  // namespace brovanta
