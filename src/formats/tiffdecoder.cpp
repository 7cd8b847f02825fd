// TIFF through libtiff: the first page, read over the bytes in memory, through libtiff's
// RGBA interface that takes every photometric, depth and layout it knows to 8-bit RGBA.
// libtiff's messages go to this file's own handlers, per file: errors become the
// message, warnings are dropped.
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>

#include "failure.h"
#include "formatdecoders.h"
#include "runmessages.h"

namespace brovanta::formats {

namespace {

struct Source {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    char message[256] = "";
};

tmsize_t ReadData(thandle_t handle, void* out, tmsize_t length) {
    auto* s = static_cast<Source*>(handle);
    if (length <= 0 || s->pos >= s->size) return 0;
    const std::size_t n = std::min(std::size_t(length), s->size - s->pos);
    std::memcpy(out, s->data + s->pos, n);
    s->pos += n;
    return tmsize_t(n);
}

tmsize_t WriteData(thandle_t, void*, tmsize_t) {
    return 0;
}

toff_t Seek(thandle_t handle, toff_t offset, int whence) {
    auto* s = static_cast<Source*>(handle);
    std::uint64_t base = 0;
    if (whence == SEEK_CUR) base = s->pos;
    if (whence == SEEK_END) base = s->size;
    const std::uint64_t to = base + offset;
    if (to < base || to > s->size) return toff_t(-1);
    s->pos = std::size_t(to);
    return to;
}

int Close(thandle_t) {
    return 0;
}
toff_t Size(thandle_t handle) {
    return static_cast<Source*>(handle)->size;
}

// The bytes are in memory already: libtiff reads strips and tiles from them in place.
int Map(thandle_t handle, void** base, toff_t* size) {
    auto* s = static_cast<Source*>(handle);
    *base = const_cast<std::uint8_t*>(s->data);
    *size = s->size;
    return 1;
}
void Unmap(thandle_t, void*, toff_t) {}

int OnError(TIFF*, void* user, const char*, const char* format, va_list args) {
    auto* s = static_cast<Source*>(user);
    // The first error says what went wrong; the later ones follow from it.
    if (!s->message[0]) std::vsnprintf(s->message, sizeof s->message, format, args);
    return 1;
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// The few messages libtiff still sends to its process-wide handlers rather than to a
// file's own would go to standard error: they are dropped, once, for every thread.
void SilenceProcessWideHandlers() {
    static const bool silenced = [] {
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandler(nullptr);
        return true;
    }();
    (void)silenced;
}

class Tiff {
public:
    // `maxAlloc` bounds each of libtiff's own allocations, so that a damaged count or
    // size in a directory is refused rather than held.
    Tiff(const QByteArray& bytes, std::int64_t maxAlloc) {
        SilenceProcessWideHandlers();
        source_.data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
        source_.size = std::size_t(bytes.size());
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &source_);
        TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &source_);
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(maxAlloc));
        // "m" is left out, so libtiff maps the bytes through Map rather than copying them.
        tiff_ = TIFFClientOpenExt("photo", "r", &source_, ReadData, WriteData, Seek, Close, Size,
                                  Map, Unmap, options);
        TIFFOpenOptionsFree(options);
    }
    ~Tiff() {
        if (tiff_) TIFFClose(tiff_);
    }
    Tiff(const Tiff&) = delete;
    Tiff& operator=(const Tiff&) = delete;

    TIFF* get() const { return tiff_; }
    [[noreturn]] void fail() const { ThrowDamaged("TIFF", QString::fromUtf8(source_.message)); }

private:
    Source source_;
    TIFF* tiff_ = nullptr;
};

struct Fields {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t samples = 1;
    std::uint16_t bits = 1;
};

Fields FieldsOf(TIFF* tiff) {
    Fields f;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &f.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &f.height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &f.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &f.bits);
    return f;
}

// Enough for the directory of any picture; the strips come later, with the size known.
constexpr std::int64_t kHeaderAlloc = std::int64_t{64} << 20;

// The picture at its stored depth.
std::uint64_t StoredBytes(const Fields& f) {
    return std::uint64_t(f.width) * f.height * ((std::uint64_t(f.samples) * f.bits + 7) / 8);
}

// A tile may reach past the picture's edges, so one tile of a small picture is larger
// than the picture; this much beyond it is taken.
constexpr std::uint64_t kTileBeyondPicture = std::uint64_t{16} << 20;

// The buffer libtiff decodes one strip or tile into; none when it is larger than the
// picture allows (a directory that says 16 × 16 but tiles of 16384 × 16384), which
// libtiff would decode whole, well past what the picture's size promised.
std::optional<std::uint64_t> DecodeBuffer(TIFF* tiff, const Fields& f) {
    const std::uint64_t buffer = TIFFIsTiled(tiff) ? std::uint64_t(TIFFTileSize64(tiff))
                                                   : std::uint64_t(TIFFStripSize64(tiff));
    if (buffer > StoredBytes(f) + kTileBeyondPicture) return std::nullopt;
    return buffer;
}

}  // namespace

