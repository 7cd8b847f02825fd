#include <gtest/gtest.h>
#include <lcms2.h>
#include <libheif/heif.h>

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "failureof.h"
#include "formatdecoders.h"
#include "formatfixtures.h"
#include "orientation.h"
#include "qstringprint.h"
#include "testfiles.h"

namespace brovanta::formats {
namespace {

enum class Codec { Heic, Avif };

const char* CodecName(Codec codec) {
    return codec == Codec::Heic ? "HEIC" : "AVIF";
}

heif_compression_format CompressionOf(Codec codec) {
    return codec == Codec::Heic ? heif_compression_HEVC : heif_compression_AV1;
}

bool HaveEncoder(Codec codec) {
    return heif_have_encoder_for_format(CompressionOf(codec)) != 0;
}

// What a photo made for a test holds: an 8-bit picture (and alpha as a grey picture),
// written at `bitDepth` with the HEIF transforms of an EXIF orientation.
struct Recipe {
    Codec codec = Codec::Heic;
    Picture rgb;
    Picture alpha;  // empty for none; its red channel is the alpha
    int bitDepth = 8;
    int orientation = 1;
    QByteArray icc;
    heif_color_primaries primaries = heif_color_primaries_unspecified;  // for 'nclx'
};

heif_error Append(heif_context*, const void* data, size_t size, void* out) {
    static_cast<QByteArray*>(out)->append(static_cast<const char*>(data), qsizetype(size));
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

void Check(const heif_error& error) {
    ASSERT_EQ(error.code, heif_error_Ok) << error.message;
}

void Encode(const Recipe& r, QByteArray* out) {
    const int w = r.rgb.width, h = r.rgb.height;
    const bool alpha = !r.alpha.empty();
    const bool deep = r.bitDepth > 8;
    const heif_chroma chroma =
        deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
             : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    heif_image* image = nullptr;
    Check(heif_image_create(w, h, heif_colorspace_RGB, chroma, &image));
    Check(heif_image_add_plane(image, heif_channel_interleaved, w, h, r.bitDepth));
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    const int channels = alpha ? 4 : 3;
    const int top = (1 << r.bitDepth) - 1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < channels; ++c) {
                const std::size_t at = (std::size_t(y) * w + x) * 3;
                const int v8 = c < 3 ? r.rgb.rgb[at + c] : r.alpha.rgb[at];
                const int v = (v8 * top + 127) / 255;
                std::uint8_t* to = plane + std::size_t(y) * stride;
                if (deep) {
                    to[(x * channels + c) * 2] = std::uint8_t(v & 255);
                    to[(x * channels + c) * 2 + 1] = std::uint8_t(v >> 8);
                } else {
                    to[x * channels + c] = std::uint8_t(v);
                }
            }
        }
    }
    if (!r.icc.isEmpty())
        Check(heif_image_set_raw_color_profile(image, "prof", r.icc.constData(),
                                               std::size_t(r.icc.size())));

    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    Check(heif_context_get_encoder_for_format(context, CompressionOf(r.codec), &encoder));
    Check(heif_encoder_set_lossy_quality(encoder, 90));
    // aom takes ten bits only in 4:2:0 when libheif converts from RGB.
    if (r.codec == Codec::Avif) Check(heif_encoder_set_parameter(encoder, "chroma", "420"));
    heif_encoding_options* options = heif_encoding_options_alloc();
    heif_color_profile_nclx* nclx = nullptr;
    if (r.primaries != heif_color_primaries_unspecified) {
        nclx = heif_nclx_color_profile_alloc();
        Check(heif_nclx_color_profile_set_color_primaries(nclx, std::uint16_t(r.primaries)));
        Check(heif_nclx_color_profile_set_transfer_characteristics(
            nclx, heif_transfer_characteristic_IEC_61966_2_1));
        Check(heif_nclx_color_profile_set_matrix_coefficients(
            nclx, heif_matrix_coefficients_ITU_R_BT_601_6));
        nclx->full_range_flag = 1;
        // The box goes with the picture; libheif leaves it out by default.
        Check(heif_image_set_nclx_color_profile(image, nclx));
        options->output_nclx_profile = nclx;
        options->macOS_compatibility_workaround_no_nclx_profile = 0;
    }
    Check(heif_context_encode_image(context, image, encoder, options, nullptr));
    heif_writer writer{1, Append};
    out->clear();
    Check(heif_context_write(context, &writer, out));
    if (nclx) heif_nclx_color_profile_free(nclx);
    heif_encoding_options_free(options);
    heif_encoder_release(encoder);
    heif_context_free(context);
    heif_image_release(image);
}

