// The libraries that shape a photo's thumbnail, by their run-time versions and the files
// they were loaded from, for the records of what a thumbnail was made with. Each format's
// decoder file names its own library (FormatCodec::libraries); lcms2 is named here.
#include <dlfcn.h>
#include <lcms2.h>
#include <sys/stat.h>

#include <iterator>
#include <mutex>

#include "formatdecoders.h"

namespace brovanta {

namespace formats {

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

QString LcmsIdentity() {
    return QStringLiteral("lcms2 %1 %2")
        .arg(cmsGetEncodedCMMversion())
        .arg(LoadedFile(reinterpret_cast<const void*>(&cmsGetEncodedCMMversion)));
}

}  // namespace formats

QString FormatLibrariesIdentity(PhotoFormat format) {
    // The libraries the process loaded stay what they are while it runs: each format's
    // are looked at once.
    static std::once_flag once[std::size(kFormats)];
    static QString known[std::size(kFormats)];
    const std::size_t at = std::size_t(format);
    if (at >= std::size(kFormats)) return {};
    std::call_once(once[at], [&] {
        if (kFormats[at].codec) known[at] = kFormats[at].codec->libraries();
    });
    return known[at];
}

}  // namespace brovanta
