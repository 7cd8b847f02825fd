#include "jpegcodec.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "exif.h"
#include "failure.h"
#include "runmessages.h"

namespace brovanta {
namespace {

// libjpeg reports errors by calling error_exit, which must not return. We jump back to
// the setjmp of the guarded step that called libjpeg. The guarded steps below are the
// only functions with a setjmp; they hold nothing but plain C data, so the jump skips
// no destructor. Everything libjpeg allocates belongs to its object and is freed by
// jpeg_destroy, which the owners below call on every path.

constexpr int kTooManyScans = -1;  // our own stop, raised from the progress monitor

struct ErrorTrap {
    jpeg_error_mgr mgr;  // first, so that libjpeg's err pointer is the trap
    std::jmp_buf jump;
    int code;
};

void JumpOnError(j_common_ptr cinfo) {
    auto* trap = reinterpret_cast<ErrorTrap*>(cinfo->err);
    trap->code = cinfo->err->msg_code;
    std::longjmp(trap->jump, 1);
}

// Warnings (a photo that ends early, corrupt data that libjpeg fills in) and trace
// messages are neither printed nor acted upon.
void IgnoreMessage(j_common_ptr, int) {}
void PrintNothing(j_common_ptr) {}

void InitTrap(ErrorTrap* trap) {
    jpeg_std_error(&trap->mgr);
    trap->mgr.error_exit = JumpOnError;
    trap->mgr.emit_message = IgnoreMessage;
    trap->mgr.output_message = PrintNothing;
    trap->code = 0;
}

void CountScans(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans) {
        auto* trap = reinterpret_cast<ErrorTrap*>(cinfo->err);
        trap->code = kTooManyScans;
        std::longjmp(trap->jump, 1);
    }
}

// The decoder's plain C state; held on the heap by a C++ owner that destroys it.
struct DecodeState {
    jpeg_decompress_struct cinfo;
    ErrorTrap trap;
    jpeg_progress_mgr progress;
    bool created;
    int rowsDone;
};

struct DecodeStateDeleter {
    void operator()(DecodeState* s) const {
        if (s->created) jpeg_destroy_decompress(&s->cinfo);
        delete s;
    }
};

int GuardedReadHeader(DecodeState* s, const unsigned char* data, unsigned long size) {
    s->cinfo.err = &s->trap.mgr;
    if (setjmp(s->trap.jump)) return s->trap.code;
    s->created = true;
    jpeg_create_decompress(&s->cinfo);
    s->cinfo.mem->max_memory_to_use = static_cast<long>(kMaxDecodeBytes);
    s->progress.progress_monitor = CountScans;
    s->cinfo.progress = &s->progress;
    jpeg_save_markers(&s->cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_mem_src(&s->cinfo, data, size);
    jpeg_read_header(&s->cinfo, TRUE);
    return 0;
}

int GuardedPrepare(DecodeState* s, int scale) {
    if (setjmp(s->trap.jump)) return s->trap.code;
    jpeg_decompress_struct& c = s->cinfo;
    c.scale_num = 1;
    c.scale_denom = 1u << scale;
    c.dct_method = JDCT_FLOAT;
    c.do_fancy_upsampling = TRUE;
    c.do_block_smoothing = TRUE;
    c.buffered_image = FALSE;
    if (c.out_color_space == JCS_GRAYSCALE) {
        // A grey photo becomes 236 greys, dithered by libjpeg's one-pass quantizer.
        c.quantize_colors = TRUE;
        c.desired_number_of_colors = 236;
        c.two_pass_quantize = FALSE;
    } else if (c.out_color_space != JCS_CMYK) {
        c.out_color_space = JCS_RGB;
    }
    jpeg_calc_output_dimensions(&c);
    return 0;
}

// Turns one decoded row into RGB.
void RowToRgb(const jpeg_decompress_struct& c, const unsigned char* row, unsigned char* rgb) {
    const JDIMENSION width = c.output_width;
    if (c.quantize_colors) {
        const unsigned char* grey = c.colormap[0];
        for (JDIMENSION x = 0; x < width; ++x)
            rgb[3 * x] = rgb[3 * x + 1] = rgb[3 * x + 2] = grey[row[x]];
    } else if (c.out_color_space == JCS_CMYK) {
        // Adobe writes CMYK inverted, which is what libjpeg hands over as it is.
        const bool inverted = c.saw_Adobe_marker;
        for (JDIMENSION x = 0; x < width; ++x) {
            unsigned k = row[4 * x + 3];
            if (!inverted) k = 255 - k;
            for (int i = 0; i < 3; ++i) {
                unsigned v = row[4 * x + i];
                if (!inverted) v = 255 - v;
                rgb[3 * x + i] = static_cast<unsigned char>((v * k + 127) / 255);
            }
        }
    }
}

// Starts the decode: for a photo of several scans, all of them are read here.
int GuardedStartDecode(DecodeState* s) {
    if (setjmp(s->trap.jump)) return s->trap.code;
    jpeg_start_decompress(&s->cinfo);
    return 0;
}

// Reads the next row into `rgb` (through `row` when libjpeg's output is not RGB); `got`
// says whether libjpeg gave one.
int GuardedReadRow(DecodeState* s, unsigned char* rgb, unsigned char* row, bool* got) {
    *got = false;
    if (setjmp(s->trap.jump)) return s->trap.code;
    jpeg_decompress_struct& c = s->cinfo;
    const bool direct = c.out_color_space == JCS_RGB && !c.quantize_colors;
    JSAMPROW rows[1] = {direct ? rgb : row};
    if (jpeg_read_scanlines(&c, rows, 1) != 1) return 0;
    if (!direct) RowToRgb(c, row, rgb);
    s->rowsDone += 1;
    *got = true;
    return 0;
}

int GuardedFinishDecode(DecodeState* s) {
    if (setjmp(s->trap.jump)) return s->trap.code;
    jpeg_finish_decompress(&s->cinfo);
    return 0;
}

// Decodes into `rgb` (output_width × output_height × 3) row by row, counting the rows
// done; `row` holds one row of libjpeg's output when that is not RGB.
int GuardedDecode(DecodeState* s, unsigned char* rgb, unsigned char* row) {
    if (int code = GuardedStartDecode(s)) return code;
    const jpeg_decompress_struct& c = s->cinfo;
    const size_t stride = size_t{c.output_width} * 3;
    while (c.output_scanline < c.output_height) {
        bool got = false;
        if (int code = GuardedReadRow(s, rgb + size_t{c.output_scanline} * stride, row, &got))
            return code;
        if (!got) break;
    }
    return GuardedFinishDecode(s);
}

struct EncodeState {
    jpeg_compress_struct cinfo;
    ErrorTrap trap;
    bool created;
    unsigned char* buffer;  // malloc'd by libjpeg's memory destination
    unsigned long size;
};

struct EncodeStateDeleter {
    void operator()(EncodeState* s) const {
        if (s->created) jpeg_destroy_compress(&s->cinfo);
        std::free(s->buffer);
        delete s;
    }
};

int GuardedStartEncode(EncodeState* s, int width, int height, int quality, bool progressive) {
    s->cinfo.err = &s->trap.mgr;
    if (setjmp(s->trap.jump)) return s->trap.code;
    s->created = true;
    jpeg_create_compress(&s->cinfo);
    jpeg_compress_struct& c = s->cinfo;
    jpeg_mem_dest(&c, &s->buffer, &s->size);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    c.dct_method = JDCT_FLOAT;
    jpeg_set_quality(&c, quality, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    return 0;
}

// Writes `count` rows of RGB, `stride` bytes apart.
int GuardedWriteRows(EncodeState* s, const unsigned char* rgb, size_t stride, JDIMENSION count) {
    if (setjmp(s->trap.jump)) return s->trap.code;
    for (JDIMENSION i = 0; i < count; ++i) {
        // libjpeg takes rows as non-const but only reads them.
        JSAMPROW rows[1] = {const_cast<unsigned char*>(rgb + stride * i)};
        jpeg_write_scanlines(&s->cinfo, rows, 1);
    }
    return 0;
}

int GuardedFinishEncode(EncodeState* s) {
    if (setjmp(s->trap.jump)) return s->trap.code;
    jpeg_finish_compress(&s->cinfo);
    return 0;
}

Failure JpegFailure(int code) {
    return Failure(JpegErrorText(code));
}

// What the decode will hold at once: the picture (twice, while it is turned upright),
// libjpeg's output row and, for a photo of several scans, the whole photo's DCT
// coefficients at full size.
std::uint64_t DecodeBytes(const jpeg_decompress_struct& c, bool multiScan) {
    std::uint64_t picture = std::uint64_t{c.output_width} * c.output_height * 3;
    std::uint64_t bytes = 2 * picture + std::uint64_t{c.output_width} * c.output_components;
    if (multiScan) {
        for (int i = 0; i < c.num_components; ++i) {
            const jpeg_component_info& comp = c.comp_info[i];
            bytes += std::uint64_t{comp.width_in_blocks} * comp.height_in_blocks * DCTSIZE2 *
                     sizeof(JCOEF);
        }
    }
    return bytes;
}

std::vector<std::uint8_t> ExifPayload(const jpeg_decompress_struct& c) {
    static constexpr char kExif[] = "Exif\0";  // "Exif" and two zero bytes
    for (jpeg_saved_marker_ptr m = c.marker_list; m != nullptr; m = m->next) {
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 &&
            std::memcmp(m->data, kExif, 6) == 0)
            return {m->data, m->data + m->data_length};
    }
    return {};
}

}  // namespace

std::optional<QSize> JpegHeaderSize(const QByteArray& jpeg) {
    std::unique_ptr<DecodeState, DecodeStateDeleter> s(new DecodeState{});
    InitTrap(&s->trap);
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.constData());
    if (GuardedReadHeader(s.get(), data, static_cast<unsigned long>(jpeg.size())) != 0)
        return std::nullopt;
    return QSize(static_cast<int>(s->cinfo.image_width), static_cast<int>(s->cinfo.image_height));
}

