#pragma once

#include "picture.h"

namespace brovanta {

// Turns a picture as an EXIF orientation (1..8) asks, the way browsers show the photo:
// 2 mirrors, 3 turns half round, 4 flips, 5 transposes, 6 turns a quarter clockwise,
// 7 transverses, 8 turns a quarter anticlockwise. 1 and other values leave it alone.
Picture Orient(Picture picture, int orientation);

}  // namespace brovanta