// --- Rewriting a photo's boxes. The rewritten 'meta' goes after 'mdat' and a 'free' box
// of its old size takes its place, so that no coded data moves and 'iloc' stays right.

struct Boxed {
    QByteArray type;
    QByteArray body;
};

std::vector<Boxed> Split(const QByteArray& bytes) {
    std::vector<Boxed> boxes;
    qsizetype at = 0;
    while (at + 8 <= bytes.size()) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.constData() + at);
        const qsizetype size = qsizetype(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
        if (size < 8 || at + size > bytes.size()) break;
        boxes.push_back({bytes.mid(at + 4, 4), bytes.mid(at + 8, size - 8)});
        at += size;
    }
    return boxes;
}

QByteArray Be(std::uint32_t v, int bytes) {
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i) out.append(char(v >> (8 * i)));
    return out;
}

QByteArray BoxOf(const QByteArray& type, const QByteArray& body) {
    return Be(std::uint32_t(body.size() + 8), 4) + type + body;
}

// `photo` with each box inside its 'meta' passed through `rewrite(type, body)`.
template <class Rewrite>
QByteArray WithMeta(const QByteArray& photo, Rewrite rewrite) {
    QByteArray out;
    QByteArray meta;
    for (const Boxed& top : Split(photo)) {
        if (top.type != "meta") {
            out += BoxOf(top.type, top.body);
            continue;
        }
        out += BoxOf("free", QByteArray(top.body.size(), '\0'));
        meta = top.body.left(4);
        for (const Boxed& box : Split(top.body.mid(4))) meta += BoxOf(box.type, rewrite(box));
    }
    EXPECT_FALSE(meta.isEmpty()) << "the photo has no meta box";
    return out + BoxOf("meta", meta);
}

// The HEIF transforms that show a picture as the EXIF orientation of the same number
// does, in the order they apply: a turn anticlockwise in quarters ('irot'), then a mirror
// ('imir') as libheif reads and writes it: axis 1 swaps left and right, 0 top and bottom.
struct Transforms {
    int quartersAnticlockwise = 0;
    int mirrorAxis = -1;  // none
};

Transforms TransformsOf(int orientation) {
    switch (orientation) {
        case 2:
            return {0, 1};
        case 3:
            return {2, -1};
        case 4:
            return {0, 0};
        case 5:
            return {3, 1};
        case 6:
            return {3, -1};
        case 7:
            return {3, 0};
        case 8:
            return {1, -1};
        default:
            return {};
    }
}

// `photo` (made without transforms) with the transforms of `orientation` added as
// properties of each of its images: the picture and its alpha turn alike.
QByteArray WithTransforms(const QByteArray& photo, int orientation) {
    const Transforms t = TransformsOf(orientation);
    int properties = 0;
    for (const Boxed& top : Split(photo)) {
        if (top.type != "meta") continue;
        for (const Boxed& box : Split(top.body.mid(4))) {
            if (box.type == "iprp")
                for (const Boxed& in : Split(box.body))
                    if (in.type == "ipco") properties = int(Split(in.body).size());
        }
    }
    QByteArray added, associations;
    if (t.quartersAnticlockwise) {
        added += BoxOf("irot", Be(std::uint32_t(t.quartersAnticlockwise), 1));
        associations += Be(std::uint32_t(0x80 | ++properties), 1);
    }
    if (t.mirrorAxis >= 0) {
        added += BoxOf("imir", Be(std::uint32_t(t.mirrorAxis), 1));
        associations += Be(std::uint32_t(0x80 | ++properties), 1);
    }
    return WithMeta(photo, [&](const Boxed& box) {
        if (box.type != "iprp") return box.body;
        QByteArray iprp;
        for (const Boxed& in : Split(box.body)) {
            QByteArray body = in.body;
            if (in.type == "ipco") body += added;
            if (in.type == "ipma") {
                // Version 0, one byte an association.
                QByteArray rewritten = body.left(8);
                qsizetype at = 8;
                while (at + 3 <= body.size()) {
                    const int count = std::uint8_t(body[at + 2]);
                    const QByteArray list = body.mid(at + 3, count) + associations;
                    rewritten += body.mid(at, 2) + Be(std::uint32_t(list.size()), 1) + list;
                    at += 3 + count;
                }
                body = rewritten;
            }
            iprp += BoxOf(in.type, body);
        }
        return iprp;
    });
}

