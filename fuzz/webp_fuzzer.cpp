// A WebP photo of any bytes (a still picture or an animation), decoded with libwebp and
// brought to 8-bit sRGB, without a fault.
#include "otherformatfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return brovanta::fuzz::FuzzOtherFormat(data, size, brovanta::PhotoFormat::Webp);
}
