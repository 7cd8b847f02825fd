// Each format's decoding through the public interface, as tables: the pixels that come
// out of pictures whose every sample is known (alpha, 16-bit, palette, grey, ICC), every
// orientation, the names the formats go by, and the bytes from call to call.
#include <gtest/gtest.h>

#include <cmath>

#include <functional>
#include <string>
#include <thread>

#include "failureof.h"
#include "formatfixtures.h"
#include "orientation.h"
#include "otherformats.h"
#include "qstringprint.h"

using namespace brovanta;
using namespace brovanta::formats::test;

namespace {

// Encodes small pictures with the fixture encoders, decodes the bytes through DecodeOtherFormat or
// DecodeOtherFormatAtScale, and compares the result with samples written out by hand or worked out
// here. Each table holds functions that make the bytes, so encoding happens inside the running
// test and not while the table is built. Gradient supplies most of the larger pictures, and
// PictureOf turns such a source into the picture expected back. The scaling tests take the whole
// decoded picture as their reference and average it in AreaMeans. The pixel limit here is far
// above every picture used, so it never decides a result.
constexpr std::int64_t kMaxPixels = 50'000'000;

// `samples` runs row by row, three values a pixel, so it needs width × height × 3 of them.
Raw Rgb8(int width, int height, std::vector<std::uint16_t> samples) {
    return {width, height, 3, 8, std::move(samples)};
}

// Gives the part of a test's name that tells formats apart; gtest takes only letters, digits and
// underscores there.
std::string FormatName(PhotoFormat format) {
    switch (format) {
        case PhotoFormat::Png:
            return "Png";
        case PhotoFormat::Webp:
            return "Webp";
        case PhotoFormat::Gif:
            return "Gif";
        case PhotoFormat::Tiff:
            return "Tiff";
        default:
            return "Other";
    }
}

// A picture of `width` × `height` with a different colour at every pixel.
Raw Gradient(int width, int height) {
    Raw raw{width, height, 3, 8, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red spreads over 0 to 255 across the row: a width of 3 gives 0, 127, 255. The max
            // keeps a picture one column wide from dividing by zero; green does the same down the
            // rows.
            raw.samples.push_back(std::uint16_t(x * 255 / std::max(1, width - 1)));
            raw.samples.push_back(std::uint16_t(y * 255 / std::max(1, height - 1)));
            // Blue depends on both coordinates, so a swap of x and y shows: (1, 0) gives 37 and
            // (0, 1) gives 91. The mask keeps it within 8 bits.
            raw.samples.push_back(std::uint16_t((x * 37 + y * 91) & 255));
        }
    }
    return raw;
}

// Copies samples one to one and keeps only their low 8 bits, so it fits only a source of three
// channels and 8 bits, such as Gradient.
Picture PictureOf(const Raw& raw) {
    Picture picture;
    picture.width = raw.width;
    picture.height = raw.height;
    for (std::uint16_t s : raw.samples) picture.rgb.push_back(std::uint8_t(s));
    return picture;
}

// As ints the samples compare directly with the tables and print as numbers, not characters, when
// a test fails.
std::vector<int> Samples(const Picture& picture) {
    return std::vector<int>(picture.rgb.begin(), picture.rgb.end());
}

// ---- The pixels each format gives ----

struct PixelCase {
    std::string name;
    PhotoFormat format;
    std::function<QByteArray()> make;
    int width;
    int height;
    // Three values a pixel, row by row, after alpha has been laid on white and the colours brought
    // to sRGB.
    std::vector<int> rgb;
    // The largest difference allowed in any one sample; 0 asks for an exact match.
    int tolerance = 0;
};

class Pixels : public testing::TestWithParam<PixelCase> {};

TEST_P(Pixels, ComeOutAsStoredInSrgb) {
    const PixelCase& c = GetParam();
    const Picture picture = DecodeOtherFormat(c.make(), c.format, kMaxPixels);
    ASSERT_EQ(picture.width, c.width);
    ASSERT_EQ(picture.height, c.height);
    const std::vector<int> got = Samples(picture);
    // Fatal, because the loop below indexes both lists by the same i.
    ASSERT_EQ(got.size(), c.rgb.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], c.rgb[i], c.tolerance) << "sample " << i;
}