// libheif 1.15's aom encoder can't write ten bits (libaom aborts on an assertion), so a
// deep AVIF is made by avifenc (libavif) from a 16-bit PNG of the recipe.
QByteArray EncodeDeepAvif(const Recipe& r) {
    const bool alpha = !r.alpha.empty();
    test::Raw raw{r.rgb.width, r.rgb.height, alpha ? 4 : 3, 16, {}};
    raw.samples.reserve(std::size_t(raw.width) * raw.height * raw.channels);
    for (std::size_t at = 0; at < r.rgb.rgb.size(); at += 3) {
        for (int c = 0; c < 3; ++c) raw.samples.push_back(std::uint16_t(r.rgb.rgb[at + c] * 257));
        if (alpha) raw.samples.push_back(std::uint16_t(r.alpha.rgb[at] * 257));
    }
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("deep.png"));
    const QString avif = dir.filePath(QStringLiteral("deep.avif"));
    if (!WriteBytes(png, test::EncodePng(raw))) return {};
    QProcess avifenc;
    avifenc.start(QStringLiteral("avifenc"),
                  {QStringLiteral("--depth"), QStringLiteral("10"), QStringLiteral("--yuv"),
                   QStringLiteral("444"), QStringLiteral("--min"), QStringLiteral("0"),
                   QStringLiteral("--max"), QStringLiteral("4"), png, avif});
    if (!avifenc.waitForFinished(60000) || avifenc.exitCode() != 0) return {};
    return ReadBytes(avif);
}

bool HaveDeepAvifEncoder() {
    return !QStandardPaths::findExecutable(QStringLiteral("avifenc")).isEmpty();
}

QByteArray Made(const Recipe& r) {
    QByteArray out;
    if (r.codec == Codec::Avif && r.bitDepth > 8)
        out = EncodeDeepAvif(r);
    else
        Encode(r, &out);
    if (r.orientation != 1) out = WithTransforms(out, r.orientation);
    return out;
}

using Rgb = std::array<std::uint8_t, 3>;

// `width` × `height` in four blocks of one colour each: top left, top right, bottom left,
// bottom right.
Picture Blocks(int width, int height, const std::array<Rgb, 4>& colours) {
    Picture p;
    p.width = width;
    p.height = height;
    p.rgb.resize(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb& c = colours[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)];
            std::copy(c.begin(), c.end(), p.rgb.begin() + (std::ptrdiff_t(y) * width + x) * 3);
        }
    return p;
}

const std::array<Rgb, 4> kColours = {
    {{220, 40, 40}, {40, 200, 60}, {50, 60, 210}, {230, 230, 230}}};
const std::array<Rgb, 4> kAlphas = {{{255, 255, 255}, {128, 128, 128}, {0, 0, 0}, {64, 64, 64}}};

// Sample `channel` of the pixel at (x, y), brought to 0..255.
int Sample(const DecodedImage& d, int x, int y, int channel) {
    const std::size_t at = (std::size_t(y) * d.width + x) * d.channels + channel;
    if (d.bitsPerSample == 8) return d.pixels[at];
    std::uint16_t v;
    std::memcpy(&v, &d.pixels[at * 2], 2);
    return (v * 255 + 32767) / 65535;
}

// --- The table: each codec, plain, with alpha, at 10 bits, every orientation, a profile.

struct Row {
    std::string name;
    Codec codec;
    bool alpha = false;
    int bitDepth = 8;
    int orientation = 1;
    bool icc = false;
};

QByteArray SrgbProfileBytes() {
    cmsHPROFILE p = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(p, nullptr, &size);
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    cmsSaveProfileToMem(p, bytes.data(), &size);
    cmsCloseProfile(p);
    return bytes;
}

