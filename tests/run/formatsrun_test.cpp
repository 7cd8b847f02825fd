// Whole runs over a folder of photos in every format with the extra for other formats on:
// the thumbnails' names, sizes and bytes, the web copies of the formats browsers don't
// show, re-runs that keep them, and bad photos that end a run without losing anything.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <lcms2.h>
#include <libheif/heif.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <set>
#include <string>

#include "captiontable.h"
#include "failureof.h"
#include "folderhandle.h"
#include "formatfixtures.h"
#include "galleryrun.h"
#include "jpegfixtures.h"
#include "jpegsize.h"
#include "otherformats.h"
#include "photocost.h"
#include "qstringprint.h"
#include "recordingview.h"
#include "testfiles.h"
#include "thumbnailrecords.h"
#include "utf8text.h"

namespace brovanta {
namespace {

using formats::test::Raw;

// Odd sides, so that every scale rounds up.
constexpr int kWidth = 77, kHeight = 45;
// The JPEG photo's own size.
constexpr int kJpegWidth = 80, kJpegHeight = 60;

// One photo of each format, with its thumbnail's name and whether the page links it
// through a web copy.
struct Kind {
    const char* photo;
    const char* thumbnail;
    bool webCopy;
};
const Kind kKinds[] = {
    {"a.jpg", "a.jpg", false},       {"b.png", "b.png.jpg", false}, {"c.webp", "c.webp.jpg", false},
    {"d.gif", "d.gif.jpg", false},   {"e.tif", "e.tif.jpg", true},  {"f.heic", "f.heic.jpg", true},
    {"g.avif", "g.avif.jpg", false},
};

// A picture whose every pixel differs from its neighbours, a little different by `shade`.
Raw Pattern(int shade, int channels = 3) {
    Raw raw{kWidth, kHeight, channels, 8, {}};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            raw.samples.push_back(std::uint16_t((x * 3 + shade * 40) % 256));
            raw.samples.push_back(std::uint16_t((y * 5 + shade * 20) % 256));
            raw.samples.push_back(std::uint16_t(((x / 8 + y / 8) % 2) * 200 + shade));
        }
    return raw;
}

QByteArray Gif(int shade) {
    const std::vector<formats::test::Rgb> palette = {
        {0, 0, 0}, {255, 255, 255}, {200, 40, 40}, {40, 40, std::uint8_t(200 + shade)}};
    formats::test::GifFrame frame{0, 0, kWidth, kHeight, {}};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            frame.indexes.push_back(std::uint8_t((x / 10 + y / 10 + shade) % 4));
    return formats::test::EncodeGif(kWidth, kHeight, palette, {frame});
}

// The photo's bytes, made once for each shade: libheif's encoders are slow to start.
QByteArray PhotoBytes(const QString& name, int shade) {
    static std::map<std::pair<QString, int>, QByteArray> made;
    QByteArray& bytes = made[{name, shade}];
    if (!bytes.isEmpty()) return bytes;
    const QString ext = name.section(u'.', -1);
    if (ext == Q("jpg"))
        bytes = fixtures::MakePhoto(
            {.width = kJpegWidth, .height = kJpegHeight, .quality = 90 - shade});
    else if (ext == Q("png"))
        bytes = formats::test::EncodePng(Pattern(shade));
    else if (ext == Q("webp"))
        bytes = formats::test::EncodeLossyWebp(Pattern(shade));
    else if (ext == Q("gif"))
        bytes = Gif(shade);
    else if (ext == Q("tif"))
        bytes = formats::test::EncodeTiff(Pattern(shade));
    else if (ext == Q("heic"))
        bytes = formats::test::EncodeHeic(Pattern(shade));
    else if (ext == Q("avif"))
        bytes = formats::test::EncodeAvif(Pattern(shade));
    EXPECT_FALSE(bytes.isEmpty()) << "no encoder for " << name.toStdString();
    return bytes;
}

QSize SizeOf(const QString& photo) {
    return photo.endsWith(Q(".jpg")) ? QSize(kJpegWidth, kJpegHeight) : QSize(kWidth, kHeight);
}

QSize AtScale(QSize size, int scale) {
    const int d = 1 << scale;
    return {(size.width() + d - 1) / d, (size.height() + d - 1) / d};
}

// What tells the test that a file was written anew: every output is written to a new
// file and renamed into place, so a kept one has the same inode and modification time.
struct Stamp {
    ino_t inode = 0;
    timespec modified{};
    bool operator==(const Stamp& o) const {
        return inode == o.inode && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec;
    }
};

class MixedFolder {
public:
    explicit MixedFolder(bool otherFormats = true) : dir_(scratch_.path()) {
        in.folder = dir_;
        in.settings.OtherFormats = otherFormats;
        for (const Kind& kind : kKinds) {
            const QString photo = Q(kind.photo);
            if (!otherFormats && !photo.endsWith(Q(".jpg"))) continue;
            EXPECT_TRUE(WriteBytes(path(photo), PhotoBytes(photo, 0)));
            in.photoList << photo;
        }
    }

