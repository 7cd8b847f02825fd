// Every feature of a run crossed with every edge a photo folder can hold, checked by what
// must always be true rather than by what each case should print:
//  - every photo, and every file that isn't one of the gallery's own outputs (a sentinel
//    folder beside the photo folder, a tree of subfolders of photos inside it), keeps its
//    bytes;
//  - the run finishes with every photo on the page, or ends with a message naming the
//    cause;
//  - every href, src and srcset of the page, read as a browser reads it, reaches the
//    file it should;
//  - a further unchanged run keeps every thumbnail and leaves the same bytes, and so
//    does a run that makes every thumbnail again;
//  - nothing stray is left.
// With the Albums extra the subfolders are albums, and all of this holds for each: its
// own outputs are the only files that change, its page links every photo, every album
// below it and the page above, and every link to a folder in the tree is named at the end.
// With the extra for other formats the photos where the edge is met are each also a PNG and
// a HEIC (named as the JPEG, with its extension swapped): their thumbnails, the HEIC's copy
// in <thumbnail folder>/web and the page's links to it hold to all of the same.
// A new feature adds a row to kFeatures, a new edge a row to kEdges; both tables are
// crossed whole. Apart, kUnderstated holds a row for each format of files whose header
// understates what decoding them takes, each run on 2 and 16 threads within the run's
// memory.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QRegularExpression>
#include <QUrl>

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "captiontable.h"
#include "failure.h"
#include "failureof.h"
#include "filenames.h"
#include "files.h"
#include "formatfixtures.h"
#include "galleryrun.h"
#include "hostilenames.h"
#include "jpegfixtures.h"
#include "jpegmemory.h"
#include "jpegsize.h"
#include "language.h"
#include "otherformats.h"
#include "permissions.h"
#include "qstringprint.h"
#include "recordingview.h"
#include "testfiles.h"
#include "text1251.h"
#include "utf8text.h"

using namespace brovanta;

namespace {

// ---- The file system as bytes -------------------------------------------------------

// What stands at a path, never following a link: a file's bytes, a link's target, a
// folder's or a fifo's kind.
struct Entry {
    char kind = '?';  // f file, l link, d folder, p fifo
    QByteArray data;  // a file's bytes, a link's target
    bool operator==(const Entry&) const = default;
};

// The file's bytes, its name taken as it is; empty when it can't be read.
QByteArray Bytes(const QByteArray& path) {
    try {
        return ReadWholeFile(NameFromDisk(path));
    } catch (const Failure&) {
        return {};
    }
}

using Tree = QMap<QByteArray, Entry>;

constexpr qint64 kLargestFileRead = qint64(256) << 20;

void Walk(const QByteArray& root, const QByteArray& relative, Tree& tree,
          const std::function<bool(const QByteArray&)>& skip) {
    const QByteArray folder = relative.isEmpty() ? root : root + '/' + relative;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.constData()), ::closedir);
    if (!dir) return;
    while (const dirent* e = ::readdir(dir.get())) {
        const QByteArray name(e->d_name);
        if (name == "." || name == "..") continue;
        const QByteArray path = relative.isEmpty() ? name : relative + '/' + name;
        if (skip(path)) continue;
        const QByteArray full = root + '/' + path;
        struct stat st {};
        if (::lstat(full.constData(), &st) != 0) continue;
        Entry entry;
        if (S_ISLNK(st.st_mode)) {
            QByteArray target(4096, '\0');
            target.truncate(
                std::max<ssize_t>(0, ::readlink(full.constData(), target.data(), 4096)));
            entry = {'l', target};
        } else if (S_ISDIR(st.st_mode)) {
            entry = {'d', {}};
            Walk(root, path, tree, skip);
        } else if (S_ISREG(st.st_mode)) {
            // A file larger than memory (a sparse one) is told by its size and times.
            entry = {'f', st.st_size > kLargestFileRead
                              ? QByteArray::number(qint64(st.st_size)) + ' ' +
                                    QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
                                    QByteArray::number(qint64(st.st_mtim.tv_nsec))
                              : Bytes(full)};
        } else {
            entry = {'p', {}};
        }
        tree.insert(path, entry);
    }
}

Tree TreeOf(const QByteArray& root, const std::function<bool(const QByteArray&)>& skip = {}) {
    Tree tree;
    Walk(
        root, {}, tree, skip ? skip : [](const QByteArray&) { return false; });
    return tree;
}

struct stat Lstat(const QByteArray& path) {
    struct stat st {};
    ::lstat(path.constData(), &st);
    return st;
}

// ---- The page as a browser reads it -------------------------------------------------

