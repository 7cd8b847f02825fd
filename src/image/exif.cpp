/*
 * Finds the orientation in an EXIF payload by stepping over the six-byte header, choosing the byte
 * order from the TIFF mark and scanning the first IFD. Offsets count from the TIFF structure, not
 * the payload. Whatever cannot be read ends as 1, so callers need no error path.
 */
#include "exif.h"

namespace brovanta {
namespace {

constexpr std::size_t kExifHeader = 6;  // "Exif\0\0"
constexpr unsigned kOrientationTag = 0x0112;
constexpr unsigned kTypeShort = 3;

// Reads the TIFF structure's numbers in its own byte order.
class TiffReader {
public:
    TiffReader(const std::uint8_t* data, std::size_t size, bool bigEndian)
        : data_(data), size_(size), bigEndian_(bigEndian) {}

    // Subtracting only after the first test keeps the check from wrapping, as offset + length
    // might. U16 and U32 check nothing themselves, so this must come first.
    bool Fits(std::size_t offset, std::size_t length) const {
        return offset <= size_ && length <= size_ - offset;
    }
    unsigned U16(std::size_t at) const {
        return bigEndian_ ? (data_[at] << 8) | data_[at + 1] : data_[at] | (data_[at + 1] << 8);
    }
    std::uint32_t U32(std::size_t at) const {
        const std::uint32_t hi = U16(bigEndian_ ? at : at + 2);
        const std::uint32_t lo = U16(bigEndian_ ? at + 2 : at);
        return (hi << 16) | lo;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    bool bigEndian_;
};

}  // namespace

int ExifOrientation(const std::uint8_t* data, std::size_t size) {
    // The 8 bytes are the TIFF header, which makes the fixed reads at 0, 2 and 4 valid.
    if (data == nullptr || size < kExifHeader + 8) return 1;
    const std::uint8_t* tiff = data + kExifHeader;
    const std::size_t tiffSize = size - kExifHeader;
    bool bigEndian;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        bigEndian = false;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        bigEndian = true;
    else
        return 1;
    const TiffReader r(tiff, tiffSize, bigEndian);
    if (r.U16(2) != 42) return 1;

    // The orientation lives in the first IFD: a count, then 12-byte entries.
    const std::size_t ifd = r.U32(4);
    if (!r.Fits(ifd, 2)) return 1;
    const unsigned count = r.U16(ifd);
    for (unsigned i = 0; i < count; ++i) {
        const std::size_t entry = ifd + 2 + std::size_t{i} * 12;
        if (!r.Fits(entry, 12)) return 1;
        if (r.U16(entry) != kOrientationTag) continue;
        if (r.U16(entry + 2) != kTypeShort || r.U32(entry + 4) < 1) return 1;
        // Reading all four bytes with U32 would turn a big-endian 6 into 6 << 16.
        const unsigned value = r.U16(entry + 8);  // a short value sits first in the value field
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

}  // namespace brovanta
