#pragma once

#include <QDialog>
#include <QPoint>
#include <array>
#include <functional>

#include "desktopservices.h"
#include "gallerysettings.h"
#include "profile.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;

namespace brovanta {

class NumberField;

// The editor of the gallery settings. Every control shows its field of the one
// settings record and changes it at once; a profile loaded into the record shows in
// the controls with the reactions a user's change would cause, field by field.
class TOptionsForm : public QDialog {
    Q_OBJECT
    // The table of the controls that show fields, checked against kSettings.
    friend struct OptionsControls;

public:
    TOptionsForm(GallerySettings& settings, std::function<QPoint()> mainWindowPos,
                 DesktopServices& desktop, QWidget* parent = nullptr);

    // Shows one field of the record in its control; the control's own change handling
    // then gives the reactions a user's change would. Pass it as LoadProfile's
    // onStored wherever the record is loaded, so the window follows every load.
    void ShowField(const Setting& field);

    // Escape and the title bar's close do nothing: only "З&акрыть окно" leaves.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();

private:
    // The first tab, one group of controls at a time.
    void BuildSettingsTab(QWidget* page);
    QGroupBox* BuildTableGroup(QWidget* page);
    QGroupBox* BuildDisplaySizeGroup(QWidget* page);
    QGroupBox* BuildFileNoteGroup(QWidget* page);
    QGroupBox* BuildQualityGroup(QWidget* page);
    QGroupBox* BuildSortGroup(QWidget* page);
    QGroupBox* BuildCodeGroup(QWidget* page);
    QGroupBox* BuildOutputNamesGroup(QWidget* parent);
    void BuildExtraTab(QWidget* page);
    void BuildCaptionsTab(QWidget* page);
    void BuildAdditionsTab(QWidget* page);
    void BuildButtons(QGroupBox* strip);
    // Binds every field of kSettings to its control.
    void Bind();
    // Connects the field's controls (OptionsControls) so that a change stores the
    // field; returns what shows the field in them.
    std::function<void()> BindField(const Setting& field);
    void BindEnabling();
    // Loads a profile into the record, showing each field as it is stored.
    void LoadInto(const QString& path);

    GallerySettings& settings_;
    std::function<QPoint()> mainWindowPos_;
    DesktopServices& desktop_;
    // By row of kSettings: what shows that field in its control.
    std::array<std::function<void()>, std::size(kSettings)> showField_;

    QTabWidget* PageControl1;  // the tabs
    QGroupBox* GroupBox6;      // the strip of buttons under the tabs
    NumberField* Count_Rows;
    QCheckBox* CheckBox1;  // centre the table
    QCheckBox* CheckBox2;  // centre each photo
    QCheckBox* CheckBox3;  // a border around the thumbnails ...
    NumberField* Border1;  // ... this wide
    QCheckBox* CheckBox4;  // the page gives the thumbnails the size below
    NumberField* Hirina;
    NumberField* Visota;
    QComboBox* ComboBox1;        // standard sizes that fill in the two above
    QCheckBox* CheckBox5;        // show the file name
    QCheckBox* CheckBox6;        // show the file size ...
    QRadioButton* RadioButton1;  // ... in the title
    QRadioButton* RadioButton2;  // ... or in the alt text
    QCheckBox* CheckBox8;        // the size in kilobytes
    QLineEdit* Edit4;            // the unit written after the size
    QSlider* TrackBar1;          // the JPEG quality, with the field below
    NumberField* SpinEdit1;      // the JPEG quality as a number
    QComboBox* SortMode;
    QCheckBox* CheckBox9;   // each photo in a new window
    QCheckBox* CheckBox10;  // use the pop-up script
    QCheckBox* noHTML;
    QLineEdit* Edit2;  // the page's file name
    QLineEdit* Edit3;  // the thumbnail folder
    QLineEdit* editbody;
    QLineEdit* editfont1;        // the text before each thumbnail
    QLineEdit* editfont2;        // the text after each thumbnail
    QCheckBox* CheckBox7;        // use captions ...
    QRadioButton* RadioButton3;  // ... in the title
    QRadioButton* RadioButton4;  // ... or in the alt text
    QCheckBox* imageadd;
    NumberField* td;
    QCheckBox* LazyLoading;
    QCheckBox* HiDpiThumbnails;
    QCheckBox* PopupEscape;
    QCheckBox* ConvertAll;
    QCheckBox* Albums;
    QCheckBox* OtherFormats;
    QPushButton* BitBtn5;  // "Загрузить настройки": load a profile
    QPushButton* BitBtn4;  // "Сохранить настройки": save a profile
    QPushButton* BitBtn6;  // "Закрыть окно": save the working profile and close
};

}  // namespace brovanta
