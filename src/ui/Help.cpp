/*
 * Builds a small fixed-size dialog whose widgets sit at fixed pixel positions, then keeps two of
 * its labels live. One is rewritten whenever the window becomes active, the other is turned into a
 * link through an event filter on the dialog. FitLabelText does the one placement that depends on
 * measured text, shrinking the font before it lets a label outgrow its place.
 */
#include "Help.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QMouseEvent>
#include <QPushButton>

#include "desktopservices.h"
#include "productinfo.h"
#include "windowhelpers.h"

namespace brovanta {

namespace {
// Below this the link would be hard to read.
constexpr int kSmallestLinkPixels = 9;

// A free function has no tr() of its own, so the context is spelled out; it must stay the class's
// qualified name for the string to be found among the dialog's translations.
QString VersionLine() {
    return QCoreApplication::translate("brovanta::ThelpForm", "Версия ") + kVersion.toString();
}
}  // namespace

void FitLabelText(QLabel* label, const QRect& place, int smallestPixelSize) {
    const QFont own = label->font();
    const QString text = label->text();
    // A font set in points reports -1 as its pixel size; QFontInfo then gives the size really used
    // on screen.
    const int start = own.pixelSize() > 0 ? own.pixelSize() : QFontInfo(own).pixelSize();
    // The first size that fits wins: from 13 down to 9 it tries 13, 12, 11, 10, 9. A start already
    // below the minimum skips the loop and goes to the widening below.
    for (int pixels = start; pixels >= smallestPixelSize; --pixels) {
        QFont cut = own;
        cut.setPixelSize(pixels);
        if (QFontMetrics(cut).horizontalAdvance(text) <= place.width()) {
            label->setFont(cut);
            label->setGeometry(place);
            return;
        }
    }
    const int width = QFontMetrics(own).horizontalAdvance(text);
    // With a place at left 101 and width 167, a text 187 wide gives 101 + (167 - 187) / 2 = 91, so
    // it sticks out 10 pixels on either side.
    label->setGeometry(place.left() + (place.width() - width) / 2, place.top(), width,
                       place.height());
}

ThelpForm::ThelpForm(DesktopServices& desktop, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      desktop_(desktop) {
    setObjectName(QStringLiteral("helpForm"));
    setWindowTitle(tr("Help"));
    setFixedSize(393, 336);
    KeepNormalState(this);

    auto* Panel1 = Named<QFrame>("Panel1", this);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setGeometry(16, 12, 369, 273);

    Label2 = Named<QLabel>("Label2", VersionLine(), Panel1);
    Label2->setGeometry(4, 16, 365, 16);
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QFont versionFont = Label2->font();
    versionFont.setPixelSize(13);
    Label2->setFont(versionFont);
    QPalette red = Label2->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label2->setPalette(red);

    Label5 = Named<QLabel>("Label5", tr("Домашняя страница программы"), Panel1);
    QFont linkFont = Label5->font();
    linkFont.setUnderline(true);
    Label5->setFont(linkFont);
    // The underline has to be set before this call, which copies the label's current font; setting
    // linkFont again afterwards would undo the chosen size.
    FitLabelText(Label5, QRect(101, 180, 167, 13), kSmallestLinkPixels);
    QPalette link = Label5->palette();
    link.setColor(QPalette::WindowText, link.color(QPalette::Link));
    Label5->setPalette(link);
    Label5->setCursor(Qt::PointingHandCursor);
    Label5->installEventFilter(this);

    Label3 = Named<QLabel>("Label3", QStringLiteral("© 2003-2004 ") + kAuthor.toString(), Panel1);
    Label3->setGeometry(77, 213, 216, 13);
    Label3->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QPalette notice = Label3->palette();
    notice.setColor(QPalette::WindowText, QColor(100, 86, 228));
    Label3->setPalette(notice);

    auto* Button1 = Named<QPushButton>("Button1", tr("Ok"), this);
    Button1->setGeometry(107, 296, 178, 31);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void ThelpForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // ActivationChange arrives on losing the focus as well as on gaining it; only the gain
    // rewrites the text.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Label2->setText(VersionLine());
}

// The link opens the home page in the browser (or says it cannot); the about box stays
// open.
bool ThelpForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label5 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        desktop_.openPage(this, QUrl(kHomePage.toString()), kHomePage.toString());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace brovanta
