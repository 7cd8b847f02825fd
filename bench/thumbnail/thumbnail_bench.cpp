#include <benchmark/benchmark.h>

#include "jpegfixtures.h"
#include "thumbnail.h"

namespace brovanta {
namespace {

// A camera-sized photo; the gradient keeps the entropy-coded data from being trivial.
const QByteArray& Photo(bool progressive) {
    static const QByteArray baseline = fixtures::MakePhoto(
        {.width = 4000, .height = 3000, .quality = 90, .pattern = fixtures::Pattern::Gradient});
    static const QByteArray multiScan =
        fixtures::MakePhoto({.width = 4000,
                             .height = 3000,
                             .progressive = true,
                             .quality = 90,
                             .pattern = fixtures::Pattern::Gradient});
    return progressive ? multiScan : baseline;
}

void DecodeAndEncode(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    const bool progressive = state.range(1) != 0;
    const QByteArray& photo = Photo(progressive);
    for (auto _ : state) {
        const DecodedPhoto d = DecodePhoto(photo, scale);
        QByteArray thumb = EncodeThumbnail(*d.picture, 85, d.multiScan);
        benchmark::DoNotOptimize(thumb.data());
    }
    state.SetLabel(progressive ? "progressive 12 MP" : "baseline 12 MP");
}

void DecodeOnly(benchmark::State& state) {
    const QByteArray& photo = Photo(false);
    for (auto _ : state) {
        DecodedPhoto d = DecodePhoto(photo, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(d.picture->rgb.data());
    }
}

BENCHMARK(DecodeAndEncode)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->ArgNames({"scale", "progressive"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeOnly)->DenseRange(0, 3)->ArgName("scale")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brovanta

BENCHMARK_MAIN();
