// The thumbnails a run writes, byte for byte, against what plain libjpeg makes of the
// same photo with the settings a thumbnail is made with, written out here on their own:
// a changed setting (Huffman tables, sampling, the JFIF header, the DCT, the decoder's
// upsampling or smoothing, the progression) changes what every user gets.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "captiontable.h"
#include "galleryrun.h"
#include "jpegfixtures.h"
#include "qstringprint.h"
#include "recordingview.h"
#include "testfiles.h"

namespace brovanta {
namespace {

struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

// The photo decoded at 1/2^scale as a thumbnail decodes it: float DCT, fancy
// upsampling, block smoothing; a grey photo as 236 greys, dithered by libjpeg's one-pass
// quantizer (Floyd-Steinberg), then spread to RGB.
Decoded ReferenceDecode(const QByteArray& photo, int scale) {
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);  // a reference that cannot be made ends the test binary
    err.emit_message = [](j_common_ptr, int) {};  // a cut photo's warning is expected
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(photo.constData()),
                 static_cast<unsigned long>(photo.size()));
    jpeg_read_header(&d, TRUE);
    d.scale_num = 1;
    d.scale_denom = 1u << scale;
    d.dct_method = JDCT_FLOAT;
    d.do_fancy_upsampling = TRUE;
    d.do_block_smoothing = TRUE;
    const bool grey = d.jpeg_color_space == JCS_GRAYSCALE;
    if (grey) {
        d.out_color_space = JCS_GRAYSCALE;
        d.quantize_colors = TRUE;
        d.desired_number_of_colors = 236;
        d.two_pass_quantize = FALSE;
        d.dither_mode = JDITHER_FS;
    } else {
        d.out_color_space = JCS_RGB;
    }
    jpeg_start_decompress(&d);
    Decoded out;
    out.width = static_cast<int>(d.output_width);
    out.height = static_cast<int>(d.output_height);
    out.rgb.resize(std::size_t(out.width) * out.height * 3);
    std::vector<unsigned char> row(std::size_t(out.width) * d.output_components);
    while (d.output_scanline < d.output_height) {
        unsigned char* target = out.rgb.data() + std::size_t(d.output_scanline) * out.width * 3;
        JSAMPROW rows[1] = {grey ? row.data() : target};
        jpeg_read_scanlines(&d, rows, 1);
        if (grey)
            for (int x = 0; x < out.width; ++x)
                target[3 * x] = target[3 * x + 1] = target[3 * x + 2] = d.colormap[0][row[x]];
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return out;
}

// The picture encoded as a thumbnail is: YCbCr 4:2:0, a JFIF 1.01 header with a 1:1
// aspect ratio and no resolution, the standard Huffman tables, float DCT, quality with
// baseline quantization tables, no smoothing, no restarts, no other marker; libjpeg's
// simple progression for a photo of several scans.
QByteArray ReferenceEncode(const Decoded& picture, int quality, bool progressive) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(picture.width);
    c.image_height = static_cast<JDIMENSION>(picture.height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_colorspace(&c, JCS_YCbCr);
    c.comp_info[0].h_samp_factor = 2;
    c.comp_info[0].v_samp_factor = 2;
    for (int i = 1; i < 3; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    c.write_JFIF_header = TRUE;
    c.JFIF_major_version = 1;
    c.JFIF_minor_version = 1;
    c.density_unit = 0;
    c.X_density = 1;
    c.Y_density = 1;
    c.write_Adobe_marker = FALSE;
    c.optimize_coding = FALSE;  // libjpeg makes its own tables for a progressive file anyway
    c.arith_code = FALSE;
    c.smoothing_factor = 0;
    c.restart_interval = 0;
    c.restart_in_rows = 0;
    c.dct_method = JDCT_FLOAT;
    jpeg_set_quality(&c, quality, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW rows[1] = {const_cast<unsigned char*>(picture.rgb.data()) +
                            std::size_t(c.next_scanline) * picture.width * 3};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    QByteArray out(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

QByteArray ReferenceThumbnail(const QByteArray& photo, int scale, int quality, bool progressive) {
    return ReferenceEncode(ReferenceDecode(photo, scale), quality, progressive);
}

enum class Kind { Baseline, Progressive, Grey };

// Sizes that leave partial blocks at every scale; a gradient, so that the Huffman
// tables have varied data to code.
QByteArray Fixture(Kind kind) {
    return fixtures::MakePhoto({.width = 203,
                                .height = 157,
                                .grey = kind == Kind::Grey,
                                .progressive = kind == Kind::Progressive,
                                .quality = 90,
                                .pattern = fixtures::Pattern::Gradient});
}

std::string KindName(Kind kind) {
    switch (kind) {
        case Kind::Baseline:
            return "Baseline";
        case Kind::Progressive:
            return "Progressive";
        case Kind::Grey:
            return "Grey";
    }
    return {};
}

using BytesCase = std::tuple<Kind, int, int>;  // fixture, scale, quality

class ThumbnailBytes : public ::testing::TestWithParam<BytesCase> {};

// The main thumbnail and, one scale step finer, the twice-as-fine one.
TEST_P(ThumbnailBytes, AreWhatPlainLibjpegMakesWithTheThumbnailsSettings) {
    const auto [kind, scale, quality] = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray photo = Fixture(kind);
    ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("photo.jpg")), photo));
    RunInputs in;
    in.folder = QDir(dir.path());
    in.photoList << QStringLiteral("photo.jpg");
    in.thumbnailScale = scale;
    in.settings.NoHtml = true;
    in.settings.JpegQuality = quality;
    in.settings.HiDpiThumbnails = true;
    CaptionTable captions;
    RecordingView view;
    RunSnapshot snapshot;
    ASSERT_EQ(GenerateGallery(in, captions, view, snapshot, 1), RunEnd::Finished);
    ASSERT_TRUE(view.failures.isEmpty()) << view.failures.join(u'\n').toStdString();

    const bool progressive = kind == Kind::Progressive;
    EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("lowsrc/photo.jpg"))),
              ReferenceThumbnail(photo, scale, quality, progressive));
    if (scale > 0) {
        EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("lowsrc/2x/photo.jpg"))),
                  ReferenceThumbnail(photo, scale - 1, quality, progressive));
    }
}

