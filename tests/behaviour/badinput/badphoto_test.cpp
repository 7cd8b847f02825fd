// Damaged and unusual photos in a real run: each either converts or ends the run with a
// message naming the photo, and no photo, page or other file that was there is touched.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <functional>

#include "badinputsupport.h"
#include "captiontable.h"
#include "failure.h"
#include "galleryrun.h"
#include "jpegfixtures.h"
#include "thumbnail.h"

using namespace brovanta;
using namespace brovanta::badinput;
namespace fx = brovanta::fixtures;

namespace {

enum class Outcome { Converts, EndsRun };

// One row of the table below. `make` is a function, so the bytes are built when the test runs and
// not while the tests are being registered.
struct BadPhoto {
    const char* label;
    std::function<QByteArray()> make;
    Outcome outcome;
    // Scale 2 gives a quarter of each side: 64x48 becomes 16x12 and 40x24 becomes 10x6. A side
    // never drops to zero, so 1x1 stays 1x1.
    int thumbWidth = 0;  // at scale 2, when it converts
    int thumbHeight = 0;
};

// GoogleTest finds this by argument lookup and shows the label in its messages; without it, the
// struct would be printed as raw bytes.
void PrintTo(const BadPhoto& p, std::ostream* os) {
    *os << p.label;
}

QByteArray Photo(int w, int h, bool cmyk = false, bool arithmetic = false) {
    fx::PhotoRecipe recipe;
    recipe.width = w;
    recipe.height = h;
    recipe.cmyk = cmyk;
    recipe.arithmetic = arithmetic;
    return fx::MakePhoto(recipe);
}

class BadPhotoRun : public ::testing::TestWithParam<BadPhoto> {
protected:
    // The photo under test sits between two good ones, so the run has work on both sides of it.
    // The old page and the text file are there to show whether a run touches files it should leave
    // alone.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        in.folder = QDir(dir.path());
        in.photoList = {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")};
        in.thumbnailScale = 2;
        ASSERT_TRUE(WriteBytes(path(u"a.jpg"), Photo(64, 48)));
        ASSERT_TRUE(WriteBytes(path(u"b.jpg"), GetParam().make()));
        ASSERT_TRUE(WriteBytes(path(u"c.jpg"), Photo(32, 32)));
        ASSERT_TRUE(WriteBytes(path(u"index.html"), "the page of an earlier run\r\n"));
        ASSERT_TRUE(WriteBytes(path(u"notes.txt"), "not a photo\n"));
    }
    QString path(QStringView name) const { return dir.filePath(name.toString()); }
    RunEnd Run() { return GenerateGallery(in, table, view, snapshot, 2); }