// The colour of each of the four blocks of `got` (sampled at the block's middle) is within
// `tolerance` of `want`'s there; `channel` 3 compares `got`'s alpha with `want`'s red.
void ExpectBlocks(const DecodedImage& got, const Picture& want, int tolerance, bool alpha = false) {
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    for (int qy = 0; qy < 2; ++qy) {
        for (int qx = 0; qx < 2; ++qx) {
            const int x = want.width / 4 + qx * want.width / 2;
            const int y = want.height / 4 + qy * want.height / 2;
            const std::size_t at = (std::size_t(y) * want.width + x) * 3;
            for (int c = alpha ? 3 : 0; c < (alpha ? 4 : 3); ++c)
                EXPECT_NEAR(Sample(got, x, y, c), want.rgb[at + (alpha ? 0 : c)], tolerance)
                    << "channel " << c << " at " << x << "," << y;
        }
    }
}

class HeifDecode : public ::testing::TestWithParam<Row> {};

// The photo stores the picture as it is and carries the HEIF transforms of an EXIF
// orientation. The decoder gives the picture as that EXIF orientation turns it, in its
// colours, with its alpha, depth and profile; the header gives the size as stored.
TEST_P(HeifDecode, GivesThePictureUprightWithItsColoursAlphaDepthAndProfile) {
    const Row row = GetParam();
    if (!HaveEncoder(row.codec)) GTEST_SKIP() << "no encoder for " << CodecName(row.codec);
    // Setup installs avifenc; where it is missing the row can't be made.
    if (row.codec == Codec::Avif && row.bitDepth > 8 && !HaveDeepAvifEncoder())
        GTEST_SKIP() << "no avifenc to write a 10-bit AVIF";
    Recipe recipe;
    recipe.codec = row.codec;
    recipe.rgb = Blocks(128, 64, kColours);
    if (row.alpha) recipe.alpha = Blocks(128, 64, kAlphas);
    recipe.bitDepth = row.bitDepth;
    recipe.orientation = row.orientation;
    if (row.icc) recipe.icc = SrgbProfileBytes();
    const QByteArray photo = Made(recipe);
    ASSERT_FALSE(photo.isEmpty());

    const std::optional<OtherFormatHeader> header = ReadHeifHeader(photo);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->size, QSize(128, 64));
    const Picture upright = Orient(recipe.rgb, row.orientation);

    const DecodedImage d = DecodeHeif(photo, 128 * 64);
    EXPECT_EQ(d.orientation, 1);
    EXPECT_EQ(d.channels, row.alpha ? 4 : 3);
    EXPECT_EQ(d.bitsPerSample, row.bitDepth > 8 ? 16 : 8);
    EXPECT_FALSE(d.alphaPremultiplied);
    EXPECT_EQ(d.pixels.size(),
              std::size_t(d.width) * d.height * d.channels * (d.bitsPerSample / 8));
    EXPECT_GE(header->decodingBytes, d.pixels.size() * 2);
    EXPECT_EQ(d.iccProfile, recipe.icc);
    ExpectBlocks(d, upright, 12);
    if (row.alpha) ExpectBlocks(d, Orient(recipe.alpha, row.orientation), 4, true);
    if (row.bitDepth > 8) {
        // Ten bits stretched to sixteen: the lightest block's samples are near 230 × 257,
        // not near 230 × 4.
        std::uint16_t most = 0;
        for (std::size_t i = 0; i + 1 < d.pixels.size(); i += 2) {
            std::uint16_t s;
            std::memcpy(&s, &d.pixels[i], 2);
            most = std::max(most, s);
        }
        EXPECT_GT(most, 220 * 257);
    }
}

// A picture one pixel larger than the limit is refused.
TEST(HeifLimits, APictureOverTheLimitIsRefused) {
    if (!HaveEncoder(Codec::Heic)) GTEST_SKIP() << "no HEIC encoder";
    Recipe r;
    r.rgb = Blocks(128, 64, kColours);
    const QByteArray photo = Made(r);
    const QString message = FailureOf([&] { DecodeHeif(photo, 128 * 64 - 1); });
    EXPECT_TRUE(message.contains(QStringLiteral("128"))) << message.toStdString();
}