// Samples of 16 bits that 8-bit rounding tells apart from cutting and from the wrong byte
// order: 0x1234 gives 18 (0x3412 would give 52), 1000 gives 4 (cut: 3), 65000 gives 253.
const std::vector<std::uint16_t> kWide = {0x1234, 1000, 65000, 65535, 0, 32768};
// The scale is 65535 / 255 = 257: 32768 / 257 is 127.502, just enough to round up to 128.
const std::vector<int> kWideIn8 = {18, 4, 253, 255, 0, 128};

// Display P3 colours and their sRGB: pure red is beyond sRGB and clips, half red is
// brighter in sRGB (141, not 128), a muted orange is inside both, grey stays grey.
const std::vector<std::uint16_t> kP3 = {255, 0, 0, 128, 0, 0, 200, 150, 100, 128, 128, 128};
const std::vector<int> kP3InSrgb = {255, 0, 0, 141, 0, 0, 209, 147, 91, 128, 128, 128};

// Red at half alpha, black at none, blue opaque; on white.
const std::vector<std::uint16_t> kRgba = {255, 0, 0, 128, 0, 0, 0, 0, 0, 128, 255, 255};
// On white a sample becomes c × a / 255 + (255 - a): with alpha 128, red stays 255 while green and
// blue get 0 + 127. At alpha 0 the stored black vanishes and pure white is left.
const std::vector<int> kRgbaOnWhite = {255, 127, 127, 255, 255, 255, 0, 128, 255};

// Shared by the PNG, GIF and TIFF cases. The last colour has three different channels, so a wrong
// channel order shows in it.
const std::vector<Rgb> kPalette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};