    QString path(const QString& relative) const { return dir_.filePath(relative); }
    QString thumbs() const { return path(Q("lowsrc")); }

    // The run's failure, or empty when it finished.
    QString run() {
        WaitForTheFileClockToPass(dir_.path());
        view = RecordingView();
        CaptionTable table;
        RunSnapshot snapshot;
        std::optional<RunEnd> end;
        const QString failure =
            FailureOf([&] { end = GenerateGallery(in, table, view, snapshot, 2); });
        if (failure.isEmpty()) {
            EXPECT_EQ(end, RunEnd::Finished);
        }
        return failure;
    }

    // Every thumbnail and web copy, by its path in the thumbnail folder (popup.js, written
    // by every run, left out).
    std::map<QString, QByteArray> outputs() const {
        std::map<QString, QByteArray> files;
        for (QDirIterator it(thumbs(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString file = it.next();
            if (file.endsWith(Q("/popup.js"))) continue;
            files[QDir(thumbs()).relativeFilePath(file)] = ReadBytes(file);
        }
        return files;
    }
    std::map<QString, Stamp> stamps() const {
        std::map<QString, Stamp> all;
        for (const auto& [name, bytes] : outputs()) {
            struct stat st {};
            EXPECT_EQ(::lstat(QFile::encodeName(thumbs() + u'/' + name).constData(), &st), 0);
            all[name] = {st.st_ino, st.st_mtim};
        }
        return all;
    }

    RunInputs in;
    RecordingView view;

private:
    ScratchFolder scratch_;
    QDir dir_;
};

std::set<std::string> ChangedSince(const std::map<QString, Stamp>& before,
                                   const std::map<QString, Stamp>& now) {
    std::set<std::string> changed;
    for (const auto& [name, stamp] : now) {
        const auto old = before.find(name);
        if (old == before.end() || !(old->second == stamp)) changed.insert(name.toStdString());
    }
    for (const auto& [name, stamp] : before)
        if (!now.count(name)) changed.insert("gone: " + name.toStdString());
    return changed;
}

struct ScaleRow {
    std::string name;
    int scale;
    bool finer;
};

class MixedFolderRun : public ::testing::TestWithParam<ScaleRow> {};

// Each photo's thumbnail under its own name at the scale's size (and the twice-as-fine
// one beside it), a full-size web copy for HEIC and TIFF alone; the same bytes again
// when all is made anew; and the JPEG photo's thumbnail what a run of JPEG photos alone
// makes of it.
TEST_P(MixedFolderRun, MakesEachFormatsThumbnailAndWebCopy) {
    const ScaleRow& row = GetParam();
    MixedFolder folder;
    folder.in.thumbnailScale = row.scale;
    folder.in.settings.HiDpiThumbnails = row.finer;
    ASSERT_EQ(folder.run(), QString());
    EXPECT_TRUE(folder.view.failures.isEmpty()) << folder.view.failures.join(u'\n').toStdString();
    EXPECT_EQ(folder.view.steps, int(std::size(kKinds)));

    const bool finer = row.finer && row.scale > 0;
    const std::map<QString, QByteArray> made = folder.outputs();
    std::set<std::string> expected;
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.photo);
        const QString thumbnail = Q(kind.thumbnail);
        const QSize full = SizeOf(Q(kind.photo));
        expected.insert(kind.thumbnail);
        ASSERT_TRUE(made.count(thumbnail));
        EXPECT_EQ(JpegFrameSize(made.at(thumbnail)), AtScale(full, row.scale));
        EXPECT_EQ(fixtures::ReadFrame(made.at(thumbnail)).components, 3);
        if (finer) {
            const QString at = Q("2x/") + thumbnail;
            expected.insert(at.toStdString());
            ASSERT_TRUE(made.count(at));
            EXPECT_EQ(JpegFrameSize(made.at(at)), AtScale(full, row.scale - 1));
        }
        if (kind.webCopy) {
            const QString at = Q("web/") + thumbnail;
            expected.insert(at.toStdString());
            ASSERT_TRUE(made.count(at));
            EXPECT_EQ(JpegFrameSize(made.at(at)), full);
        }
    }
    std::set<std::string> names;
    for (const auto& [name, bytes] : made) names.insert(name.toStdString());
    EXPECT_EQ(names, expected);

