#pragma once

#include <QByteArrayView>
#include <QSize>
#include <optional>

namespace brovanta {

// The picture size a JPEG's frame header gives, found by walking its markers; none when
// the bytes hold no frame header before the first scan.
std::optional<QSize> JpegFrameSize(QByteArrayView jpeg);

}  // namespace brovanta
