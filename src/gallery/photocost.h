#pragma once

#include <QString>

namespace brovanta {

// What converting the photo at `path` costs, for starting costly photos first: its
// pixels, five times over for a progressive photo, whose coefficients are all held and
// then decoded in several passes. Read from the frame header alone; 0 when there is none
// to be found (the conversion then reports why in its turn).
double photoCost(const QString& path);

}  // namespace brovanta
