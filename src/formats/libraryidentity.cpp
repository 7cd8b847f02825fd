// The libraries that shape a photo's thumbnail in each format, by their run-time versions
// and the files they were loaded from, for the records of what a thumbnail was made with.
#include <dlfcn.h>
#include <gif_lib.h>
#include <lcms2.h>
#include <png.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <mutex>

#include "libheif.h"
#include "otherformats.h"

namespace brovanta {
namespace {

// The file a library was loaded from: an update that keeps every version text still
// changes it.
QString LoadedFile(const void* symbol) {
    Dl_info library{};
    if (dladdr(symbol, &library) == 0 || !library.dli_fname) return {};
    struct stat st {};
    if (::stat(library.dli_fname, &st) != 0) return QString::fromLocal8Bit(library.dli_fname);
    return QStringLiteral("%1 %2 %3 %4")
        .arg(QString::fromLocal8Bit(library.dli_fname))
        .arg(st.st_size)
        .arg(st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec)
        .arg(st.st_ino);
}

// lcms2 brings every format's colours to sRGB.
QString Lcms() {
    return QStringLiteral("lcms2 %1 %2")
        .arg(cmsGetEncodedCMMversion())
        .arg(LoadedFile(reinterpret_cast<const void*>(&cmsGetEncodedCMMversion)));
}

QString Identity(PhotoFormat format) {
    switch (format) {
        case PhotoFormat::Png:
            return QStringLiteral("libpng %1 %2 | ")
                       .arg(QString::fromLatin1(png_get_libpng_ver(nullptr)))
                       .arg(LoadedFile(reinterpret_cast<const void*>(&png_get_libpng_ver))) +
                   Lcms();
        case PhotoFormat::Webp:
            return QStringLiteral("libwebp %1 %2 demux %3 %4 | ")
                       .arg(WebPGetDecoderVersion())
                       .arg(LoadedFile(reinterpret_cast<const void*>(&WebPGetDecoderVersion)))
                       .arg(WebPGetDemuxVersion())
                       .arg(LoadedFile(reinterpret_cast<const void*>(&WebPGetDemuxVersion))) +
                   Lcms();
        case PhotoFormat::Gif:
            // giflib tells no version at run time: the one built against, and its file.
            return QStringLiteral("giflib %1.%2.%3 %4 | ")
                       .arg(GIFLIB_MAJOR)
                       .arg(GIFLIB_MINOR)
                       .arg(GIFLIB_RELEASE)
                       .arg(LoadedFile(reinterpret_cast<const void*>(&DGifOpen))) +
                   Lcms();
        case PhotoFormat::Tiff:
            return QStringLiteral("libtiff %1 %2 | ")
                       .arg(QString::fromLatin1(TIFFGetVersion()).simplified())
                       .arg(LoadedFile(reinterpret_cast<const void*>(&TIFFGetVersion))) +
                   Lcms();
        case PhotoFormat::Heif:
        case PhotoFormat::Avif: {
            QString why;
            const formats::Libheif* heif = formats::OpenLibheif(&why);
            if (!heif) return QStringLiteral("no libheif: ") + why + QStringLiteral(" | ") + Lcms();
            return QStringLiteral("libheif %1 %2 | ")
                       .arg(QString::fromLatin1(heif->heif_get_version()))
                       .arg(LoadedFile(reinterpret_cast<const void*>(heif->heif_get_version))) +
                   Lcms();
        }
        case PhotoFormat::Jpeg:
        case PhotoFormat::Unknown:
            break;
    }
    return {};
}

}  // namespace

QString FormatLibrariesIdentity(PhotoFormat format) {
    // The libraries the process loaded stay what they are while it runs: each format's
    // are looked at once.
    static std::once_flag once[int(PhotoFormat::Unknown)];
    static QString known[int(PhotoFormat::Unknown)];
    const int at = int(format);
    if (at < 0 || at >= int(PhotoFormat::Unknown)) return {};
    std::call_once(once[at], [&] { known[at] = Identity(format); });
    return known[at];
}

}  // namespace brovanta
