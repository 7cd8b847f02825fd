#pragma once

#include <QDialog>
#include <QLabel>

namespace brovanta {

class DesktopServices;

// The about box: the version line, a link to the program's home page and the
// maker's notice.
class ThelpForm : public QDialog {
    Q_OBJECT
public:
    explicit ThelpForm(DesktopServices& desktop, QWidget* parent = nullptr);

    QLabel* Label2;  // the version line
    QLabel* Label5;  // the link to the home page
    QLabel* Label3;  // the maker's notice

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DesktopServices& desktop_;
};

// Puts `label` at `place` in the largest cut of its font, from the font's own size down
// to `smallestPixelSize`, in which its text is whole within the width. When none is,
// the label keeps its font and is widened about the centre of `place` to the text.
void FitLabelText(QLabel* label, const QRect& place, int smallestPixelSize);

}  // namespace brovanta
