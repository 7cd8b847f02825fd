/*
 * Paints an image unscaled in a widget, asking for a repaint whenever the image is replaced.
 */
#include "imagearea.h"

#include <QPainter>

namespace brovanta {

ImageArea::ImageArea(Placement placement, QWidget* parent)
    : QWidget(parent), placement_(placement) {}

void ImageArea::setImage(const QImage& image) {
    image_ = image;
    update();
}

QPoint ImageArea::imageOffset() const {
    if (placement_ == Placement::TopLeft) return {0, 0};
    // Negative when the image is larger: width 100 against 160 gives -30, cutting both sides
    // evenly.
    return {(width() - image_.width()) / 2, (height() - image_.height()) / 2};
}

void ImageArea::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(imageOffset(), image_);
}

}  // namespace brovanta