// HTML reads the references &#128;–&#159; as the characters Windows-1252 has there.
char16_t Windows1252(uint code) {
    static const char16_t table[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    return code >= 0x80 && code <= 0x9F ? table[code - 0x80] : char16_t(code);
}

QString DecodeReferences(const QString& text) {
    static const QRegularExpression reference(QStringLiteral("&(#(\\d+)|amp|quot|lt|gt);"));
    QString out;
    qsizetype at = 0;
    for (auto it = reference.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        if (!m.captured(2).isEmpty()) {
            const uint code = m.captured(2).toUInt();
            if (code > 0xFFFF)
                out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
            else
                out += QChar(Windows1252(code));
        } else {
            static const QMap<QString, QString> named{
                {Q("amp"), Q("&")}, {Q("quot"), Q("\"")}, {Q("lt"), Q("<")}, {Q("gt"), Q(">")}};
            out += named[m.captured(1)];
        }
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}

// A relative URL as the bytes of the path it asks for: the text as UTF-8, then
// percent-decoded.
QByteArray UrlPathBytes(const QString& url) {
    return QByteArray::fromPercentEncoding(url.toUtf8());
}

struct PageLink {
    QByteArray attribute;  // href, src, srcset, popup (the pop-up script's argument), script
    QByteArray path;       // what the browser asks for, relative to the page
};

std::vector<PageLink> LinksOf(const QByteArray& page) {
    const QString text = FromWindows1251(page);
    std::vector<PageLink> links;
    static const QRegularExpression attribute(QStringLiteral("\\b(href|src|srcset)=\"([^\"]*)\""),
                                              QRegularExpression::CaseInsensitiveOption);
    for (auto it = attribute.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QByteArray name = m.captured(1).toLower().toLatin1();
        QString value = DecodeReferences(m.captured(2));
        if (name == "srcset") value = value.section(u' ', 0, 0);
        if (value.startsWith(Q("javascript:"))) {
            // The browser percent-decodes a javascript: link once before running it; the
            // script then opens its argument as a URL.
            const QString script = QString::fromUtf8(UrlPathBytes(value.mid(11)));
            static const QRegularExpression call(QStringLiteral("^OpenPopUp\\('([^']*)',''\\);$"));
            const auto c = call.match(script);
            EXPECT_TRUE(c.hasMatch()) << script.toStdString();
            links.push_back({"popup", UrlPathBytes(c.captured(1))});
            continue;
        }
        links.push_back({name == "src" && value.endsWith(Q("popup.js")) ? "script" : name,
                         UrlPathBytes(value)});
    }
    return links;
}

// ---- The matrix ---------------------------------------------------------------------

// The view of a matrix run: it also notes the albums the run shows and the links it
// names as not followed.
class MatrixView : public RecordingView {
public:
    QStringList albumsShown;
    QStringList linksNotFollowed;

    void ShowAlbum(const QString& album) override { albumsShown << album; }
    void NoteLinksNotFollowed(const QStringList& links) override { linksNotFollowed << links; }
};

// Photos of an album or a folder, by folder relative to the photo folder ("" for it).
using Folders = QMap<QByteArray, QList<QByteArray>>;

// A run with the Albums extra: the album where the edge is met, which holds the edge's
// photos, and the photos every other album holds.
struct AlbumLayout {
    QByteArray place;
    Folders others;
};

// The tree below the photo folder where the run makes no albums: folders it leaves alone.
const Folders kPlainTree = {{"sub", {"a.jpg"}}, {"sub/deeper", {"a.jpg"}}};

QByteArray ParentOf(const QByteArray& folder) {
    return folder.contains('/') ? folder.left(folder.lastIndexOf('/')) : QByteArray();
}

// A path below a folder, both relative to the photo folder; empty for the folder itself.
QByteArray Join(const QByteArray& folder, const QByteArray& below) {
    return folder.isEmpty() ? below : below.isEmpty() ? folder : folder + '/' + below;
}

// The name of a photo's thumbnail (and web copy): a JPEG photo's own, any other photo's
// with ".jpg" after it.
QByteArray ThumbnailFile(const QByteArray& photo) {
    const QByteArray lower = photo.toLower();
    return lower.endsWith(".jpg") || lower.endsWith(".jpeg") ? photo : photo + ".jpg";
}

// Whether the page links the photo through its JPEG copy in <thumbnail folder>/web.
bool HasWebCopy(const QByteArray& photo) {
    const QByteArray lower = photo.toLower();
    return lower.endsWith(".heic") || lower.endsWith(".heif") || lower.endsWith(".tif") ||
           lower.endsWith(".tiff");
}

// A photo folder with photos, a tree of folders below it (sub/ and sub/deeper/, albums
// with the Albums extra) and a sentinel folder beside it.
class Gallery {
public:
    explicit Gallery(const std::optional<AlbumLayout>& layout)
        : root_(DiskName(scratch_.path())), layout_(layout) {
        ::mkdir(photos().constData(), 0777);
        ::mkdir(folder("sub").constData(), 0777);
        ::mkdir(folder("sub/deeper").constData(), 0777);
        ::mkdir(outside().constData(), 0777);
        in.folder = QDir(NameFromDisk(photos()));
        in.settings.Albums = layout_.has_value();
        if (layout_) place = layout_->place;
        names = {"a.jpg", "b.jpg"};
    }
    // Folders made read-only are made writable again, so that the scratch folder is
    // removed whole where permission bits bind.
    ~Gallery() {
        for (const QByteArray& path : readOnly_) ::chmod(path.constData(), 0777);
    }

    QByteArray photos() const { return root_ + "/photos"; }
    QByteArray outside() const { return root_ + "/sentinel"; }
    // A path relative to the photo folder.
    QByteArray folder(const QByteArray& relative) const {
        return relative.isEmpty() ? photos() : photos() + '/' + relative;
    }
    // The folder where the edge is met, and a path in it.
    QByteArray album() const { return folder(place); }
    QByteArray at(const QByteArray& relative) const { return album() + '/' + relative; }

    void makeReadOnly(const QByteArray& path) {
        ASSERT_EQ(::chmod(path.constData(), 0555), 0) << path.constData();
        readOnly_ << path;
    }
    void makeUnlistable(const QByteArray& path) {
        ASSERT_EQ(::chmod(path.constData(), 0311), 0) << path.constData();
        readOnly_ << path;
    }

    // Writes the photos of every album or folder, and the sentinel's files.
    void fill() {
        Folders written = layout_ ? layout_->others : kPlainTree;
        written[place] = names;
        int shade = 0;
        for (auto it = written.constBegin(); it != written.constEnd(); ++it) {
            for (const QByteArray& name : *it)
                ASSERT_TRUE(
                    WriteBytesAtName(NameFromDisk(folder(it.key())), name, Photo(name, shade++)));
            if (!layout_ && !it.key().isEmpty()) continue;
            photosIn.insert(it.key(), *it);
            // Each album's captions are a description file of the same name in its folder.
            ASSERT_TRUE(WriteBytesAtName(NameFromDisk(folder(it.key())), "captions.of",
                                         ToWindows1251(Q("a.jpg\r\nПодпись\r\n"))));
        }
        for (const QByteArray& name : photosIn.value({})) in.photoList << NameFromDisk(name);
        in.photoList.sort();  // the run orders them itself; the list's order doesn't matter
        ASSERT_TRUE(WriteBytesAtName(NameFromDisk(outside()), "a.jpg", "the user's own a.jpg\n"));
        ASSERT_TRUE(WriteBytesAtName(NameFromDisk(outside()), "popup.js", "// the user's\n"));
        ASSERT_TRUE(WriteBytesAtName(NameFromDisk(outside()), "index.html", "<p>the user's</p>\n"));
    }

    // A photo in the format its name says.
    static QByteArray Photo(const QByteArray& name, int shade) {
        if (name.endsWith(".png") || name.endsWith(".webp") || name.endsWith(".heic")) {
            formats::test::Raw raw{48, 32, 3, 8, {}};
            for (int i = 0; i < 48 * 32; ++i)
                for (int c = 0; c < 3; ++c)
                    raw.samples.push_back(std::uint16_t((i * (c + 1) + shade * 30) % 256));
            if (name.endsWith(".png")) return formats::test::EncodePng(raw);
            if (name.endsWith(".webp")) return formats::test::EncodeLossyWebp(raw);
            // Made once for each shade: libheif's encoder is slow to start.
            static QMap<int, QByteArray> heics;
            if (!heics.contains(shade)) heics[shade] = formats::test::EncodeHeic(raw);
            return heics[shade];
        }
        fixtures::PhotoRecipe recipe;
        recipe.quality = 80 + shade;  // every photo's bytes its own
        // b.jpg is stored on its side and tagged to be turned: its thumbnails are made
        // from the whole picture, turned, on every path, the command line's row by row too.
        if (name == "b.jpg") {
            recipe.width = 64;
            recipe.height = 40;
            recipe.orientation = 6;
        }
        return fixtures::MakePhoto(recipe);
    }

    // Each photo where the edge is met also as a PNG, a WebP and a HEIC, named as it is with its
    // extension swapped, cut short where its thumbnail's name (the name and ".jpg") would
    // be longer than a name can be; and as a ".tif" that holds a JPEG (Photo writes one for
    // any name it doesn't know): decoded as what its bytes are, linked through its web copy
    // as its name says.
    void addOtherFormats() {
        QList<QByteArray> others;
        for (const QByteArray& name : names) {
            const QByteArray stem = name.left(name.lastIndexOf('.'));
            for (const QByteArray& ext :
                 {QByteArray(".png"), QByteArray(".webp"), QByteArray(".heic"), QByteArray(".tif")})
                others << stem.left(255 - 4 - ext.size()) + ext;
        }
        names << others;
    }

    // The albums the run makes: the photo folder, and with the Albums extra every folder
    // below with a photo in it or further down, each after the one above it.
    QList<QByteArray> albums() const {
        QList<QByteArray> albums{{}};
        for (auto it = photosIn.constBegin(); it != photosIn.constEnd(); ++it) {
            if (it.key().isEmpty()) continue;
            bool photosBelow = false;
            for (auto below = photosIn.constBegin(); below != photosIn.constEnd(); ++below)
                if ((below.key() == it.key() || below.key().startsWith(it.key() + '/')) &&
                    !below->isEmpty())
                    photosBelow = true;
            if (photosBelow) albums << it.key();
        }
        return albums;
    }
    QList<QByteArray> subAlbumsOf(const QByteArray& album) const {
        QList<QByteArray> below;
        for (const QByteArray& a : albums())
            if (!a.isEmpty() && ParentOf(a) == album) below << a;
        return below;
    }
    int photoCount() const {
        int count = 0;
        for (const QByteArray& a : albums()) count += int(photosIn.value(a).size());
        return count;
    }

    // The run's outputs: each album's thumbnail folder and page, when the run makes them.
    bool isOutput(const QByteArray& relative) const {
        const QByteArray dir = DiskName(in.settings.ResultDir);
        for (const QByteArray& a : albums()) {
            const QByteArray prefix = a.isEmpty() ? a : a + '/';
            if (!relative.startsWith(prefix)) continue;
            const QByteArray inAlbum = relative.mid(prefix.size());
            if (inAlbum == dir || inAlbum.startsWith(dir + '/') ||
                (!in.settings.NoHtml && inAlbum == DiskName(in.settings.ResultName)))
                return true;
        }
        return false;
    }

    // Everything the run must leave as it is, from the root.
    Tree untouchable() const {
        const qsizetype prefix = QByteArray("photos/").size();
        return TreeOf(root_, [this, prefix](const QByteArray& path) {
            return path.startsWith("photos/") && isOutput(path.mid(prefix));
        });
    }

    struct Outcome {
        std::optional<RunEnd> end;  // none when the run throws
        QString failure;            // the Failure that ended the run, or empty
        MatrixView view;
    };

    // A view that shows no pictures (the command line's), or only their middle (the
    // window program's): thumbnails are made row by row.
    bool showsPictures = true;
    QSize partShown;
    int threads = 2;

    Outcome run() {
        for (const QByteArray& f : {QByteArray(), QByteArray("sub"), QByteArray("sub/deeper")})
            WaitForTheFileClockToPass(NameFromDisk(folder(f)));
        Outcome out;
        out.view.showsPictures = showsPictures;
        out.view.partShown = partShown;
        CaptionTable table;
        RunSnapshot snapshot;
        out.failure =
            FailureOf([&] { out.end = GenerateGallery(in, table, out.view, snapshot, threads); });
        return out;
    }

    RunInputs in;
    QByteArray place;         // the album, or the folder, where the edge is met
    QList<QByteArray> names;  // the photos there, as the edge sets them before they are written
    Folders photosIn;         // the photos of each album the run should find, by folder

private:
    ScratchFolder scratch_;
    QByteArray root_;
    std::optional<AlbumLayout> layout_;
    QList<QByteArray> readOnly_;
};

struct Feature {
    const char* label;
    Language language;  // of the windows and messages while it runs
    std::function<void(RunInputs&)> first;
    std::function<void(RunInputs&)> second;  // the settings of a further run, or none
    std::optional<AlbumLayout> albums = {};  // the Albums extra on, and where the edge is met
    bool otherFormats = false;  // the photos where the edge is met also as PNG, WebP and HEIC
    bool showsPictures = true;  // false: the command line's view, thumbnails made row by row
    QSize partShown = {};       // valid: the window's view, which shows only this middle
};

// Photos in other formats taken, from the photo folder and, with albums, from every album.
void OtherFormats(RunInputs& in) {
    in.settings.OtherFormats = true;
    in.photoMask = OtherFormatsMask();
}

void Defaults(RunInputs&) {}

const Feature kFeatures[] = {
    {"FirstRun", Language::Russian, Defaults, {}},
    {"Force", Language::English, Defaults, [](RunInputs& in) { in.settings.ConvertAll = true; }},
    {"ScaleChange", Language::Russian, Defaults, [](RunInputs& in) { in.thumbnailScale = 1; }},
    {"QualityChange", Language::English, Defaults,
     [](RunInputs& in) { in.settings.JpegQuality = 60; }},
    {"Lazy", Language::Russian, [](RunInputs& in) { in.settings.LazyLoading = true; }, {}},
    {"Finer", Language::English, [](RunInputs& in) { in.settings.HiDpiThumbnails = true; },
     [](RunInputs& in) { in.thumbnailScale = 3; }},
    {"ScriptAndEsc",
     Language::Russian,
     [](RunInputs& in) {
         in.settings.UseScript = true;
         in.settings.PopupEscape = true;
     },
     {}},
    {"NoHtml", Language::English, [](RunInputs& in) { in.settings.NoHtml = true; },
     [](RunInputs& in) { in.settings.ConvertAll = true; }},
    {"ByTime", Language::Russian, [](RunInputs& in) { in.settings.SortMode = 3; }, {}},
    {"Captions",
     Language::English,
     [](RunInputs& in) {
         in.settings.UseCaptions = true;
         in.captions = {true, Q("captions.of")};
     },
     {}},
    // Albums: the edge met in the top album, in a sub-album and in one below that, each
    // crossed with other features that change what an album's page links.
    {"Albums", Language::Russian, Defaults, [](RunInputs& in) { in.settings.ConvertAll = true; },
     AlbumLayout{"", {{"sub", {"a.jpg"}}, {"sub/deeper", {"a.jpg"}}}}},
    {"AlbumsFinerLazyInSub", Language::English,
     [](RunInputs& in) {
         in.settings.HiDpiThumbnails = true;
         in.settings.LazyLoading = true;
     },
     [](RunInputs& in) { in.thumbnailScale = 3; },
     AlbumLayout{"sub", {{"", {"a.jpg"}}, {"sub/deeper", {"a.jpg"}}}}},
    // The album between holds no photo of its own: its cover, and the top's, come from
    // the album below it.
    {"AlbumsScriptCaptionsDeeper",
     Language::Russian,
     [](RunInputs& in) {
         in.settings.UseScript = true;
         in.settings.UseCaptions = true;
         in.captions = {true, Q("captions.of")};
     },
     {},
     AlbumLayout{"sub/deeper", {{"", {"a.jpg"}}, {"sub", {}}}}},
    {"AlbumsNoHtmlInSub",
     Language::English,
     [](RunInputs& in) { in.settings.NoHtml = true; },
     {},
     AlbumLayout{"sub", {{"", {"a.jpg"}}, {"sub/deeper", {"a.jpg"}}}}},
    {"OtherFormats",
     Language::English,
     [](RunInputs& in) {
         OtherFormats(in);
         in.settings.HiDpiThumbnails = in.settings.UseScript = in.settings.ShowFileSize = true;
     },
     [](RunInputs& in) { in.thumbnailScale = 3; },
     {},
     true},
    // Thumbnails made row by row, as the command line makes them: at full size, then at
    // 1/4; and photos in other formats (WebP scaled as it decodes) in a sub-album.
    {"RowByRow",
     Language::English,
     [](RunInputs& in) { in.thumbnailScale = 0; },
     [](RunInputs& in) { in.thumbnailScale = 2; },
     {},
     false,
     false},
    {"RowByRowAlbumsOtherFormatsInSub", Language::Russian, OtherFormats,
     [](RunInputs& in) { in.settings.HiDpiThumbnails = true; },
     AlbumLayout{"sub", {{"", {"a.jpg"}}, {"sub/deeper", {"a.jpg"}}}}, true, false},
    // The window program's run, which shows the middle of each picture: row by row too,
    // the 2x thumbnail beside, then at 1/2 with the 2x one at full size.
    {"RowByRowMiddleShown",
     Language::Russian,
     [](RunInputs& in) { in.settings.HiDpiThumbnails = true; },
     [](RunInputs& in) { in.thumbnailScale = 1; },
     {},
     false,
     true,
     QSize(20, 12)},
    {"AlbumsOtherFormatsLazyInSub", Language::Russian,
     [](RunInputs& in) {
         OtherFormats(in);
         in.settings.LazyLoading = true;
         in.settings.UseScript = false;
     },
     [](RunInputs& in) { in.settings.ConvertAll = true; },
     AlbumLayout{"sub", {{"", {"a.jpg"}}, {"sub/deeper", {"a.jpg"}}}}, true},
};

// What an edge expects of a run made with these inputs: nothing (it finishes), or a
// failure whose message holds this text, in the language of the run.
using Expectation = std::function<QString(const Gallery&, Language)>;

struct Edge {
    std::string label;
    std::function<void(Gallery&)> prepare;  // before the photos are written
    std::function<void(Gallery&)> plant;    // after
    Expectation fails;
    // A change between runs; gives the photos it changed, relative to the photo folder.
    std::function<QList<QByteArray>(Gallery&)> betweenRuns = {};
    Expectation failsAfterChange = {};  // for the runs after it, when not `fails`
};

Expectation Finishes() {
    return [](const Gallery&, Language) { return QString(); };
}
Expectation FailsNaming(const char* russian, const char* english = nullptr) {
    return [=](const Gallery&, Language language) {
        return Q(language == Language::English && english ? english : russian);
    };
}
// Photos in other formats are the run's only with their extra.
Expectation FailsWithOtherFormatsNaming(const char* russian, const char* english) {
    return [=](const Gallery& g, Language language) {
        if (!g.in.settings.OtherFormats) return QString();
        return Q(language == Language::English ? english : russian);
    };
}
// The tree below the photo folder is the run's only with the Albums extra.
Expectation FailsWithAlbumsNaming(const char* text) {
    return [=](const Gallery& g, Language) { return g.in.settings.Albums ? Q(text) : QString(); };
}
// A gallery file that can't be created ends the run naming it, as a notice: by its name in
// the top album, by its path from the photo folder in a sub-album, where every album has
// one of that name.
QString NotCreated(Language language, const QByteArray& album, const QByteArray& inAlbum,
                   const QByteArray& name) {
    return (language == Language::English ? Q("Error creating the file ")
                                          : Q("Ошибка создания файла ")) +
           QString::fromUtf8(album.isEmpty() ? name : album + '/' + inAlbum);
}

auto Names(const QList<QByteArray>& names) {
    return [names](Gallery& g) { g.names = names; };
}

void Nothing(Gallery&) {}

void Symlink(const QByteArray& target, const QByteArray& at) {
    ASSERT_EQ(::symlink(target.constData(), at.constData()), 0) << at.constData();
}

void Rename(const QByteArray& from, const QByteArray& to) {
    ASSERT_EQ(::rename(from.constData(), to.constData()), 0) << from.constData();
}

// Where a planted link leads, from the folder that holds it: a link at a folder's name
// leads to a folder, one at a file's name to a file of that name (or to a folder).
struct Target {
    const char* label;
    std::function<QByteArray(const Gallery&, const QByteArray& file)> path;  // file: or empty
};

const Target kTargets[] = {
    {"Up", [](const Gallery&, const QByteArray&) { return QByteArray(".."); }},
    {"Here", [](const Gallery&, const QByteArray&) { return QByteArray("."); }},
    {"Subfolder",
     [](const Gallery& g, const QByteArray& file) {
         return g.photos() + "/sub" + (file.isEmpty() ? "" : "/" + file);
     }},
    {"Outside",
     [](const Gallery& g, const QByteArray& file) {
         return g.outside() + (file.isEmpty() ? "" : "/" + file);
     }},
    {"Nowhere", [](const Gallery&, const QByteArray&) { return QByteArray("missing"); }},
};

// A link planted at each name the run writes, leading to each target. Where the edge is
// met in a sub-album, these are its thumbnail folder, page and popup.js.
std::vector<Edge> PlantedLinks() {
    struct At {
        const char* label;
        QByteArray name;
        QByteArray file;  // the file's own name; empty for a folder
        Expectation fails;
    };
    const At places[] = {
        {"ThumbnailFolder", "lowsrc", "", FailsNaming("lowsrc")},
        {"FinerFolder", "lowsrc/2x", "",
         [](const Gallery& g, Language) {
             return g.in.settings.HiDpiThumbnails && g.in.thumbnailScale > 0 ? Q("2x") : QString();
         }},
        {"Thumbnail", "lowsrc/a.jpg", "a.jpg", Finishes()},
        {"PngThumbnail", "lowsrc/a.png.jpg", "a.png.jpg", Finishes()},
        {"WebFolder", "lowsrc/web", "", FailsWithOtherFormatsNaming("lowsrc/web", "lowsrc/web")},
        {"WebCopy", "lowsrc/web/a.heic.jpg", "a.heic.jpg", Finishes()},
        {"PopupScript", "lowsrc/popup.js", "popup.js", Finishes()},
        {"Page", "index.html", "index.html", Finishes()},
    };
    std::vector<Edge> edges;
    for (const At& place : places)
        for (const Target& target : kTargets) {
            const QByteArray name = place.name, file = place.file;
            const auto path = target.path;
            edges.push_back({std::string("LinkAt") + place.label + "To" + target.label, Nothing,
                             [name, file, path](Gallery& g) {
                                 if (name.contains('/')) ::mkdir(g.at("lowsrc").constData(), 0777);
                                 if (name.startsWith("lowsrc/web/"))
                                     ::mkdir(g.at("lowsrc/web").constData(), 0777);
                                 Symlink(path(g, file), g.at(name));
                             },
                             place.fails});
        }
    return edges;
}

// Edges of the tree itself, met at sub/ and sub/deeper/ whichever album the other edges
// are met in. Without the Albums extra they are folders the run leaves alone.
std::vector<Edge> TreeEdges() {
    std::vector<Edge> edges;
    // A link to a folder where an album could be: never followed, named at the end.
    for (const Target& target : kTargets) {
        const auto path = target.path;
        edges.push_back({std::string("FolderLinkInSubAlbumTo") + target.label, Nothing,
                         [path](Gallery& g) { Symlink(path(g, {}), g.folder("sub/away")); },
                         Finishes()});
    }
    const auto forget = [](Gallery& g, const QByteArray& folder) {
        for (auto it = g.photosIn.begin(); it != g.photosIn.end();)
            it = it.key() == folder || it.key().startsWith(folder + '/') ? g.photosIn.erase(it)
                                                                         : std::next(it);
    };
    std::vector<Edge> others = {
        {"ReadOnlySubAlbum", Nothing, [](Gallery& g) { g.makeReadOnly(g.folder("sub")); },
         FailsWithAlbumsNaming("photos/sub/lowsrc")},
        {"UnlistableSubAlbum", Nothing,
         [](Gallery& g) { g.makeUnlistable(g.folder("sub/deeper")); },
         FailsWithAlbumsNaming("photos/sub/deeper")},
        // Its thumbnail folder made: the page can't be written (a page that is still as
        // the run writes it would be left alone, so this one is gone).
        {"SubAlbumReadOnlyBetweenRuns", Nothing, Nothing, Finishes(),
         [](Gallery& g) {
             ::unlink((g.folder("sub") + "/index.html").constData());
             g.makeReadOnly(g.folder("sub"));
             return QList<QByteArray>();
         },
         [](const Gallery& g, Language language) {
             if (!g.in.settings.Albums || g.in.settings.NoHtml) return QString();
             return NotCreated(language, "sub", "index.html", "index.html");
         }},
        // A sub-album gone between runs: the page above no longer links it, and what the
        // runs before made in it is left as it is.
        {"SubAlbumEmptiedBetweenRuns", Nothing, Nothing, Finishes(),
         [forget](Gallery& g) {
             for (const QByteArray& name : NamesIn(NameFromDisk(g.folder("sub/deeper"))))
                 if (name.endsWith(".jpg")) {
                     EXPECT_EQ(::unlink((g.folder("sub/deeper") + '/' + name).constData()), 0);
                 }
             forget(g, "sub/deeper");
             return QList<QByteArray>();
         }},
        {"SubAlbumHiddenBetweenRuns", Nothing, Nothing, Finishes(),
         [forget](Gallery& g) {
             Rename(g.folder("sub/deeper"), g.folder("sub/.deeper"));
             forget(g, "sub/deeper");
             return QList<QByteArray>();
         }},
        {"SubAlbumMovedOutBetweenRuns", Nothing, Nothing, Finishes(),
         [forget](Gallery& g) {
             Rename(g.folder("sub"), g.outside() + "/sub");
             forget(g, "sub");
             return QList<QByteArray>();
         }},
        {"SubAlbumSwappedForALinkBetweenRuns", Nothing, Nothing, Finishes(),
         [forget](Gallery& g) {
             Rename(g.folder("sub/deeper"), g.outside() + "/deeper");
             Symlink(g.outside() + "/deeper", g.folder("sub/deeper"));
             forget(g, "sub/deeper");
             return QList<QByteArray>();
         }},
    };
    for (Edge& e : others) edges.push_back(std::move(e));
    return edges;
}

std::vector<Edge> AllEdges() {
    std::vector<Edge> edges;
    for (const HostileName& name : HostileNames())
        edges.push_back(
            {std::string(name.label) + "Names", Names({"a.jpg", name.bytes}), Nothing, Finishes()});
    std::vector<Edge> others = {
        {"FolderInTheWay", Nothing,
         [](Gallery& g) {
             ::mkdir(g.at("lowsrc").constData(), 0777);
             ::mkdir(g.at("lowsrc/a.jpg").constData(), 0777);
         },
         FailsNaming("на этом месте папка с тем же именем", "a folder of that name is in the way")},
        {"FifoInTheWay", Nothing,
         [](Gallery& g) {
             ::mkdir(g.at("lowsrc").constData(), 0777);
             ASSERT_EQ(::mkfifo(g.at("lowsrc/a.jpg").constData(), 0600), 0);
         },
         FailsNaming("это не обычный файл", "it is not a regular file")},
        {"FileAtTheThumbnailFolder", Nothing,
         [](Gallery& g) { ASSERT_TRUE(WriteBytesAtName(NameFromDisk(g.album()), "lowsrc", "x")); },
         FailsNaming("на её месте файл", "a file of that name is in the way")},
        {"ReadOnlyThumbnail", Nothing,
         [](Gallery& g) {
             ::mkdir(g.at("lowsrc").constData(), 0777);
             ASSERT_TRUE(WriteBytesAtName(NameFromDisk(g.at("lowsrc")), "a.jpg", "old"));
             ::chmod(g.at("lowsrc/a.jpg").constData(), 0444);
         },
         FailsNaming("только для чтения", "read-only")},
        {"FolderAtThePopupScript", Nothing,
         [](Gallery& g) {
             ::mkdir(g.at("lowsrc").constData(), 0777);
             ::mkdir(g.at("lowsrc/popup.js").constData(), 0777);
         },
         [](const Gallery& g, Language language) {
             if (g.in.settings.NoHtml || !g.in.settings.UseScript) return QString();
             return NotCreated(language, g.place, "lowsrc/popup.js", "popup.js");
         }},
        {"FolderAtThePage", Nothing,
         [](Gallery& g) { ::mkdir(g.at("index.html").constData(), 0777); },
         [](const Gallery& g, Language language) {
             if (g.in.settings.NoHtml) return QString();
             return NotCreated(language, g.place, "index.html", "index.html");
         }},
        {"UnreadablePhoto", Nothing, [](Gallery& g) { ::chmod(g.at("a.jpg").constData(), 0); },
         FailsNaming("a.jpg")},
        {"PhotoChangedBetweenRuns", Nothing, Nothing, Finishes(),
         [](Gallery& g) {
             EXPECT_TRUE(
                 WriteBytesAtName(NameFromDisk(g.album()), "a.jpg", Gallery::Photo("a.jpg", 9)));
             return QList<QByteArray>{Join(g.place, "a.jpg")};
         }},
        // Of the photo with a web copy: its thumbnails and its copy are made again.
        {"HeicChangedBetweenRuns", Nothing, Nothing, Finishes(),
         [](Gallery& g) {
             if (!g.names.contains("a.heic")) return QList<QByteArray>();
             EXPECT_TRUE(
                 WriteBytesAtName(NameFromDisk(g.album()), "a.heic", Gallery::Photo("a.heic", 9)));
             return QList<QByteArray>{Join(g.place, "a.heic")};
         }},
        {"FileAtTheWebFolder", Nothing,
         [](Gallery& g) {
             ::mkdir(g.at("lowsrc").constData(), 0777);
             ASSERT_TRUE(WriteBytesAtName(NameFromDisk(g.at("lowsrc")), "web", "x"));
         },
         FailsWithOtherFormatsNaming("на её месте файл", "a file of that name is in the way")},
        {"ReadOnlyWebCopy", Nothing,
         [](Gallery& g) {
             ::mkdir(g.at("lowsrc").constData(), 0777);
             ::mkdir(g.at("lowsrc/web").constData(), 0777);
             ASSERT_TRUE(WriteBytesAtName(NameFromDisk(g.at("lowsrc/web")), "a.heic.jpg", "old"));
             ::chmod(g.at("lowsrc/web/a.heic.jpg").constData(), 0444);
         },
         FailsWithOtherFormatsNaming("только для чтения", "read-only")},
    };
    for (Edge& e : others) edges.push_back(std::move(e));
    for (Edge& e : PlantedLinks()) edges.push_back(std::move(e));
    for (Edge& e : TreeEdges()) edges.push_back(std::move(e));
    return edges;
}

const std::vector<Edge>& Edges() {
    static const std::vector<Edge> edges = AllEdges();
    return edges;
}

bool IsRegularFile(const QByteArray& path) {
    return (Lstat(path).st_mode & S_IFMT) == S_IFREG;
}

// A JPEG photo's thumbnail is the photo turned upright as its EXIF says, at 1/2^scale of
// each side, rounded up.
void CheckUpright(const QByteArray& photo, const QByteArray& thumbnail, int scale) {
    if (FormatOfName(NameFromDisk(photo)) != PhotoFormat::Jpeg) return;
    QByteArray bytes = Bytes(photo);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const std::optional<JpegFrame> frame = ReadJpegFrame(buffer);
    if (!frame) return;  // what stands at the name is no photo; the run said so
    QSize upright = frame->size;
    if (frame->orientation >= 5) upright.transpose();
    const int round = (1 << scale) - 1;
    const fixtures::Frame made = fixtures::ReadFrame(Bytes(thumbnail));
    EXPECT_EQ(QSize(made.width, made.height),
              QSize((upright.width() + round) >> scale, (upright.height() + round) >> scale))
        << thumbnail.constData() << " is not " << photo.constData() << " upright";
}

// Checks a finished run's pages: on each album's page every photo and every sub-album is
// linked once, a sub-album's page links up once, and each link reaches the file it
// should; a thumbnail, the album's own or a cover, is one of the photos of the album it
// is in.
void CheckPages(const Gallery& g) {
    const RunInputs& in = g.in;
    if (in.settings.NoHtml) return;
    const QByteArray pageName = DiskName(in.settings.ResultName);
    const QByteArray thumbs = DiskName(in.settings.ResultDir);
    const QList<QByteArray> albums = g.albums();
    for (const QByteArray& album : albums) {
        SCOPED_TRACE("the page of the album \"" + album.toStdString() + '"');
        const QByteArray page = Bytes(g.folder(Join(album, pageName)));
        ASSERT_FALSE(page.isEmpty());
        const auto reach = [&](const QByteArray& path) { return g.folder(album) + '/' + path; };
        QList<QByteArray> linked, linkedAlbums, shownOwn, covered;
        int ups = 0;
        for (const PageLink& link : LinksOf(page)) {
            const QByteArray& path = link.path;
            EXPECT_TRUE(IsRegularFile(reach(path)))
                << link.attribute.constData() << ' ' << path.constData();
            if (link.attribute == "script") {
                EXPECT_EQ(path, thumbs + "/popup.js");
            } else if ((link.attribute == "href" || link.attribute == "popup") &&
                       path.startsWith(thumbs + "/web/")) {
                // A photo browsers don't show, linked through its copy: a full-size JPEG.
                const QByteArray copy = path.mid(thumbs.size() + 5);
                const QList<QByteArray> own = g.photosIn.value(album);
                const auto photo = std::find_if(own.begin(), own.end(),
                                                [&](auto& p) { return ThumbnailFile(p) == copy; });
                EXPECT_TRUE(photo != own.end() && HasWebCopy(*photo))
                    << "links the copy " << path.constData();
                if (photo != own.end()) {
                    linked << *photo;
                    EXPECT_EQ(fixtures::ReadFrame(Bytes(reach(path))).components, 3);
                }
            } else if (path.startsWith("../")) {
                ++ups;
                EXPECT_EQ(path, "../" + pageName) << "links up to the page above";
                EXPECT_EQ(link.attribute, "href");
            } else if (path.contains('/') && link.attribute == "href") {
                // A photo's name holds no '/': this links a sub-album's page.
                EXPECT_TRUE(path.endsWith('/' + pageName)) << path.constData();
                linkedAlbums << Join(album, ParentOf(path));
            } else if (link.attribute == "href" || link.attribute == "popup") {
                EXPECT_FALSE(HasWebCopy(path))
                    << "links a photo browsers don't show: " << path.constData();
                linked << path;
            } else {
                // <album below, or none>/<thumbnail folder>[/2x]/<photo>
                const QByteArray shown = path.mid(path.lastIndexOf('/') + 1);
                const QByteArray folder =
                    link.attribute == "srcset" ? thumbs + "/2x/" : thumbs + '/';
                QByteArray from = path.left(path.size() - shown.size());
                EXPECT_TRUE(from.endsWith(folder)) << path.constData();
                from.chop(folder.size() + (from.size() > folder.size() ? 1 : 0));
                const QByteArray holder = Join(album, from);
                EXPECT_TRUE(albums.contains(holder)) << "shows " << path.constData();
                const QList<QByteArray> there = g.photosIn.value(holder);
                const auto photo = std::find_if(there.begin(), there.end(),
                                                [&](auto& p) { return ThumbnailFile(p) == shown; });
                EXPECT_TRUE(photo != there.end()) << "shows " << path.constData();
                EXPECT_EQ(fixtures::ReadFrame(Bytes(reach(path))).components, 3)
                    << path.constData();
                if (photo != there.end())
                    CheckUpright(g.folder(Join(holder, *photo)), reach(path),
                                 in.thumbnailScale - (link.attribute == "srcset" ? 1 : 0));
                if (link.attribute != "src") continue;
                if (from.isEmpty()) {
                    if (photo != there.end()) shownOwn << *photo;
                } else {
                    // A sub-album's cover is a photo of its own, or else its first
                    // sub-album's cover (each album here has one sub-album at most).
                    const QByteArray cover = Join(
                        album, from.left(from.indexOf('/') < 0 ? from.size() : from.indexOf('/')));
                    covered << cover;
                    QByteArray expected = cover;
                    while (g.photosIn.value(expected).isEmpty() &&
                           !g.subAlbumsOf(expected).isEmpty())
                        expected = g.subAlbumsOf(expected).first();
                    EXPECT_EQ(holder, expected) << "the cover of " << cover.constData();
                }
            }
        }
        QList<QByteArray> photos = g.photosIn.value(album), below = g.subAlbumsOf(album);
        for (QList<QByteArray>* list :
             {&linked, &photos, &linkedAlbums, &below, &shownOwn, &covered})
            std::sort(list->begin(), list->end());
        EXPECT_EQ(linked, photos) << "every photo on the page, once";
        EXPECT_EQ(shownOwn, photos) << "every photo's thumbnail on the page, once";
        EXPECT_EQ(linkedAlbums, below) << "every sub-album on the page, once";
        EXPECT_EQ(covered, below) << "every sub-album's cover on the page, once";
        EXPECT_EQ(ups, album.isEmpty() ? 0 : 1);
    }
}

// Identities of the thumbnails of every album, by their paths from the photo folder, to
// tell a kept thumbnail from one written again.
QMap<QByteArray, std::pair<ino_t, qint64>> ThumbnailIdentities(const Gallery& g) {
    QMap<QByteArray, std::pair<ino_t, qint64>> ids;
    const QByteArray thumbs = DiskName(g.in.settings.ResultDir);
    for (const QByteArray& album : g.albums()) {
        const QByteArray folder = Join(album, thumbs);
        const Tree tree = TreeOf(g.folder(folder));
        for (auto it = tree.constBegin(); it != tree.constEnd(); ++it) {
            const QByteArray name = it.key().mid(it.key().lastIndexOf('/') + 1);
            const QList<QByteArray> photos = g.photosIn.value(album);
            if (it->kind != 'f' || std::none_of(photos.begin(), photos.end(),
                                                [&](auto& p) { return ThumbnailFile(p) == name; }))
                continue;
            const struct stat st = Lstat(g.folder(folder) + '/' + it.key());
            ids.insert(folder + '/' + it.key(),
                       {st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec});
        }
    }
    return ids;
}

// Whether the thumbnail at this path (from the photo folder) is the photo's.
bool IsThumbnailOf(const Gallery& g, const QByteArray& thumbnail, const QByteArray& photo) {
    const QByteArray thumbs = Join(ParentOf(photo), DiskName(g.in.settings.ResultDir));
    const QByteArray name = ThumbnailFile(photo.mid(photo.lastIndexOf('/') + 1));
    return thumbnail == thumbs + '/' + name || thumbnail == thumbs + "/2x/" + name ||
           thumbnail == thumbs + "/web/" + name;
}

// The links to folders that the walk of the tree meets, from the photo folder: those in
// every folder it walks into, which are neither hidden nor a thumbnail folder.
QStringList LinksToFolders(const Gallery& g) {
    QStringList links;
    const QByteArray thumbs = DiskName(g.in.settings.ResultDir);
    std::vector<QByteArray> pending{{}};
    while (!pending.empty()) {
        const QByteArray folder = pending.back();
        pending.pop_back();
        for (const QByteArray& name : NamesIn(NameFromDisk(g.folder(folder)))) {
            if (name.startsWith('.') || name == thumbs) continue;
            const QByteArray path = Join(folder, name);
            struct stat target {};
            if (S_ISLNK(Lstat(g.folder(path)).st_mode)) {
                if (::stat(g.folder(path).constData(), &target) == 0 && S_ISDIR(target.st_mode))
                    links << QString::fromUtf8(path);
            } else if (S_ISDIR(Lstat(g.folder(path)).st_mode)) {
                pending.push_back(path);
            }
        }
    }
    links.sort();
    return links;
}

void CheckNothingStray(const Gallery& g) {
    const Tree all = TreeOf(g.photos());
    for (auto it = all.constBegin(); it != all.constEnd(); ++it)
        EXPECT_FALSE(it.key().contains(".brovanta-")) << "left " << it.key().constData();
}

// One run and the invariants after it; true when it finished.
bool RunAndCheck(Gallery& g, const Expectation& fails, Language language, const char* step) {
    SCOPED_TRACE(step);
    const Tree before = g.untouchable();
    const QStringList links = g.in.settings.Albums ? LinksToFolders(g) : QStringList();
    const Gallery::Outcome out = g.run();
    EXPECT_EQ(g.untouchable(), before) << "a file outside the gallery's outputs changed";
    CheckNothingStray(g);
    const QString expected = fails(g, language);
    if (!expected.isEmpty()) {
        // The message is the program's own, in its language; the paths in it are ASCII.
        static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
        EXPECT_EQ(out.failure.contains(cyrillic), language == Language::Russian)
            << out.failure.toStdString();
        EXPECT_FALSE(out.failure.isEmpty())
            << "finished where it should end on " << expected.toStdString();
        EXPECT_TRUE(out.failure.contains(expected))
            << out.failure.toStdString() << "\n  should name " << expected.toStdString();
        return false;
    }
    EXPECT_TRUE(out.failure.isEmpty()) << out.failure.toStdString();
    EXPECT_EQ(out.end, RunEnd::Finished);
    EXPECT_TRUE(out.view.failures.isEmpty()) << out.view.failures.join(u'\n').toStdString();
    EXPECT_TRUE(out.view.notices.isEmpty()) << out.view.notices.join(u'\n').toStdString();
    EXPECT_EQ(out.view.steps, g.photoCount());
    // Every link to a folder in the tree is named at the end, by where it stands.
    QStringList named;
    for (const QString& link : out.view.linksNotFollowed) named << link.section(Q(" → "), 0, 0);
    named.sort();
    EXPECT_EQ(named, links) << out.view.linksNotFollowed.join(u'\n').toStdString();
    // Each album with photos of its own is shown as its first photo is done.
    QStringList shown;
    const QList<QByteArray> albums = g.albums();
    if (albums.size() > 1)
        for (const QByteArray& album : albums)
            if (!g.photosIn.value(album).isEmpty()) shown << QString::fromUtf8(album);
    QStringList albumsShown = out.view.albumsShown;
    albumsShown.sort();
    EXPECT_EQ(albumsShown, shown);
    CheckPages(g);
    return out.failure.isEmpty() && out.end == RunEnd::Finished;
}

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "matrix_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

class Matrix : public ::testing::TestWithParam<int> {};

TEST_P(Matrix, EveryFeatureAtThisEdge) {
    // Read-only files and unreadable photos bind only where permission bits hold.
    if (!RunsWherePermissionsHold()) return;
    const Edge& edge = Edges()[GetParam()];
    for (const Feature& feature : kFeatures) {
        SCOPED_TRACE(feature.label);
        ASSERT_EQ(InstallProgramLanguage(App(), feature.language), QString());
        Gallery g(feature.albums);
        g.showsPictures = feature.showsPictures;
        g.partShown = feature.partShown;
        edge.prepare(g);
        if (feature.otherFormats) g.addOtherFormats();
        g.fill();
        edge.plant(g);
        feature.first(g.in);
        Expectation fails = edge.fails;
        if (!RunAndCheck(g, fails, feature.language, "first run")) continue;
        if (feature.second) {
            feature.second(g.in);
            if (!RunAndCheck(g, fails, feature.language, "second run")) continue;
        }
        if (edge.betweenRuns) {
            const auto ids = ThumbnailIdentities(g);
            const QList<QByteArray> changed = edge.betweenRuns(g);
            if (edge.failsAfterChange) fails = edge.failsAfterChange;
            if (!RunAndCheck(g, fails, feature.language, "run after the change")) continue;
            const auto now = ThumbnailIdentities(g);
            for (auto it = ids.constBegin(); it != ids.constEnd(); ++it) {
                if (!now.contains(it.key())) continue;
                const bool ofChanged = std::any_of(changed.begin(), changed.end(), [&](auto& p) {
                    return IsThumbnailOf(g, it.key(), p);
                });
                if (ofChanged) {
                    EXPECT_NE(now[it.key()], *it)
                        << "a changed photo's thumbnail was kept: " << it.key().constData();
                } else if (!g.in.settings.ConvertAll) {
                    EXPECT_EQ(now[it.key()], *it) << "an unchanged photo's thumbnail was written "
                                                  << "again: " << it.key().constData();
                }
            }
        }

        // Unchanged: every thumbnail kept, every byte the same.
        g.in.settings.ConvertAll = false;
        const Tree made = TreeOf(g.photos());
        const auto ids = ThumbnailIdentities(g);
        if (!RunAndCheck(g, fails, feature.language, "unchanged run")) continue;
        EXPECT_EQ(TreeOf(g.photos()), made) << "an unchanged run changed the gallery";
        EXPECT_EQ(ThumbnailIdentities(g), ids) << "an unchanged run wrote a thumbnail again";

        // Made again from scratch: the same bytes as the run that kept them.
        g.in.settings.ConvertAll = true;
        if (!RunAndCheck(g, fails, feature.language, "forced run")) continue;
        EXPECT_EQ(TreeOf(g.photos()), made) << "a forced run made other bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, Matrix, ::testing::Range(0, int(Edges().size())),
                         [](const auto& info) { return Edges()[info.param].label; });

// ---- Files whose header understates their decode ----------------------------------

// Six such files of one format beside a JPEG photo, run the matrix's way on 2 and on 16
// threads: each is converted alone or refused with a message naming it, and what the run
// holds at its peak stays within the run's bound for the photos being converted
// (kConvertingBytesLimit) and one photo more. A header that promises a small decode would
// otherwise let every thread decode a large one at once.
struct Understated {
    const char* label;
    const char* extension;
    std::function<QByteArray()> bytes;  // none: a sparse file larger than memory
    const char* naming;                 // a piece of the message; none: the run finishes
    std::uint64_t onePhoto;             // what converting one of them truly holds
};
void PrintTo(const Understated& row, std::ostream* os) {
    *os << row.label;
}

constexpr int kUnderstatedSide = 4096;

// A progressive photo with a byte that belongs to no marker after its APP0: libjpeg only
// warns of it, and decodes the whole picture.
QByteArray JpegWithAStrayByte() {
    static const QByteArray made = [] {
        QByteArray jpeg = fixtures::MakePhoto(
            {.width = kUnderstatedSide, .height = kUnderstatedSide, .progressive = true});
        const int app0 = 4 + ((uchar(jpeg[4]) << 8) | uchar(jpeg[5]));
        return jpeg.insert(app0, '\0');
    }();
    return made;
}

// A HEIC or an AVIF coded at 4096 × 4096 whose 'ispe' says 64 × 64.
formats::test::Raw LargeGradient() {
    formats::test::Raw raw{kUnderstatedSide, kUnderstatedSide, 3, 8, {}};
    raw.samples.resize(std::size_t(kUnderstatedSide) * kUnderstatedSide * 3);
    for (std::size_t i = 0; i < raw.samples.size(); ++i)
        raw.samples[i] = std::uint16_t((i / 3 % kUnderstatedSide) & 255);
    return raw;
}
QByteArray HeicSayingSmall() {
    static const QByteArray made =
        formats::test::WithIspe(formats::test::EncodeHeic(LargeGradient()), 64, 64);
    return made;
}
QByteArray AvifSayingSmall() {
    static const QByteArray made =
        formats::test::WithIspe(formats::test::EncodeAvif(LargeGradient()), 64, 64);
    return made;
}

QByteArray TiffInOneLargeTile() {
    static const QByteArray made = formats::test::TiffInOneLargeTile(kUnderstatedSide);
    return made;
}

// Coefficients of 4:2:0 at full size and the picture at 1/4.
constexpr std::uint64_t kJpegConverting =
    std::uint64_t(kUnderstatedSide) * kUnderstatedSide * 3 / 2 * 2 +
    std::uint64_t(kUnderstatedSide / 4) * (kUnderstatedSide / 4) * 3 + (std::uint64_t(8) << 20);

const Understated kUnderstated[] = {
    {"JpegFrameAfterAStrayByte", ".jpg", JpegWithAStrayByte, nullptr, kJpegConverting},
    {"TiffTileOutgrowingItsPicture", ".tif", TiffInOneLargeTile, "16 × 16", 0},
    {"HeicCodedLargerThanItsIspe", ".heic", HeicSayingSmall, "64 × 64", 0},
    {"AvifCodedLargerThanItsIspe", ".avif", AvifSayingSmall, "64 × 64", 0},
    {"JpegLargerThanMemory", ".jpg", nullptr, "1024", 0},
    {"TiffLargerThanMemory", ".tif", nullptr, "1024", 0},
};

// The largest a process has been since it was last asked, and a way to start again: the
// C library's free memory handed back first, so that it is counted when used again.
std::uint64_t StatusBytes(const char* field) {
    QFile status(Q("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field)))
                       .trimmed()
                       .split(' ')
                       .first()
                       .toULongLong()
                   << 10;
    return 0;
}
bool StartPeakAfresh() {
    malloc_trim(0);
    QFile clear(Q("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

class UnderstatedHeader : public ::testing::TestWithParam<Understated> {};

TEST_P(UnderstatedHeader, IsConvertedAloneOrRefusedWithinTheRunsMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's own memory hides the run's";
#endif
    const Understated& row = GetParam();
    ASSERT_EQ(InstallProgramLanguage(App(), Language::Russian), QString());
    // What the test itself holds (the fixtures) is made before anything is measured.
    const QByteArray bytes = row.bytes ? row.bytes() : QByteArray();
    for (const int threads : {2, 16}) {
        SCOPED_TRACE(threads);
        Gallery g(std::nullopt);
        g.threads = threads;
        g.showsPictures = false;  // the command line's run
        g.names = {"a.jpg"};
        g.fill();
        OtherFormats(g.in);
        for (int i = 1; i <= 6; ++i) {
            const QByteArray name = "c" + QByteArray::number(i) + row.extension;
            if (row.bytes) {
                ASSERT_TRUE(WriteBytesAtName(NameFromDisk(g.photos()), name, bytes));
            } else {
                const QByteArray path = g.photos() + '/' + name;
                const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                ASSERT_GE(fd, 0);
                ASSERT_EQ(::ftruncate(fd, qint64(64) << 30), 0);
                ::close(fd);
            }
            g.in.photoList << NameFromDisk(name);
            g.photosIn[{}] << name;
        }
        ASSERT_TRUE(StartPeakAfresh());
        const std::uint64_t before = StatusBytes("VmRSS:");
        RunAndCheck(g, row.naming ? FailsNaming(row.naming) : Finishes(), Language::Russian, "run");
        const std::uint64_t peak = StatusBytes("VmHWM:") - before;
        // The page, the listing and the threads' stacks beside the photos.
        constexpr std::uint64_t kAround = std::uint64_t(32) << 20;
        EXPECT_LE(peak, kConvertingBytesLimit + row.onePhoto + kAround)
            << "peak " << (peak >> 20) << " MiB";
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, UnderstatedHeader, ::testing::ValuesIn(kUnderstated),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
