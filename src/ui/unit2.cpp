#include "unit2.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <algorithm>
#include <cstring>
#include <utility>

#include "windowhelpers.h"

namespace brovanta {
namespace {

constexpr int kImageWidth = 149;  // Image1, inside Panel1's bevel
constexpr int kImageHeight = 119;

// Where the area's view of `size` pixels begins, and how many it shows: the picture is
// centred, so a larger one shows its middle (the same rounding as ImageArea's offset).
std::pair<int, int> VisibleSpan(int size, int area) {
    const int offset = (area - size) / 2;
    return {std::max(0, -offset), std::min(size, area)};
}

}  // namespace

TProgressForm::TProgressForm(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("ProgressForm"));
    setWindowTitle(tr("Процесс..."));
    setFixedSize(514, 181);

    auto* GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(0, 0, 514, 181);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(9, 15, 496, 28);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setValue(0);

    auto* Panel1 = new QFrame(GroupBox1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setGeometry(181, 51, 151, 121);

    Image1 = new ImageArea(ImageArea::Placement::Centre, Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(1, 1, kImageWidth, kImageHeight);
}

void TProgressForm::BeginProgress(int total) {
    // Qt draws a range of 0..0 as a busy indicator; an empty run shows an empty bar.
    ProgressBar1->setRange(0, std::max(total, 1));
    ProgressBar1->setValue(0);
    Image1->setImage({});
    CentreOnDesktop(this);
    show();
    raise();
}

void TProgressForm::ShowCurrentPhoto(const QImage& image) {
    Image1->setImage(image);
    Image1->repaint();
}

QImage TProgressForm::VisiblePart(const Picture& picture) {
    const size_t rowBytes = size_t(picture.width) * 3;
    if (picture.empty() || picture.rgb.size() < rowBytes * picture.height) return {};
    const auto [x, width] = VisibleSpan(picture.width, kImageWidth);
    const auto [y, height] = VisibleSpan(picture.height, kImageHeight);
    QImage part(width, height, QImage::Format_RGB888);
    for (int row = 0; row < height; ++row)
        std::memcpy(part.scanLine(row), picture.rgb.data() + (y + row) * rowBytes + size_t(x) * 3,
                    size_t(width) * 3);
    return part;
}

void TProgressForm::StepProgress(int done) {
    ProgressBar1->setValue(done);
    ProgressBar1->repaint();
}

void TProgressForm::EndProgress() {
    hide();
}

void TProgressForm::closeEvent(QCloseEvent* event) {
    if (running_)
        event->ignore();
    else
        event->accept();
}

}  // namespace brovanta
