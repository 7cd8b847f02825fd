#pragma once

#include <QImage>

#include "picture.h"

namespace brovanta {

// A decoded picture as a QImage (RGB888, its own copy of the pixels); a null image for
// an empty picture or one whose bytes don't fill its size. Qt Gui only, no widgets: safe
// on any thread.
QImage ToImage(const Picture& picture);

}  // namespace brovanta
