#pragma once

// What the fuzz targets of the photos in other formats check, one target a format: a photo
// of any bytes gives a picture or a Failure with a message, never a crash, a leak or
// undefined behaviour; a picture is the size its header said (turned upright), within the
// limit, and scales at every scale to the sizes it should.
#include <cstddef>
#include <cstdint>

#include "failure.h"
#include "fuzzsupport.h"
#include "otherformats.h"
#include "scale.h"

namespace brovanta::fuzz {

// Pictures larger than this take long to decode from junk and teach the fuzzer nothing a
// small one does not; the refusal of larger ones is the same code for every size.
constexpr std::int64_t kFuzzMaxPixels = std::int64_t{1} << 22;

inline int FuzzOtherFormat(const std::uint8_t* data, std::size_t size, PhotoFormat format) {
    const QByteArray photo(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<OtherFormatHeader> header = ReadOtherFormatHeader(photo, format);
    // Every row's test of bytes reads any bytes, within them.
    const PhotoFormat found = FormatOfBytes(photo);
    Check(found == PhotoFormat::Unknown || RowOf(found)->isA(photo), "the format found takes it");
    Picture picture;
    try {
        picture = DecodeOtherFormat(photo, format, kFuzzMaxPixels);
    } catch (const Failure& failure) {
        Check(!failure.message().isEmpty(), "a failure says what went wrong");
        return 0;
    }
    Check(!picture.empty(), "a decoded picture has pixels");
    Check(picture.rgb.size() == std::size_t(picture.width) * picture.height * 3,
          "a picture holds three bytes a pixel");
    Check(std::int64_t(picture.width) * picture.height <= kFuzzMaxPixels,
          "a picture is within the limit");
    Check(header.has_value(), "a photo that decodes has a header");
    const QSize stored = header->size;
    Check((picture.width == stored.width() && picture.height == stored.height()) ||
              (picture.width == stored.height() && picture.height == stored.width()),
          "a picture is the size its header says, turned upright");
    Check(header->decodingBytes >= std::uint64_t(picture.width) * picture.height * 6,
          "the header counts at least the picture and its turned copy");
    for (int scale = 1; scale <= 3; ++scale) {
        const Picture scaled = ScaleByAreaAverage(picture, scale);
        const int block = 1 << scale;
        Check(scaled.width == (picture.width + block - 1) / block &&
                  scaled.height == (picture.height + block - 1) / block,
              "a scaled picture is its share of the size, rounded up");
        // As the run decodes for a thumbnail: a WebP photo scaled by libwebp as it decodes.
        if (!ScalesWhileDecoding(format)) continue;
        Picture atScale;
        try {
            atScale = DecodeOtherFormatAtScale(photo, format, scale, kFuzzMaxPixels);
        } catch (const Failure& failure) {
            Check(!failure.message().isEmpty(), "a failure says what went wrong");
            continue;
        }
        Check(atScale.width == scaled.width && atScale.height == scaled.height &&
                  atScale.rgb.size() == std::size_t(atScale.width) * atScale.height * 3,
              "a picture scaled as it decodes is the thumbnail's size");
    }
    return 0;
}

}  // namespace brovanta::fuzz