    folder.in.settings.ConvertAll = true;
    ASSERT_EQ(folder.run(), QString());
    EXPECT_TRUE(folder.outputs() == made) << "a run making everything again made other bytes";

    MixedFolder jpegOnly(/*otherFormats=*/false);
    jpegOnly.in.thumbnailScale = row.scale;
    jpegOnly.in.settings.HiDpiThumbnails = row.finer;
    ASSERT_EQ(jpegOnly.run(), QString());
    const std::map<QString, QByteArray> plain = jpegOnly.outputs();
    EXPECT_EQ(plain.size(), finer ? 2u : 1u);
    for (const auto& [name, bytes] : plain)
        EXPECT_TRUE(made.count(name) && made.at(name) == bytes)
            << name.toStdString() << " differs from a run of JPEG photos alone";
}

INSTANTIATE_TEST_SUITE_P(
    Scales, MixedFolderRun,
    ::testing::Values(ScaleRow{"Scale0", 0, false}, ScaleRow{"Scale1", 1, false},
                      ScaleRow{"Scale2", 2, false}, ScaleRow{"Scale3", 3, false},
                      ScaleRow{"Scale0Finer", 0, true}, ScaleRow{"Scale1Finer", 1, true},
                      ScaleRow{"Scale3Finer", 3, true}),
    [](const auto& info) { return info.param.name; });

struct ChangeRow {
    std::string name;
    const char* photo;
};

class MixedFolderRerun : public ::testing::TestWithParam<ChangeRow> {};

// A run with nothing changed keeps every thumbnail and web copy as it is; a changed photo
// has its own made again, and nothing else.
TEST_P(MixedFolderRerun, KeepsAllButTheChangedPhotosOwn) {
    MixedFolder folder;
    folder.in.settings.HiDpiThumbnails = true;
    ASSERT_EQ(folder.run(), QString());
    const auto first = folder.stamps();
    const auto bytes = folder.outputs();

    ASSERT_EQ(folder.run(), QString());
    EXPECT_EQ(ChangedSince(first, folder.stamps()), std::set<std::string>{});
    EXPECT_TRUE(folder.outputs() == bytes);

    const Kind& kind = *std::find_if(std::begin(kKinds), std::end(kKinds), [&](const Kind& k) {
        return std::string(k.photo) == GetParam().photo;
    });
    ASSERT_TRUE(WriteBytes(folder.path(Q(kind.photo)), PhotoBytes(Q(kind.photo), 1)));
    ASSERT_EQ(folder.run(), QString());
    std::set<std::string> own{kind.thumbnail, std::string("2x/") + kind.thumbnail};
    if (kind.webCopy) own.insert(std::string("web/") + kind.thumbnail);
    EXPECT_EQ(ChangedSince(first, folder.stamps()), own);
    for (const std::string& name : own)
        EXPECT_NE(folder.outputs()[QString::fromStdString(name)],
                  bytes.at(QString::fromStdString(name)))
            << name;
}

INSTANTIATE_TEST_SUITE_P(Changes, MixedFolderRerun,
                         ::testing::Values(ChangeRow{"Jpeg", "a.jpg"}, ChangeRow{"Png", "b.png"},
                                           ChangeRow{"Webp", "c.webp"}, ChangeRow{"Gif", "d.gif"},
                                           ChangeRow{"Tiff", "e.tif"}, ChangeRow{"Heic", "f.heic"},
                                           ChangeRow{"Avif", "g.avif"}),
                         [](const auto& info) { return info.param.name; });

// A photo named for one format and holding another is made as what it holds, under the
// name its own name gives: a HEIC that is a JPEG gets the JPEG's thumbnail (and the web
// copy the page links it through), a .jpg that is a PNG the PNG's thumbnail, each the
// bytes an honest photo of them gets; a re-run keeps them all.
TEST(MixedFolderMislabelled, IsMadeAsWhatItHoldsUnderItsOwnName) {
    MixedFolder honest;
    ASSERT_EQ(honest.run(), QString());
    const auto expected = honest.outputs();

    MixedFolder folder;
    ASSERT_TRUE(WriteBytes(folder.path(Q("f.heic")), PhotoBytes(Q("a.jpg"), 0)));
    ASSERT_TRUE(WriteBytes(folder.path(Q("a.jpg")), PhotoBytes(Q("b.png"), 0)));
    ASSERT_EQ(folder.run(), QString());
    EXPECT_TRUE(folder.view.failures.isEmpty()) << folder.view.failures.join(u'\n').toStdString();
    const auto made = folder.outputs();
    ASSERT_TRUE(made.count(Q("f.heic.jpg")) && made.count(Q("web/f.heic.jpg")) &&
                made.count(Q("a.jpg")));
    EXPECT_TRUE(made.at(Q("f.heic.jpg")) == expected.at(Q("a.jpg")));
    EXPECT_EQ(JpegFrameSize(made.at(Q("web/f.heic.jpg"))), QSize(kJpegWidth, kJpegHeight));
    EXPECT_TRUE(made.at(Q("a.jpg")) == expected.at(Q("b.png.jpg")));
    const QByteArray page = ReadBytes(folder.path(Q("index.html")));
    EXPECT_TRUE(page.contains("lowsrc/web/f.heic.jpg")) << page.toStdString();

    const auto first = folder.stamps();
    ASSERT_EQ(folder.run(), QString());
    EXPECT_EQ(ChangedSince(first, folder.stamps()), std::set<std::string>{});
}

// A mislabelled photo costs what converting what it holds costs: a HEIC that is a JPEG
// a JPEG's cost, a TIFF that is a HEIC a HEIC's, never the cost of one that can't be told.
TEST(MixedFolderMislabelled, CostsWhatItHolds) {
    MixedFolder folder;
    ASSERT_TRUE(WriteBytes(folder.path(Q("x.heic")), PhotoBytes(Q("a.jpg"), 0)));
    ASSERT_TRUE(WriteBytes(folder.path(Q("y.tif")), PhotoBytes(Q("f.heic"), 0)));
    const FolderHandle photos = FolderHandle::Open(folder.path(Q(".")));
    const auto same = [](const PhotoCost& a, const PhotoCost& b) {
        return a.time == b.time && a.memory == b.memory && a.time > 0;
    };
    for (int scale = 0; scale <= 3; ++scale) {
        EXPECT_TRUE(
            same(otherFormatCost(photos, Q("x.heic"), scale), photoCost(photos, Q("a.jpg"), scale)))
            << scale;
        EXPECT_TRUE(same(otherFormatCost(photos, Q("y.tif"), scale),
                         otherFormatCost(photos, Q("f.heic"), scale)))
            << scale;
    }
}

// A photo's time is its pixels at its format's weight: a HEIC or AVIF of the same size as
// a PNG takes longer, and is started earlier.
TEST(MixedFolderCost, WeighsEachFormatsPixels) {
    MixedFolder folder;
    const FolderHandle photos = FolderHandle::Open(folder.path(Q(".")));
    const double pixels = double(kWidth) * kHeight;
    EXPECT_EQ(otherFormatCost(photos, Q("b.png"), 2).time, pixels);
    EXPECT_EQ(otherFormatCost(photos, Q("f.heic"), 2).time, 4 * pixels);
    EXPECT_EQ(otherFormatCost(photos, Q("g.avif"), 2).time, 4 * pixels);
}

// The records of a photo in another format name the libraries that decoded it: a
// thumbnail recorded as made by other ones (as after an update of libpng) is made again,
// and a JPEG's record, whose libjpeg the whole file names, names none.
TEST(MixedFolderRerunTest, MakesAgainWhatOtherLibrariesMade) {
    MixedFolder folder;
    folder.in.settings.HiDpiThumbnails = true;
    ASSERT_EQ(folder.run(), QString());
    const auto first = folder.stamps();
    const QString records = RecordFileFor(QFileInfo(folder.path(Q("."))).canonicalFilePath());
    const QList<QByteArray> lines = ReadBytes(records).split('\n');
    std::set<QString> identities;
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.photo);
        const PhotoFormat format = FormatOfName(Q(kind.photo));
        const QString identity = FormatLibrariesIdentity(format);
        EXPECT_EQ(identity.isEmpty(), format == PhotoFormat::Jpeg);
        if (format != PhotoFormat::Jpeg) {
            EXPECT_TRUE(identity.contains(Q("lcms2 %1").arg(cmsGetEncodedCMMversion())));
            identities.insert(identity);
        }
        const QByteArray word = ' ' + QByteArray(kind.photo).toHex() + ' ';
        int found = 0;
        for (const QByteArray& line : lines) {
            if (!line.startsWith('+') || !line.contains(word)) continue;
            ++found;
            EXPECT_EQ(line.split(' ').last(), QByteArray::number(LibrariesKey(identity)));
        }
        EXPECT_EQ(found, kind.webCopy ? 3 : 2);  // the thumbnail, the finer one, the copy
    }
    EXPECT_EQ(identities.size(), std::size(kKinds) - 2);  // HEIC and AVIF share libheif
    EXPECT_TRUE(FormatLibrariesIdentity(PhotoFormat::Png)
                    .contains(QString::fromLatin1(png_get_libpng_ver(nullptr))));
    EXPECT_TRUE(FormatLibrariesIdentity(PhotoFormat::Heif)
                    .contains(QString::fromLatin1(heif_get_version())));

    QByteArray edited;
    const QByteArray png = ' ' + QByteArray("b.png").toHex() + ' ';
    for (const QByteArray& line : lines) {
        if (line.isEmpty()) continue;
        QByteArray kept = line;
        if (line.startsWith('+') && line.contains(png))
            kept = line.left(line.lastIndexOf(' ')) + " 12345";
        edited += kept + '\n';
    }
    ASSERT_TRUE(WriteBytes(records, edited));
    ASSERT_EQ(folder.run(), QString());
    EXPECT_EQ(ChangedSince(first, folder.stamps()),
              (std::set<std::string>{"b.png.jpg", "2x/b.png.jpg"}));
}

