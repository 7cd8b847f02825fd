// One 12 MP photo in each format decoded to 8-bit sRGB as a run decodes it, and the
// picture area-averaged at each thumbnail scale.
#include <benchmark/benchmark.h>

#include "formatfixtures.h"
#include "otherformats.h"
#include "scale.h"

namespace brovanta {
namespace {

using formats::test::Extras;
using formats::test::Raw;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
// 4000 x 3000 is 12,000,000 pixels, well under this limit that each decode is given.
constexpr std::int64_t kMaxPixels = 50'000'000;

// A gradient with some texture, so that the compressed data is not trivial.
Raw Photo(int channels, int bits) {
    Raw raw{kWidth, kHeight, channels, bits, {}};
    raw.samples.reserve(std::size_t(kWidth) * kHeight * channels);
    // Samples are worked out in 0..255 and then stretched to this top. 65535 / 255 is exactly 257,
    // so a 16-bit photo shows the same picture as an 8-bit one.
    const int top = bits == 16 ? 65535 : 255;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int texture = (x * 7 + y * 13) % 17;
            for (int c = 0; c < channels; ++c) {
                // Channel 3, the alpha, falls along the row and starts again every 256 pixels. At
                // 16 bits the % 256 below keeps just the low byte: x = 10, y = 0 gives 65525, with
                // texture 2 it is 65527, which is reduced to 247 and stored as 247 * 257 = 63479.
                const int v = c == 3 ? top - (x % 256) : (x * (c + 1) + y * (3 - c)) % 256;
                raw.samples.push_back(std::uint16_t((v + texture) % 256 * top / 255));
            }
        }
    }
    return raw;
}

// The caller encodes the photo before the loop, so the time covers decoding and freeing the
// picture. MB is the encoded size in millions of bytes, not a rate.
void Decode(benchmark::State& state, const QByteArray& photo, PhotoFormat format) {
    for (auto _ : state) {
        Picture picture = DecodeOtherFormat(photo, format, kMaxPixels);
        benchmark::DoNotOptimize(picture.rgb.data());
    }
    state.counters["MB"] = double(photo.size()) / 1e6;
}

void PngRgb(benchmark::State& state) {
    // Static because the library may call this function several times while it settles on an
    // iteration count; the photo is encoded once.
    static const QByteArray photo = formats::test::EncodePng(Photo(3, 8));
    Decode(state, photo, PhotoFormat::Png);
}
void PngRgba16WithProfile(benchmark::State& state) {
    static const QByteArray photo = [] {
        Extras extras;
        extras.icc = formats::test::DisplayP3Profile();
        extras.orientation = 6;
        return formats::test::EncodePng(Photo(4, 16), extras);
    }();
    Decode(state, photo, PhotoFormat::Png);
}
void WebpLossy(benchmark::State& state) {
    static const QByteArray photo = formats::test::EncodeLossyWebp(Photo(3, 8));
    Decode(state, photo, PhotoFormat::Webp);
}
void TiffRgb(benchmark::State& state) {
    static const QByteArray photo = formats::test::EncodeTiff(Photo(3, 8));
    Decode(state, photo, PhotoFormat::Tiff);
}
// The pixels are those of TiffRgb, so the difference in time between the two comes from the
// embedded profile.
void TiffRgbWithProfile(benchmark::State& state) {
    static const QByteArray photo = [] {
        Extras extras;
        extras.icc = formats::test::DisplayP3Profile();
        return formats::test::EncodeTiff(Photo(3, 8), extras);
    }();
    Decode(state, photo, PhotoFormat::Tiff);
}
void Gif(benchmark::State& state) {
    static const QByteArray photo = [] {
        formats::test::GifFrame frame{0, 0, kWidth, kHeight, {}, 3, false};
        frame.indexes.reserve(std::size_t(kWidth) * kHeight);
        // Runs of five equal indexes, shifted by one a row: 4000 / 5 = 800 is a multiple of 200,
        // so row 1 starts at 801 % 200 = 1. Indexes stay below 200, inside the 256-colour palette.
        for (int i = 0; i < kWidth * kHeight; ++i)
            frame.indexes.push_back(std::uint8_t((i / 5 + i / kWidth) % 200));
        std::vector<formats::test::Rgb> palette;
        for (int i = 0; i < 256; ++i)
            palette.push_back({std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 3)});
        return formats::test::EncodeGif(kWidth, kHeight, palette, {frame});
    }();
    Decode(state, photo, PhotoFormat::Gif);
}

void AreaAverage(benchmark::State& state) {
    static const Picture picture = [] {
        Picture p;
        p.width = kWidth;
        p.height = kHeight;
        p.rgb.resize(std::size_t(kWidth) * kHeight * 3);
        for (std::size_t i = 0; i < p.rgb.size(); ++i) p.rgb[i] = std::uint8_t(i * 31 % 251);
        return p;
    }();
    const int scale = int(state.range(0));
    for (auto _ : state) {
        Picture scaled = ScaleByAreaAverage(picture, scale);
        benchmark::DoNotOptimize(scaled.rgb.data());
    }
}

BENCHMARK(PngRgb)->Unit(benchmark::kMillisecond);
BENCHMARK(PngRgba16WithProfile)->Unit(benchmark::kMillisecond);
BENCHMARK(WebpLossy)->Unit(benchmark::kMillisecond);
BENCHMARK(TiffRgb)->Unit(benchmark::kMillisecond);
BENCHMARK(TiffRgbWithProfile)->Unit(benchmark::kMillisecond);
BENCHMARK(Gif)->Unit(benchmark::kMillisecond);
BENCHMARK(AreaAverage)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brovanta

// Defines main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
