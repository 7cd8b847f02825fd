#pragma once

#include <QDialog>
#include <QString>

#include "captiontable.h"
#include "desktopservices.h"
#include "photolistaccess.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace brovanta {

// The caption wizard: walks through the folder's photos, one caption per photo, kept
// in the caption table by position, and saves or loads description files.
class Tpodpis_form : public QDialog {
    Q_OBJECT
public:
    Tpodpis_form(CaptionTable& captions, const PhotoListAccess& photos, DesktopServices& desktop,
                 QWidget* parent = nullptr);

    // The wizard's position: photo p of the list, entry p of the table (0 with no photos).
    int WizardPosition() const { return position_; }

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void SpeedButton1Click();  // back
    void SpeedButton2Click();  // forward, also Enter in the edit
    void SpeedButton3Click();  // load
    void SpeedButton4Click();  // save

private:
    int PhotoCount() const;
    void StoreCaption();
    void ShowPosition();

    CaptionTable& captions_;
    const PhotoListAccess& photos_;
    DesktopServices& desktop_;
    int position_ = 0;

    QLabel* Label1;  // "Идёт обработка фотографий ...", over the folder's path
    QLabel* address;
    QFrame* Panel1;  // the frame around the picture
    QLabel* privewimage;
    QPushButton* SpeedButton1;  // "<<<Назад": the photo before
    QLabel* countpic;
    QPushButton* SpeedButton2;  // "Вперёд>>>": the photo after
    QLabel* Label2;             // the prompt over the caption field
    QLineEdit* memo1;           // the photo's caption
    QPushButton* SpeedButton3;  // "Загрузить подписи": load a description file
    QPushButton* SpeedButton4;  // "Сохранить подписи": save one
    QPushButton* SpeedButton5;  // "Закрыть"
};

// The main window's "Делать подписи" box was turned on or off: turning it on asks for the
// description file that every run then loads; the box stays on only with a file.
void podpisClick(DesktopServices& desktop, QWidget* parent, QCheckBox* podpis, QLabel* podpisname,
                 QString& DescriptionFileName);

}  // namespace brovanta