namespace {

using DecodeOwner = std::unique_ptr<DecodeState, DecodeStateDeleter>;
using EncodeOwner = std::unique_ptr<EncodeState, EncodeStateDeleter>;

// Reads the header of a JPEG to decode at 1/2^scale; throws for a header error.
DecodeOwner OpenDecode(const QByteArray& jpeg, int scale) {
    if (scale < 0 || scale > 3)
        throw Failure(QStringLiteral("Unknown thumbnail scale %1").arg(scale));
    DecodeOwner s(new DecodeState{});
    InitTrap(&s->trap);
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.constData());
    if (int code = GuardedReadHeader(s.get(), data, static_cast<unsigned long>(jpeg.size())))
        throw JpegFailure(code);
    return s;
}

void CheckDecodeSize(const jpeg_decompress_struct& c, bool multiScan) {
    if (DecodeBytes(c, multiScan) > kMaxDecodeBytes) {
        throw Failure(RunMessages::tr("изображение слишком велико (%1 × %2 точек)")
                          .arg(c.image_width)
                          .arg(c.image_height));
    }
}

// A decoding error is returned; too many scans end the run.
int DecodingError(int code) {
    if (code == kTooManyScans)
        throw Failure(
            RunMessages::tr("в фотографии слишком много проходов (больше %1)").arg(kMaxScans));
    return code;
}

