/*
 * Turns pictures with known samples into complete PNG, WebP, TIFF, HEIF and GIF files held in byte
 * arrays, and builds small files whose headers declare very large pictures, as well as two ICC
 * profiles. Samples are first narrowed or split into the bytes a library expects, then passed to
 * its encoder. The result comes back through append callbacks (PNG, HEIF, GIF), through memory the
 * library allocated (WebP), or through a temporary file that is closed and read back (TIFF).
 * Library failures that are checked surface as std::runtime_error, while a missing HEIF encoder
 * gives an empty array.
 */
#include "formatfixtures.h"

#include <gif_lib.h>
#include <lcms2.h>
#include <libheif/heif.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <QFile>
#include <QTemporaryDir>
#include <bit>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace brovanta::formats::test {

namespace {

// The EXIF TIFF structure (big-endian) with one entry: the orientation.
QByteArray ExifTiff(int orientation) {
    // The 26 bytes are an 8-byte header, a 2-byte entry count, one 12-byte entry and a 4-byte link
    // to the next directory. The value is a 2-byte SHORT at the left of its 4-byte field, so
    // orientation 6 is stored as 0, 6, 0, 0.
    const char bytes[] = {'M',  'M',
                          0,    42,
                          0,    0,
                          0,    8,  // header, first IFD at 8
                          0,    1,  // one entry
                          0x01, 0x12,
                          0,    3,
                          0,    0,
                          0,    1,  // Orientation, SHORT, 1
                          0,    char(orientation),
                          0,    0,  // the value
                          0,    0,
                          0,    0};  // no next IFD
    // The length is passed explicitly because the data holds zero bytes, which would end a C
    // string early.
    return QByteArray(bytes, sizeof bytes);
}

// Lays the samples out as PNG row bytes. At 8 bits each sample keeps its low byte; at any other
// depth it becomes two bytes, so 0x1234 gives 0x12, 0x34.
std::vector<std::uint8_t> Packed(const Raw& raw) {
    std::vector<std::uint8_t> out;
    if (raw.bits == 8) {
        for (std::uint16_t s : raw.samples) out.push_back(std::uint8_t(s));
    } else {
        // Big-endian, as PNG stores it.
        for (std::uint16_t s : raw.samples) {
            out.push_back(std::uint8_t(s >> 8));
            out.push_back(std::uint8_t(s & 255));
        }
    }
    return out;
}

// libpng's write callback. The io pointer is the QByteArray that WritePng registered, so that
// array has to outlive the writing.
void WriteToArray(png_structp png, png_bytep data, png_size_t length) {
    static_cast<QByteArray*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), qsizetype(length));
}
// Nothing is buffered between libpng and the array, so there is nothing to flush.
void Flush(png_structp) {}

int PngColourType(const Raw& raw, const Extras& extras) {
    // The palette is tested first: a palette picture also has one channel and would otherwise be
    // written as grey.
    if (!extras.palette.empty()) return PNG_COLOR_TYPE_PALETTE;
    switch (raw.channels) {
        case 1:
            return PNG_COLOR_TYPE_GRAY;
        case 2:
            return PNG_COLOR_TYPE_GRAY_ALPHA;
        case 3:
            return PNG_COLOR_TYPE_RGB;
        default:
            return PNG_COLOR_TYPE_RGB_ALPHA;
    }
}

// Writes the PNG's chunks before its pixels, then its rows (none when `rows` is null).
int GuardedWritePng(png_structp png, png_infop info, png_bytepp rows) {
    // libpng reports an error by jumping back here, and the function then returns 1. A jump skips
    // C++ destructors, so this function owns no objects; the buffers belong to WritePng, which
    // cleans up and throws.
    if (setjmp(png_jmpbuf(png))) return 1;
    png_write_info(png, info);
    if (rows) {
        // Takes whole rows even for an interlaced picture, because png_write_image makes the Adam7
        // passes itself.
        png_write_image(png, rows);
        png_write_end(png, info);
    } else {
        // The chunks are written directly because png_write_end raises an error when no pixel data
        // has gone through libpng.
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), nullptr, 0);
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    }
    return 0;
}

