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

}  // namespace brovanta
