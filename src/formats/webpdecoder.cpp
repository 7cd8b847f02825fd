// WebP through libwebp: the still picture with WebPDecode, an animation's first frame on
// its canvas with the animation decoder, the ICC profile and EXIF from the file's chunks
// with the demuxer.
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>

#include "exif.h"
#include "failure.h"
#include "formatdecoders.h"
#include "runmessages.h"

namespace brovanta::formats {

namespace {

WebPData DataOf(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())};
}

struct DemuxDeleter {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
struct AnimDeleter {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

QByteArray Chunk(const WebPDemuxer* demux, const char* fourcc) {
    WebPChunkIterator chunk;
    QByteArray bytes;
    if (WebPDemuxGetChunk(demux, fourcc, 1, &chunk)) {
        bytes = QByteArray(reinterpret_cast<const char*>(chunk.chunk.bytes),
                           qsizetype(chunk.chunk.size));
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    return bytes;
}

// The ICC profile and EXIF orientation, when the file is whole enough to hold them.
void ReadMetadata(const QByteArray& bytes, DecodedImage& image) {
    const WebPData data = DataOf(bytes);
    std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&data));
    if (!demux) return;
    const std::uint32_t flags = WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS);
    if (flags & ICCP_FLAG) image.iccProfile = Chunk(demux.get(), "ICCP");
    if (flags & EXIF_FLAG) {
        // Most writers store the TIFF structure alone, a few with "Exif\0\0" before it.
        QByteArray exif = Chunk(demux.get(), "EXIF");
        if (!exif.startsWith(QByteArray("Exif\0\0", 6))) exif.prepend(QByteArray("Exif\0\0", 6));
        image.orientation = ExifOrientation(reinterpret_cast<const std::uint8_t*>(exif.constData()),
                                            std::size_t(exif.size()));
    }
}

[[noreturn]] void ThrowStatus(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_NOT_ENOUGH_DATA:
            ThrowDamaged("WebP", RunMessages::tr("файл кончается раньше изображения"));
        case VP8_STATUS_UNSUPPORTED_FEATURE:
            throw Failure(RunMessages::tr("в файле WebP то, что libwebp не умеет читать"));
        case VP8_STATUS_OUT_OF_MEMORY:
            throw Failure(RunMessages::tr("не хватает памяти, чтобы прочесть файл WebP"));
        default:
            ThrowDamaged("WebP", {});
    }
}

DecodedImage DecodeFirstFrame(const QByteArray& bytes) {
    const WebPData data = DataOf(bytes);
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) ThrowDamaged("WebP", {});
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    std::unique_ptr<WebPAnimDecoder, AnimDeleter> decoder(WebPAnimDecoderNew(&data, &options));
    WebPAnimInfo info;
    if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info)) ThrowDamaged("WebP", {});
    std::uint8_t* frame = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp) || !frame)
        ThrowDamaged("WebP", RunMessages::tr("первый кадр анимации не читается"));
    DecodedImage image;
    image.width = int(info.canvas_width);
    image.height = int(info.canvas_height);
    image.channels = 4;
    const std::size_t size = std::size_t(image.width) * image.height * 4;
    image.pixels.assign(frame, frame + size);
    return image;
}

}  // namespace

bool IsWebp(const QByteArray& bytes) {
    return bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.sliced(8, 4) == "WEBP";
}

std::optional<OtherFormatHeader> ReadWebpHeader(const QByteArray& bytes) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                        std::size_t(bytes.size()), &features) != VP8_STATUS_OK)
        return std::nullopt;
    OtherFormatHeader header;
    header.size = QSize(features.width, features.height);
    // An animation keeps its canvas and the frame it decodes into beside the copy we take.
    const int bytesPerPixel = features.has_animation ? 12 : (features.has_alpha ? 4 : 3);
    header.decodingBytes = DecodingBytes(features.width, features.height, bytesPerPixel);
    return header;
}

DecodedImage DecodeWebp(const QByteArray& bytes, std::int64_t maxPixels, int scale) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const std::size_t size = std::size_t(bytes.size());
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) ThrowDamaged("WebP", {});
    const VP8StatusCode status = WebPGetFeatures(data, size, &config.input);
    if (status != VP8_STATUS_OK) ThrowStatus(status);
    CheckSize(config.input.width, config.input.height, maxPixels);

    DecodedImage image;
    if (config.input.has_animation) {
        image = DecodeFirstFrame(bytes);
    } else {
        image.width = config.input.width;
        image.height = config.input.height;
        if (scale > 0) {
            // Sizes rounded up, as for every thumbnail. The scaler works on the colours
            // premultiplied by their alpha, so a transparent pixel's colour counts for
            // nothing in the average.
            image.width = (image.width + (1 << scale) - 1) >> scale;
            image.height = (image.height + (1 << scale) - 1) >> scale;
            image.scale = scale;
            config.options.use_scaling = 1;
            config.options.scaled_width = image.width;
            config.options.scaled_height = image.height;
        }
        image.channels = config.input.has_alpha ? 4 : 3;
        image.alphaPremultiplied = scale > 0 && image.channels == 4;
        const std::size_t stride = std::size_t(image.width) * image.channels;
        image.pixels.resize(stride * image.height);
        config.output.colorspace =
            image.channels == 4 ? (image.alphaPremultiplied ? MODE_rgbA : MODE_RGBA) : MODE_RGB;
        // The loop filter on a thread of its own: a core left idle by the run (its last
        // large photo) takes it, and one busy with another photo costs nothing more.
        config.options.use_threads = 1;
        config.output.is_external_memory = 1;
        config.output.u.RGBA.rgba = image.pixels.data();
        config.output.u.RGBA.stride = int(stride);
        config.output.u.RGBA.size = image.pixels.size();
        const VP8StatusCode decoded = WebPDecode(data, size, &config);
        WebPFreeDecBuffer(&config.output);
        if (decoded != VP8_STATUS_OK) ThrowStatus(decoded);
    }
    ReadMetadata(bytes, image);
    return image;
}

QString WebpLibraries() {
    return QStringLiteral("libwebp %1 %2 demux %3 %4 | ")
               .arg(WebPGetDecoderVersion())
               .arg(LoadedFile(reinterpret_cast<const void*>(&WebPGetDecoderVersion)))
               .arg(WebPGetDemuxVersion())
               .arg(LoadedFile(reinterpret_cast<const void*>(&WebPGetDemuxVersion))) +
           LcmsIdentity();
}

}  // namespace brovanta::formats
