/*
 * Builds small EXIF blocks byte by byte and checks the orientation ExifOrientation reads from
 * them. Exif lays down the header and directory, OrientationEntry supplies an entry for it, and
 * Orientation passes the bytes on as pointer and length. Whole blocks must give their value,
 * broken ones 1, and randomly damaged ones something in 1..8.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "exif.h"

namespace brovanta {
namespace {

using Bytes = std::vector<std::uint8_t>;

// "Exif\0\0", a little-endian TIFF header and one IFD at `ifd` holding `entries`.
Bytes Exif(std::uint32_t ifd, std::uint16_t count, const Bytes& entries) {
    Bytes d = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0};
    // The offset counts from the TIFF header, which starts at byte 6. With 8 the directory follows
    // directly at byte 14; with 40 the loop below pads up to byte 46.
    for (int i = 0; i < 4; ++i) d.push_back(static_cast<std::uint8_t>(ifd >> (8 * i)));
    while (d.size() < 6 + ifd) d.push_back(0);
    // The count is written as given, whatever entries holds, so that a test can claim more entries
    // than there are.
    d.push_back(static_cast<std::uint8_t>(count));
    d.push_back(static_cast<std::uint8_t>(count >> 8));
    d.insert(d.end(), entries.begin(), entries.end());
    return d;
}

Bytes OrientationEntry(std::uint16_t type, std::uint16_t value) {
    return {0x12,
            0x01,
            static_cast<std::uint8_t>(type),
            0,
            1,
            0,
            0,
            0,
            static_cast<std::uint8_t>(value),
            static_cast<std::uint8_t>(value >> 8),
            0,
            0};
}

int Orientation(const Bytes& d) {
    return ExifOrientation(d.data(), d.size());
}

TEST(ExifOrientation, ReadsTheTagFromTheFirstIfd) {
    EXPECT_EQ(Orientation(Exif(8, 1, OrientationEntry(3, 6))), 6);
    EXPECT_EQ(Orientation(Exif(40, 1, OrientationEntry(3, 8))), 8);  // the IFD further on
}

TEST(ExifOrientation, DamagedOrHostileDataMeansUpright) {
    EXPECT_EQ(ExifOrientation(nullptr, 0), 1);
    EXPECT_EQ(Orientation({'E', 'x', 'i', 'f', 0, 0}), 1);
    EXPECT_EQ(Orientation(Exif(8, 1, OrientationEntry(4, 6))), 1);  // not a SHORT
    EXPECT_EQ(Orientation(Exif(8, 1, OrientationEntry(3, 0))), 1);  // out of range
    EXPECT_EQ(Orientation(Exif(8, 1, OrientationEntry(3, 9))), 1);
    EXPECT_EQ(Orientation(Exif(8, 60000, OrientationEntry(3, 3))), 3);  // found before the end
    EXPECT_EQ(Orientation(Exif(8, 60000, {})), 1);  // the count runs past the data

    Bytes farIfd = Exif(8, 1, OrientationEntry(3, 6));
    // Bytes 10 to 13 are the directory offset, here 0xFFFFFFF0: adding 16 to it in 32 bits would
    // wrap to 0.
    farIfd[10] = 0xF0, farIfd[11] = 0xFF, farIfd[12] = 0xFF, farIfd[13] = 0xFF;  // IFD far out
    EXPECT_EQ(Orientation(farIfd), 1);
    Bytes wrongMagic = Exif(8, 1, OrientationEntry(3, 6));
    wrongMagic[8] = 43;
    EXPECT_EQ(Orientation(wrongMagic), 1);
    Bytes cut = Exif(8, 1, OrientationEntry(3, 6));
    // The block is 28 bytes long, so even 27, which still holds the value, must give 1: a partly
    // cut entry doesn't count.
    for (std::size_t n = 0; n < cut.size(); ++n)
        EXPECT_EQ(ExifOrientation(cut.data(), n), 1) << "cut to " << n << " bytes";
}

TEST(ExifOrientation, RandomDamageNeverReadsOutside) {
    // Under the sanitizers any read past the buffer fails this test.
    std::mt19937 random(7);
    const Bytes good = Exif(8, 2, [] {
        Bytes e = {0x0F, 0x01, 2, 0, 4, 0, 0, 0, 'T', 'S', 'T', 0};
        const Bytes o = OrientationEntry(3, 6);
        e.insert(e.end(), o.begin(), o.end());
        return e;
    }());
    for (int round = 0; round < 20000; ++round) {
        Bytes d = good;
        for (int k = 0; k < 3; ++k) d[random() % d.size()] = static_cast<std::uint8_t>(random());
        // The new length is 0 to 40, so damage and cutting are tried together.
        d.resize(random() % (d.size() + 1));
        Bytes exact(d.begin(), d.end());  // exactly sized, so that ASan sees any overrun
        const int o = ExifOrientation(exact.empty() ? nullptr : exact.data(), exact.size());
        ASSERT_GE(o, 1);
        ASSERT_LE(o, 8);
    }
}

}  // namespace
}  // namespace brovanta