// Builds the whole table by value. The interlaced GIF is added after the list because its palette,
// indexes and expected pixels come from one loop.
std::vector<PixelCase> PixelCases() {
    std::vector<PixelCase> cases = {
        {"png_rgb",
         PhotoFormat::Png,
         [] {
             return EncodePng(Rgb8(2, 1, {10, 20, 30, 200, 100, 50}));
         },
         2,
         1,
         {10, 20, 30, 200, 100, 50}},
        {"png_interlaced", PhotoFormat::Png,
         [] {
             // PNG interlacing works in blocks of 8 × 8, so a side of 9 leaves a strip one pixel
             // wide past the first block, where some passes have no pixels.
             Extras e;
             e.interlaced = true;
             return EncodePng(Gradient(9, 9), e);
         },
         9, 9, Samples(PictureOf(Gradient(9, 9)))},
        {"png_alpha_on_white", PhotoFormat::Png,
         [] {
             // The numbers before the samples are width, height, channels and bits per sample.
             return EncodePng({3, 1, 4, 8, kRgba});
         },
         3, 1, kRgbaOnWhite},
        {"png_16bit", PhotoFormat::Png,
         [] {
             return EncodePng({2, 1, 3, 16, kWide});
         },
         2, 1, kWideIn8},
        {"png_16bit_alpha_on_white",
         PhotoFormat::Png,
         [] {
             // Alpha is about a half, so white adds 32767: green is 32767 / 257 = 127, and blue is
             // (10000 + 32767) / 257 = 166. Blending and the cut to 8 bits are both checked.
             return EncodePng({1, 1, 4, 16, {65535, 0, 20000, 32768}});
         },
         1,
         1,
         {255, 127, 166}},
        {"png_palette",
         PhotoFormat::Png,
         [] {
             Extras e;
             e.palette = kPalette;
             return EncodePng({2, 2, 1, 8, {0, 1, 2, 3}}, e);
         },
         2,
         2,
         {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30}},
        {"png_palette_transparency",
         PhotoFormat::Png,
         [] {
             Extras e;
             e.palette = kPalette;
             // Shorter than the palette: entries without an alpha of their own are opaque. So
             // index 0 becomes white, index 1 half green on white, and index 2 stays full blue.
             e.paletteAlpha = {0, 128};
             return EncodePng({3, 1, 1, 8, {0, 1, 2}}, e);
         },
         3,
         1,
         {255, 255, 255, 127, 255, 127, 0, 0, 255}},
        {"png_grey",
         PhotoFormat::Png,
         [] {
             return EncodePng({3, 1, 1, 8, {0, 128, 255}});
         },
         3,
         1,
         {0, 0, 0, 128, 128, 128, 255, 255, 255}},
        {"png_grey_alpha",
         PhotoFormat::Png,
         [] {
             // The same grey twice, first fully transparent and then opaque: only the second may
             // show its 100.
             return EncodePng({2, 1, 2, 8, {100, 0, 100, 255}});
         },
         2,
         1,
         {255, 255, 255, 100, 100, 100}},
        {"png_grey_16bit",
         PhotoFormat::Png,
         [] {
             return EncodePng({2, 1, 1, 16, {1000, 65000}});
         },
         2,
         1,
         {4, 4, 4, 253, 253, 253}},
        {"png_icc_display_p3", PhotoFormat::Png,
         [] {
             Extras e;
             e.icc = DisplayP3Profile();
             return EncodePng(Rgb8(4, 1, kP3), e);
         },
         4, 1, kP3InSrgb, 2},
        {"png_icc_display_p3_16bit", PhotoFormat::Png,
         [] {
             Extras e;
             e.icc = DisplayP3Profile();
             std::vector<std::uint16_t> wide;
             // 257 maps 8 bits onto 16 exactly (255 × 257 = 65535), so the same colours and the
             // same expected values serve at both depths.
             for (std::uint16_t s : kP3) wide.push_back(std::uint16_t(s * 257));
             return EncodePng({4, 1, 3, 16, wide}, e);
         },
         4, 1, kP3InSrgb, 2},
        // A linear grey of 128 is half the light: sRGB 188.
        {"png_icc_linear_grey",
         PhotoFormat::Png,
         [] {
             Extras e;
             e.icc = LinearGreyProfile();
             return EncodePng({1, 1, 1, 8, {128}}, e);
         },
         1,
         1,
         {188, 188, 188},
         2},

        {"webp_rgb", PhotoFormat::Webp, [] { return EncodeWebp(Gradient(5, 3)); }, 5, 3,
         Samples(PictureOf(Gradient(5, 3)))},
        {"webp_alpha_on_white", PhotoFormat::Webp,
         [] {
             return EncodeWebp({3, 1, 4, 8, kRgba});
         },
         3, 1, kRgbaOnWhite, 1},
        {"webp_icc_display_p3", PhotoFormat::Webp,
         [] {
             Extras e;
             e.icc = DisplayP3Profile();
             return EncodeWebp(Rgb8(4, 1, kP3), e);
         },
         4, 1, kP3InSrgb, 2},
        {"webp_animation_first_frame",
         PhotoFormat::Webp,
         [] {
             // The first frame has an opaque red pixel and a transparent one; the second is blue
             // all over. Any blue in the result would mean that the second frame was drawn too.
             return EncodeAnimatedWebp({{2, 1, 4, 8, {255, 0, 0, 255, 0, 0, 0, 0}},
                                        {2, 1, 4, 8, {0, 0, 255, 255, 0, 0, 255, 255}}});
         },
         2,
         1,
         {255, 0, 0, 255, 255, 255}},

        {"gif_palette",
         PhotoFormat::Gif,
         [] {
             return EncodeGif(2, 2, kPalette, {{0, 0, 2, 2, {0, 1, 2, 3}}});
         },
         2,
         2,
         {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30}},
        {"gif_transparent_on_white",
         PhotoFormat::Gif,
         [] {
             // The trailing 1 is the transparent index, so the palette's green comes out white.
             return EncodeGif(3, 1, kPalette, {{0, 0, 3, 1, {0, 1, 2}, 1}});
         },
         3,
         1,
         {255, 0, 0, 255, 255, 255, 0, 0, 255}},
        {"gif_frame_on_its_screen",
         PhotoFormat::Gif,
         [] {
             // A frame of 2 × 1 placed at (1, 1) on a screen of 3 × 2. The result has the screen's
             // size, and the four pixels the frame doesn't cover are white.
             return EncodeGif(3, 2, kPalette, {{1, 1, 2, 1, {2, 3}}});
         },
         3,
         2,
         {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 10, 20, 30}},
        {"gif_first_frame",
         PhotoFormat::Gif,
         [] {
             // The second frame would paint the only pixel blue, so red proves that decoding
             // stopped at the first.
             return EncodeGif(1, 1, kPalette, {{0, 0, 1, 1, {0}}, {0, 0, 1, 1, {2}}});
         },
         1,
         1,
         {255, 0, 0}},

        {"tiff_rgb", PhotoFormat::Tiff, [] { return EncodeTiff(Gradient(5, 3)); }, 5, 3,
         Samples(PictureOf(Gradient(5, 3)))},
        {"tiff_16bit", PhotoFormat::Tiff,
         [] {
             return EncodeTiff({2, 1, 3, 16, kWide});
         },
         2, 1, kWideIn8, 1},
        {"tiff_alpha_on_white", PhotoFormat::Tiff,
         [] {
             return EncodeTiff({3, 1, 4, 8, kRgba});
         },
         3, 1, kRgbaOnWhite, 1},
        {"tiff_premultiplied_alpha_on_white", PhotoFormat::Tiff,
         [] {
             Extras e;
             e.associatedAlpha = true;
             // Colours already multiplied by alpha only need white added: 128 + 127 = 255.
             // Multiplying again would give 64 + 127 = 191, so the result must equal that of the
             // plain alpha case.
             return EncodeTiff({3, 1, 4, 8, {128, 0, 0, 128, 0, 0, 0, 0, 0, 128, 255, 255}}, e);
         },
         3, 1, kRgbaOnWhite, 1},
        {"tiff_palette",
         PhotoFormat::Tiff,
         [] {
             Extras e;
             e.palette = kPalette;
             return EncodeTiff({2, 2, 1, 8, {0, 1, 2, 3}}, e);
         },
         2,
         2,
         {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30}},
        {"tiff_grey",
         PhotoFormat::Tiff,
         [] {
             return EncodeTiff({3, 1, 1, 8, {0, 128, 255}});
         },
         3,
         1,
         {0, 0, 0, 128, 128, 128, 255, 255, 255}},
        {"tiff_grey_16bit",
         PhotoFormat::Tiff,
         [] {
             return EncodeTiff({2, 1, 1, 16, {1000, 65000}});
         },
         2,
         1,
         {4, 4, 4, 253, 253, 253},
         1},
        {"tiff_grey_min_is_white",
         PhotoFormat::Tiff,
         [] {
             Extras e;
             // In this layout 0 is white and 255 is black, so the expected values are the stored
             // ones inverted.
             e.minIsWhite = true;
             return EncodeTiff({2, 1, 1, 8, {0, 255}}, e);
         },
         2,
         1,
         {255, 255, 255, 0, 0, 0}},
        {"tiff_grey_alpha_on_white",
         PhotoFormat::Tiff,
         [] {
             return EncodeTiff({2, 1, 2, 8, {100, 0, 100, 255}});
         },
         2,
         1,
         {255, 255, 255, 100, 100, 100},
         1},
        {"tiff_icc_display_p3", PhotoFormat::Tiff,
         [] {
             Extras e;
             e.icc = DisplayP3Profile();
             return EncodeTiff(Rgb8(4, 1, kP3), e);
         },
         4, 1, kP3InSrgb, 2},
        {"tiff_icc_linear_grey",
         PhotoFormat::Tiff,
         [] {
             Extras e;
             e.icc = LinearGreyProfile();
             return EncodeTiff({1, 1, 1, 8, {128}}, e);
         },
         1,
         1,
         {188, 188, 188},
         2},
        // A profile lcms2 can't read is passed over: the colours stay as stored.
        {"tiff_icc_unreadable", PhotoFormat::Tiff,
         [] {
             Extras e;
             // Two hundred equal bytes form no ICC profile. The expected values are those stored,
             // so half red stays 128 and isn't turned into 141.
             e.icc = QByteArray(200, 'x');
             return EncodeTiff(Rgb8(4, 1, kP3), e);
         },
         4, 1, std::vector<int>(kP3.begin(), kP3.end())},
    };
    // A GIF interlaced over ten rows: each row its own colour.
    PixelCase interlaced{"gif_interlaced", PhotoFormat::Gif, nullptr, 1, 10, {}};
    std::vector<Rgb> rows;
    // -1 leaves the frame without a transparent colour, and true asks for interlacing. A GIF sends
    // rows 0 and 8 first, then 4, then 2 and 6, then the odd ones, so ten rows put at least one
    // row in each of the four passes.
    GifFrame frame{0, 0, 1, 10, {}, -1, true};
    for (int y = 0; y < 10; ++y) {
        // With y at most 9, y × 20 ends at 180 and everything fits a byte. Neighbouring rows
        // differ by 20 in red and green, so a misplaced row can't pass.
        rows.push_back({std::uint8_t(y * 20), std::uint8_t(255 - y * 20), std::uint8_t(y)});
        frame.indexes.push_back(std::uint8_t(y));
        interlaced.rgb.insert(interlaced.rgb.end(), {y * 20, 255 - y * 20, y});
    }
    // Captured by copy, since `rows` and `frame` are gone by the time the test calls this.
    interlaced.make = [rows, frame] { return EncodeGif(1, 10, rows, {frame}); };
    cases.push_back(interlaced);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Formats, Pixels, testing::ValuesIn(PixelCases()),
                         [](const testing::TestParamInfo<PixelCase>& info) {
                             // The names in the table must differ from each other, as gtest
                             // refuses two tests with the same name in a suite.
                             return info.param.name;
                         });