// A web copy is the photo at full size and quality 90 whatever the thumbnails are: a new
// scale or quality makes every thumbnail again and keeps the copies.
TEST(MixedFolderRerunTest, KeepsTheWebCopiesThroughANewScaleOrQuality) {
    MixedFolder folder;
    ASSERT_EQ(folder.run(), QString());
    const auto first = folder.stamps();
    std::set<std::string> thumbnails;
    for (const Kind& kind : kKinds) thumbnails.insert(kind.thumbnail);
    folder.in.thumbnailScale = 1;
    ASSERT_EQ(folder.run(), QString());
    EXPECT_EQ(ChangedSince(first, folder.stamps()), thumbnails);
    const auto second = folder.stamps();
    folder.in.settings.JpegQuality = 60;
    ASSERT_EQ(folder.run(), QString());
    EXPECT_EQ(ChangedSince(second, folder.stamps()), thumbnails);
    EXPECT_EQ(JpegFrameSize(folder.outputs()[Q("web/f.heic.jpg")]), QSize(kWidth, kHeight));
}

// A web copy removed by hand is made again, and only it.
TEST(MixedFolderRerunTest, MakesAMissingWebCopyAgain) {
    MixedFolder folder;
    ASSERT_EQ(folder.run(), QString());
    const auto first = folder.stamps();
    ASSERT_TRUE(QFile::remove(folder.path(Q("lowsrc/web/f.heic.jpg"))));
    ASSERT_EQ(folder.run(), QString());
    EXPECT_EQ(ChangedSince(first, folder.stamps()), std::set<std::string>{"web/f.heic.jpg"});
}