std::vector<Row> Rows() {
    std::vector<Row> rows;
    for (const Codec codec : {Codec::Heic, Codec::Avif}) {
        const std::string name = CodecName(codec);
        rows.push_back({name + "_plain", codec});
        rows.push_back({name + "_alpha", codec, true});
        rows.push_back({name + "_10_bit", codec, false, 10});
        rows.push_back({name + "_10_bit_alpha", codec, true, 10});
        for (int o = 2; o <= 8; ++o)
            rows.push_back({name + "_orientation_" + std::to_string(o), codec, false, 8, o});
        rows.push_back({name + "_orientation_6_alpha_10_bit", codec, true, 10, 6});
        rows.push_back({name + "_icc_profile", codec, false, 8, 1, true});
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Photos, HeifDecode, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return info.param.name; });

// --- Colour given only as 'nclx' numbers.

// How far apart the strongest and weakest channel of `rgb` lie once its profile (none:
// sRGB) has brought it to sRGB.
int SpreadInSrgb(const QByteArray& profile, Rgb rgb) {
    if (profile.isEmpty()) return rgb[0] - std::min(rgb[1], rgb[2]);
    cmsHPROFILE from = cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size()));
    if (!from) return -1;
    cmsHPROFILE to = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t =
        cmsCreateTransform(from, TYPE_RGB_8, to, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    Rgb out{};
    cmsDoTransform(t, rgb.data(), out.data(), 1);
    cmsDeleteTransform(t);
    cmsCloseProfile(to);
    cmsCloseProfile(from);
    return out[0] - std::min(out[1], out[2]);
}

// sRGB's primaries (BT.709) need no profile; Display P3's and BT.2020's get one, so that
// the same numbers show more saturated in sRGB, BT.2020's the most, and grey stays grey.
TEST(HeifNclx, WideGamutPrimariesGetAProfileThatConvertsThem) {
    for (const Codec codec : {Codec::Heic, Codec::Avif}) {
        SCOPED_TRACE(CodecName(codec));
        if (!HaveEncoder(codec)) GTEST_SKIP() << "no encoder for " << CodecName(codec);
        auto profileFor = [codec](heif_color_primaries primaries) {
            Recipe r;
            r.codec = codec;
            r.rgb = Blocks(16, 16, kColours);
            r.primaries = primaries;
            return DecodeHeif(Made(r), 256).iccProfile;
        };
        const QByteArray srgb = profileFor(heif_color_primaries_ITU_R_BT_709_5);
        const QByteArray p3 = profileFor(heif_color_primaries_SMPTE_EG_432_1);
        const QByteArray bt2020 = profileFor(heif_color_primaries_ITU_R_BT_2020_2_and_2100_0);
        EXPECT_TRUE(srgb.isEmpty());
        ASSERT_FALSE(p3.isEmpty());
        ASSERT_FALSE(bt2020.isEmpty());
        const Rgb colour{180, 90, 70};
        EXPECT_GT(SpreadInSrgb(p3, colour), SpreadInSrgb(srgb, colour) + 5);
        EXPECT_GT(SpreadInSrgb(bt2020, colour), SpreadInSrgb(p3, colour) + 5);
        for (const QByteArray& profile : {p3, bt2020})
            EXPECT_LE(std::abs(SpreadInSrgb(profile, {128, 128, 128})), 2);
    }
}

// --- Bad input.

QByteArray PlainHeic() {
    Recipe r;
    r.rgb = Blocks(64, 64, kColours);
    return Made(r);
}

// Offset of the first `type` box's body in `bytes` (after its size, type and, for 'ispe',
// version and flags); -1 when there is none.
qsizetype BodyOf(const QByteArray& bytes, const char* type) {
    const qsizetype at = bytes.indexOf(type);
    return at < 0 ? -1 : at + 4;
}

QByteArray WithIspe(QByteArray photo, std::uint32_t width, std::uint32_t height) {
    const qsizetype body = BodyOf(photo, "ispe");
    if (body < 0) return {};
    for (int i = 0; i < 4; ++i) {
        photo[body + 4 + i] = char(width >> (24 - 8 * i));
        photo[body + 8 + i] = char(height >> (24 - 8 * i));
    }
    return photo;
}