bool IsTiff(const QByteArray& bytes) {
    // Classic TIFF (42) and BigTIFF (43), in either byte order.
    return bytes.startsWith(QByteArrayView("II*\0", 4)) ||
           bytes.startsWith(QByteArrayView("MM\0*", 4)) ||
           bytes.startsWith(QByteArrayView("II+\0", 4)) ||
           bytes.startsWith(QByteArrayView("MM\0+", 4));
}

std::optional<OtherFormatHeader> ReadTiffHeader(const QByteArray& bytes) {
    Tiff tiff(bytes, kHeaderAlloc);
    if (!tiff.get()) return std::nullopt;
    const Fields f = FieldsOf(tiff.get());
    if (f.width == 0 || f.height == 0 || f.width > INT32_MAX || f.height > INT32_MAX)
        return std::nullopt;
    const std::optional<std::uint64_t> buffer = DecodeBuffer(tiff.get(), f);
    if (!buffer) return std::nullopt;
    OtherFormatHeader header;
    header.size = QSize(int(f.width), int(f.height));
    // The RGBA raster, and libtiff's buffer of one decoded strip or tile, which for a
    // picture in one compressed strip is the whole picture at its stored depth.
    header.decodingBytes = DecodingBytes(f.width, f.height, 4, std::max(StoredBytes(f), *buffer));
    return header;
}

DecodedImage DecodeTiff(const QByteArray& bytes, std::int64_t maxPixels, int /*scale*/) {
    // A strip or tile holds at most the whole picture, at up to 8 samples of 16 bits.
    Tiff tiff(bytes, std::max(kHeaderAlloc, maxPixels * 16 + kHeaderAlloc));
    TIFF* t = tiff.get();
    if (!t) tiff.fail();
    const Fields f = FieldsOf(t);
    CheckSize(f.width, f.height, maxPixels);
    if (!DecodeBuffer(t, f))
        throw Failure(RunMessages::tr("в файле TIFF части изображения больше самого "
                                      "изображения (%1 × %2 точек)")
                          .arg(f.width)
                          .arg(f.height));

    char message[1024] = "";
    const auto cannotRead = [&] {
        return Failure(RunMessages::tr("в файле TIFF то, что libtiff не умеет читать: %1")
                           .arg(QString::fromUtf8(message)));
    };
    if (!TIFFRGBAImageOK(t, message)) throw cannotRead();
    // A layout the reader can't take (16-bit CMYK, say) is refused here too: the file is
    // whole, libtiff just doesn't read it.
    TIFFRGBAImage reader;
    if (!TIFFRGBAImageBegin(&reader, t, 1, message)) throw cannotRead();
    // Rows as stored, top first: the orientation is applied with the rest of the photo's
    // turning, for all eight values alike (libtiff would only flip, and only some).
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(t, TIFFTAG_ORIENTATION, &orientation);
    reader.req_orientation = ORIENTATION_TOPLEFT;
    reader.orientation = ORIENTATION_TOPLEFT;
    const bool grey = reader.photometric == PHOTOMETRIC_MINISBLACK ||
                      reader.photometric == PHOTOMETRIC_MINISWHITE;
    const bool alpha = reader.alpha != 0;

    DecodedImage image;
    image.width = int(f.width);
    image.height = int(f.height);
    image.orientation = orientation;
    const std::size_t pixels = std::size_t(image.width) * image.height;
    image.pixels.resize(pixels * 4);
    // The vector's storage comes from operator new, aligned for 32-bit words.
    auto* raster = reinterpret_cast<std::uint32_t*>(image.pixels.data());
    const int ok = TIFFRGBAImageGet(&reader, raster, f.width, f.height);
    TIFFRGBAImageEnd(&reader);
    if (!ok) tiff.fail();

    // Each 32-bit word to its bytes R, G, B, A; grey kept as grey so that a grey profile
    // still fits it; no alpha channel for a picture without one. In place: each pixel is
    // written at or before where it was read.
    image.channels = (grey ? 1 : 3) + (alpha ? 1 : 0);
    // libtiff's RGBA interface premultiplies an unassociated alpha too.
    image.alphaPremultiplied = alpha;
    std::uint8_t* out = image.pixels.data();
    for (std::size_t i = 0; i < pixels; ++i) {
        std::uint32_t word;
        std::memcpy(&word, image.pixels.data() + i * 4, 4);
        if (grey) {
            *out++ = std::uint8_t(TIFFGetR(word));
        } else {
            *out++ = std::uint8_t(TIFFGetR(word));
            *out++ = std::uint8_t(TIFFGetG(word));
            *out++ = std::uint8_t(TIFFGetB(word));
        }
        if (alpha) *out++ = std::uint8_t(TIFFGetA(word));
    }
    image.pixels.resize(pixels * std::size_t(image.channels));

    std::uint32_t profileSize = 0;
    void* profile = nullptr;
    if (TIFFGetField(t, TIFFTAG_ICCPROFILE, &profileSize, &profile) && profile)
        image.iccProfile = QByteArray(static_cast<const char*>(profile), qsizetype(profileSize));
    return image;
}

QString TiffLibraries() {
    return QStringLiteral("libtiff %1 %2 | ")
               .arg(QString::fromLatin1(TIFFGetVersion()).simplified())
               .arg(LoadedFile(reinterpret_cast<const void*>(&TIFFGetVersion))) +
           LcmsIdentity();
}

}  // namespace brovanta::formats