// Sets up the header and the optional chunks, then leaves the writing to GuardedWritePng. With
// headerOnly the samples are never needed, so they may be empty whatever size is declared.
QByteArray WritePng(const Raw& raw, const Extras& extras, bool headerOnly) {
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, WriteToArray, Flush);
    png_set_IHDR(png, info, png_uint_32(raw.width), png_uint_32(raw.height), raw.bits,
                 PngColourType(raw, extras),
                 extras.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (const Rgb& c : extras.palette) palette.push_back({c.r, c.g, c.b});
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!extras.paletteAlpha.empty())
        png_set_tRNS(png, info, extras.paletteAlpha.data(), int(extras.paletteAlpha.size()),
                     nullptr);
    // The string is the profile name that an iCCP chunk must carry; the profile itself is the data
    // after it.
    if (!extras.icc.isEmpty())
        png_set_iCCP(png, info, "photo", PNG_COMPRESSION_TYPE_BASE,
                     reinterpret_cast<png_const_bytep>(extras.icc.constData()),
                     png_uint_32(extras.icc.size()));
    QByteArray exif;
    if (extras.orientation) {
        exif = ExifTiff(extras.orientation);
        png_set_eXIf_1(png, info, png_uint_32(exif.size()),
                       reinterpret_cast<png_bytep>(exif.data()));
    }
    std::vector<std::uint8_t> pixels = Packed(raw);
    std::vector<png_bytep> rows;
    // The row length follows from the packed size: a 2 × 2 RGB picture at 16 bits packs to 24
    // bytes, so 12 a row. The max keeps a height of 0 from dividing by zero.
    const std::size_t rowBytes = pixels.size() / std::size_t(std::max(raw.height, 1));
    // The row pointers point into the pixels vector, which must not be resized until the write is
    // over.
    for (int y = 0; y < raw.height && !headerOnly; ++y)
        rows.push_back(pixels.data() + rowBytes * std::size_t(y));
    const int failed = GuardedWritePng(png, info, headerOnly ? nullptr : rows.data());
    // Destroyed before the failure is reported, so the throw does not leak the libpng structures.
    png_destroy_write_struct(&png, &info);
    if (failed) throw std::runtime_error("libpng could not write the fixture");
    return out;
}

// Copies the bytes out and frees the library's buffer, so the caller's WebPData is empty
// afterwards and needs no clearing of its own.
QByteArray FromWebPData(WebPData& data) {
    QByteArray out(reinterpret_cast<const char*>(data.bytes), qsizetype(data.size));
    WebPDataClear(&data);
    return out;
}

// Keeps the low byte of each sample, so it suits 8-bit pictures only: 0x1234 would become 0x34.
std::vector<std::uint8_t> Bytes8(const Raw& raw) {
    std::vector<std::uint8_t> out;
    for (std::uint16_t s : raw.samples) out.push_back(std::uint8_t(s));
    return out;
}

