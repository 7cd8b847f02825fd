// The conversion as a run makes it: a run over one photo (read, decoded, encoded and
// written, as each of the run's workers does per photo), and whole thumbnails-only runs
// over a folder, through the run's own pipeline and thread count.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include "captiontable.h"
#include "failure.h"
#include "galleryrun.h"
#include "jpegfixtures.h"
#include "quietview.h"
#include "testfiles.h"
#include "thumbnail.h"  // DecodePhoto

namespace brovanta {
namespace {

// A camera-sized photo; the gradient keeps the entropy-coded data from being trivial.
QByteArray CameraPhoto(int width, int height, bool progressive) {
    return fixtures::MakePhoto({.width = width,
                                .height = height,
                                .progressive = progressive,
                                .quality = 90,
                                .pattern = fixtures::Pattern::Gradient});
}

// A folder that holds one 12 MP photo of each kind, made once for all benchmarks.
const QDir& PhotoFolder() {
    static QTemporaryDir dir;
    static const bool made = [] {
        return WriteBytes(dir.filePath(QStringLiteral("baseline.jpg")),
                          CameraPhoto(4000, 3000, false)) &&
               WriteBytes(dir.filePath(QStringLiteral("progressive.jpg")),
                          CameraPhoto(4000, 3000, true));
    }();
    static const QDir folder(made ? dir.path() : QString());
    return folder;
}

QString PhotoName(bool progressive) {
    return progressive ? QStringLiteral("progressive.jpg") : QStringLiteral("baseline.jpg");
}

// A thumbnails-only run over `names` in `folder`, converting every photo each round.
void RunThumbnails(benchmark::State& state, const QDir& folder, const QStringList& names, int scale,
                   int threads) {
    RunInputs in;
    in.folder = folder;
    in.photoList = names;
    in.thumbnailScale = scale;
    in.settings.NoHtml = true;
    in.settings.ConvertAll = true;  // every round converts, as a first run does
    CaptionTable captions;
    QuietView view;
    RunSnapshot snapshot;
    for (auto _ : state) {
        try {
            GenerateGallery(in, captions, view, snapshot, threads);
        } catch (const Failure& failure) {
            state.SkipWithError(failure.what());
            break;
        }
    }
}

void Convert(benchmark::State& state) {
    const bool progressive = state.range(1) != 0;
    const QDir& folder = PhotoFolder();  // made before the clock starts
    RunThumbnails(state, folder, {PhotoName(progressive)}, static_cast<int>(state.range(0)), 1);
    state.SetLabel(progressive ? "progressive 12 MP" : "baseline 12 MP");
}

void DecodeOnly(benchmark::State& state) {
    const QByteArray photo = ReadBytes(PhotoFolder().filePath(PhotoName(false)));
    for (auto _ : state) {
        DecodedPhoto d = DecodePhoto(photo, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(d.picture->rgb.data());
    }
}

// Sixteen 3 MP photos, baseline and progressive in turn, quarter-size thumbnails at
// quality 85: GenerateGallery's own pipeline on 1 or 2 threads.
void ThumbnailsOnlyRun(benchmark::State& state) {
    static QTemporaryDir dir;
    static const QStringList names = [] {
        QStringList made;
        const QByteArray kinds[] = {CameraPhoto(2000, 1500, false), CameraPhoto(2000, 1500, true)};
        for (int i = 0; i < 16; ++i) {
            const QString name = QStringLiteral("photo-%1.jpg").arg(i + 1, 2, 10, QLatin1Char('0'));
            if (WriteBytes(dir.filePath(name), kinds[i % 2])) made << name;
        }
        return made;
    }();
    RunThumbnails(state, QDir(dir.path()), names, 2, static_cast<int>(state.range(0)));
    state.SetItemsProcessed(state.iterations() * names.size());
    state.SetLabel("16 photos of 3 MP");
}

BENCHMARK(Convert)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->ArgNames({"scale", "progressive"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeOnly)->DenseRange(0, 3)->ArgName("scale")->Unit(benchmark::kMillisecond);
BENCHMARK(ThumbnailsOnlyRun)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace brovanta

BENCHMARK_MAIN();