struct BadRow {
    std::string name;
    QByteArray (*make)();
    bool headerReads;
    const char* saying;  // a piece of libheif's message
};

class HeifBadInput : public ::testing::TestWithParam<BadRow> {};

// A damaged file gives a Failure that says so in libheif's words, never a crash.
TEST_P(HeifBadInput, GivesAFailureWithLibheifsMessage) {
    if (!HaveEncoder(Codec::Heic)) GTEST_SKIP() << "no HEIC encoder";
    const QByteArray bytes = GetParam().make();
    EXPECT_EQ(ReadHeifHeader(bytes).has_value(), GetParam().headerReads);
    const QString message = FailureOf([&] { DecodeHeif(bytes, 1'000'000); });
    EXPECT_TRUE(message.contains(QStringLiteral("HEIF"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(GetParam().saying))) << message.toStdString();
}

QByteArray CodedDataZeroed() {
    QByteArray p = PlainHeic();
    const qsizetype from = p.indexOf("mdat") + 4;
    return p.replace(from, p.size() - from, QByteArray(p.size() - from, '\0'));
}

QByteArray RandomBytes() {
    QByteArray b(4000, Qt::Uninitialized);
    std::uint32_t s = 12345;
    for (char& c : b) c = char((s = s * 1103515245 + 12345) >> 24);
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Damaged, HeifBadInput,
    ::testing::Values(BadRow{"empty", [] { return QByteArray(); }, false, "ftyp"},
                      BadRow{"random_bytes", RandomBytes, false, "ftyp"},
                      BadRow{"cut_in_half", [] { return PlainHeic().left(PlainHeic().size() / 2); },
                             false, "meta"},
                      BadRow{"coded_data_cut_off",
                             [] {
                                 const QByteArray p = PlainHeic();
                                 return p.left(p.indexOf("mdat") + 4);
                             },
                             false, "outside of file"},
                      BadRow{"coded_data_zeroed", CodedDataZeroed, true, "NAL"},
                      BadRow{"side_beyond_libheifs_limit",
                             [] { return WithIspe(PlainHeic(), 100000, 100000); }, false,
                             "100000x100000"}),
    [](const auto& info) { return info.param.name; });

// A huge size in the header is refused before anything is decoded, with the size.
TEST(HeifLimits, AHugeDeclaredSizeIsRefusedWithTheSize) {
    if (!HaveEncoder(Codec::Heic)) GTEST_SKIP() << "no HEIC encoder";
    const QByteArray photo = WithIspe(PlainHeic(), 30000, 20000);
    const std::optional<OtherFormatHeader> header = ReadHeifHeader(photo);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->size, QSize(30000, 20000));
    EXPECT_GE(header->decodingBytes, 30000ull * 20000 * 3);
    const QString message = FailureOf([&] { DecodeHeif(photo, 100'000'000); });
    EXPECT_TRUE(message.contains(QStringLiteral("30000"))) << message.toStdString();
}

// --- Where a HEIC's picture size is coded. libheif takes the picture its decoder makes
// whatever 'ispe' says, and the decoder reads the size from the parameter sets in 'hvcC'
// and at the start of the coded data alike.

std::uint32_t BeAt(const QByteArray& b, qsizetype at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | std::uint8_t(b[at + i]);
    return v;
}

