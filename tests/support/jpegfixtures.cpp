/*
 * Encodes test photos in memory with libjpeg and takes JPEG bytes apart again. A recipe goes
 * through MakePhoto, which paints it row by row; ListSegments then walks the resulting markers,
 * and the functions that inspect, cut or patch a JPEG work from the offsets it returns. The ones
 * that alter a photo work on a copy, so the caller's bytes stay as they were.
 */
#include "jpegfixtures.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <QFile>
#include <algorithm>
#include <cstdlib>

namespace brovanta::fixtures {
namespace {

// The gradient climbs from 0 at the left edge to 255 at the right, with y % 3 added so
// neighbouring rows differ. At width 101, x 50, y 2 gives 127 + 2 = 129, so the pixel is {129,
// 129, 126}. The max keeps a one-pixel-wide photo from dividing by zero, and % 256 wraps 256 and
// 257 at the right edge to 0 and 1.
Rgb PixelAt(const PhotoRecipe& recipe, int x, int y) {
    if (recipe.pattern == Pattern::Gradient) {
        const int v = (x * 255 / std::max(1, recipe.width - 1) + (y % 3)) % 256;
        const auto g = static_cast<std::uint8_t>(v);
        return {g, g, static_cast<std::uint8_t>(255 - v)};
    }
    // With an odd size the middle column and row belong to the right and bottom: width 5 splits
    // into columns 0-1 and 2-4.
    const bool right = x >= recipe.width / 2;
    const bool bottom = y >= recipe.height / 2;
    return bottom ? (right ? kBottomRight : kBottomLeft) : (right ? kTopRight : kTopLeft);
}

std::uint8_t GreyAt(const PhotoRecipe& recipe, int x, int y) {
    if (recipe.pattern == Pattern::Gradient)
        return static_cast<std::uint8_t>((x * 255 / std::max(1, recipe.width - 1) + (y % 3)) % 256);
    // Indexes run top left 0, top right 1, bottom left 2, bottom right 3; kGreyQuadrants has to
    // keep that order.
    const int quadrant = (y >= recipe.height / 2 ? 2 : 0) + (x >= recipe.width / 2 ? 1 : 0);
    return kGreyQuadrants[quadrant];
}

// "Exif\0\0", then a TIFF structure whose first IFD holds a make and the orientation.
std::vector<std::uint8_t> ExifWithOrientation(int orientation, bool bigEndian) {
    std::vector<std::uint8_t> d = {'E', 'x', 'i', 'f', 0, 0};
    auto u16 = [&](unsigned v) {
        if (bigEndian) {
            d.push_back(static_cast<std::uint8_t>(v >> 8));
            d.push_back(static_cast<std::uint8_t>(v));
        } else {
            d.push_back(static_cast<std::uint8_t>(v));
            d.push_back(static_cast<std::uint8_t>(v >> 8));
        }
    };
    // Both halves go through u16, so the byte order is decided there and here only the order of
    // the halves changes: 8 becomes 00 00 00 08 or 08 00 00 00.
    auto u32 = [&](std::uint32_t v) {
        if (bigEndian) {
            u16(v >> 16);
            u16(v & 0xFFFF);
        } else {
            u16(v & 0xFFFF);
            u16(v >> 16);
        }
    };
    d.push_back(bigEndian ? 'M' : 'I');
    d.push_back(bigEndian ? 'M' : 'I');
    u16(42);
    u32(8);       // first IFD right after the header
    u16(2);       // two entries
    // TIFF wants entries in ascending tag order, so Make stays ahead of Orientation.
    u16(0x010F);  // Make, ASCII, 4 bytes held in the entry itself
    u16(2);
    u32(4);
    d.insert(d.end(), {'T', 'S', 'T', 0});
    u16(0x0112);  // Orientation, SHORT, 1 value
    u16(3);
    u32(1);
    // A SHORT fills the first two bytes of the four-byte value field in either byte order; the
    // zero after it is padding.
    u16(static_cast<unsigned>(orientation));
    u16(0);
    u32(0);  // no next IFD
    return d;
}

}  // namespace

QByteArray MakePhoto(const PhotoRecipe& recipe) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);  // a fixture that cannot be made ends the test binary
    jpeg_create_compress(&c);
    // Starting from null and 0 makes libjpeg allocate the buffer itself with malloc, which is why
    // it is released with std::free below.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(recipe.width);
    c.image_height = static_cast<JDIMENSION>(recipe.height);
    c.input_components = recipe.cmyk ? 4 : recipe.grey ? 1 : 3;
    c.in_color_space = recipe.cmyk ? JCS_CMYK : recipe.grey ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; they also reset
    // quality, scan script and arithmetic coding, so those follow.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, recipe.quality, TRUE);
    if (recipe.progressive) jpeg_simple_progression(&c);
    c.arith_code = recipe.arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&c, TRUE);
    // Extra markers may be written only between jpeg_start_compress and the first scanline.
    // Orientation 0 leaves the EXIF segment out altogether.
    if (recipe.orientation != 0) {
        const auto exif = ExifWithOrientation(recipe.orientation, recipe.exifBigEndian);
        jpeg_write_marker(&c, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
    }
    static const char kComment[] = "test fixture";
    jpeg_write_marker(&c, JPEG_COM, reinterpret_cast<const JOCTET*>(kComment), sizeof kComment - 1);

    std::vector<std::uint8_t> row(std::size_t(recipe.width) * c.input_components);
    while (c.next_scanline < c.image_height) {
        const int y = static_cast<int>(c.next_scanline);
        for (int x = 0; x < recipe.width; ++x) {
            if (recipe.cmyk) {
                // Inverted CMYK with K at full: the ink values are the RGB values.
                const Rgb p = PixelAt(recipe, x, y);
                std::copy(p.begin(), p.end(), row.begin() + 4 * x);
                row[4 * x + 3] = 255;
            } else if (recipe.grey) {
                row[x] = GreyAt(recipe, x, y);
            } else {
                const Rgb p = PixelAt(recipe, x, y);
                std::copy(p.begin(), p.end(), row.begin() + 3 * x);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        // This call advances next_scanline, which is what ends the loop.
        jpeg_write_scanlines(&c, rows, 1);
    }
    // The buffer may move while it grows; its final address and size are stored only when
    // compression finishes, so they are read after this.
    jpeg_finish_compress(&c);
    QByteArray out(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

std::vector<Segment> ListSegments(const QByteArray& jpeg) {
    std::vector<Segment> segments;
    const auto* d = reinterpret_cast<const std::uint8_t*>(jpeg.constData());
    const qsizetype n = jpeg.size();
    qsizetype at = 0;
    while (at + 1 < n) {
        if (d[at] != 0xFF) {  // entropy-coded data: skip to the next real marker
            ++at;
            continue;
        }
        const int marker = d[at + 1];
        if (marker == 0x00 || marker == 0xFF || (marker >= 0xD0 && marker <= 0xD7)) {
            // Moving one byte, not two, matters for fill: in FF FF D9 the next pass starts at the
            // second FF and finds the end marker.
            ++at;  // a stuffed byte, fill, or a restart marker inside the data
            continue;
        }
        // The length counts the two marker bytes as well, so a length field of 16 gives 18. Start
        // and end markers have no such field and stay at 2. For a scan it covers the header alone;
        // the loop above steps through the data that follows.
        Segment s{marker, at, 2};
        if (marker != 0xD8 && marker != 0xD9 && at + 3 < n)
            s.length = 2 + ((d[at + 2] << 8) | d[at + 3]);
        segments.push_back(s);
        if (marker == 0xD9) break;
        at += s.length;
    }
    return segments;
}

bool HasMarker(const QByteArray& jpeg, int marker) {
    return CountMarkers(jpeg, marker) > 0;
}

int CountMarkers(const QByteArray& jpeg, int marker) {
    int count = 0;
    for (const Segment& s : ListSegments(jpeg)) count += s.marker == marker;
    return count;
}

Frame ReadFrame(const QByteArray& jpeg) {
    const auto* d = reinterpret_cast<const std::uint8_t*>(jpeg.constData());
    for (const Segment& s : ListSegments(jpeg)) {
        // C4, C8 and CC lie in the frame range but are not frame headers: Huffman tables, a
        // reserved code and arithmetic conditioning.
        const bool sof = s.marker >= 0xC0 && s.marker <= 0xCF && s.marker != 0xC4 &&
                         s.marker != 0xC8 && s.marker != 0xCC;
        if (!sof || s.offset + 10 > jpeg.size()) continue;
        const std::uint8_t* p = d + s.offset;
        // The header stores height before width, hence the swapped offsets.
        return {s.marker, (p[7] << 8) | p[8], (p[5] << 8) | p[6], p[9]};
    }
    return {};
}

std::vector<int> QuantTablePrecisions(const QByteArray& jpeg) {
    std::vector<int> precisions;
    const auto* d = reinterpret_cast<const std::uint8_t*>(jpeg.constData());
    for (const Segment& s : ListSegments(jpeg)) {
        if (s.marker != 0xDB) continue;
        qsizetype at = s.offset + 4;  // a DQT segment may hold several tables
        // In a truncated file the declared length can run past the data, so the end is clamped.
        const qsizetype end = std::min(s.offset + s.length, jpeg.size());
        while (at < end) {
            const int precision = d[at] >> 4;
            precisions.push_back(precision);
            // One byte of precision and table id, then 64 entries of one or two bytes. Two 8-bit
            // tables start at offsets 4 and 69 of a 134-byte segment.
            at += 1 + (precision ? 128 : 64);
        }
    }
    return precisions;
}

QByteArray WithRepeatedLastScan(const QByteArray& jpeg, int copies) {
    const auto segments = ListSegments(jpeg);
    // Without an end marker the copies go at the very end.
    qsizetype lastScan = -1, eoi = jpeg.size();
    for (const Segment& s : segments) {
        if (s.marker == 0xDA) lastScan = s.offset;
        if (s.marker == 0xD9) eoi = s.offset;
    }
    if (lastScan < 0) return jpeg;
    // Runs from the scan's header to the end marker, so each copy is a complete scan; 10 scans and
    // 3 copies make 13.
    const QByteArray scan = jpeg.mid(lastScan, eoi - lastScan);
    QByteArray out = jpeg.left(eoi);
    for (int i = 0; i < copies; ++i) out += scan;
    out += jpeg.mid(eoi);
    return out;
}

QByteArray CutInFirstScan(const QByteArray& jpeg) {
    const auto segments = ListSegments(jpeg);
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
        if (segments[i].marker != 0xDA) continue;
        const qsizetype dataStart = segments[i].offset + segments[i].length;
        // Keeps half of the scan's data: if it starts at 600 and the next segment at 1000, the
        // result is 800 bytes long.
        return jpeg.left(dataStart + (segments[i + 1].offset - dataStart) / 2);
    }
    return jpeg.left(jpeg.size() / 2);
}

QByteArray damagedPhoto(int width, int height) {
    PhotoRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.progressive = true;
    QByteArray photo = MakePhoto(recipe);
    qsizetype lastScan = -1;
    for (const Segment& s : ListSegments(photo))
        if (s.marker == 0xDA) lastScan = s.offset;
    // FF DA, length (2), component count (1), two bytes a component, then Ss: past 63.
    const int components = static_cast<unsigned char>(photo[lastScan + 4]);
    // Only the last scan is spoilt, so the scans before it remain decodable. With one component
    // the byte changed is at offset 7.
    photo[lastScan + 5 + 2 * components] = 70;
    return photo;
}

// Rewrites only the size in the first C0, C1 or C2 frame header, leaving the scan data alone, so a
// few bytes can claim a huge picture. Other frame types come back unchanged. Each side keeps 16
// bits: 40000 is stored as 9C 40.
QByteArray WithDimensions(const QByteArray& jpeg, int width, int height) {
    QByteArray out = jpeg;
    for (const Segment& s : ListSegments(jpeg)) {
        if (s.marker >= 0xC0 && s.marker <= 0xC2) {
            // FF Cn, length (2), precision (1), height (2), width (2)
            out[s.offset + 5] = static_cast<char>(height >> 8);
            out[s.offset + 6] = static_cast<char>(height & 0xFF);
            out[s.offset + 7] = static_cast<char>(width >> 8);
            out[s.offset + 8] = static_cast<char>(width & 0xFF);
            break;
        }
    }
    return out;
}

// An existing file is emptied on opening, even if the write then falls short; a partial write
// counts as failure.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

}  // namespace brovanta::fixtures
