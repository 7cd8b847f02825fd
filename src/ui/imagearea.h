#pragma once

#include <QImage>
#include <QWidget>

namespace brovanta {

// A picture area: draws its image at the image's own size, either from the top left
// corner or centred; what lies beyond the area is cut off, never scaled.
class ImageArea : public QWidget {
    Q_OBJECT
public:
    enum class Placement { TopLeft, Centre };
    explicit ImageArea(Placement placement, QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    // Where the image's top left corner lies in the area.
    QPoint imageOffset() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Placement placement_;
    QImage image_;
};

}  // namespace brovanta
