#pragma once

// Photos in other formats made in memory by the same libraries' encoders, from pictures
// whose every sample the test knows.

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace brovanta::formats::test {

// A picture to encode: `channels` interleaved samples a pixel (1 grey or palette index,
// 2 grey and alpha, 3 RGB, 4 RGBA), each 8 or 16 bits as `bits` says.
struct Raw {
    int width = 0;
    int height = 0;
    int channels = 3;
    int bits = 8;
    std::vector<std::uint16_t> samples;
};

struct Rgb {
    std::uint8_t r, g, b;
};

// What to store beside the pixels.
struct Extras {
    int orientation = 0;       // EXIF orientation (PNG eXIf, WebP EXIF, TIFF tag); 0 none
    QByteArray icc;            // embedded ICC profile
    std::vector<Rgb> palette;  // palette picture: the samples are its indexes
    std::vector<std::uint8_t> paletteAlpha;  // PNG tRNS for the palette's first entries
    bool interlaced = false;                 // PNG Adam7
    bool associatedAlpha = false;            // TIFF alpha stored premultiplied
    bool minIsWhite = false;                 // TIFF grey with 0 as white
};

QByteArray EncodePng(const Raw& raw, const Extras& extras = {});
// Lossless, so the decoded samples are the stored ones.
QByteArray EncodeWebp(const Raw& raw, const Extras& extras = {});
// A lossy WebP, for the decoding's bytes from run to run.
QByteArray EncodeLossyWebp(const Raw& raw);
// An animation of the given frames (RGBA, all of `raw`'s size).
QByteArray EncodeAnimatedWebp(const std::vector<Raw>& frames);
QByteArray EncodeTiff(const Raw& raw, const Extras& extras = {});
// An 8-bit RGB picture as a HEIC (x265) or an AVIF (aom), at quality 90; empty when
// libheif has no encoder for the format.
QByteArray EncodeHeic(const Raw& raw);
QByteArray EncodeAvif(const Raw& raw);

// A GIF frame: indexes into the palette, placed on the screen at left/top.
struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> indexes;
    int transparent = -1;
    bool interlaced = false;
};
QByteArray EncodeGif(int screenWidth, int screenHeight, const std::vector<Rgb>& palette,
                     const std::vector<GifFrame>& frames);

// Headers of pictures far too large: a 100,000 × 100,000 PNG (its pixel data one empty
// chunk), a 16,384 × 16,384 lossless WebP, a 65,535 × 65,535 GIF screen, a 100,000 ×
// 100,000 TIFF.
QByteArray PngBomb();
QByteArray WebpBomb();
QByteArray GifBomb();
QByteArray TiffBomb();
// A PNG of that size whose pixel data is one empty chunk.
QByteArray PngHeaderOf(int width, int height);

// Files whose header understates their decode: a 16 × 16 TIFF held in one deflate tile of
// `tileSide` × `tileSide` (zeros, so the file stays small), and a HEIF photo whose every
// 'ispe' is made to say `width` × `height`, whatever its pictures are coded at.
QByteArray TiffInOneLargeTile(int tileSide);
QByteArray WithIspe(QByteArray heif, int width, int height);

// An ICC profile of Display P3 (its primaries, D65, the sRGB tone curve).
QByteArray DisplayP3Profile();
// A grey ICC profile with a straight (linear) tone curve.
QByteArray LinearGreyProfile();

}  // namespace brovanta::formats::test