// A run killed while it wrote a web copy leaves the copy's temporary file in lowsrc/web,
// which would be uploaded with the gallery: the next run removes it, and nothing else.
TEST(MixedFolderRerunTest, RemovesAWebCopyThatAKilledRunLeftHalfWritten) {
    MixedFolder folder;
    ASSERT_EQ(folder.run(), QString());
    const QString stray = TemporaryFileName(0x1234abcd);
    ASSERT_TRUE(WriteBytes(folder.path(Q("lowsrc/web/") + stray), "half a copy"));
    const auto first = folder.stamps();
    ASSERT_EQ(folder.run(), QString());
    EXPECT_FALSE(QFileInfo::exists(folder.path(Q("lowsrc/web/") + stray)));
    EXPECT_EQ(ChangedSince(first, folder.stamps()),
              std::set<std::string>{"gone: web/" + stray.toStdString()});
}

struct BadRow {
    std::string name;
    const char* photo;
    QByteArray (*bytes)();
    const char* saying;  // a piece of the message beside the photo's name
};

QByteArray CutInHalf(const char* photo) {
    const QByteArray good = PhotoBytes(Q(photo), 0);
    return good.left(good.size() / 2);
}

// The PNG with bytes inside its pixel data turned over: its check sum no longer matches.
QByteArray DamagedPng() {
    QByteArray png = PhotoBytes(Q("b.png"), 0);
    const qsizetype data = png.indexOf("IDAT") + 8;
    for (qsizetype i = data; i < data + 16 && i < png.size(); ++i) png[i] = char(~png[i]);
    return png;
}

