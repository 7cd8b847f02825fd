#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "picture.h"
#include "thumbnail.h"

namespace brovanta {

// A decoded picture as a QImage (RGB888, its own copy of the pixels); a null image for
// an empty picture or one whose bytes don't fill its size. Qt Gui only, no widgets: safe
// on any thread.
QImage ToImage(const Picture& picture);

// Whether the windows decode the photo `name` (held), its bytes `bytes`, as one in another
// format than JPEG: by what its bytes are, as a run does (FormatOfPhoto).
bool InOtherFormat(const QString& name, const QByteArray& bytes);

// The photo `name` (held), a photo in another format than JPEG whose bytes are `bytes`,
// decoded whole as a run decodes it: upright, 8-bit sRGB, within the run's limit of
// pixels. Throws Failure with a message that names the photo.
Picture DecodeOtherPhoto(const QByteArray& bytes, const QString& name);

// The photo `name` (held), its bytes `bytes`, at 1/2^scale of each side (scale 0..3) as
// the run's thumbnail of it at that scale: a JPEG by the thumbnail's decoder, which may
// give part of a damaged photo and its error, any other photo decoded whole and
// area-averaged. Throws Failure as DecodePhoto and DecodeOtherPhoto do.
DecodedPhoto DecodeShownPhoto(const QByteArray& bytes, const QString& name, int scale);

}  // namespace brovanta
