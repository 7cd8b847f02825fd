// GIF through giflib: the records up to the first frame, that frame laid on the logical
// screen, its transparent colour and the screen it leaves uncovered white.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "failure.h"
#include "formatdecoders.h"
#include "runmessages.h"

namespace brovanta::formats {

namespace {

// The reading position in bytes owned elsewhere. pos never passes size, which keeps the
// subtraction in ReadData from wrapping round.
struct Source {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
};

// The callback giflib pulls its input through. At the end of the data it hands over fewer bytes
// than asked, down to 0, which giflib takes as a failed read; a negative length counts as 0.
int ReadData(GifFileType* gif, GifByteType* out, int length) {
    auto* source = static_cast<Source*>(gif->UserData);
    const std::size_t n = std::min(std::size_t(std::max(length, 0)), source->size - source->pos);
    std::memcpy(out, source->data + source->pos, n);
    source->pos += n;
    return int(n);
}

// Owns the giflib handle, which is closed also when fail throws in the middle of decoding. The
// handle keeps the address of source_, so the object must not be copied or moved, and the byte
// array given to it must outlive it.
class Gif {
public:
    explicit Gif(const QByteArray& bytes) {
        source_.data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
        source_.size = std::size_t(bytes.size());
        // Opening already reads the signature and the logical screen's description, so SWidth and
        // SHeight can be used straight after it.
        gif_ = DGifOpen(&source_, ReadData, &error_);
    }
    ~Gif() {
        if (gif_) DGifCloseFile(gif_, nullptr);
    }
    Gif(const Gif&) = delete;
    Gif& operator=(const Gif&) = delete;

    GifFileType* get() const { return gif_; }
    // The library's words for its last error.
    [[noreturn]] void fail() const {
        // When opening failed there is no handle to ask, and the code is in error_ instead.
        const char* words = GifErrorString(gif_ ? gif_->Error : error_);
        ThrowDamaged("GIF", words ? QString::fromUtf8(words) : QString());
    }

private:
    Source source_;
    int error_ = 0;
    GifFileType* gif_ = nullptr;
};

}  // namespace

bool IsGif(const QByteArray& bytes) {
    return bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a");
}

// Looks at no frame: a file cut off after the screen's description still gives a header here and
// fails only in DecodeGif.
std::optional<OtherFormatHeader> ReadGifHeader(const QByteArray& bytes) {
    Gif gif(bytes);
    if (!gif.get()) return std::nullopt;
    OtherFormatHeader header;
    header.size = QSize(gif.get()->SWidth, gif.get()->SHeight);
    // The screen in RGB and one row of colour indexes.
    header.decodingBytes = DecodingBytes(gif.get()->SWidth, gif.get()->SHeight, 3, 65536);
    return header;
}

DecodedImage DecodeGif(const QByteArray& bytes, std::int64_t maxPixels, int /*scale*/) {
    Gif gif(bytes);
    GifFileType* g = gif.get();
    if (!g) gif.fail();
    // Comes before the pixel buffer is sized from these numbers, which are the file's own claim.
    CheckSize(g->SWidth, g->SHeight, maxPixels);

    // -1 matches no colour index, so without a graphics control block nothing is skipped as
    // transparent.
    int transparent = -1;
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(g, &record) == GIF_ERROR) gif.fail();
        if (record == TERMINATE_RECORD_TYPE)
            ThrowDamaged("GIF", RunMessages::tr("в файле нет ни одного кадра"));
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(g, &code, &block) == GIF_ERROR) gif.fail();
            if (code == GRAPHICS_EXT_FUNC_CODE && block) {
                // block[0] is the length of the data and the data follows it. Only a block that
                // giflib accepts changes the transparent colour, and a later one replaces an
                // earlier one.
                GraphicsControlBlock control;
                if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                    transparent = control.TransparentColor;
            }
            // The extension's remaining sub-blocks have to be read up to the null that ends them,
            // or the next record would be looked for in the middle of their data.
            while (block) {
                if (DGifGetExtensionNext(g, &block) == GIF_ERROR) gif.fail();
            }
            continue;
        }
        if (record == IMAGE_DESC_RECORD_TYPE) break;
    }
    if (DGifGetImageDesc(g) == GIF_ERROR) gif.fail();

    const GifImageDesc& frame = g->Image;
    // The frame's own colour table goes before the screen's common one; a file may have neither.
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : g->SColorMap;
    if (!colours || frame.Width <= 0 || frame.Height <= 0)
        ThrowDamaged("GIF", RunMessages::tr("у первого кадра нет цветов или точек"));
    // A frame states its size apart from the screen's and may be larger, so it is checked too
    // before the line buffer takes its width.
    CheckSize(frame.Width, frame.Height, maxPixels);

    DecodedImage image;
    image.width = g->SWidth;
    image.height = g->SHeight;
    image.channels = 3;
    // White is laid down first, and the loops below then write only the opaque points that fall on
    // the screen.
    image.pixels.assign(std::size_t(image.width) * image.height * 3, 255);
    std::vector<GifPixelType> line(std::size_t(frame.Width));
    // An interlaced frame comes in four passes: every 8th row from 0, every 8th from 4,
    // every 4th from 2, every 2nd from 1.
    const int starts[4] = {0, 4, 2, 1};
    const int steps[4] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    // A frame of 10 rows comes as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9, so each row is read
    // once.
    for (int pass = 0; pass < passes; ++pass) {
        const int start = frame.Interlace ? starts[pass] : 0;
        const int step = frame.Interlace ? steps[pass] : 1;
        for (int row = start; row < frame.Height; row += step) {
            // The line is read even when its row lies outside the screen: the compressed data runs
            // on from row to row, and leaving one out would shift those after it.
            if (DGifGetLine(g, line.data(), frame.Width) == GIF_ERROR) gif.fail();
            const int y = frame.Top + row;
            if (y < 0 || y >= image.height) continue;
            std::uint8_t* out = image.pixels.data() + std::size_t(image.width) * 3 * y;
            for (int x = 0; x < frame.Width; ++x) {
                const int sx = frame.Left + x;
                if (sx < 0 || sx >= image.width) continue;
                const int index = line[std::size_t(x)];
                if (index == transparent) continue;
                std::uint8_t* pixel = out + std::size_t(sx) * 3;
                // An index past the end of the colour table becomes black, so that nothing beyond
                // the table is read.
                if (index < colours->ColorCount) {
                    const GifColorType& c = colours->Colors[index];
                    pixel[0] = c.Red;
                    pixel[1] = c.Green;
                    pixel[2] = c.Blue;
                } else {
                    pixel[0] = pixel[1] = pixel[2] = 0;
                }
            }
        }
    }
    return image;
}

QString GifLibraries() {
    // giflib tells no version at run time: the one built against, and its file.
    return QStringLiteral("giflib %1.%2.%3 %4 | ")
               .arg(GIFLIB_MAJOR)
               .arg(GIFLIB_MINOR)
               .arg(GIFLIB_RELEASE)
               .arg(LoadedFile(reinterpret_cast<const void*>(&DGifOpen))) +
           LcmsIdentity();
}

}  // namespace brovanta::formats