// ---- Orientation ----

struct OrientationCase {
    PhotoFormat format;
    // An EXIF value from 1 to 8; 1 means the picture is stored upright.
    int orientation;
};

class Orientation : public testing::TestWithParam<OrientationCase> {};

// Everything but PNG and WebP goes to the TIFF encoder, so a format added to OrientationCases
// needs a branch of its own here.
QByteArray Encode(PhotoFormat format, const Raw& raw, const Extras& extras) {
    switch (format) {
        case PhotoFormat::Png:
            return EncodePng(raw, extras);
        case PhotoFormat::Webp:
            return EncodeWebp(raw, extras);
        default:
            return EncodeTiff(raw, extras);
    }
}

// A 3 × 2 picture of six colours comes out turned as its EXIF orientation (or TIFF tag)
// says, the way browsers show it; the header still gives the size as stored.
TEST_P(Orientation, TurnsThePictureUpright) {
    const auto [format, orientation] = GetParam();
    // The sides differ so that a quarter turn shows in the size too: orientations 5 to 8 give 2 ×
    // 3.
    const Raw raw = Gradient(3, 2);
    Extras extras;
    extras.orientation = orientation;
    const QByteArray bytes = Encode(format, raw, extras);
    const Picture picture = DecodeOtherFormat(bytes, format, kMaxPixels);
    // Orient works here on the source samples, so the decoder has to agree with it on both the
    // size and the place of every pixel.
    const Picture expected = Orient(PictureOf(raw), orientation);
    EXPECT_EQ(picture.width, expected.width);
    EXPECT_EQ(picture.height, expected.height);
    EXPECT_EQ(Samples(picture), Samples(expected));
    const auto header = ReadOtherFormatHeader(bytes, format);
    ASSERT_TRUE(header);
    // The same for all eight orientations, even where the decoded picture is 2 × 3.
    EXPECT_EQ(header->size, QSize(3, 2));
}

