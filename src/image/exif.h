#pragma once

#include <cstddef>
#include <cstdint>

namespace brovanta {

// The orientation tag (1..8) of an EXIF APP1 payload ("Exif\0\0" and a TIFF
// structure); 1 when the tag is missing, out of range or the data is damaged.
// Every offset is checked against `size`: the data comes from the photo.
int ExifOrientation(const std::uint8_t* data, std::size_t size);

}  // namespace brovanta
