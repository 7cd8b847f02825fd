// A photo of any bytes decodes at every thumbnail scale without a crash, a leak or
// undefined behaviour: it gives a picture, a decoding error or a Failure. Every picture
// it gives encodes as a thumbnail that decodes again at the same size. A thumbnail made
// row by row is the one made from the whole picture, byte for byte, with the same error
// or the same failure.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "failure.h"
#include "fuzzsupport.h"
#include "jpegcodec.h"
#include "thumbnail.h"

using namespace brovanta;
using brovanta::fuzz::Check;

namespace {

struct Claimed {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};

// The size of the frame libjpeg decodes. A first guess by scanning for a frame marker
// once took one inside another segment and let a 160-megapixel picture through.
Claimed ClaimedSize(const QByteArray& jpeg) {
    const std::optional<QSize> size = JpegHeaderSize(jpeg);
    if (!size) return {};
    return {std::uint64_t(size->width()), std::uint64_t(size->height())};
}

// Pictures between a few megapixels and the decoder's limit take seconds each to decode
// from junk; they teach the fuzzer nothing that a small one does not. Pictures over the
// limit are refused before any decoding, so they stay in.
bool WorthDecoding(const Claimed& c, int scale) {
    const std::uint64_t w = (c.width + (1u << scale) - 1) >> scale;
    const std::uint64_t h = (c.height + (1u << scale) - 1) >> scale;
    const std::uint64_t pixels = w * h;
    return pixels <= (std::uint64_t{1} << 22) || 6 * pixels > kMaxDecodeBytes;
}

// A middle as a window shows it, smaller than most pictures and larger than some.
const QSize kMiddleShown(24, 17);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray photo(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Claimed claimed = ClaimedSize(photo);
    const int quality = size ? 1 + data[size - 1] % 100 : 85;

    for (int scale = 0; scale <= 3; ++scale) {
        if (!WorthDecoding(claimed, scale)) continue;
        std::optional<StreamedThumbnail> streamed;
        QString streamFailure;
        try {
            streamed = StreamThumbnail(photo, scale, quality, kMiddleShown);
        } catch (const Failure& failure) {
            streamFailure = failure.message();
            streamed = StreamedThumbnail{};
        }
        DecodedPhoto decoded;
        try {
            decoded = DecodePhoto(photo, scale);
        } catch (const Failure& failure) {
            Check(!failure.message().isEmpty(), "a failure says what went wrong");
            Check(!streamed || streamFailure == failure.message(),
                  "a thumbnail made row by row fails as the whole picture does", streamFailure);
            continue;
        }
        Check(streamFailure.isEmpty(), "a thumbnail made row by row fails only when the whole does",
              streamFailure);
        if (streamed)
            Check(streamed->decodeError == decoded.decodeError,
                  "a thumbnail made row by row has the whole picture's error",
                  streamed->decodeError + QStringLiteral(" / ") + decoded.decodeError);
        if (!decoded.picture) {
            Check(!decoded.decodeError.isEmpty(), "a photo without a picture has an error");
            Check(!streamed || streamed->jpeg.isEmpty(), "no picture, no thumbnail row by row");
            continue;
        }
        const Picture& picture = *decoded.picture;
        Check(!picture.empty(), "a decoded picture has pixels");
        Check(picture.rgb.size() == std::size_t(picture.width) * picture.height * 3,
              "a picture holds three bytes a pixel");

        QByteArray thumbnail;
        try {
            thumbnail = EncodeThumbnail(picture, quality, decoded.multiScan);
        } catch (const Failure& failure) {
            brovanta::fuzz::Fail("a decoded picture encodes", failure.message());
        }
        Check(!streamed || streamed->jpeg == thumbnail,
              "a thumbnail made row by row is the whole picture's, byte for byte");
        if (streamed) {
            const Picture middle = MiddleOf(picture, kMiddleShown.width(), kMiddleShown.height());
            Check(streamed->middle && streamed->middle->width == middle.width &&
                      streamed->middle->height == middle.height &&
                      streamed->middle->rgb == middle.rgb,
                  "the middle kept row by row is the whole picture's middle");
        }
        // Let go of the picture before its thumbnail is decoded: one picture at a time.
        const int width = picture.width, height = picture.height;
        decoded.picture.reset();
        const DecodedPhoto again = DecodePhoto(thumbnail, 0);
        Check(again.picture && again.decodeError.isEmpty(), "a thumbnail decodes cleanly");
        Check(again.picture->width == width && again.picture->height == height,
              "a thumbnail keeps its picture's size");
        Check(again.multiScan == decoded.multiScan, "a thumbnail is progressive like its photo");
    }
    return 0;
}
