#pragma once

#include <cstdint>
#include <vector>

namespace brovanta {

// A decoded picture: 8-bit RGB, rows top to bottom, no padding.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    bool empty() const { return width == 0 || height == 0; }
};

// The middle of `picture`, at most `width` × `height` pixels: a side that is longer is
// cut evenly at both ends (one pixel more at the end where the difference is odd). An
// empty picture for one whose bytes don't fill its size.
Picture MiddleOf(const Picture& picture, int width, int height);

}  // namespace brovanta