// Three formats by eight orientations, 24 cases. GIF isn't among them.
std::vector<OrientationCase> OrientationCases() {
    std::vector<OrientationCase> cases;
    for (PhotoFormat format : {PhotoFormat::Png, PhotoFormat::Webp, PhotoFormat::Tiff})
        for (int orientation = 1; orientation <= 8; ++orientation)
            cases.push_back({format, orientation});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Formats, Orientation, testing::ValuesIn(OrientationCases()),
                         [](const testing::TestParamInfo<OrientationCase>& info) {
                             return FormatName(info.param.format) + "_" +
                                    std::to_string(info.param.orientation);
                         });

// ---- The same bytes every time ----

struct StableCase {
    PhotoFormat format;
    std::function<QByteArray()> make;
};

class StableBytes : public testing::TestWithParam<StableCase> {};

// Two decodings at once, on two threads, and a third after them give the same bytes, at
// every scale, as the run decodes them: nothing is shared between calls and nothing is
// left unset.
TEST_P(StableBytes, FromCallToCall) {
    const StableCase& c = GetParam();
    // Encoded once, so all three decodings read the very same bytes and a difference can only come
    // from decoding.
    const QByteArray bytes = c.make();
    // The threads share `bytes` and `c` by reference, which works because decoding only reads
    // them. Each call collects its pictures, for scales 0 to 3, in a vector of its own.
    auto decode = [&] {
        std::vector<Picture> scaled;
        for (int scale = 0; scale <= 3; ++scale)
            scaled.push_back(DecodeOtherFormatAtScale(bytes, c.format, scale, kMaxPixels));
        return scaled;
    };
    std::vector<Picture> first, second;
    // Each thread assigns to its own vector, so the two need no lock between them.
    std::thread a([&] { first = decode(); });
    std::thread b([&] { second = decode(); });
    // Both joins come before `first` and `second` are read; reading earlier would race with the
    // threads.
    a.join();
    b.join();
    // Runs on the main thread after the others have ended, so anything they left behind for later
    // calls would show here.
    const std::vector<Picture> third = decode();
    for (int scale = 0; scale <= 3; ++scale) {
        EXPECT_EQ(first[scale].rgb, second[scale].rgb) << "scale " << scale;
        EXPECT_EQ(first[scale].rgb, third[scale].rgb) << "scale " << scale;
    }
}