class MixedFolderBadPhoto : public ::testing::TestWithParam<BadRow> {};

// A photo gone bad since the last run gives a message naming it, and every thumbnail and
// web copy made before stays as it was.
TEST_P(MixedFolderBadPhoto, IsNamedAndNothingIsLost) {
    MixedFolder folder;
    folder.in.settings.HiDpiThumbnails = true;
    ASSERT_EQ(folder.run(), QString());
    const auto made = folder.outputs();
    const QByteArray page = ReadBytes(folder.path(Q("index.html")));
    const QString photo = Q(GetParam().photo);
    const QByteArray bad = GetParam().bytes();
    ASSERT_TRUE(WriteBytes(folder.path(photo), bad));

    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "making all again" : "re-run");
        folder.in.settings.ConvertAll = force;
        const QString failure = folder.run();
        const QString message = failure + folder.view.failures.join(u'\n');
        EXPECT_TRUE(message.contains(photo)) << message.toStdString();
        EXPECT_TRUE(message.contains(Q(GetParam().saying))) << message.toStdString();
        const auto now = folder.outputs();
        for (const auto& [name, bytes] : made)
            EXPECT_TRUE(now.count(name) && now.at(name) == bytes) << name.toStdString() << " lost";
        EXPECT_EQ(ReadBytes(folder.path(photo)), bad);
        if (!failure.isEmpty()) {
            EXPECT_EQ(ReadBytes(folder.path(Q("index.html"))), page);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bad, MixedFolderBadPhoto,
    ::testing::Values(
        BadRow{"TruncatedPng", "b.png", [] { return CutInHalf("b.png"); }, "PNG"},
        BadRow{"DamagedPng", "b.png", DamagedPng, "PNG"},
        BadRow{"TruncatedHeic", "f.heic", [] { return CutInHalf("f.heic"); }, "HEIF"},
        BadRow{"EmptyHeic", "f.heic", [] { return QByteArray(); }, "HEIF"},
        // Bytes of no format are left to the name's decoder, which says what is wrong.
        BadRow{"PngOfNoFormat", "b.png", [] { return QByteArray("no photo in here"); }, "PNG"},
        BadRow{"HeicOfNoFormat", "f.heic", [] { return QByteArray(4096, 'x'); }, "HEIF"},
        BadRow{"PngBomb", "b.png", formats::test::PngBomb, "100000"},
        // Just over the run's own limit of pixels, 2^27 (kMaxOtherFormatPixels): a limit
        // set higher would try to decode it.
        BadRow{"PngJustOverThePixelLimit", "b.png",
               [] { return formats::test::PngHeaderOf(16385, 8192); }, "16385 × 8192"},
        // Headers that understate the decode: stopped before it grows.
        BadRow{"TiffTileOutgrowingItsPicture", "e.tif",
               [] { return formats::test::TiffInOneLargeTile(4096); }, "16 × 16"},
        BadRow{"HeicCodedLargerThanItsIspe", "f.heic",
               [] { return formats::test::WithIspe(PhotoBytes(Q("f.heic"), 0), 8, 8); }, "8 × 8"},
        BadRow{"AvifCodedLargerThanItsIspe", "g.avif",
               [] { return formats::test::WithIspe(PhotoBytes(Q("g.avif"), 0), 8, 8); }, "8 × 8"}),
    [](const auto& info) { return info.param.name; });

