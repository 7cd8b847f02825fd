// HEIC, HEIF and AVIF through libheif: the primary image, turned and cropped by the file's
// own transforms (libheif applies irot, imir and clap), as interleaved RGB or RGBA at 8 or
// 16 bits a sample, with its ICC profile or, for wide-gamut colour given only as numbers,
// a profile made for it.
#include <lcms2.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "failure.h"
#include "formatdecoders.h"
#include "libheif.h"
#include "runmessages.h"

namespace brovanta::formats {

namespace {

// More images decoded for one picture than a grid of 512-pixel tiles of a 256-megapixel
// photo needs: a grid or overlay that names thousands of tiles (or one tile thousands of
// times) would keep the decoder busy for minutes on a file of a few kilobytes.
constexpr int kMaxDecodedItems = 1024;
// Grids of grids deeper than this, or a grid that names itself, are refused.
constexpr int kMaxDerivedDepth = 8;
// libheif's own default for the longest side it takes.
constexpr std::int64_t kMaxSide = 32768;

// libheif's functions, once Open has found it open.
const Libheif& Heif() {
    return *OpenLibheif();
}

struct ContextDeleter {
    void operator()(heif_context* c) const { Heif().heif_context_free(c); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* h) const { Heif().heif_image_handle_release(h); }
};
struct ImageDeleter {
    void operator()(heif_image* i) const { Heif().heif_image_release(i); }
};
struct NclxDeleter {
    void operator()(heif_color_profile_nclx* n) const { Heif().heif_nclx_color_profile_free(n); }
};
using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;
using Image = std::unique_ptr<heif_image, ImageDeleter>;

// libheif's words for `error`. Its text lives in the context that gave it: it is copied
// before the context goes.
QString ErrorText(const heif_error& error) {
    const QString text = error.message ? QString::fromUtf8(error.message).trimmed() : QString();
    return text.isEmpty() ? QStringLiteral("libheif error %1").arg(int(error.code)) : text;
}

Failure HeifFailure(const QString& detail) {
    return Failure(RunMessages::tr("файл HEIF/AVIF не читается: %1").arg(detail));
}

Failure TooLarge(std::int64_t width, std::int64_t height) {
    return Failure(
        RunMessages::tr("изображение слишком велико (%1 × %2 точек)").arg(width).arg(height));
}

// --- The items a derived image (a grid of tiles, an overlay) is made of. libheif 1.15
// tells none of this through its interface and decodes every tile it is pointed at, so
// the boxes that say it are read here, before anything is decoded: which images each item
// is derived from ('dimg' in 'iref'), each item's type ('iinf') and, for a grid or
// overlay, the size of the canvas it declares (its data, found through 'iloc').

struct Span {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// Big-endian numbers out of a span; past its end every read gives zero and ok turns false.
class BoxReader {
public:
    explicit BoxReader(Span span) : span_(span) {}
    std::uint64_t number(int bytes) {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) value = (value << 8) | byte();
        return value;
    }
    void skip(std::size_t bytes) {
        if (bytes > span_.size - pos_) {
            ok = false;
            pos_ = span_.size;
        } else {
            pos_ += bytes;
        }
    }
    std::size_t pos() const { return pos_; }
    std::size_t left() const { return span_.size - pos_; }
    Span rest() const { return {span_.data + pos_, span_.size - pos_}; }
    bool ok = true;

private:
    std::uint8_t byte() {
        if (pos_ >= span_.size) {
            ok = false;
            return 0;
        }
        return span_.data[pos_++];
    }
    Span span_;
    std::size_t pos_ = 0;
};

constexpr std::uint32_t FourCC(const char (&s)[5]) {
    return std::uint32_t(std::uint8_t(s[0])) << 24 | std::uint32_t(std::uint8_t(s[1])) << 16 |
           std::uint32_t(std::uint8_t(s[2])) << 8 | std::uint32_t(std::uint8_t(s[3]));
}

struct Box {
    std::uint32_t type = 0;
    Span body;
};

// The boxes laid one after another in `span`; a box that runs past the end ends the list.
std::vector<Box> Boxes(Span span) {
    std::vector<Box> boxes;
    BoxReader r(span);
    while (r.left() >= 8) {
        const std::size_t start = r.pos();
        std::uint64_t size = r.number(4);
        const auto type = std::uint32_t(r.number(4));
        if (size == 1) size = r.number(8);
        if (size == 0) size = span.size - start;
        const std::size_t header = r.pos() - start;
        if (!r.ok || size < header || size > span.size - start) break;
        boxes.push_back({type, {span.data + r.pos(), std::size_t(size - header)}});
        r.skip(std::size_t(size - header));
    }
    return boxes;
}

struct Extent {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

struct Item {
    std::uint32_t type = 0;
    std::optional<std::pair<std::int64_t, std::int64_t>> ispe;  // the size its 'ispe' says
    Span hevcConfig;                                            // its 'hvcC', if any
    Span av1Config;                                             // its 'av1C', if any
    std::vector<std::uint32_t> derivedFrom;                     // 'dimg' references, in order
    int constructionMethod = 0;                                 // 0 in the file, 1 in 'idat'
    std::uint64_t baseOffset = 0;
    std::optional<Extent> firstExtent;
};

struct Meta {
    std::map<std::uint32_t, Item> items;
    Span idat;
};

void ReadItemTypes(Span iinf, Meta& meta) {
    BoxReader r(iinf);
    const int version = int(r.number(1));
    r.skip(3);
    r.skip(version == 0 ? 2 : 4);
    if (!r.ok) return;
    for (const Box& infe : Boxes(r.rest())) {
        if (infe.type != FourCC("infe")) continue;
        BoxReader e(infe.body);
        const int v = int(e.number(1));
        e.skip(3);
        if (v < 2) continue;  // item types came with version 2
        const auto id = std::uint32_t(e.number(v == 2 ? 2 : 4));
        e.skip(2);
        const auto type = std::uint32_t(e.number(4));
        if (e.ok) meta.items[id].type = type;
    }
}

void ReadReferences(Span iref, Meta& meta) {
    BoxReader r(iref);
    const int version = int(r.number(1));
    r.skip(3);
    if (!r.ok) return;
    const int idBytes = version == 0 ? 2 : 4;
    for (const Box& reference : Boxes(r.rest())) {
        if (reference.type != FourCC("dimg")) continue;
        BoxReader e(reference.body);
        const auto from = std::uint32_t(e.number(idBytes));
        const auto count = int(e.number(2));
        std::vector<std::uint32_t>& to = meta.items[from].derivedFrom;
        for (int i = 0; i < count && e.ok; ++i) to.push_back(std::uint32_t(e.number(idBytes)));
    }
}

void ReadLocations(Span iloc, Meta& meta) {
    BoxReader r(iloc);
    const int version = int(r.number(1));
    r.skip(3);
    const auto sizes = int(r.number(1));
    const auto moreSizes = int(r.number(1));
    const int offsetSize = sizes >> 4, lengthSize = sizes & 15, baseOffsetSize = moreSizes >> 4;
    const int indexSize = version >= 1 ? moreSizes & 15 : 0;
    const auto count = std::uint32_t(r.number(version < 2 ? 2 : 4));
    for (std::uint32_t i = 0; i < count && r.ok; ++i) {
        const auto id = std::uint32_t(r.number(version < 2 ? 2 : 4));
        const int method = version >= 1 ? int(r.number(2) & 15) : 0;
        r.skip(2);  // data reference index
        const std::uint64_t base = r.number(baseOffsetSize);
        const auto extents = int(r.number(2));
        std::optional<Extent> first;
        for (int k = 0; k < extents && r.ok; ++k) {
            r.skip(std::size_t(indexSize));
            const Extent extent{r.number(offsetSize), r.number(lengthSize)};
            if (k == 0) first = extent;
        }
        if (!r.ok) return;
        Item& item = meta.items[id];
        item.constructionMethod = method;
        item.baseOffset = base;
        item.firstExtent = first;
    }
}

// Each item's 'ispe' and 'hvcC', through the associations of 'ipma' with the properties
// of 'ipco'.
void ReadProperties(Span iprp, Meta& meta) {
    std::vector<Box> properties;
    std::vector<Span> associations;
    for (const Box& box : Boxes(iprp)) {
        if (box.type == FourCC("ipco")) properties = Boxes(box.body);
        if (box.type == FourCC("ipma")) associations.push_back(box.body);
    }
    for (const Span ipma : associations) {
        BoxReader r(ipma);
        const int version = int(r.number(1));
        const bool wideIndex = r.number(3) & 1;
        const auto count = std::uint32_t(r.number(4));
        for (std::uint32_t i = 0; i < count && r.ok; ++i) {
            const auto id = std::uint32_t(r.number(version < 1 ? 2 : 4));
            const int links = int(r.number(1));
            for (int k = 0; k < links && r.ok; ++k) {
                const std::uint64_t index =
                    wideIndex ? r.number(2) & 0x7FFF : r.number(1) & 0x7F;  // from 1
                if (!r.ok || index == 0 || index > properties.size()) continue;
                const Box& property = properties[std::size_t(index - 1)];
                Item& item = meta.items[id];
                if (property.type == FourCC("ispe")) {
                    BoxReader e(property.body);
                    e.skip(4);
                    const auto width = std::int64_t(e.number(4));
                    const auto height = std::int64_t(e.number(4));
                    if (e.ok) item.ispe = std::make_pair(width, height);
                } else if (property.type == FourCC("hvcC")) {
                    item.hevcConfig = property.body;
                } else if (property.type == FourCC("av1C")) {
                    item.av1Config = property.body;
                }
            }
        }
    }
}

Meta ReadMeta(Span file) {
    Meta meta;
    for (const Box& top : Boxes(file)) {
        if (top.type != FourCC("meta")) continue;
        BoxReader r(top.body);
        r.skip(4);
        if (!r.ok) break;
        for (const Box& box : Boxes(r.rest())) {
            if (box.type == FourCC("iinf")) ReadItemTypes(box.body, meta);
            if (box.type == FourCC("iref")) ReadReferences(box.body, meta);
            if (box.type == FourCC("iloc")) ReadLocations(box.body, meta);
            if (box.type == FourCC("idat")) meta.idat = box.body;
            if (box.type == FourCC("iprp")) ReadProperties(box.body, meta);
        }
        break;
    }
    return meta;
}

// The canvas a grid or overlay item declares, from the first bytes of its data.
std::optional<std::pair<std::int64_t, std::int64_t>> DeclaredCanvas(const Item& item,
                                                                    const Meta& meta, Span file) {
    if ((item.type != FourCC("grid") && item.type != FourCC("iovl")) || !item.firstExtent)
        return std::nullopt;
    const Span source = item.constructionMethod == 1 ? meta.idat : file;
    if (item.constructionMethod > 1) return std::nullopt;
    const std::uint64_t start = item.baseOffset + item.firstExtent->offset;
    if (start >= source.size) return std::nullopt;
    std::uint64_t length = source.size - start;
    if (item.firstExtent->length != 0) length = std::min(length, item.firstExtent->length);
    BoxReader r({source.data + start, std::size_t(length)});
    r.skip(1);
    const bool wide = r.number(1) & 1;
    r.skip(item.type == FourCC("grid") ? 2 : 8);  // rows and columns, or the background
    const std::int64_t width = std::int64_t(r.number(wide ? 4 : 2));
    const std::int64_t height = std::int64_t(r.number(wide ? 4 : 2));
    if (!r.ok) return std::nullopt;
    return std::make_pair(width, height);
}

// --- The size an HEVC image is coded at, from the sequence parameter sets in its
// 'hvcC': libheif takes the picture the decoder makes whatever 'ispe' says, so a file that
// says 64 × 64 could decode 16384 × 16384 before anything sees it.

// Bits of a NAL unit's payload, emulation-prevention bytes left out (an AV1 unit has
// none).
class BitReader {
public:
    explicit BitReader(Span nal, bool emulationPrevention = true) {
        bytes_.reserve(nal.size);
        int zeros = 0;
        for (std::size_t i = 0; i < nal.size; ++i) {
            if (emulationPrevention && zeros >= 2 && nal.data[i] == 3) {
                zeros = 0;
                continue;
            }
            zeros = nal.data[i] == 0 ? zeros + 1 : 0;
            bytes_.push_back(nal.data[i]);
        }
    }
    std::uint64_t bits(int n) {
        std::uint64_t value = 0;
        for (int i = 0; i < n; ++i) value = (value << 1) | bit();
        return value;
    }
    std::uint64_t golomb() {  // ue(v)
        int zeros = 0;
        while (ok && bit() == 0 && zeros < 32) ++zeros;
        return (std::uint64_t(1) << zeros) - 1 + bits(zeros);
    }
    void skip(int n) { bits(n); }
    std::uint64_t uvlc() {  // AV1's uvlc()
        int zeros = 0;
        while (ok && bit() == 0 && zeros < 32) ++zeros;
        return zeros >= 32 ? ~std::uint64_t(0) : bits(zeros) + (std::uint64_t(1) << zeros) - 1;
    }
    bool ok = true;

private:
    int bit() {
        if (pos_ >= bytes_.size() * 8) {
            ok = false;
            return 0;
        }
        const int b = (bytes_[pos_ / 8] >> (7 - pos_ % 8)) & 1;
        ++pos_;
        return b;
    }
    std::vector<std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

constexpr int kHevcSps = 33;

// The picture size a sequence parameter set codes, before its conformance window.
std::optional<std::pair<std::int64_t, std::int64_t>> SpsSize(Span nal) {
    BitReader r(nal);
    r.skip(16);  // the NAL unit's header
    r.skip(4);   // sps_video_parameter_set_id
    const int subLayers = int(r.bits(3));
    r.skip(1);
    r.skip(96);  // the general profile, tier and level
    std::vector<std::pair<bool, bool>> present;
    for (int i = 0; i < subLayers; ++i) {
        const bool profile = r.bits(1), level = r.bits(1);
        present.emplace_back(profile, level);
    }
    if (subLayers > 0)
        for (int i = subLayers; i < 8; ++i) r.skip(2);
    for (const auto& [profile, level] : present) {
        if (profile) r.skip(88);
        if (level) r.skip(8);
    }
    r.golomb();                      // sps_seq_parameter_set_id
    if (r.golomb() == 3) r.skip(1);  // chroma_format_idc, separate_colour_plane_flag
    const auto width = std::int64_t(r.golomb());
    const auto height = std::int64_t(r.golomb());
    if (!r.ok) return std::nullopt;
    return std::make_pair(width, height);
}

bool IsSps(Span unit) {
    return unit.size >= 2 && ((unit.data[0] >> 1) & 0x3F) == kHevcSps;
}

// Every sequence parameter set in an 'hvcC', told by its own header as the decoder tells
// it, whatever array it is listed in.
std::vector<Span> SpsUnits(Span hvcC) {
    std::vector<Span> units;
    BoxReader r(hvcC);
    r.skip(22);
    const int arrays = int(r.number(1));
    for (int a = 0; a < arrays && r.ok; ++a) {
        r.skip(1);  // the array's own type
        const int count = int(r.number(2));
        for (int k = 0; k < count && r.ok; ++k) {
            const auto length = std::size_t(r.number(2));
            const Span unit{r.rest().data, std::min(length, r.left())};
            r.skip(length);
            if (r.ok && IsSps(unit)) units.push_back(unit);
        }
    }
    return units;
}

// How far into an item's data its parameter sets are looked for.
constexpr int kNalUnitsLookedAt = 16;

// The largest frame an AV1 sequence header allows.
std::optional<std::pair<std::int64_t, std::int64_t>> Av1SequenceSize(Span payload) {
    BitReader r(payload, /*emulationPrevention=*/false);
    r.skip(4);  // seq_profile, still_picture
    if (r.bits(1)) {
        r.skip(5);  // reduced_still_picture_header: one level
    } else {
        bool decoderModel = false;
        int delayBits = 0;
        if (r.bits(1)) {  // timing_info
            r.skip(64);
            if (r.bits(1)) r.uvlc();
            decoderModel = r.bits(1);
            if (decoderModel) {
                delayBits = int(r.bits(5)) + 1;
                r.skip(32 + 5 + 5);
            }
        }
        const bool displayDelay = r.bits(1);
        const int points = int(r.bits(5)) + 1;
        for (int i = 0; i < points && r.ok; ++i) {
            r.skip(12);
            if (r.bits(5) > 7) r.skip(1);
            if (decoderModel && r.bits(1)) r.skip(2 * delayBits + 1);
            if (displayDelay && r.bits(1)) r.skip(4);
        }
    }
    const int widthBits = int(r.bits(4)) + 1;
    const int heightBits = int(r.bits(4)) + 1;
    const auto width = std::int64_t(r.bits(widthBits)) + 1;
    const auto height = std::int64_t(r.bits(heightBits)) + 1;
    if (!r.ok) return std::nullopt;
    return std::make_pair(width, height);
}

// The payloads of the sequence headers among the first OBUs of `span`.
std::vector<Span> Av1SequenceHeaders(Span span) {
    constexpr int kSequenceHeader = 1;
    std::vector<Span> headers;
    BoxReader r(span);
    for (int k = 0; k < kNalUnitsLookedAt && r.left() > 0; ++k) {
        const auto header = int(r.number(1));
        if (header & 4) r.skip(1);  // the extension
        std::uint64_t size = r.left();
        if (header & 2) {  // leb128
            size = 0;
            for (int i = 0; i < 8; ++i) {
                const auto b = r.number(1);
                size |= (b & 0x7F) << (7 * i);
                if (!(b & 0x80)) break;
            }
        }
        if (!r.ok || size > r.left()) break;
        if (((header >> 3) & 15) == kSequenceHeader)
            headers.push_back({r.rest().data, std::size_t(size)});
        r.skip(std::size_t(size));
    }
    return headers;
}

// An item's data: its first extent.
Span DataOf(const Item& item, const Meta& meta, Span file) {
    if (!item.firstExtent || item.constructionMethod > 1) return {};
    const Span source = item.constructionMethod == 1 ? meta.idat : file;
    const std::uint64_t start = item.baseOffset + item.firstExtent->offset;
    if (start < item.baseOffset || start >= source.size) return {};
    std::uint64_t length = source.size - start;
    if (item.firstExtent->length != 0) length = std::min(length, item.firstExtent->length);
    return {source.data + start, std::size_t(length)};
}

// The sequence parameter sets among the first NAL units of an item's data, which the
// decoder takes as well as those of its 'hvcC'.
std::vector<Span> SpsUnitsInData(const Item& item, const Meta& meta, Span file) {
    std::vector<Span> units;
    if (item.hevcConfig.size < 22) return units;
    const int lengthBytes = (item.hevcConfig.data[21] & 3) + 1;
    BoxReader r(DataOf(item, meta, file));
    for (int k = 0; k < kNalUnitsLookedAt && r.left() > std::size_t(lengthBytes); ++k) {
        const auto size = std::size_t(r.number(lengthBytes));
        const Span unit{r.rest().data, std::min(size, r.left())};
        r.skip(size);
        if (!r.ok || unit.size < 2) break;
        if (IsSps(unit)) units.push_back(unit);
    }
    return units;
}

// A coded picture may reach past its 'ispe' to the next whole coding block.
constexpr std::int64_t kCodingBlock = 64;

// The coded size of an item whose HEVC sequence parameter sets code a larger picture
// than its 'ispe' says; none when it keeps to it, or says nothing either way.
std::optional<std::pair<std::int64_t, std::int64_t>> OutgrownSize(const Item& item,
                                                                  const Meta& meta, Span file) {
    if (!item.ispe) return std::nullopt;
    std::vector<std::pair<std::int64_t, std::int64_t>> sizes;
    if (item.hevcConfig.data) {
        std::vector<Span> units = SpsUnits(item.hevcConfig);
        for (const Span unit : SpsUnitsInData(item, meta, file)) units.push_back(unit);
        for (const Span unit : units)
            if (const auto size = SpsSize(unit)) sizes.push_back(*size);
    }
    if (item.av1Config.size >= 4) {
        // Its configuration OBUs, after four bytes of its own, then the data's first ones.
        std::vector<Span> headers =
            Av1SequenceHeaders({item.av1Config.data + 4, item.av1Config.size - 4});
        for (const Span header : Av1SequenceHeaders(DataOf(item, meta, file)))
            headers.push_back(header);
        for (const Span header : headers)
            if (const auto size = Av1SequenceSize(header)) sizes.push_back(*size);
    }
    for (const auto& size : sizes) {
        const std::optional<std::pair<std::int64_t, std::int64_t>> coded = size;
        if (coded && (coded->first > item.ispe->first + kCodingBlock ||
                      coded->second > item.ispe->second + kCodingBlock))
            return coded;
    }
    return std::nullopt;
}

// True when an image `id` is or is made of is coded larger than its 'ispe' says.
bool AnyOutgrown(const Meta& meta, Span file, std::uint32_t id, int depth = 0) {
    const auto found = meta.items.find(id);
    if (found == meta.items.end() || depth > kMaxDerivedDepth) return false;
    if (OutgrownSize(found->second, meta, file)) return true;
    for (const std::uint32_t part : found->second.derivedFrom)
        if (AnyOutgrown(meta, file, part, depth + 1)) return true;
    return false;
}

// Walks the images `id` is derived from; throws when they are too many, too deep or a
// canvas among them is larger than `maxPixels`.
void CheckDerived(const Meta& meta, Span file, std::uint32_t id, std::int64_t maxPixels, int depth,
                  int& decoded) {
    const auto found = meta.items.find(id);
    if (found == meta.items.end() || found->second.derivedFrom.empty()) {
        ++decoded;
        if (found != meta.items.end()) {
            if (const auto coded = OutgrownSize(found->second, meta, file))
                throw Failure(RunMessages::tr("в файле HEIF изображение закодировано больше, "
                                              "чем сказано в его заголовке (%1 × %2 точек "
                                              "вместо %3 × %4)")
                                  .arg(coded->first)
                                  .arg(coded->second)
                                  .arg(found->second.ispe->first)
                                  .arg(found->second.ispe->second));
        }
    } else {
        if (depth >= kMaxDerivedDepth)
            throw Failure(
                RunMessages::tr("в файле HEIF изображения ссылаются друг на друга "
                                "по кругу или слишком глубоко"));
        if (const auto canvas = DeclaredCanvas(found->second, meta, file)) {
            if (canvas->first * canvas->second > maxPixels)
                throw TooLarge(canvas->first, canvas->second);
        }
        for (const std::uint32_t part : found->second.derivedFrom) {
            CheckDerived(meta, file, part, maxPixels, depth + 1, decoded);
            if (decoded > kMaxDecodedItems) break;
        }
    }
    if (decoded > kMaxDecodedItems)
        throw Failure(RunMessages::tr("изображение HEIF собрано из слишком многих частей "
                                      "(больше %1)")
                          .arg(kMaxDecodedItems));
}

Span FileOf(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())};
}

// --- Opening and decoding.

struct Opened {
    Context context;
    Handle primary;
};

// No side of any item may be longer than `longestSide`: libheif checks each as it reads.
std::optional<Opened> Open(const QByteArray& bytes, std::int64_t longestSide, QString* error) {
    if (!OpenLibheif(error)) return std::nullopt;
    Opened opened;
    opened.context.reset(Heif().heif_context_alloc());
    if (!opened.context) {
        *error = QStringLiteral("out of memory");
        return std::nullopt;
    }
    Heif().heif_context_set_maximum_image_size_limit(
        opened.context.get(), int(std::clamp<std::int64_t>(longestSide, 1, kMaxSide)));
    // Tiles are decoded one after another on the calling thread: photos are already decoded
    // side by side, and each thread of libheif's would hold a tile more.
    Heif().heif_context_set_max_decoding_threads(opened.context.get(), 0);
    const heif_error read = Heif().heif_context_read_from_memory_without_copy(
        opened.context.get(), bytes.constData(), std::size_t(bytes.size()), nullptr);
    if (read.code != heif_error_Ok) {
        *error = ErrorText(read);
        return std::nullopt;
    }
    heif_image_handle* handle = nullptr;
    const heif_error primary =
        Heif().heif_context_get_primary_image_handle(opened.context.get(), &handle);
    opened.primary.reset(handle);
    if (primary.code != heif_error_Ok || !handle) {
        *error = ErrorText(primary);
        return std::nullopt;
    }
    return opened;
}

// The primary image's size as stored, before its transforms turn or crop it.
std::pair<std::int64_t, std::int64_t> StoredSize(const heif_image_handle* handle) {
    std::int64_t width = Heif().heif_image_handle_get_ispe_width(handle);
    std::int64_t height = Heif().heif_image_handle_get_ispe_height(handle);
    if (width <= 0 || height <= 0) {
        width = Heif().heif_image_handle_get_width(handle);
        height = Heif().heif_image_handle_get_height(handle);
    }
    return {width, height};
}

int BitDepth(const heif_image_handle* handle) {
    return std::max(Heif().heif_image_handle_get_luma_bits_per_pixel(handle),
                    Heif().heif_image_handle_get_chroma_bits_per_pixel(handle));
}

// An RGB profile for the wide-gamut primaries an 'nclx' colour box names (Display P3,
// DCI-P3, BT.2020), so that the finishing step converts them to sRGB; empty for sRGB and
// for primaries the run takes as sRGB.
QByteArray ProfileForNclx(const heif_image_handle* handle) {
    heif_color_profile_nclx* raw = nullptr;
    const heif_error got = Heif().heif_image_handle_get_nclx_color_profile(handle, &raw);
    // libheif may have made the profile before it found a value it can't take.
    const std::unique_ptr<heif_color_profile_nclx, NclxDeleter> nclx(raw);
    if (got.code != heif_error_Ok || !nclx) return {};
    switch (nclx->color_primaries) {
        case heif_color_primaries_ITU_R_BT_2020_2_and_2100_0:
        case heif_color_primaries_SMPTE_RP_431_2:
        case heif_color_primaries_SMPTE_EG_432_1:
            break;
        default:
            return {};
    }
    const cmsCIExyY white{nclx->color_primary_white_x, nclx->color_primary_white_y, 1.0};
    const cmsCIExyYTRIPLE primaries{{nclx->color_primary_red_x, nclx->color_primary_red_y, 1.0},
                                    {nclx->color_primary_green_x, nclx->color_primary_green_y, 1.0},
                                    {nclx->color_primary_blue_x, nclx->color_primary_blue_y, 1.0}};
    // The sRGB curve, or BT.709's where the box names it (BT.2020 photos use it). PQ and
    // HLG have no such curve; they are taken as sRGB's, which shows them too dark or light
    // but in their colours.
    const bool bt709 =
        nclx->transfer_characteristics == heif_transfer_characteristic_ITU_R_BT_709_5 ||
        nclx->transfer_characteristics == heif_transfer_characteristic_ITU_R_BT_601_6 ||
        nclx->transfer_characteristics == heif_transfer_characteristic_ITU_R_BT_2020_2_10bit ||
        nclx->transfer_characteristics == heif_transfer_characteristic_ITU_R_BT_2020_2_12bit;
    const cmsFloat64Number srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    const cmsFloat64Number rec709[5] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, bt709 ? rec709 : srgb);
    if (!curve) return {};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    if (!profile) return {};
    QByteArray bytes;
    cmsUInt32Number size = 0;
    if (cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(qsizetype(size));
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) bytes.clear();
    }
    cmsCloseProfile(profile);
    return bytes;
}