// 37 and 23 are odd, so at every reduced scale the last column and row of blocks are only partly
// filled, where an unset sample is likeliest to appear.
INSTANTIATE_TEST_SUITE_P(
    Formats, StableBytes,
    testing::Values(StableCase{PhotoFormat::Png,
                               [] {
                                   Extras e;
                                   e.icc = DisplayP3Profile();
                                   e.orientation = 6;
                                   return EncodePng(Gradient(37, 23), e);
                               }},
                    StableCase{PhotoFormat::Webp, [] { return EncodeLossyWebp(Gradient(37, 23)); }},
                    StableCase{PhotoFormat::Webp,
                               [] {
                                   Extras e;
                                   e.orientation = 5;
                                   // Red and alpha change from pixel to pixel. Since 7 and 256
                                   // have no common factor, any 256 pixels in a row take every
                                   // alpha once, from fully transparent to opaque.
                                   Raw raw{37, 23, 4, 8, {}};
                                   for (int i = 0; i < 37 * 23; ++i)
                                       raw.samples.insert(raw.samples.end(),
                                                          {std::uint16_t(i % 256), 90, 200,
                                                           std::uint16_t(i * 7 % 256)});
                                   return EncodeWebp(raw, e);
                               }},
                    StableCase{PhotoFormat::Gif,
                               [] {
                                   // A frame of 30 × 20 at (3, 2) leaves a border of the 37 × 23
                                   // screen uncovered on all four sides. It is interlaced, and
                                   // index 5 is transparent.
                                   GifFrame frame{3, 2, 30, 20, {}, 5, true};
                                   // 600 is 30 × 20. Every fourth pixel gets the transparent
                                   // index, and so do others where i % 7 is 5, so holes are
                                   // scattered over the whole frame.
                                   for (int i = 0; i < 600; ++i)
                                       frame.indexes.push_back(std::uint8_t(i % 4 ? i % 7 : 5));
                                   std::vector<Rgb> palette;
                                   // Eight colours cover the indexes used, which go up to 6.
                                   for (int i = 0; i < 8; ++i)
                                       palette.push_back({std::uint8_t(i * 30), 40, 200});
                                   return EncodeGif(37, 23, palette, {frame});
                               }},
                    StableCase{PhotoFormat::Tiff,
                               [] {
                                   Extras e;
                                   e.orientation = 8;
                                   Raw raw = Gradient(37, 23);
                                   return EncodeTiff(raw, e);
                               }}),
    [](const testing::TestParamInfo<StableCase>& info) {
        // The index is part of the name because WebP comes twice, and its two tests would
        // otherwise be called the same.
        return FormatName(info.param.format) + std::to_string(info.index);
    });

// ---- WebP scaled as it decodes ----

struct WebpScaleCase {
    const char* label;
    std::function<QByteArray()> make;
    int scale;
    int expectedWidth, expectedHeight;  // rounded up, and turned upright
    // Off the exact mean by at most: rounding for a lossless picture; a lossy one's YUV
    // planes are scaled before they become RGB, in fixed point.
    double tolerance = 1.0;
};

class WebpScaledWhileDecoding : public testing::TestWithParam<WebpScaleCase> {};

