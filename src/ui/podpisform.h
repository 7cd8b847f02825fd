#pragma once

#include <QDialog>
#include <QString>

#include "captiontable.h"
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
    Tpodpis_form(CaptionTable& captions, const PhotoListAccess& photos, QWidget* parent = nullptr);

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
    int position_ = 0;

    QLabel* Label1;
    QLabel* address;
    QFrame* Panel1;
    QLabel* privewimage;
    QPushButton* SpeedButton1;
    QLabel* countpic;
    QPushButton* SpeedButton2;
    QLabel* Label2;
    QLineEdit* memo1;
    QPushButton* SpeedButton3;
    QPushButton* SpeedButton4;
    QPushButton* SpeedButton5;
};

// The main window's "Делать подписи" box was clicked: turning it on asks for the
// description file that every run then loads; the box stays on only with a file.
void podpisClick(QWidget* parent, QCheckBox* podpis, QLabel* podpisname,
                 QString& DescriptionFileName);

}  // namespace brovanta