// giflib's write callback, with the target array in UserData. Returning the full length tells
// giflib that the write succeeded.
int WriteGif(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

// Parametric type 4 takes g, a, b, c, d in that order: y = (a·x + b)^g from d upwards and y = c·x
// below it. An input of 0.02 is under 0.04045, so it gives 0.02 / 12.92, about 0.00155. The caller
// frees the curve.
cmsToneCurve* SrgbCurve() {
    const cmsFloat64Number params[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    return cmsBuildParametricToneCurve(nullptr, 4, params);
}

// Takes ownership of the profile and closes it, so the caller must not use the handle again.
QByteArray Saved(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    // With no buffer the call only reports the size needed; the second call fills an array of that
    // size.
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray out(qsizetype(size), '\0');
    cmsSaveProfileToMem(profile, out.data(), &size);
    cmsCloseProfile(profile);
    return out;
}

// libheif's write callback; the last argument is the array given to heif_context_write.
heif_error AppendTo(heif_context*, const void* data, size_t size, void* out) {
    static_cast<QByteArray*>(out)->append(static_cast<const char*>(data), qsizetype(size));
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// Expects 8-bit RGB samples, three a pixel. An empty result means that this libheif build cannot
// encode the format, which is different from a failed encode, which throws.
QByteArray EncodeHeif(const Raw& raw, heif_compression_format format) {
    if (!heif_have_encoder_for_format(format)) return {};
    const auto ok = [](const heif_error& e) {
        if (e.code != heif_error_Ok) throw std::runtime_error(e.message);
    };
    heif_image* image = nullptr;
    ok(heif_image_create(raw.width, raw.height, heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                         &image));
    ok(heif_image_add_plane(image, heif_channel_interleaved, raw.width, raw.height, 8));
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    const std::vector<std::uint8_t> pixels = Bytes8(raw);
    // Copied row by row because libheif chooses the stride and may pad rows: a picture 5 pixels
    // wide has 15 bytes of samples, but its rows may lie further apart than that.
    for (int y = 0; y < raw.height; ++y)
        std::memcpy(plane + std::size_t(y) * stride, pixels.data() + std::size_t(y) * raw.width * 3,
                    std::size_t(raw.width) * 3);
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    QByteArray out;
    ok(heif_context_get_encoder_for_format(context, format, &encoder));
    ok(heif_encoder_set_lossy_quality(encoder, 90));
    ok(heif_context_encode_image(context, image, encoder, nullptr, nullptr));
    // The 1 is the version of the writer structure, which holds just the one callback.
    heif_writer writer{1, AppendTo};
    ok(heif_context_write(context, &writer, &out));
    heif_encoder_release(encoder);
    heif_context_free(context);
    heif_image_release(image);
    return out;
}

}  // namespace

QByteArray EncodeHeic(const Raw& raw) {
    return EncodeHeif(raw, heif_compression_HEVC);
}

QByteArray EncodeAvif(const Raw& raw) {
    return EncodeHeif(raw, heif_compression_AV1);
}

QByteArray EncodePng(const Raw& raw, const Extras& extras) {
    return WritePng(raw, extras, false);
}

QByteArray PngBomb() {
    return PngHeaderOf(100000, 100000);
}

QByteArray PngHeaderOf(int width, int height) {
    // The samples stay empty because the header-only path never builds rows from them.
    Raw raw{width, height, 3, 8, {}};
    return WritePng(raw, {}, true);
}

// Encodes the bare picture first and rebuilds the file with a mux only when there is an
// orientation or a profile to add. The other extras have no effect here. Four channels are read as
// RGBA; any other count is taken as RGB.
QByteArray EncodeWebp(const Raw& raw, const Extras& extras) {
    const std::vector<std::uint8_t> pixels = Bytes8(raw);
    std::uint8_t* encoded = nullptr;
    const std::size_t size =
        raw.channels == 4
            ? WebPEncodeLosslessRGBA(pixels.data(), raw.width, raw.height, raw.width * 4, &encoded)
            : WebPEncodeLosslessRGB(pixels.data(), raw.width, raw.height, raw.width * 3, &encoded);
    // The simple encoders signal failure with a size of 0.
    if (!size) throw std::runtime_error("libwebp could not encode the fixture");
    QByteArray plain(reinterpret_cast<const char*>(encoded), qsizetype(size));
    WebPFree(encoded);
    if (!extras.orientation && extras.icc.isEmpty()) return plain;

    const WebPData image{reinterpret_cast<const std::uint8_t*>(plain.constData()),
                         std::size_t(plain.size())};
    // The 1 makes the mux copy the data, here and for the chunks below, so it does not depend on
    // the local arrays.
    WebPMux* mux = WebPMuxCreate(&image, 1);
    const QByteArray exif = ExifTiff(extras.orientation);
    if (extras.orientation) {
        const WebPData chunk{reinterpret_cast<const std::uint8_t*>(exif.constData()),
                             std::size_t(exif.size())};
        WebPMuxSetChunk(mux, "EXIF", &chunk, 1);
    }
    if (!extras.icc.isEmpty()) {
        const WebPData chunk{reinterpret_cast<const std::uint8_t*>(extras.icc.constData()),
                             std::size_t(extras.icc.size())};
        WebPMuxSetChunk(mux, "ICCP", &chunk, 1);
    }
    WebPData assembled;
    WebPDataInit(&assembled);
    const WebPMuxError error = WebPMuxAssemble(mux, &assembled);
    // The assembled file has its own memory, so the mux can go before the error check, and the
    // throw leaves no mux behind.
    WebPMuxDelete(mux);
    if (error != WEBP_MUX_OK) throw std::runtime_error("libwebpmux could not add the chunks");
    return FromWebPData(assembled);
}

QByteArray EncodeLossyWebp(const Raw& raw) {
    const std::vector<std::uint8_t> pixels = Bytes8(raw);
    std::uint8_t* encoded = nullptr;
    const std::size_t size =
        WebPEncodeRGB(pixels.data(), raw.width, raw.height, raw.width * 3, 75, &encoded);
    if (!size) throw std::runtime_error("libwebp could not encode the fixture");
    QByteArray out(reinterpret_cast<const char*>(encoded), qsizetype(size));
    WebPFree(encoded);
    return out;
}

// Needs at least one frame, since the first sets the canvas size, and four samples a pixel in each
// frame.
QByteArray EncodeAnimatedWebp(const std::vector<Raw>& frames) {
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(frames[0].width, frames[0].height, &options);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    int timestamp = 0;
    for (const Raw& raw : frames) {
        const std::vector<std::uint8_t> pixels = Bytes8(raw);
        WebPPicture picture;
        WebPPictureInit(&picture);
        // Set before the import so that the pixels are stored as ARGB, which lossless coding works
        // from, rather than converted to YUV.
        picture.use_argb = 1;
        picture.width = raw.width;
        picture.height = raw.height;
        WebPPictureImportRGBA(&picture, pixels.data(), raw.width * 4);
        WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
        WebPPictureFree(&picture);
        timestamp += 100;
    }
    // Each call above gives a frame's start in milliseconds, so the last frame has no end yet.
    // This call without a picture supplies it: three frames start at 0, 100 and 200 and the
    // animation ends at 300.
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    const int ok = WebPAnimEncoderAssemble(encoder, &data);
    WebPAnimEncoderDelete(encoder);
    if (!ok) throw std::runtime_error("libwebpmux could not make the animation");
    return FromWebPData(data);
}

// Patches only the declared size of a real 1 × 1 file; its coded data still describes one pixel.
// No extras are passed, so EncodeWebp returns the simple layout, where the VP8L chunk comes first
// and the offset below holds.
QByteArray WebpBomb() {
    QByteArray webp = EncodeWebp({1, 1, 3, 8, {10, 20, 30}});
    // The lossless header after "VP8L", its size and the signature byte: 14 bits of width
    // less one, 14 of height less one, the alpha bit and the version.
    const std::uint32_t header = 16383u | (16383u << 14);
    // The size bits start at byte 21: 12 bytes of RIFF header, 4 of "VP8L", 4 of chunk size and 1
    // of signature. The value 0x0FFFFFFF is stored low byte first as FF FF FF 0F, which leaves the
    // alpha and version bits at 0.
    for (int i = 0; i < 4; ++i) webp[21 + i] = char((header >> (8 * i)) & 255);
    return webp;
}

namespace {

// Writes to a temporary file and returns its bytes. The samples must number width × height ×
// channels unless headerOnly is set, which does not read them.
QByteArray WriteTiff(const Raw& raw, const Extras& extras, bool headerOnly) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("photo.tif"));
    // The handler is global to the process, so libtiff's warnings stay off after this call.
    TIFFSetWarningHandler(nullptr);
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff) throw std::runtime_error("libtiff could not make the fixture");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(raw.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(raw.height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(raw.channels));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, std::uint16_t(raw.bits));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    // Two rows a strip splits a normal picture into several strips: a height of 5 gives strips of
    // 2, 2 and 1 rows. With one row a strip, the single row of the header-only file completes its
    // strip.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, std::uint32_t(headerOnly ? 1 : 2));
    std::vector<std::uint16_t> map[3];
    if (!extras.palette.empty()) {
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        // A TIFF colour map has 2^bits entries for each of red, green and blue, 256 at 8 bits. The
        // palette may be shorter, leaving black entries, but must not be longer. The bit depth is
        // set earlier because libtiff sizes the map from it.
        for (auto& m : map) m.assign(std::size_t(1) << raw.bits, 0);
        for (std::size_t i = 0; i < extras.palette.size(); ++i) {
            // Map entries are 16-bit, and multiplying by 257 spreads 0–255 over the full range:
            // 255 becomes 65535 and 128 becomes 32896.
            map[0][i] = std::uint16_t(extras.palette[i].r * 257);
            map[1][i] = std::uint16_t(extras.palette[i].g * 257);
            map[2][i] = std::uint16_t(extras.palette[i].b * 257);
        }
        TIFFSetField(tiff, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
    } else if (raw.channels <= 2) {
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                     extras.minIsWhite ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
    } else {
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    }
    // With two or four channels the last one is alpha, and the tag says whether the colours are
    // already multiplied by it. The samples are written as given, so they must match that choice.
    if (raw.channels == 2 || raw.channels == 4) {
        const std::uint16_t kind =
            extras.associatedAlpha ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    if (extras.orientation)
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, std::uint16_t(extras.orientation));
    if (!extras.icc.isEmpty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, std::uint32_t(extras.icc.size()),
                     extras.icc.constData());
    if (headerOnly) {
        // One row: TiffBomb makes the rest up.
        std::vector<std::uint8_t> row(std::size_t(raw.width) * raw.channels);
        // Only row 0 is stored, while the directory keeps the full declared height.
        if (TIFFWriteScanline(tiff, row.data(), 0, 0) < 0)
            throw std::runtime_error("libtiff could not write the fixture");
    } else {
        const std::size_t rowSamples = std::size_t(raw.width) * raw.channels;
        // Rows go in from top to bottom, as compressed strips have to be written in sequence.
        for (int y = 0; y < raw.height; ++y) {
            std::vector<std::uint8_t> row(rowSamples * std::size_t(raw.bits / 8));
            for (std::size_t i = 0; i < rowSamples; ++i) {
                const std::uint16_t s = raw.samples[rowSamples * std::size_t(y) + i];
                if (raw.bits == 8) {
                    row[i] = std::uint8_t(s);
                } else {
                    std::memcpy(&row[i * 2], &s, 2);  // libtiff takes the machine's order
                }
            }
            if (TIFFWriteScanline(tiff, row.data(), std::uint32_t(y), 0) < 0)
                throw std::runtime_error("libtiff could not write the fixture");
        }
    }
    // Closing writes out the last strip and the directory, so it must come before the file is
    // read.
    TIFFClose(tiff);
    // Declared after the folder, so it is destroyed, and the file closed, before the folder is
    // removed.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("the fixture can't be read");
    return file.readAll();
}

}  // namespace

