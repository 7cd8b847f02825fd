#include <lcms2.h>

#include <algorithm>
#include <cstring>

#include "formatdecoders.h"
#include "orientation.h"

namespace brovanta::formats {

namespace {

bool IsGrey(const DecodedImage& image) {
    return image.channels <= 2;
}
bool HasAlpha(const DecodedImage& image) {
    return image.channels == 2 || image.channels == 4;
}

template <class Sample>
Sample* Samples(DecodedImage& image) {
    return reinterpret_cast<Sample*>(image.pixels.data());
}

// Colours stored premultiplied by their alpha, brought back to the colours themselves.
template <class Sample>
void Unpremultiply(DecodedImage& image) {
    const std::uint32_t max = image.bitsPerSample == 16 ? 65535 : 255;
    const int colours = image.channels - 1;
    Sample* p = Samples<Sample>(image);
    const std::size_t pixels = std::size_t(image.width) * image.height;
    for (std::size_t i = 0; i < pixels; ++i, p += image.channels) {
        const std::uint32_t a = p[colours];
        if (a == max) continue;
        for (int c = 0; c < colours; ++c) {
            p[c] =
                a == 0 ? Sample(0) : Sample(std::min<std::uint32_t>(max, (p[c] * max + a / 2) / a));
        }
    }
}

cmsToneCurve* SrgbCurve() {
    // IEC 61966-2-1: the straight segment near black, then the 2.4 power.
    const cmsFloat64Number params[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    return cmsBuildParametricToneCurve(nullptr, 4, params);
}

// Converts the picture's colours from its profile to sRGB in place, the alpha left as it
// is. A grey picture stays grey, with sRGB's tone curve. A profile that can't be read or
// does not fit the picture's colours (a CMYK profile on a picture libtiff already turned
// to RGB) is passed over.
//
// Relative colorimetric: the colours sRGB holds stay as they are and white stays white;
// the rest are clipped at sRGB's edge. The profiles photos carry (Display P3, Adobe RGB)
// are matrix profiles with no perceptual tables, for which lcms2 would do the same.
void ConvertToSrgb(DecodedImage& image) {
    cmsHPROFILE source = cmsOpenProfileFromMem(image.iccProfile.constData(),
                                               cmsUInt32Number(image.iccProfile.size()));
    if (!source) return;
    const bool grey = IsGrey(image);
    const cmsColorSpaceSignature wanted = grey ? cmsSigGrayData : cmsSigRgbData;
    cmsHPROFILE target = nullptr;
    if (cmsGetColorSpace(source) == wanted) {
        if (grey) {
            cmsToneCurve* curve = SrgbCurve();
            if (curve) target = cmsCreateGrayProfile(cmsD50_xyY(), curve);
            cmsFreeToneCurve(curve);
        } else {
            target = cmsCreate_sRGBProfile();
        }
    }
    const bool wide = image.bitsPerSample == 16;
    cmsUInt32Number format = 0;
    switch (image.channels) {
        case 1:
            format = wide ? TYPE_GRAY_16 : TYPE_GRAY_8;
            break;
        case 2:
            format = wide ? TYPE_GRAYA_16 : TYPE_GRAYA_8;
            break;
        case 3:
            format = wide ? TYPE_RGB_16 : TYPE_RGB_8;
            break;
        default:
            format = wide ? TYPE_RGBA_16 : TYPE_RGBA_8;
            break;
    }
    cmsHTRANSFORM transform = nullptr;
    if (target) {
        transform = cmsCreateTransform(source, format, target, format, INTENT_RELATIVE_COLORIMETRIC,
                                       cmsFLAGS_COPY_ALPHA);
    }
    if (transform) {
        // Row by row: lcms2 takes the pixel count of one call as a 32-bit number.
        const std::size_t rowBytes =
            std::size_t(image.width) * image.channels * (image.bitsPerSample / 8);
        for (int y = 0; y < image.height; ++y) {
            std::uint8_t* row = image.pixels.data() + rowBytes * y;
            cmsDoTransform(transform, row, row, cmsUInt32Number(image.width));
        }
        cmsDeleteTransform(transform);
    }
    if (target) cmsCloseProfile(target);
    cmsCloseProfile(source);
}

inline std::uint32_t To8(std::uint32_t v) {
    return (v * 255 + 32767) / 65535;
}

// Brings each pixel to 8-bit RGB, a transparent one laid on white at the picture's own
// depth (out = a·c + (1 − a)·white), so that 16-bit alpha keeps its precision.
template <class Sample>
Picture ToRgb(const DecodedImage& image) {
    Picture picture;
    picture.width = image.width;
    picture.height = image.height;
    const std::size_t pixels = std::size_t(image.width) * image.height;
    picture.rgb.resize(pixels * 3);
    const Sample* in = reinterpret_cast<const Sample*>(image.pixels.data());
    std::uint8_t* out = picture.rgb.data();
    const bool wide = sizeof(Sample) == 2;
    const std::uint64_t max = wide ? 65535 : 255;
    const bool grey = IsGrey(image);
    const bool alpha = HasAlpha(image);
    const int colours = grey ? 1 : 3;
    for (std::size_t i = 0; i < pixels; ++i, in += image.channels, out += 3) {
        std::uint64_t c[3] = {in[0], in[grey ? 0 : 1], in[grey ? 0 : 2]};
        if (alpha) {
            const std::uint64_t a = in[colours];
            for (std::uint64_t& v : c) v = (a * v + (max - a) * max + max / 2) / max;
        }
        for (int k = 0; k < 3; ++k) out[k] = std::uint8_t(wide ? To8(std::uint32_t(c[k])) : c[k]);
    }
    return picture;
}

}  // namespace

Picture FinishDecoded(DecodedImage image) {
    const bool wide = image.bitsPerSample == 16;
    if (image.alphaPremultiplied && HasAlpha(image)) {
        if (wide) {
            Unpremultiply<std::uint16_t>(image);
        } else {
            Unpremultiply<std::uint8_t>(image);
        }
    }
    if (!image.iccProfile.isEmpty()) ConvertToSrgb(image);
    Picture picture;
    if (!wide && image.channels == 3) {
        // Already 8-bit RGB: its bytes are the picture's, with no copy beside them.
        picture.width = image.width;
        picture.height = image.height;
        picture.rgb = std::move(image.pixels);
    } else {
        picture = wide ? ToRgb<std::uint16_t>(image) : ToRgb<std::uint8_t>(image);
    }
    // Let go of the decoded picture before Orient makes its turned copy.
    const int orientation = image.orientation;
    image = DecodedImage();
    return Orient(std::move(picture), orientation);
}

}  // namespace brovanta::formats
