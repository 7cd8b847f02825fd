#include "imagearea.h"

#include <QPainter>
#include <cstring>

namespace brovanta {

ImageArea::ImageArea(Placement placement, QWidget* parent)
    : QWidget(parent), placement_(placement) {}

void ImageArea::setImage(const QImage& image) {
    image_ = image;
    update();
}

QPoint ImageArea::imageOffset() const {
    if (placement_ == Placement::TopLeft) return {0, 0};
    return {(width() - image_.width()) / 2, (height() - image_.height()) / 2};
}

void ImageArea::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(imageOffset(), image_);
}

QImage ToImage(const Picture& picture) {
    const size_t rowBytes = static_cast<size_t>(picture.width) * 3;
    if (picture.empty() || picture.rgb.size() < rowBytes * picture.height) return {};
    QImage image(picture.width, picture.height, QImage::Format_RGB888);
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(image.scanLine(y), picture.rgb.data() + y * rowBytes, rowBytes);
    return image;
}

}  // namespace brovanta