QByteArray EncodeTiff(const Raw& raw, const Extras& extras) {
    return WriteTiff(raw, extras, false);
}

QByteArray TiffBomb() {
    return WriteTiff({100000, 100000, 3, 8, {}}, {}, true);
}

// The tile side should be a multiple of 16, as TIFF requires. From 16 upwards, tile 0 alone covers
// the whole picture, so one write completes the file.
QByteArray TiffInOneLargeTile(int tileSide) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("photo.tif"));
    TIFFSetWarningHandler(nullptr);
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff) throw std::runtime_error("libtiff could not make the fixture");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(16));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(16));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(3));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, std::uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, std::uint32_t(tileSide));
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, std::uint32_t(tileSide));
    // Zeros the system maps lazily: read, never written, they cost the test no memory.
    const std::size_t bytes = std::size_t(tileSide) * std::size_t(tileSide) * 3;
    void* tile = std::calloc(bytes, 1);
    // The result is kept rather than thrown at once, so that the tile is freed and the file closed
    // on failure too. A failed allocation skips the write and counts as a failure.
    const bool ok = tile && TIFFWriteEncodedTile(tiff, 0, tile, tmsize_t(bytes)) >= 0;
    std::free(tile);
    TIFFClose(tiff);
    if (!ok) throw std::runtime_error("libtiff could not write the fixture");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("the fixture can't be read");
    return file.readAll();
}