// `photo` (one coded image, as libheif writes it) with the SPS and PPS of its 'hvcC' moved
// to the start of its coded data, which is copied into an 'mdat' of its own after the
// first: only 'hvcC' and 'iloc' change.
QByteArray ParameterSetsInData(const QByteArray& photo) {
    std::vector<Boxed> top = Split(photo);
    QByteArray before;  // the boxes before 'meta', and the coded data's 'mdat'
    QByteArray metaBody, data, moved;
    int lengthBytes = 4;
    for (const Boxed& box : top) {
        if (box.type == "meta") metaBody = box.body;
    }
    // The parameter sets out of 'hvcC', in their order.
    const auto rewriteHvcC = [&](QByteArray hvcC) {
        lengthBytes = (std::uint8_t(hvcC[21]) & 3) + 1;
        QByteArray kept = hvcC.left(22);
        const int arrays = std::uint8_t(hvcC[22]);
        qsizetype at = 23;
        int keptArrays = 0;
        QByteArray keptBody;
        for (int a = 0; a < arrays; ++a) {
            const int type = std::uint8_t(hvcC[at]) & 0x3F;
            const int count = int(BeAt(hvcC, at + 1, 2));
            const qsizetype from = at;
            at += 3;
            for (int k = 0; k < count; ++k) {
                const int length = int(BeAt(hvcC, at, 2));
                if (type == 33 || type == 34)
                    moved += Be(std::uint32_t(length), lengthBytes) + hvcC.mid(at + 2, length);
                at += 2 + length;
            }
            if (type != 33 && type != 34) {
                keptBody += hvcC.mid(from, at - from);
                ++keptArrays;
            }
        }
        return kept + char(keptArrays) + keptBody;
    };
    QByteArray newMeta = metaBody.left(4);
    QByteArray iloc;
    for (const Boxed& box : Split(metaBody.mid(4))) {
        if (box.type == "iprp") {
            QByteArray iprp;
            for (const Boxed& inner : Split(box.body)) {
                if (inner.type != "ipco") {
                    iprp += BoxOf(inner.type, inner.body);
                    continue;
                }
                QByteArray ipco;
                for (const Boxed& property : Split(inner.body))
                    ipco +=
                        BoxOf(property.type,
                              property.type == "hvcC" ? rewriteHvcC(property.body) : property.body);
                iprp += BoxOf("ipco", ipco);
            }
            newMeta += BoxOf("iprp", iprp);
        } else if (box.type == "iloc") {
            newMeta += BoxOf("ILOC", box.body);  // put right below, once its offset is known
        } else {
            newMeta += BoxOf(box.type, box.body);
        }
    }
    for (const Boxed& box : top)
        if (box.type != "meta") before += BoxOf(box.type, box.body);
    // 'iloc' as libheif writes it: version 0, 4-byte offsets, lengths and base offsets,
    // one item of one extent.
    const qsizetype ilocAt = newMeta.indexOf("ILOC") - 4;
    QByteArray ilocBody = newMeta.mid(ilocAt + 8, qsizetype(BeAt(newMeta, ilocAt, 4)) - 8);
    EXPECT_EQ(ilocBody.mid(4, 4), QByteArray("\x44\x40\x00\x01", 4))
        << "an iloc this can't rewrite";
    const std::uint32_t offset = BeAt(ilocBody, 12, 4) + BeAt(ilocBody, 18, 4);
    data = moved + photo.mid(offset, BeAt(ilocBody, 22, 4));
    ilocBody.replace(12, 4, Be(std::uint32_t(before.size() + 8), 4));
    ilocBody.replace(18, 4, Be(0, 4));
    ilocBody.replace(22, 4, Be(std::uint32_t(data.size()), 4));
    newMeta.replace(ilocAt, qsizetype(BeAt(newMeta, ilocAt, 4)), BoxOf("iloc", ilocBody));
    return before + BoxOf("mdat", data) + BoxOf("meta", newMeta);
}

