#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "picture.h"

namespace brovanta {

// The libjpeg boundary: every call into libjpeg goes through this module, which turns
// libjpeg's error exit into return values and Failure, captures its messages and
// destroys every libjpeg object on every path.

// A decode with the thumbnail's decoder settings, before any turning.
struct JpegDecode {
    std::optional<Picture> picture;  // none when the decode failed before the first row
    int errorCode = 0;               // libjpeg's message code of a decoding error, or 0
    bool multiScan = false;          // the photo has more than one scan
    std::vector<std::uint8_t> exif;  // the payload of the photo's EXIF APP1 marker, if any
};

// Photos with more scans than this are refused: each scan is another pass over the
// whole picture, so thousands of them would stall a run.
inline constexpr int kMaxScans = 300;

// Decodes a non-empty JPEG at 1/2^scale (scale 0..3). Throws Failure for a header
// error ("JPEG error #N"), a picture too large for memory or too many scans; an error
// after the header is returned in errorCode.
JpegDecode DecodeJpeg(const QByteArray& jpeg, int scale);

// A decode at 1/2^scale encoded again at `quality` as it goes, row by row: the same bytes
// as EncodeJpeg of DecodeJpeg's picture, progressive when the photo is, rows an error
// leaves undecoded white, but only a few rows of the picture held at a time. A photo
// whose EXIF says to turn it is not decoded (`turned`): it must be turned whole. Throws
// Failure as DecodeJpeg does, and as EncodeJpeg does for an error while encoding.
// With a valid `middleKept`, the rows passing through also give MiddleOf(picture,
// middleKept): the part of the picture a window shows, without holding the rest.
struct JpegTranscode {
    bool turned = false;
    std::optional<QByteArray> jpeg;  // none when the decode failed before the first row
    int errorCode = 0;               // libjpeg's message code of a decoding error, or 0
    std::optional<Picture> middle;   // with `jpeg`, when a middle was asked for
};
JpegTranscode TranscodeJpeg(const QByteArray& jpeg, int scale, int quality, QSize middleKept = {});

// The size in the frame header that libjpeg reads, or nothing when it can't read one.
std::optional<QSize> JpegHeaderSize(const QByteArray& jpeg);

// What a user is told of libjpeg's error `code`: "JPEG error #53".
QString JpegErrorText(int code);

// Names the libjpeg the program runs with: its versions and its library file, so that
// thumbnails recorded as made by one libjpeg are never taken for another's.
QString LibjpegIdentity();

// Encodes RGB as a JFIF JPEG with float DCT and baseline quantization tables;
// progressive with libjpeg's simple progression when asked. Throws Failure.
QByteArray EncodeJpeg(const Picture& picture, int quality, bool progressive);

}  // namespace brovanta