// Works on its own copy of the file and overwrites bytes in place, so the length and the offsets
// inside the file do not change.
QByteArray WithIspe(QByteArray heif, int width, int height) {
    // 'ispe' is a full box: its version and flags, then the width and height.
    for (qsizetype at = heif.indexOf("ispe"); at >= 0; at = heif.indexOf("ispe", at + 4)) {
        // Counted from the name: 4 bytes of name, 4 of version and flags, 4 of width and 4 of
        // height. A match too near the end to hold all 16 is left alone.
        if (at + 16 > heif.size()) break;
        for (int i = 0; i < 4; ++i) {
            // High byte first: a width of 4000 is 0x00000FA0, written as 00 00 0F A0.
            heif[at + 8 + i] = char(std::uint32_t(width) >> (24 - 8 * i));
            heif[at + 12 + i] = char(std::uint32_t(height) >> (24 - 8 * i));
        }
    }
    return heif;
}

// Writes the screen and one shared palette, then a control block, a descriptor and the rows for
// each frame. Each frame needs width × height indexes.
QByteArray EncodeGif(int screenWidth, int screenHeight, const std::vector<Rgb>& palette,
                     const std::vector<GifFrame>& frames) {
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteGif, &error);
    if (!gif) throw std::runtime_error("giflib could not start the fixture");
    // GIF colour tables come in powers of two, so the count doubles until the palette fits and the
    // spare entries stay black: 5 colours give a table of 8, and an empty palette gives 2.
    int count = 2;
    while (count < int(palette.size())) count *= 2;
    std::vector<GifColorType> colours(std::size_t(count), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < palette.size(); ++i)
        colours[i] = {palette[i].r, palette[i].g, palette[i].b};
    ColorMapObject* map = GifMakeMapObject(count, colours.data());
    // Selects GIF89a, the version that has the graphics control blocks written below. It has to be
    // set before the screen descriptor, which writes the header.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, map) == GIF_OK;
    for (const GifFrame& frame : frames) {
        // The delay of 10 is in hundredths of a second, and a transparent index of -1 means none.
        // The block applies to the image that follows, so it goes before the descriptor.
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 10, frame.transparent};
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        // Once a step fails, ok stays false and the later writes are skipped, leaving a single
        // check at the end.
        ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK;
        ok = ok && EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height,
                                    frame.interlaced, nullptr) == GIF_OK;
        std::vector<int> order;
        if (frame.interlaced) {
            // giflib writes rows in the order it gets them, so the interlacing is done here. A
            // height of 8 gives row 0, then 4, then 2 and 6, then 1, 3, 5 and 7.
            const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = starts[pass]; y < frame.height; y += steps[pass]) order.push_back(y);
        } else {
            for (int y = 0; y < frame.height; ++y) order.push_back(y);
        }
        for (int y : order) {
            // The row is copied because EGifPutLine takes a pointer to data it may change, and the
            // frame is const.
            std::vector<GifPixelType> line(frame.indexes.begin() + y * frame.width,
                                           frame.indexes.begin() + (y + 1) * frame.width);
            ok = ok && EGifPutLine(gif, line.data(), frame.width) == GIF_OK;
        }
    }
    // The close is the left operand so that it runs even after a failure; with ok first it would
    // be skipped and the GIF handle would leak.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    // giflib made its own copy of the map for the screen, so this one is still ours to free.
    GifFreeMapObject(map);
    if (!ok) throw std::runtime_error("giflib could not write the fixture");
    return out;
}

QByteArray GifBomb() {
    // 65535 is the largest value the 16-bit screen fields can hold. The only frame is a single
    // pixel, so the file stays tiny.
    return EncodeGif(65535, 65535, {{1, 2, 3}, {4, 5, 6}}, {{0, 0, 1, 1, {1}, -1, false}});
}

QByteArray DisplayP3Profile() {
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
    cmsToneCurve* curve = SrgbCurve();
    // One curve serves all three channels and is freed once; the profile keeps its own copy, so
    // the curve can go before the profile is saved.
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return Saved(profile);
}

QByteArray LinearGreyProfile() {
    // A gamma of 1.0 leaves values unchanged, so a grey of 0.5 means half the light.
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.0);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return Saved(profile);
}

}  // namespace brovanta::formats::test