INSTANTIATE_TEST_SUITE_P(FixturesScalesQualities, ThumbnailBytes,
                         ::testing::Combine(::testing::Values(Kind::Baseline, Kind::Progressive,
                                                              Kind::Grey),
                                            ::testing::Range(0, 4), ::testing::Values(1, 85, 100)),
                         [](const auto& info) {
                             return KindName(std::get<0>(info.param)) + "Scale" +
                                    std::to_string(std::get<1>(info.param)) + "Quality" +
                                    std::to_string(std::get<2>(info.param));
                         });

bool Near(const unsigned char* pixel, fixtures::Rgb colour, int tolerance) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(pixel[i]) - int(colour[i])) > tolerance) return false;
    return true;
}

// A download that stopped in the middle of the picture's data: libjpeg only warns, so
// the run says nothing and writes a thumbnail whose rows before the cut are the photo's
// and whose rows after it are what libjpeg puts in their place, flat mid-grey; no error
// ends the decode there, so no row is left to be whitened.
TEST(ThumbnailOfACutPhoto, KeepsTheRowsBeforeTheCutAndIsMidGreyAfterIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray photo =
        fixtures::CutInFirstScan(fixtures::MakePhoto({.width = 64, .height = 128}));
    ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("cut.jpg")), photo));
    RunInputs in;
    in.folder = QDir(dir.path());
    in.photoList << QStringLiteral("cut.jpg");
    in.thumbnailScale = 0;
    in.settings.NoHtml = true;
    in.settings.JpegQuality = 100;
    CaptionTable captions;
    RecordingView view;
    RunSnapshot snapshot;
    ASSERT_EQ(GenerateGallery(in, captions, view, snapshot, 1), RunEnd::Finished);
    EXPECT_TRUE(view.failures.isEmpty()) << view.failures.join(u'\n').toStdString();

    const QByteArray thumb = ReadBytes(dir.filePath(QStringLiteral("lowsrc/cut.jpg")));
    EXPECT_EQ(thumb, ReferenceThumbnail(photo, 0, 100, false));
    const Decoded picture = ReferenceDecode(thumb, 0);
    ASSERT_EQ(picture.width, 64);
    ASSERT_EQ(picture.height, 128);
    auto at = [&](int x, int y) { return picture.rgb.data() + (std::size_t(y) * 64 + x) * 3; };
    for (int y = 0; y < 32; y += 3) {  // the top half is cut about its middle
        SCOPED_TRACE(y);
        EXPECT_TRUE(Near(at(4, y), fixtures::kTopLeft, 6));
        EXPECT_TRUE(Near(at(59, y), fixtures::kTopRight, 6));
    }
    for (int y = 96; y < 128; y += 3) {
        SCOPED_TRACE(y);
        for (int x : {0, 31, 63}) EXPECT_TRUE(Near(at(x, y), {128, 128, 128}, 3)) << x;
    }
}

}  // namespace
}  // namespace brovanta
