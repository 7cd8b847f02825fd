// A GIF photo of any bytes, its first frame decoded with giflib and brought to 8-bit sRGB,
// without a fault.
#include "otherformatfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return brovanta::fuzz::FuzzOtherFormat(data, size, brovanta::PhotoFormat::Gif);
}
