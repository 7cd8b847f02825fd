// A HEIC, HEIF or AVIF photo of any bytes gives a header or none and decodes to a picture
// or a Failure, without a crash, a leak, undefined behaviour or a picture over the limit.
// A picture it gives has the size its bytes hold, is upright, and had a header.
#include <cstdint>
#include <optional>

#include "failure.h"
#include "formatdecoders.h"
#include "fuzzsupport.h"

using namespace brovanta;
using namespace brovanta::formats;
using brovanta::fuzz::Check;

namespace {

// Small enough that junk claiming a large picture is refused instead of decoded for
// seconds; the seeds are far below it.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray photo(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<OtherFormatHeader> header = ReadHeifHeader(photo);
    Check(!(IsHeif(photo) && IsAvif(photo)), "a file is HEIF or AVIF, never both");
    if (header) Check(!header->size.isEmpty(), "a header has a size");

    DecodedImage image;
    try {
        image = DecodeHeif(photo, kMaxPixels);
    } catch (const Failure& failure) {
        Check(!failure.message().isEmpty(), "a failure says what went wrong");
        return 0;
    }
    Check(header.has_value(), "a photo that decodes has a header");
    Check(image.width > 0 && image.height > 0, "a decoded picture has pixels");
    Check(std::int64_t(image.width) * image.height <= kMaxPixels, "no picture over the limit");
    Check(image.channels == 3 || image.channels == 4, "a picture is RGB or RGBA");
    Check(image.bitsPerSample == 8 || image.bitsPerSample == 16, "8 or 16 bits a sample");
    Check(image.pixels.size() ==
              std::size_t(image.width) * image.height * image.channels * (image.bitsPerSample / 8),
          "the pixels fill the picture");
    Check(image.orientation == 1, "libheif turns the picture upright");
    Check(!image.alphaPremultiplied || image.channels == 4, "only alpha is premultiplied");
    return 0;
}
