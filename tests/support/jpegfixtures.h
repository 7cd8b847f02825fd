#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace brovanta::fixtures {

using Rgb = std::array<std::uint8_t, 3>;

// A colour photo shows four quadrants in these colours, so that a test can tell which
// way up a picture is; a grey photo shows the same quadrants in four grey levels.
inline constexpr Rgb kTopLeft{220, 40, 40};       // red
inline constexpr Rgb kTopRight{40, 200, 60};      // green
inline constexpr Rgb kBottomLeft{40, 60, 220};    // blue
inline constexpr Rgb kBottomRight{230, 220, 40};  // yellow
inline constexpr std::array<std::uint8_t, 4> kGreyQuadrants{40, 100, 160, 220};

enum class Pattern {
    Quadrants,  // the four quadrants above
    Gradient,   // a left-to-right ramp over all 256 levels, with a little vertical ripple
};

struct PhotoRecipe {
    int width = 64;
    int height = 48;
    bool grey = false;
    bool progressive = false;
    int orientation = 0;  // the EXIF orientation tag to write; 0 writes no EXIF marker
    bool exifBigEndian = false;
    int quality = 95;
    Pattern pattern = Pattern::Quadrants;
    bool cmyk = false;        // four components with an Adobe marker, stored inverted as Adobe does
    bool arithmetic = false;  // arithmetic coding in place of Huffman tables
};

// A JPEG photo made in memory; it carries a comment marker and, when asked, an EXIF
// APP1 marker with an orientation tag.
QByteArray MakePhoto(const PhotoRecipe& recipe);

// One marker segment of a JPEG file: the marker's second byte (0xD8 for SOI, 0xC0
// for SOF0, 0xDA for SOS ...), where its 0xFF stands, and its length in bytes with the
// marker but without the entropy-coded data that follows an SOS.
struct Segment {
    int marker = 0;
    qsizetype offset = 0;
    qsizetype length = 0;
};

// The file's marker segments in order, entropy-coded data skipped. Stops at EOI or at
// the end of the data.
std::vector<Segment> ListSegments(const QByteArray& jpeg);
bool HasMarker(const QByteArray& jpeg, int marker);

// What the first frame header (SOF0..SOF15) says; marker 0 when there is none.
struct Frame {
    int marker = 0;
    int width = 0;
    int height = 0;
    int components = 0;
};
Frame ReadFrame(const QByteArray& jpeg);

// The precision (0: 8-bit, 1: 16-bit) of every quantization table the file defines.
std::vector<int> QuantTablePrecisions(const QByteArray& jpeg);
int CountMarkers(const QByteArray& jpeg, int marker);

// The photo with its last scan repeated `copies` more times before EOI: libjpeg warns
// about the bogus progression but decodes each scan again.
QByteArray WithRepeatedLastScan(const QByteArray& jpeg, int copies);

// The photo cut off in the middle of the entropy-coded data of its first scan, as a
// download that stopped early leaves it.
QByteArray CutInFirstScan(const QByteArray& jpeg);

// A damaged photo: a progressive photo whose last scan asks for a coefficient that does
// not exist. Its headers read and its size is known; its data fails while decoding,
// before any row comes out.
QByteArray damagedPhoto(int width, int height);

// The photo with the width and height in its frame header replaced.
QByteArray WithDimensions(const QByteArray& jpeg, int width, int height);

// Writes a file, replacing it; false when it cannot.
bool WriteFile(const QString& path, const QByteArray& bytes);

}  // namespace brovanta::fixtures
