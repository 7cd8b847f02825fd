#pragma once

#include "picture.h"

namespace brovanta {

// The picture at 1/2^scale of each side, rounded up, by averaging the area each new pixel
// covers (a last row or column that is cut short averages what there is). Scale 0 is the
// picture itself.
Picture ScaleByAreaAverage(const Picture& picture, int scale);

}  // namespace brovanta