    QTemporaryDir dir;
    RunInputs in;
    CaptionTable table;
    RecordingView view;
    RunSnapshot snapshot;
};

TEST_P(BadPhotoRun, ConvertsOrEndsWithItsNameAndKeepsEverything) {
    const BadPhoto& bad = GetParam();
    // Thumbnails are left out of the comparison because a run may write some before it reaches the
    // bad photo.
    const auto before = FilesUnder(dir.path(), {QStringLiteral("lowsrc")});

    if (bad.outcome == Outcome::EndsRun) {
        try {
            Run();
            // FAIL() returns from the test and throws nothing the handler below would take for the
            // expected Failure.
            FAIL() << "the run went through";
        } catch (const Failure& failure) {
            EXPECT_TRUE(failure.message().contains(u"b.jpg")) << qPrintable(failure.message());
        }
        EXPECT_EQ(FilesUnder(dir.path(), {QStringLiteral("lowsrc")}), before)
            << "a failed run changed a file outside the thumbnail folder";

        // The program stays usable: without the bad photo the next run goes through.
        ASSERT_TRUE(QFile::remove(path(u"b.jpg")));
        // The list is fixed input and is not read from the folder again, so deleting the file
        // alone would make the next run fail on a missing photo.
        in.photoList.removeAll(QStringLiteral("b.jpg"));
        RecordingView again;
        EXPECT_EQ(GenerateGallery(in, table, again, snapshot, 2), RunEnd::Finished);
        return;
    }

    ASSERT_EQ(Run(), RunEnd::Finished);
    const QByteArray thumb = ReadBytes(path(u"lowsrc/b.jpg"));
    // Scale 0 decodes without reduction, so the sizes below are those of the thumbnail itself.
    const DecodedPhoto decoded = DecodePhoto(thumb, 0);
    ASSERT_TRUE(decoded.picture) << "no usable thumbnail";
    EXPECT_EQ(decoded.picture->width, bad.thumbWidth);
    EXPECT_EQ(decoded.picture->height, bad.thumbHeight);
    // Thumbnails have three colour components even when the source has four, as the Cmyk row does.
    EXPECT_EQ(fx::ReadFrame(thumb).components, 3);
    auto after = FilesUnder(dir.path(), {QStringLiteral("lowsrc")});
    after.remove(QStringLiteral("index.html"));  // a finished run writes its page
    // The page is dropped from both captures, so the photos and notes.txt must still match byte
    // for byte.
    auto photos = before;
    photos.remove(QStringLiteral("index.html"));
    EXPECT_EQ(after, photos);
}

INSTANTIATE_TEST_SUITE_P(
    Photos, BadPhotoRun,
    ::testing::Values(
        BadPhoto{"Empty", [] { return QByteArray(); }, Outcome::EndsRun},
        BadPhoto{"NotAJpeg", [] { return QByteArray("Hello, I am a text file.\n"); },
                 Outcome::EndsRun},
        BadPhoto{"PngNamedJpg", [] { return PngBytes(); }, Outcome::EndsRun},
        BadPhoto{"CutInHeader", [] { return Photo(64, 48).first(40); }, Outcome::EndsRun},
        // A download that stopped early: libjpeg fills the rest and warns.
        BadPhoto{"CutInScan", [] { return fx::CutInFirstScan(Photo(64, 48)); }, Outcome::Converts,
                 16, 12},
        BadPhoto{"Cmyk", [] { return Photo(40, 24, true); }, Outcome::Converts, 10, 6},
        BadPhoto{"Arithmetic", [] { return Photo(40, 24, false, true); }, Outcome::Converts, 10, 6},
        BadPhoto{"TwelveBit",
                 [] {
                     // An extended frame of 12 bits a sample.
                     QByteArray p = Photo(64, 48);
                     // A frame segment starts with 0xFF and its marker, then two length bytes,
                     // then the sample precision, which puts the marker at offset + 1 and the
                     // precision at offset + 4. Only the header changes; the scan still holds
                     // 8-bit data, so the refusal has to come from what the header declares.
                     for (const fx::Segment& s : fx::ListSegments(p))
                         if (s.marker == 0xC0) p[s.offset + 1] = char(0xC1), p[s.offset + 4] = 12;
                     return p;
                 },
                 Outcome::EndsRun},
        BadPhoto{"DecompressionBomb",
                 [] { return fx::WithDimensions(Photo(64, 48), 65000, 65000); }, Outcome::EndsRun},
        BadPhoto{"OnePixel", [] { return Photo(1, 1); }, Outcome::Converts, 1, 1}),
    [](const auto& info) { return std::string(info.param.label); });

// The bomb is refused at every scale before any picture memory is taken.
TEST(DecompressionBomb, RefusedAtEveryScale) {
    // Only the declared size is huge; the scan is still that of a 64x48 photo. 65500 x 65500 is
    // 4,290,250,000 pixels, and a quarter of each side would still leave 16375 x 16375, about 268
    // million, so asking for a smaller scale must not let it through.
    const QByteArray bomb = fx::WithDimensions(Photo(64, 48), 65500, 65500);
    for (int scale : {0, 1, 2}) EXPECT_THROW(DecodePhoto(bomb, scale), Failure) << scale;
}

}  // namespace