// The mean of the area each new pixel covers when `picture` is spread evenly over
// `width` × `height` new pixels, each old pixel counted by how much of it lies inside.
std::vector<double> AreaMeans(const Picture& picture, int width, int height) {
    std::vector<double> means;
    // How many old pixels one new pixel spans, not always a whole number: 37 columns over 10 give
    // 3.7, so the first new pixel takes columns 0 to 2 whole and 0.7 of column 3.
    const double sx = double(picture.width) / width, sy = double(picture.height) / height;
    for (int oy = 0; oy < height; ++oy) {
        for (int ox = 0; ox < width; ++ox) {
            double sum[3] = {0, 0, 0}, area = 0;
            // From the first row the new pixel touches to the last, rounded outwards. The bound by
            // the picture's height keeps a rounding error in (oy + 1) * sy from reading one row
            // too far.
            for (int y = int(oy * sy); y < std::min(picture.height, int(std::ceil((oy + 1) * sy)));
                 ++y) {
                // The part of row y inside the new pixel: 1 for a row wholly inside, less at the
                // edges. `w` is the same for columns.
                const double h = std::min(y + 1.0, (oy + 1) * sy) - std::max(double(y), oy * sy);
                for (int x = int(ox * sx);
                     x < std::min(picture.width, int(std::ceil((ox + 1) * sx))); ++x) {
                    const double w =
                        std::min(x + 1.0, (ox + 1) * sx) - std::max(double(x), ox * sx);
                    // Rounding can let in a row or column that only touches the edge; its weight
                    // of zero or less must not count.
                    if (w <= 0 || h <= 0) continue;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += w * h * picture.rgb[(std::size_t(y) * picture.width + x) * 3 + c];
                    area += w * h;
                }
            }
            // Divided by the weights really added and not by sx * sy, so pixels left out or
            // trimmed at the edge don't darken the mean.
            for (double s : sum) means.push_back(s / area);
        }
    }
    return means;
}

// libwebp's own scaler gives the thumbnail's size, rounded up and turned upright, and
// each new pixel the mean of the area it covers of the picture decoded whole (spread
// evenly where the size is no multiple of the block), with transparency laid on white
// and the orientation applied as for the whole picture.
TEST_P(WebpScaledWhileDecoding, AveragesTheAreaEachPixelCovers) {
    const WebpScaleCase& c = GetParam();
    const QByteArray bytes = c.make();
    const Picture scaled = DecodeOtherFormatAtScale(bytes, PhotoFormat::Webp, c.scale, kMaxPixels);
    // The sizes must match before the means are worked out, since AreaMeans is asked for the
    // expected size and the samples are then paired by position.
    ASSERT_EQ(scaled.width, c.expectedWidth);
    ASSERT_EQ(scaled.height, c.expectedHeight);
    // Both pictures have already been turned and laid on white by the decoder, so their pixels can
    // be compared place by place.
    const std::vector<double> means = AreaMeans(
        DecodeOtherFormat(bytes, PhotoFormat::Webp, kMaxPixels), c.expectedWidth, c.expectedHeight);
    ASSERT_EQ(scaled.rgb.size(), means.size());
    // Only the largest difference is kept, so a failing case reports one number and not one line
    // per sample.
    double worst = 0;
    for (std::size_t i = 0; i < means.size(); ++i)
        worst = std::max(worst, std::abs(scaled.rgb[i] - means[i]));
    EXPECT_LE(worst, c.tolerance) << c.label;
}

// `width` and `height` are those of the result, after scaling and turning, not of the source.
WebpScaleCase Case(const char* label, std::function<QByteArray()> make, int scale, int width,
                   int height, double tolerance = 1.0) {
    return {label, std::move(make), scale, width, height, tolerance};
}

// Half of the picture transparent: a colour hidden under alpha 0 must not tint the white.
Raw HalfTransparent(int width, int height) {
    Raw raw{width, height, 4, 8, {}};
    // The left half is opaque red, the right half black with alpha 0. At a width of 32 the border
    // falls at column 16, a multiple of 4, so at scale 2 no new pixel mixes the two halves.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            raw.samples.insert(raw.samples.end(), {std::uint16_t(x < width / 2 ? 255 : 0), 0, 0,
                                                   std::uint16_t(x < width / 2 ? 255 : 0)});
    return raw;
}