EncodeOwner StartEncode(int width, int height, int quality, bool progressive) {
    EncodeOwner s(new EncodeState{});
    InitTrap(&s->trap);
    if (int code = GuardedStartEncode(s.get(), width, height, quality, progressive))
        throw JpegFailure(code);
    return s;
}

QByteArray FinishEncode(EncodeState* s) {
    if (int code = GuardedFinishEncode(s)) throw JpegFailure(code);
    return QByteArray(reinterpret_cast<const char*>(s->buffer), static_cast<qsizetype>(s->size));
}

}  // namespace

JpegDecode DecodeJpeg(const QByteArray& jpeg, int scale) {
    const DecodeOwner s = OpenDecode(jpeg, scale);
    JpegDecode result;
    result.multiScan = jpeg_has_multiple_scans(&s->cinfo);
    result.exif = ExifPayload(s->cinfo);
    if (int code = GuardedPrepare(s.get(), scale)) {
        result.errorCode = code;
        return result;
    }
    const jpeg_decompress_struct& c = s->cinfo;
    CheckDecodeSize(c, result.multiScan);

    Picture picture;
    picture.width = static_cast<int>(c.output_width);
    picture.height = static_cast<int>(c.output_height);
    const size_t rowBytes = size_t{c.output_width} * 3;
    picture.rgb.resize(rowBytes * c.output_height);
    std::vector<unsigned char> row(size_t{c.output_width} * c.output_components);
    const int code = DecodingError(GuardedDecode(s.get(), picture.rgb.data(), row.data()));
    // Rows that an error leaves undecoded are white.
    std::fill(picture.rgb.begin() + static_cast<std::ptrdiff_t>(rowBytes * size_t(s->rowsDone)),
              picture.rgb.end(), std::uint8_t{255});
    result.errorCode = code;
    if (s->rowsDone > 0) result.picture = std::move(picture);
    return result;
}

