#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace brovanta {

// Leaves the bytes it makes room for unset: whoever sizes a picture writes every byte,
// and setting them first would be one more pass over a picture of up to 72 MB.
template <class T>
struct UnsetBytesAllocator : std::allocator<T> {
    using std::allocator<T>::allocator;
    template <class U>
    struct rebind {
        using other = UnsetBytesAllocator<U>;
    };
    template <class U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

using PictureBytes = std::vector<std::uint8_t, UnsetBytesAllocator<std::uint8_t>>;

// Photos whose decode would need more memory than this are refused, by every decoder.
inline constexpr std::uint64_t kMaxDecodeBytes = std::uint64_t{1} << 30;

// A decoded picture: 8-bit RGB, rows top to bottom, no padding.
struct Picture {
    int width = 0;
    int height = 0;
    PictureBytes rgb;

    bool empty() const { return width == 0 || height == 0; }
};

// The part of a picture of `pictureWidth` × `pictureHeight` that is its middle, at most
// `width` × `height` pixels: a side that is longer is cut evenly at both ends (one pixel
// more at the end where the difference is odd).
struct PicturePart {
    int left = 0, top = 0, width = 0, height = 0;
};
PicturePart MiddlePart(int pictureWidth, int pictureHeight, int width, int height);

// The middle of `picture` (MiddlePart). An empty picture for one whose bytes don't fill
// its size.
Picture MiddleOf(const Picture& picture, int width, int height);

}  // namespace brovanta