// Sizes follow from dividing by 2 to the power of the scale and rounding up: 37 × 23 at scale 2 is
// 9.25 × 5.75, so 10 × 6. The lossy picture gets a wider tolerance of 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, WebpScaledWhileDecoding,
    testing::Values(
        Case(
            "lossless_even", [] { return EncodeWebp(Gradient(64, 32)); }, 2, 16, 8),
        Case(
            "lossless_cut_short", [] { return EncodeWebp(Gradient(37, 23)); }, 2, 10, 6),
        Case(
            "lossy_eighth", [] { return EncodeLossyWebp(Gradient(80, 48)); }, 3, 10, 6, 6.0),
        Case(
            "alpha_on_white", [] { return EncodeWebp(HalfTransparent(32, 16)); }, 2, 8, 4),
        Case(
            "turned_upright",
            [] {
                Extras e;
                // A quarter turn: 40 × 24 at scale 1 is 20 × 12, which comes out as 12 × 20.
                e.orientation = 6;
                return EncodeWebp(Gradient(40, 24), e);
            },
            1, 12, 20)),
    [](const testing::TestParamInfo<WebpScaleCase>& info) {
        return std::string(info.param.label);
    });

// A transparent half comes out white and the opaque half red, at the thumbnail's size.
TEST(WebpScaledWhileDecoding, TransparencyIsWhiteAndHiddenColourStaysHidden) {
    const Picture scaled = DecodeOtherFormatAtScale(EncodeWebp(HalfTransparent(32, 16)),
                                                    PhotoFormat::Webp, 2, kMaxPixels);
    // Fatal, because the lambda below takes a row to be 8 pixels long.
    ASSERT_EQ(scaled.width, 8);
    // Reads channel c of the pixel at (x, y).
    const auto at = [&](int x, int y, int c) { return int(scaled.rgb[(y * 8 + x) * 3 + c]); };
    EXPECT_EQ(at(1, 1, 0), 255);
    EXPECT_LE(at(1, 1, 1), 2);
    // Columns 0 to 3 are red and 4 to 7 white, so x = 1 and x = 6 lie clear of the border. Red is
    // 255 in both halves; green and blue tell them apart, and black showing through would lower
    // all three.
    EXPECT_EQ(at(6, 1, 0), 255);
    EXPECT_GE(at(6, 1, 1), 253);
    EXPECT_GE(at(6, 1, 2), 253);
}

// ---- Names ----

TEST(FormatOfName, TakesTheExtensionInAnyLetterCase) {
    // Only what follows the last dot counts: "n.jpg.webp" is WebP and "l.png.txt" is unknown. A
    // bare "png" has no extension, and the space after "m.tiff " makes it a different one.
    const std::pair<const char*, PhotoFormat> table[] = {
        {"a.jpg", PhotoFormat::Jpeg},      {"b.JPEG", PhotoFormat::Jpeg},
        {"c.Png", PhotoFormat::Png},       {"d.webp", PhotoFormat::Webp},
        {"e.GIF", PhotoFormat::Gif},       {"f.tif", PhotoFormat::Tiff},
        {"g.TiFF", PhotoFormat::Tiff},     {"h.heic", PhotoFormat::Heif},
        {"i.HEIF", PhotoFormat::Heif},     {"j.Avif", PhotoFormat::Avif},
        {"лето.png", PhotoFormat::Png},    {"k.bmp", PhotoFormat::Unknown},
        {"png", PhotoFormat::Unknown},     {"l.png.txt", PhotoFormat::Unknown},
        {"m.tiff ", PhotoFormat::Unknown}, {"n.jpg.webp", PhotoFormat::Webp},
    };
    // Compared as ints so that a failure prints the two values. The names are read as UTF-8
    // because one of them is in Cyrillic.
    for (const auto& [name, format] : table)
        EXPECT_EQ(int(FormatOfName(QString::fromUtf8(name))), int(format)) << name;
}

// Being recognised by name is not enough: HEIF and TIFF have extensions in the table above, yet
// give false here, as Unknown does.
TEST(BrowsersShow, OnlyTheFormatsEveryBrowserTakes) {
    EXPECT_TRUE(BrowsersShow(PhotoFormat::Jpeg));
    EXPECT_TRUE(BrowsersShow(PhotoFormat::Png));
    EXPECT_TRUE(BrowsersShow(PhotoFormat::Webp));
    EXPECT_TRUE(BrowsersShow(PhotoFormat::Gif));
    EXPECT_TRUE(BrowsersShow(PhotoFormat::Avif));
    EXPECT_FALSE(BrowsersShow(PhotoFormat::Heif));
    EXPECT_FALSE(BrowsersShow(PhotoFormat::Tiff));
    EXPECT_FALSE(BrowsersShow(PhotoFormat::Unknown));
}

}  // namespace