// A photo larger than any camera writes (a sparse file, so that it takes no room) ends the
// run naming it, refused by its size before any of it is held: read whole it would not
// fit in memory. The same in every format, the cost's header read included.
TEST(MixedFolderHugePhoto, IsRefusedByItsSizeNamingIt) {
    for (const char* photo : {"a.jpg", "e.tif", "f.heic"}) {
        SCOPED_TRACE(photo);
        MixedFolder folder;
        const QString path = folder.path(Q(photo));
        ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), qint64(64) << 30), 0);
        const QString failure = folder.run();
        EXPECT_TRUE(failure.contains(Q(photo))) << failure.toStdString();
        EXPECT_TRUE(failure.contains(QString::number(kMaxPhotoFileBytes >> 20)))
            << failure.toStdString();
    }
}

// Names that would give a thumbnail no photo of its own end the run before anything is
// written, naming the photo: a JPEG photo named as another photo's thumbnail would be
// (b.png.jpg beside b.png), and a name so long that ".jpg" after it is too long for a name.
struct NameRow {
    std::string name;
    QString photo;
    QString named;  // what the message names
};

class MixedFolderNames : public ::testing::TestWithParam<NameRow> {};

TEST_P(MixedFolderNames, EndTheRunBeforeItStarts) {
    for (const bool albums : {false, true}) {
        SCOPED_TRACE(albums ? "albums" : "one folder");
        MixedFolder folder;
        folder.in.settings.Albums = albums;
        folder.in.photoMask = OtherFormatsMask();
        const QString photo = GetParam().photo;
        ASSERT_TRUE(WriteBytes(folder.path(photo),
                               PhotoBytes(photo.endsWith(Q(".jpg")) ? Q("a.jpg") : Q("b.png"), 1)));
        folder.in.photoList << photo;
        folder.in.photoList.sort();
        const QString failure = folder.run();
        EXPECT_TRUE(failure.contains(GetParam().named)) << failure.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder.thumbs()));
        EXPECT_FALSE(QFileInfo::exists(folder.path(Q("index.html"))));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, MixedFolderNames,
    ::testing::Values(NameRow{"JpegNamedAsAPngsThumbnail", Q("b.png.jpg"), Q("b.png и b.png.jpg")},
                      NameRow{"PngNameTooLongForItsThumbnail", QString(251, u'n') + Q(".png"),
                              QString(251, u'n') + Q(".png слишком длинное")}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace brovanta
