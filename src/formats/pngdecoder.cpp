// PNG through libpng. libpng reports errors by a longjmp back to the setjmp of the call
// that started the work: each Guarded function below is one such call, holds no C++
// object across its setjmp, and returns nonzero when libpng gave up.
#include <png.h>

#include <bit>
#include <cstdio>
#include <cstring>

#include "exif.h"
#include "failure.h"
#include "formatdecoders.h"

namespace brovanta::formats {

namespace {

struct PngState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    char message[256] = "";

    ~PngState() { png_destroy_read_struct(&png, &info, nullptr); }
};

void ReadData(png_structp png, png_bytep out, png_size_t length) {
    auto* s = static_cast<PngState*>(png_get_io_ptr(png));
    if (s->size - s->pos < length) png_error(png, "the file ends early");
    std::memcpy(out, s->data + s->pos, length);
    s->pos += length;
}

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto* s = static_cast<PngState*>(png_get_error_ptr(png));
    std::snprintf(s->message, sizeof s->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings (a bad ancillary chunk, which libpng then drops) change nothing we show.
void OnWarning(png_structp, png_const_charp) {}

int GuardedReadInfo(PngState* s) {
    if (setjmp(png_jmpbuf(s->png))) return 1;
    png_set_read_fn(s->png, s, ReadData);
    png_read_info(s->png, s->info);
    return 0;
}

// Palette to RGB, grey of 1, 2 or 4 bits to 8, a tRNS chunk to an alpha channel; 16-bit
// samples in the machine's byte order. gAMA is not applied: browsers and the JPEG path
// show the stored values as sRGB too.
int GuardedSetUp(PngState* s) {
    if (setjmp(png_jmpbuf(s->png))) return 1;
    png_set_expand(s->png);
    if (png_get_bit_depth(s->png, s->info) == 16 && std::endian::native == std::endian::little)
        png_set_swap(s->png);
    png_set_interlace_handling(s->png);
    png_read_update_info(s->png, s->info);
    return 0;
}

int GuardedReadImage(PngState* s, png_bytepp rows) {
    if (setjmp(png_jmpbuf(s->png))) return 1;
    png_read_image(s->png, rows);
    return 0;
}

int GuardedReadEnd(PngState* s) {
    if (setjmp(png_jmpbuf(s->png))) return 1;
    png_read_end(s->png, s->info);
    return 0;
}

// Opens the PNG and reads its chunks up to the pixels; false when these are no PNG.
bool Open(PngState& s, const QByteArray& bytes) {
    if (bytes.size() < 8 ||
        png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.constData()), 0, 8) != 0)
        return false;
    s.data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    s.size = std::size_t(bytes.size());
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, OnError, OnWarning);
    if (!s.png) return false;
    s.info = png_create_info_struct(s.png);
    if (!s.info) return false;
    return GuardedReadInfo(&s) == 0;
}

int DecodedChannels(const PngState& s) {
    const int type = png_get_color_type(s.png, s.info);
    const bool trns = png_get_valid(s.png, s.info, PNG_INFO_tRNS);
    if (type == PNG_COLOR_TYPE_GRAY) return trns ? 2 : 1;
    if (type == PNG_COLOR_TYPE_GRAY_ALPHA) return 2;
    if (type == PNG_COLOR_TYPE_RGB_ALPHA) return 4;
    return trns ? 4 : 3;
}

QString Message(const PngState& s) {
    return QString::fromUtf8(s.message);
}

}  // namespace

bool IsPng(const QByteArray& bytes) {
    return bytes.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n"));
}

std::optional<OtherFormatHeader> ReadPngHeader(const QByteArray& bytes) {
    PngState s;
    if (!Open(s, bytes)) return std::nullopt;
    const int width = int(png_get_image_width(s.png, s.info));
    const int height = int(png_get_image_height(s.png, s.info));
    const int sampleBytes = png_get_bit_depth(s.png, s.info) == 16 ? 2 : 1;
    OtherFormatHeader header;
    header.size = QSize(width, height);
    header.decodingBytes = DecodingBytes(width, height, DecodedChannels(s) * sampleBytes,
                                         std::uint64_t(height) * sizeof(png_bytep));
    return header;
}

DecodedImage DecodePng(const QByteArray& bytes, std::int64_t maxPixels, int /*scale*/) {
    PngState s;
    if (!Open(s, bytes)) {
        if (s.message[0]) ThrowDamaged("PNG", Message(s));
        ThrowDamaged("PNG", {});
    }
    CheckSize(png_get_image_width(s.png, s.info), png_get_image_height(s.png, s.info), maxPixels);
    if (GuardedSetUp(&s)) ThrowDamaged("PNG", Message(s));

    DecodedImage image;
    image.width = int(png_get_image_width(s.png, s.info));
    image.height = int(png_get_image_height(s.png, s.info));
    image.channels = png_get_channels(s.png, s.info);
    image.bitsPerSample = png_get_bit_depth(s.png, s.info);
    const std::size_t rowBytes = png_get_rowbytes(s.png, s.info);
    if (image.channels < 1 || image.channels > 4 ||
        (image.bitsPerSample != 8 && image.bitsPerSample != 16) ||
        rowBytes != std::size_t(image.width) * image.channels * (image.bitsPerSample / 8))
        ThrowDamaged("PNG", {});
    image.pixels.resize(rowBytes * std::size_t(image.height));
    std::vector<png_bytep> rows(std::size_t(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[std::size_t(y)] = image.pixels.data() + rowBytes * y;
    if (GuardedReadImage(&s, rows.data())) ThrowDamaged("PNG", Message(s));
    // The chunks after the pixels may hold the EXIF; a file cut short after its last row
    // still shows whole, as in a browser.
    GuardedReadEnd(&s);

    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileSize = 0;
    if (png_get_iCCP(s.png, s.info, &name, &compression, &profile, &profileSize) && profile)
        image.iccProfile =
            QByteArray(reinterpret_cast<const char*>(profile), qsizetype(profileSize));
    png_bytep exif = nullptr;
    png_uint_32 exifSize = 0;
    if (png_get_eXIf_1(s.png, s.info, &exifSize, &exif) && exif) {
        // The chunk holds the TIFF structure that a JPEG's APP1 holds after "Exif\0\0".
        QByteArray payload("Exif\0\0", 6);
        payload.append(reinterpret_cast<const char*>(exif), qsizetype(exifSize));
        image.orientation =
            ExifOrientation(reinterpret_cast<const std::uint8_t*>(payload.constData()),
                            std::size_t(payload.size()));
    }
    return image;
}

QString PngLibraries() {
    return QStringLiteral("libpng %1 %2 | ")
               .arg(QString::fromLatin1(png_get_libpng_ver(nullptr)))
               .arg(LoadedFile(reinterpret_cast<const void*>(&png_get_libpng_ver))) +
           LcmsIdentity();
}

}  // namespace brovanta::formats
