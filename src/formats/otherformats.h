#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>

#include "photoformats.h"
#include "picture.h"

namespace brovanta {

// The name of a photo's thumbnail in the thumbnail folder: a JPEG photo's own name, any
// other photo's name with ".jpg" after it (IMG_0001.HEIC.jpg), so that a.png and a.jpg
// never share one.
QString ThumbnailName(const QString& photo);

// True for a photo the page links to through a JPEG copy of it (HEIC/HEIF and TIFF,
// which browsers don't show), made in the thumbnail folder's `web` folder under its
// thumbnail's name.
bool LinksThroughWebCopy(const QString& photo);
inline constexpr char16_t kWebCopyFolderName[] = u"web";

// The most pixels a photo in another format may have, in a run and in the windows: its
// decoding holds up to 8 bytes a pixel (16-bit RGBA), within the memory any one photo
// may take.
inline constexpr std::int64_t kMaxOtherFormatPixels = std::int64_t(kMaxDecodeBytes / 8);

// The header of a photo in `format` (not Jpeg); none when the bytes are not one.
std::optional<OtherFormatHeader> ReadOtherFormatHeader(const QByteArray& bytes, PhotoFormat format);

// Decodes a whole photo in `format` (not Jpeg) held in memory, with the library made for
// it, to 8-bit sRGB: turned upright (HEIF transforms, EXIF orientation in PNG, WebP and
// TIFF), transparency laid on white, 16-bit, palette and grey pictures brought to 8-bit
// RGB, an embedded ICC profile converted to sRGB; a GIF's first frame. A photo larger than
// `maxPixels` (width × height, as its header says) is refused before anything is decoded.
// Throws Failure with a message that says what is wrong and names no file (the caller
// adds the photo's name). Thread-safe: no state is shared between calls.
Picture DecodeOtherFormat(const QByteArray& bytes, PhotoFormat format, std::int64_t maxPixels);

// The same brought to 1/2^scale of each side (rounded up) by averaging areas: a still
// WebP picture by libwebp as it decodes, never held at full size; every other format
// decoded whole, then scaled with ScaleByAreaAverage.
Picture DecodeOtherFormatAtScale(const QByteArray& bytes, PhotoFormat format, int scale,
                                 std::int64_t maxPixels);
// True for a format whose library scales as it decodes (WebP): a photo in it is decoded
// once for each size it is wanted at, rather than once whole.
bool ScalesWhileDecoding(PhotoFormat format);

}  // namespace brovanta