QByteArray ColourProfile(const heif_image_handle* handle) {
    const std::size_t size = Heif().heif_image_handle_get_raw_color_profile_size(handle);
    if (size > 0) {
        QByteArray icc(qsizetype(size), Qt::Uninitialized);
        if (Heif().heif_image_handle_get_raw_color_profile(handle, icc.data()).code ==
            heif_error_Ok)
            return icc;
    }
    return ProfileForNclx(handle);
}

}  // namespace

namespace {

// The brands of the file's leading 'ftyp' box (its major brand and the compatible ones)
// that are among `wanted`.
bool HasBrand(const QByteArray& bytes, std::initializer_list<const char*> wanted) {
    if (bytes.size() < 16 || bytes.sliced(4, 4) != "ftyp") return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype boxSize = qsizetype(std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 |
                                        std::uint32_t(p[2]) << 8 | p[3]);
    const qsizetype end = std::min(boxSize, bytes.size());
    for (qsizetype at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {  // past the minor version
        const QByteArrayView brand = QByteArrayView(bytes).sliced(at, 4);
        for (const char* one : wanted)
            if (brand == QByteArrayView(one, 4)) return true;
    }
    return false;
}

}  // namespace

bool IsAvif(const QByteArray& bytes) {
    return HasBrand(bytes, {"avif", "avis"});
}

bool IsHeif(const QByteArray& bytes) {
    return !IsAvif(bytes) && HasBrand(bytes, {"heic", "heix", "hevc", "hevx", "heim", "heis",
                                              "hevm", "hevs", "mif1", "msf1", "mif2"});
}

std::optional<OtherFormatHeader> ReadHeifHeader(const QByteArray& bytes) {
    QString error;
    const std::optional<Opened> opened = Open(bytes, kMaxSide, &error);
    if (!opened) return std::nullopt;
    const heif_image_handle* handle = opened->primary.get();
    const auto [width, height] = StoredSize(handle);
    if (width <= 0 || height <= 0) return std::nullopt;
    std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
    // A grid is decoded at the size its own data declares, whatever its 'ispe' says.
    heif_item_id primaryId = 0;
    if (Heif().heif_context_get_primary_image_ID(opened->context.get(), &primaryId).code ==
        heif_error_Ok) {
        const Span file = FileOf(bytes);
        const Meta meta = ReadMeta(file);
        // Its decode would grow past what the header says: the cost is not known.
        if (AnyOutgrown(meta, file, primaryId)) return std::nullopt;
        const auto primary = meta.items.find(primaryId);
        if (primary != meta.items.end()) {
            if (const auto canvas = DeclaredCanvas(primary->second, meta, file))
                pixels = std::max(pixels, std::uint64_t(canvas->first) * canvas->second);
        }
    }
    const std::uint64_t sample = BitDepth(handle) > 8 ? 2 : 1;
    const std::uint64_t channels = Heif().heif_image_handle_has_alpha_channel(handle) ? 4 : 3;
    // The decoder's own frame and libheif's planes at full chroma (a grid is put together
    // that way), the interleaved RGB libheif converts them to, and the copy handed on.
    OtherFormatHeader header;
    header.size = QSize(int(width), int(height));
    header.decodingBytes = pixels * sample * channels * 4;
    return header;
}

DecodedImage DecodeHeif(const QByteArray& bytes, std::int64_t maxPixels, int /*scale*/) {
    QString openError;
    std::optional<Opened> opened = Open(bytes, maxPixels, &openError);
    if (!opened) throw HeifFailure(openError);
    heif_context* context = opened->context.get();
    const heif_image_handle* handle = opened->primary.get();

    const auto [width, height] = StoredSize(handle);
    if (width <= 0 || height <= 0)
        throw Failure(RunMessages::tr("в файле HEIF/AVIF нет размеров изображения"));
    if (width * height > maxPixels) throw TooLarge(width, height);
    heif_item_id primaryId = 0;
    if (Heif().heif_context_get_primary_image_ID(context, &primaryId).code == heif_error_Ok) {
        const Span file = FileOf(bytes);
        int decoded = 0;
        CheckDerived(ReadMeta(file), file, primaryId, maxPixels, 0, decoded);
    }

    const bool alpha = Heif().heif_image_handle_has_alpha_channel(handle);
    const bool deep = BitDepth(handle) > 8;
    const heif_chroma chroma =
        deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
             : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    heif_image* raw = nullptr;
    const heif_error decoded =
        Heif().heif_decode_image(handle, &raw, heif_colorspace_RGB, chroma, nullptr);
    const Image image(raw);
    if (decoded.code != heif_error_Ok) throw HeifFailure(ErrorText(decoded));
    if (!image) throw HeifFailure(QStringLiteral("no picture decoded"));

    DecodedImage out;
    out.width = Heif().heif_image_get_width(image.get(), heif_channel_interleaved);
    out.height = Heif().heif_image_get_height(image.get(), heif_channel_interleaved);
    out.channels = alpha ? 4 : 3;
    out.bitsPerSample = deep ? 16 : 8;
    out.alphaPremultiplied = alpha && Heif().heif_image_handle_is_premultiplied_alpha(handle);
    out.orientation = 1;
    int stride = 0;
    const std::uint8_t* plane =
        Heif().heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!plane || out.width <= 0 || out.height <= 0 ||
        std::int64_t(out.width) * out.height > maxPixels)
        throw HeifFailure(QStringLiteral("no picture decoded"));
    const std::size_t rowBytes = std::size_t(out.width) * out.channels * (deep ? 2 : 1);
    if (std::size_t(stride) < rowBytes)
        throw HeifFailure(QStringLiteral("rows shorter than the picture"));
    out.pixels.resize(rowBytes * std::size_t(out.height));
    if (!deep) {
        for (int y = 0; y < out.height; ++y)
            std::memcpy(out.pixels.data() + rowBytes * std::size_t(y),
                        plane + std::size_t(stride) * std::size_t(y), rowBytes);
    } else {
        // libheif gives the samples at the picture's own depth (0..1023 for 10 bits); they
        // are stretched to the whole 16-bit range, in the machine's byte order.
        const int depth = std::clamp(
            Heif().heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved), 9,
            16);
        const std::uint32_t top = (1u << depth) - 1;
        const std::size_t samples = std::size_t(out.width) * out.channels;
        for (int y = 0; y < out.height; ++y) {
            const std::uint8_t* in = plane + std::size_t(stride) * std::size_t(y);
            std::uint8_t* to = out.pixels.data() + rowBytes * std::size_t(y);
            for (std::size_t i = 0; i < samples; ++i) {
                const std::uint32_t v = std::min<std::uint32_t>(
                    std::uint32_t(in[2 * i]) | std::uint32_t(in[2 * i + 1]) << 8, top);
                const auto scaled = std::uint16_t((v * 65535u + top / 2) / top);
                std::memcpy(to + 2 * i, &scaled, 2);
            }
        }
    }
    out.iccProfile = ColourProfile(handle);
    return out;
}

QString HeifLibraries() {
    QString why;
    const Libheif* heif = OpenLibheif(&why);
    if (!heif) return QStringLiteral("no libheif: ") + why + QStringLiteral(" | ") + LcmsIdentity();
    return QStringLiteral("libheif %1 %2 | ")
               .arg(QString::fromLatin1(heif->heif_get_version()))
               .arg(LoadedFile(reinterpret_cast<const void*>(heif->heif_get_version))) +
           LcmsIdentity();
}

}  // namespace brovanta::formats