JpegTranscode TranscodeJpeg(const QByteArray& jpeg, int scale, int quality, QSize middleKept) {
    const DecodeOwner s = OpenDecode(jpeg, scale);
    JpegTranscode result;
    const bool multiScan = jpeg_has_multiple_scans(&s->cinfo);
    const std::vector<std::uint8_t> exif = ExifPayload(s->cinfo);
    if (ExifOrientation(exif.data(), exif.size()) != 1) {
        result.turned = true;
        return result;
    }
    if (int code = GuardedPrepare(s.get(), scale)) {
        result.errorCode = code;
        return result;
    }
    const jpeg_decompress_struct& c = s->cinfo;
    CheckDecodeSize(c, multiScan);

    const size_t rowBytes = size_t{c.output_width} * 3;
    std::vector<unsigned char> rgb(rowBytes);
    std::vector<unsigned char> row(size_t{c.output_width} * c.output_components);
    // Reads the next row into `rgb`; once there is none, or an error, decoding stops there
    // (the error in result.errorCode) and the rows after are white, as DecodeJpeg's are.
    bool reading = false;
    auto readNext = [&] {
        bool got = false;
        int code = DecodingError(GuardedReadRow(s.get(), rgb.data(), row.data(), &got));
        if (code == 0 && !got) code = DecodingError(GuardedFinishDecode(s.get()));
        result.errorCode = code;
        reading = code == 0 && got;
    };
    result.errorCode = DecodingError(GuardedStartDecode(s.get()));
    if (result.errorCode == 0) readNext();
    // The first row decides whether there is a picture at all.
    if (s->rowsDone == 0) return result;

    const EncodeOwner e = StartEncode(static_cast<int>(c.output_width),
                                      static_cast<int>(c.output_height), quality, multiScan);
    PicturePart cut;
    Picture middle;
    if (middleKept.isValid()) {
        cut = MiddlePart(static_cast<int>(c.output_width), static_cast<int>(c.output_height),
                         middleKept.width(), middleKept.height());
        middle.width = cut.width;
        middle.height = cut.height;
        middle.rgb.resize(size_t(cut.width) * 3 * size_t(cut.height));
    }
    for (;;) {
        const int y = static_cast<int>(e->cinfo.next_scanline) - cut.top;
        if (y >= 0 && y < cut.height)
            std::memcpy(middle.rgb.data() + size_t(y) * cut.width * 3,
                        rgb.data() + size_t(cut.left) * 3, size_t(cut.width) * 3);
        if (int failed = GuardedWriteRows(e.get(), rgb.data(), rowBytes, 1))
            throw JpegFailure(failed);
        if (e->cinfo.next_scanline >= c.output_height) break;
        if (reading) readNext();
        if (!reading) std::fill(rgb.begin(), rgb.end(), std::uint8_t{255});
    }
    if (reading) result.errorCode = DecodingError(GuardedFinishDecode(s.get()));
    result.jpeg = FinishEncode(e.get());
    if (middleKept.isValid()) result.middle = std::move(middle);
    return result;
}

QByteArray EncodeJpeg(const Picture& picture, int quality, bool progressive) {
    if (picture.empty() || picture.rgb.size() < size_t(picture.width) * picture.height * 3)
        throw Failure(QStringLiteral("Cannot encode an empty or incomplete picture"));
    const EncodeOwner s = StartEncode(picture.width, picture.height, quality, progressive);
    if (int code = GuardedWriteRows(s.get(), picture.rgb.data(), size_t(picture.width) * 3,
                                    static_cast<JDIMENSION>(picture.height)))
        throw JpegFailure(code);
    return FinishEncode(s.get());
}

QString JpegErrorText(int code) {
    return QStringLiteral("JPEG error #%1").arg(code);
}

namespace {

QString ReadLibjpegIdentity() {
    jpeg_error_mgr messages{};
    jpeg_std_error(&messages);
    QString identity = QStringLiteral("%1 %2 | %3")
                           .arg(QString::number(JPEG_LIB_VERSION),
                                QString::fromLatin1(messages.jpeg_message_table[JMSG_VERSION]),
                                QString::fromLatin1(messages.jpeg_message_table[JMSG_COPYRIGHT]));
#ifdef LIBJPEG_TURBO_VERSION_NUMBER
    identity += QStringLiteral(" | turbo %1").arg(LIBJPEG_TURBO_VERSION_NUMBER);
#endif
    // The library file itself: an update that keeps every version text still changes it.
    Dl_info library{};
    if (dladdr(reinterpret_cast<void*>(&jpeg_std_error), &library) != 0 && library.dli_fname) {
        struct stat st {};
        if (::stat(library.dli_fname, &st) == 0)
            identity += QStringLiteral(" | %1 %2 %3 %4")
                            .arg(QString::fromLocal8Bit(library.dli_fname))
                            .arg(st.st_size)
                            .arg(st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec)
                            .arg(st.st_ino);
    }
    return identity;
}

}  // namespace

QString LibjpegIdentity() {
    // The library the process loaded stays what it is while the process runs, whatever
    // an update does to the file meanwhile: it is looked at once.
    static const QString identity = ReadLibjpegIdentity();
    return identity;
}

}  // namespace brovanta
