#pragma once

// Inside the formats library: each format's decoder gives its picture as the library
// made it, and one finishing step brings every one of them to the run's 8-bit sRGB.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "otherformats.h"
#include "picture.h"

namespace brovanta::formats {

// A picture as a format's library decoded it.
struct DecodedImage {
    int width = 0;
    int height = 0;
    int channels = 3;       // 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA; interleaved
    int bitsPerSample = 8;  // 8, or 16 with samples in the machine's byte order
    bool alphaPremultiplied = false;
    // Rows top to bottom, no padding; left unset when sized, as a Picture's are, for the
    // decoder writes every byte. An 8-bit RGB picture becomes the Picture itself.
    PictureBytes pixels;
    QByteArray iccProfile;  // embedded ICC profile, or empty for sRGB
    int orientation = 1;    // EXIF orientation still to apply (1 = as stored)
    int scale = 0;          // decoded at 1/2^scale of each side (rounded up) already
};

// Turns upright, lays transparency on white, brings 16-bit and grey to 8-bit RGB and
// converts an embedded ICC profile's colours to sRGB (a profile that can't be read is
// passed over and the colours kept as they are).
Picture FinishDecoded(DecodedImage image);

// Throws the Failure for a picture of `width` × `height` over `maxPixels` (or with a side
// of zero), before anything of it is decoded.
void CheckSize(std::int64_t width, std::int64_t height, std::int64_t maxPixels);
// The Failure for a file of `format` ("PNG") that its library could not decode: `detail`
// is the library's own words, or empty.
[[noreturn]] void ThrowDamaged(const char* format, const QString& detail);
// The bytes a decoding holds at its peak: the library's picture of `decodedBytesPerPixel`
// bytes a pixel and the 8-bit RGB result, or the RGB result and its turned copy, whichever
// is more, and `extra` for the library's own buffers.
std::uint64_t DecodingBytes(std::int64_t width, std::int64_t height, int decodedBytesPerPixel,
                            std::uint64_t extra = 0);

// The file a library was loaded from, with its size, time and inode: an update that keeps
// every version text still changes it. For each format's `libraries`.
QString LoadedFile(const void* symbol);
// lcms2, which brings every format's colours to sRGB: a part of each format's libraries.
QString LcmsIdentity();

// Each format's magic-byte test, header reader and decoder are declared with its row
// (photoformats.h).

}  // namespace brovanta::formats
