#include "libheif.h"

#include <dlfcn.h>

namespace brovanta::formats {

namespace {

struct Opening {
    Libheif functions;
    QString failure;  // empty when libheif is open
};

Opening Open() {
    Opening opening;
    // The library this program was built against, by its soname: the same ABI.
    void* library = ::dlopen(BROVANTA_LIBHEIF_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        opening.failure = QString::fromLocal8Bit(::dlerror());
        return opening;
    }
#define BROVANTA_LIBHEIF_FIND(name)                                                        \
    opening.functions.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name)); \
    if (!opening.functions.name) {                                                         \
        opening.failure =                                                                  \
            QStringLiteral("%1 has no %2")                                                 \
                .arg(QStringLiteral(BROVANTA_LIBHEIF_SONAME), QStringLiteral(#name));      \
        return opening;                                                                    \
    }
    BROVANTA_LIBHEIF_FUNCTIONS(BROVANTA_LIBHEIF_FIND)
#undef BROVANTA_LIBHEIF_FIND
    // Registers libheif's built-in decoders; each decoding has a context of its own.
    opening.functions.heif_init(nullptr);
    return opening;
}

}  // namespace

const Libheif* OpenLibheif(QString* why) {
    static const Opening opening = Open();
    if (!opening.failure.isEmpty()) {
        if (why) *why = opening.failure;
        return nullptr;
    }
    return &opening.functions;
}

}  // namespace brovanta::formats