// A picture coded larger than its 'ispe' says is refused before it is decoded, its sizes
// named, whether the parameter sets that say so are in 'hvcC' or in the coded data; the
// header gives no cost to go by. The same photo with its 'ispe' right decodes.
TEST(HeifCodedSize, LargerThanItsIspeIsRefusedWhereverItsParameterSetsAre) {
    if (!HaveEncoder(Codec::Heic)) GTEST_SKIP() << "no HEIC encoder";
    Recipe r;
    r.rgb = Blocks(256, 192, kColours);
    const QByteArray plain = Made(r);
    for (const bool inData : {false, true}) {
        SCOPED_TRACE(inData ? "parameter sets in the data" : "parameter sets in hvcC");
        const QByteArray photo = inData ? ParameterSetsInData(plain) : plain;
        const DecodedImage whole = DecodeHeif(photo, 1'000'000);
        EXPECT_EQ(whole.width, 256);
        EXPECT_EQ(whole.height, 192);
        const QByteArray small = WithIspe(photo, 64, 48);
        EXPECT_FALSE(ReadHeifHeader(small).has_value());
        const QString message = FailureOf([&] { DecodeHeif(small, 1'000'000); });
        EXPECT_TRUE(message.contains(QStringLiteral("256 × 192"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("64 × 48"))) << message.toStdString();
        // Within one coding block of its 'ispe', as a coded picture may be.
        EXPECT_NO_THROW(DecodeHeif(WithIspe(photo, 256 - 60, 192 - 60), 1'000'000));
    }
}

// --- Grids. A photo of a size the encoder can't code exactly is written as a grid of one
// tile (item 2, a grid of item 1); its boxes are rewritten here to name more tiles or a
// larger canvas.

// The one-tile grid photo with its grid data and tile list replaced: `tiles` references
// from the grid to `tile` (item 1, or 2 for the grid itself) and a canvas of `width` ×
// `height` in `rows` × `columns`.
QByteArray Regridded(int rows, int columns, std::uint16_t width, std::uint16_t height, int tiles,
                     std::uint16_t tile = 1) {
    Recipe r;
    r.rgb = Blocks(63, 31, kColours);
    return WithMeta(Made(r), [&](const Boxed& box) {
        if (box.type == "idat") {
            // Sides of 16 bits: the data stays the 8 bytes 'iloc' gives it.
            return Be(0, 2) + Be(std::uint32_t(rows - 1), 1) + Be(std::uint32_t(columns - 1), 1) +
                   Be(width, 2) + Be(height, 2);
        }
        if (box.type == "iref") {
            QByteArray reference = Be(2, 2) + Be(std::uint32_t(tiles), 2);
            for (int i = 0; i < tiles; ++i) reference += Be(tile, 2);
            return Be(0, 4) + BoxOf("dimg", reference);
        }
        return box.body;
    });
}

// The same grid rewritten with its single tile shows the rewriting keeps a good photo.
TEST(HeifGrid, AGridOfFewTilesDecodesAtItsCanvasSize) {
    if (!HaveEncoder(Codec::Heic)) GTEST_SKIP() << "no HEIC encoder";
    const DecodedImage one = DecodeHeif(Regridded(1, 1, 63, 31, 1), 10'000);
    EXPECT_EQ(one.width, 63);
    EXPECT_EQ(one.height, 31);
    const DecodedImage four = DecodeHeif(Regridded(2, 2, 120, 100, 4), 100'000);
    EXPECT_EQ(four.width, 120);
    EXPECT_EQ(four.height, 100);
}

struct GridRow {
    std::string name;
    int rows, columns;
    std::uint16_t width, height;
    int tiles;
    std::uint16_t tile;
    const char* saying;  // a piece of the failure's message
};

class HeifGridBomb : public ::testing::TestWithParam<GridRow> {};

// A grid of thousands of tiles (the same tile named over and over: a file of a few
// kilobytes), a canvas far larger than the photo's stated size, or a grid made of itself
// is refused before its tiles are decoded.
TEST_P(HeifGridBomb, IsRefusedBeforeItsTilesAreDecoded) {
    if (!HaveEncoder(Codec::Heic)) GTEST_SKIP() << "no HEIC encoder";
    const GridRow g = GetParam();
    const QByteArray photo = Regridded(g.rows, g.columns, g.width, g.height, g.tiles, g.tile);
    ASSERT_TRUE(ReadHeifHeader(photo));
    EXPECT_GE(ReadHeifHeader(photo)->decodingBytes, std::uint64_t(g.width) * g.height * 3);
    const QString message = FailureOf([&] { DecodeHeif(photo, 100'000'000); });
    EXPECT_TRUE(message.contains(QString::fromUtf8(g.saying))) << message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Grids, HeifGridBomb,
    ::testing::Values(GridRow{"tiles_4096", 64, 64, 4096, 4096, 64 * 64, 1, "1024"},
                      GridRow{"tiles_1089", 33, 33, 2112, 2112, 33 * 33, 1, "1024"},
                      GridRow{"canvas_of_30000_by_20000", 1, 1, 30000, 20000, 1, 1, "30000"},
                      GridRow{"canvas_of_65535_by_65535", 1, 1, 65535, 65535, 1, 1, "65535"},
                      GridRow{"grid_of_itself", 1, 1, 63, 31, 1, 2, "HEIF"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace brovanta::formats
