// Re-runs: which thumbnails are kept and which are made again, and that what a run
// leaves on disk is the same either way.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "captiontable.h"
#include "galleryrun.h"
#include "jpegfixtures.h"
#include "qstringprint.h"
#include "recordingview.h"
#include "testfiles.h"
#include "thumbnailrecords.h"
#include "thumbnailupdate.h"
#include "utf8text.h"

using namespace brovanta;

namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// What tells the test that a file was written anew, read with stat here rather than
// through the code under test: every thumbnail is written to a new file and renamed into
// place, so a kept one has the same inode, size and modification time.
struct FileStamp {
    ino_t inode = 0;
    qint64 size = 0;
    timespec modified{};
    bool operator==(const FileStamp& o) const {
        return inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec;
    }
};

std::optional<FileStamp> StampOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return FileStamp{st.st_ino, st.st_size, st.st_mtim};
}

// A photo folder with two good photos and one whose data is damaged, and its runs.
class PhotoFolder {
public:
    PhotoFolder() : dir_(tmp_.path()) {
        WriteAll(dir_.filePath(Q("a.jpg")), fixtures::MakePhoto({.width = 80, .height = 60}));
        WriteAll(dir_.filePath(Q("b.jpg")),
                 fixtures::MakePhoto({.width = 64, .height = 48, .progressive = true}));
        WriteAll(dir_.filePath(Q("d.jpg")), fixtures::damagedPhoto(80, 60));
        in.folder = dir_;
        in.photoList = {Q("a.jpg"), Q("b.jpg"), Q("d.jpg")};
    }

    QString path(const QString& name) const { return dir_.filePath(name); }
    QString recordFile() const { return RecordFileFor(QFileInfo(dir_.path()).canonicalFilePath()); }

    RecordingView run(bool showsPictures = true) {
        WaitForTheFileClockToPass(dir_.path());
        RecordingView view;
        view.showsPictures = showsPictures;
        CaptionTable table;
        RunSnapshot snapshot;
        EXPECT_EQ(GenerateGallery(in, table, view, snapshot, 2), RunEnd::Finished);
        return view;
    }

    // The thumbnails whose files were written anew since `before`.
    std::set<std::string> convertedSince(const std::map<QString, FileStamp>& before) const {
        std::set<std::string> converted;
        for (const QString& name : in.photoList) {
            const auto now = StampOf(path(Q("lowsrc/") + name));
            const auto old = before.find(name);
            if (!now || old == before.end() || !(*now == old->second))
                converted.insert(name.toStdString());
        }
        return converted;
    }
    std::map<QString, FileStamp> thumbnails() const {
        std::map<QString, FileStamp> stamps;
        for (const QString& name : in.photoList)
            if (const auto stamp = StampOf(path(Q("lowsrc/") + name))) stamps[name] = *stamp;
        return stamps;
    }

    RunInputs in;

private:
    QTemporaryDir tmp_;
    QDir dir_;
};

// Sets the file's times to those of `model`, to the nanosecond.
void CopyTimes(const QString& model, const QString& path) {
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(model).constData(), &st), 0);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

struct RerunCase {
    const char* title;
    std::function<void(PhotoFolder&)> change;
    std::set<std::string> converted;
};
void PrintTo(const RerunCase& c, std::ostream* os) {
    *os << c.title;
}

class Rerun : public testing::TestWithParam<RerunCase> {};

TEST_P(Rerun, KeepsOnlyWhatIsUpToDate) {
    PhotoFolder folder;
    const RecordingView first = folder.run();
    const auto before = folder.thumbnails();
    GetParam().change(folder);
    const RecordingView second = folder.run();
    EXPECT_EQ(folder.convertedSince(before), GetParam().converted);

    // Every photo is shown and stepped, a kept one as its thumbnail; the damaged photo's
    // message shows again, since its thumbnail is never kept.
    if (folder.in.thumbnailScale == PhotoFolder().in.thumbnailScale) {
        // The thumbnail folder is there now, so the second run asks first.
        EXPECT_EQ(second.calls.join(u'|').toStdString(),
                  (QStringList{Q("Confirm")} + first.calls).join(u'|').toStdString());
    }
    EXPECT_EQ(second.failures, first.failures);
    EXPECT_EQ(second.failures.size(), 1);

    // What is on disk is what a first run makes of the same photos and settings.
    PhotoFolder fresh;
    fresh.in.settings = folder.in.settings;
    fresh.in.settings.ConvertAll = false;
    fresh.in.thumbnailScale = folder.in.thumbnailScale;
    for (const QString& name : folder.in.photoList)
        ASSERT_TRUE(WriteAll(fresh.path(name), ReadAll(folder.path(name))));
    fresh.run();
    for (const QString& name : folder.in.photoList)
        EXPECT_EQ(ReadAll(folder.path(Q("lowsrc/") + name)),
                  ReadAll(fresh.path(Q("lowsrc/") + name)))
            << name.toStdString();
    EXPECT_EQ(ReadAll(folder.path(Q("index.html"))), ReadAll(fresh.path(Q("index.html"))));
}

const std::set<std::string> kAll = {"a.jpg", "b.jpg", "d.jpg"};

INSTANTIATE_TEST_SUITE_P(
    Table, Rerun,
    testing::Values(
        RerunCase{"Unchanged", [](PhotoFolder&) {}, {"d.jpg"}},
        RerunCase{"PhotoTouched",
                  [](PhotoFolder& f) {
                      QFile photo(f.path(Q("a.jpg")));
                      ASSERT_TRUE(photo.open(QIODevice::ReadWrite));
                      // Any other time is a change; one in the past needs no wait for the
                      // clock to pass it.
                      ASSERT_TRUE(photo.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                                    QFileDevice::FileModificationTime));
                  },
                  {"a.jpg", "d.jpg"}},
        RerunCase{"PhotoReplacedBySameSizeAndTime",
                  [](PhotoFolder& f) {
                      // Another file of the same bytes and times takes the photo's place.
                      const QString other = f.path(Q("a.new"));
                      ASSERT_TRUE(WriteAll(other, ReadAll(f.path(Q("a.jpg")))));
                      CopyTimes(f.path(Q("a.jpg")), other);
                      ASSERT_EQ(::rename(QFile::encodeName(other).constData(),
                                         QFile::encodeName(f.path(Q("a.jpg"))).constData()),
                                0);
                  },
                  {"a.jpg", "d.jpg"}},
        RerunCase{"PhotoRewrittenInPlaceWithItsSizeAndTimePutBack",
                  [](PhotoFolder& f) {
                      // Other pixels in the same file, same length, the old times put back:
                      // only the change time tells.
                      const QString photo = f.path(Q("a.jpg"));
                      QByteArray bytes = ReadAll(photo);
                      qsizetype table = -1;
                      for (const fixtures::Segment& seg : fixtures::ListSegments(bytes))
                          if (seg.marker == 0xDB && table < 0) table = seg.offset;
                      ASSERT_GE(table, 0);
                      char& step = bytes[table + 6];  // the table's second step
                      step = static_cast<char>(step == 1 ? 40 : 1);
                      struct stat st {};
                      ASSERT_EQ(::stat(QFile::encodeName(photo).constData(), &st), 0);
                      QFile file(photo);
                      ASSERT_TRUE(file.open(QIODevice::ReadWrite));  // no truncation
                      ASSERT_EQ(file.write(bytes), bytes.size());
                      file.close();
                      const timespec times[2] = {st.st_atim, st.st_mtim};
                      ASSERT_EQ(
                          ::utimensat(AT_FDCWD, QFile::encodeName(photo).constData(), times, 0), 0);
                      struct stat after {};
                      ASSERT_EQ(::stat(QFile::encodeName(photo).constData(), &after), 0);
                      ASSERT_EQ(after.st_ino, st.st_ino);
                      ASSERT_EQ(after.st_size, st.st_size);
                  },
                  {"a.jpg", "d.jpg"}},
        RerunCase{"QualityChanged", [](PhotoFolder& f) { f.in.settings.JpegQuality = 70; }, kAll},
        RerunCase{"ScaleChanged", [](PhotoFolder& f) { f.in.thumbnailScale = 1; }, kAll},
        RerunCase{"ThumbnailEditedInPlace",
                  [](PhotoFolder& f) {
                      const QString thumb = f.path(Q("lowsrc/b.jpg"));
                      QFile file(thumb);
                      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                      ASSERT_TRUE(file.seek(file.size() - 10));
                      ASSERT_EQ(file.write("xx"), 2);
                  },
                  {"b.jpg", "d.jpg"}},
        RerunCase{"ThumbnailRemoved",
                  [](PhotoFolder& f) { ASSERT_TRUE(QFile::remove(f.path(Q("lowsrc/b.jpg")))); },
                  {"b.jpg", "d.jpg"}},
        RerunCase{"RecordMissing",
                  [](PhotoFolder& f) { ASSERT_TRUE(QFile::remove(f.recordFile())); }, kAll},
        RerunCase{"RecordDamaged",
                  [](PhotoFolder& f) {
                      QByteArray bytes = ReadAll(f.recordFile());
                      bytes.insert(bytes.indexOf("\n+ ") + 3, "zz");
                      ASSERT_TRUE(WriteAll(f.recordFile(), bytes));
                  },
                  kAll},
        RerunCase{"RecordOfTheVersionBefore",
                  [](PhotoFolder& f) {
                      // As the version before wrote it: no libraries in its lines. Read
                      // as it stands, every photo is converted again, nothing worse.
                      QByteArray old;
                      for (QByteArray line : ReadAll(f.recordFile()).split('\n')) {
                          if (line.isEmpty()) continue;
                          if (line.startsWith("conversion ")) line = "conversion 1";
                          if (line.startsWith("+ ")) line.truncate(line.lastIndexOf(' '));
                          old += line + '\n';
                      }
                      ASSERT_TRUE(WriteAll(f.recordFile(), old));
                  },
                  kAll},
        RerunCase{"RecordOfAnotherFolder",
                  [](PhotoFolder& f) {
                      PhotoFolder other;
                      other.run();
                      ASSERT_TRUE(WriteAll(f.recordFile(), ReadAll(other.recordFile())));
                  },
                  kAll},
        RerunCase{"RecordLastLineCutShort",
                  [](PhotoFolder& f) {
                      // A change that was being added when the run stopped is lost alone.
                      QByteArray bytes = ReadAll(f.recordFile());
                      ASSERT_TRUE(WriteAll(f.recordFile(), bytes + "+ 6c6f77"));
                  },
                  {"d.jpg"}},
        RerunCase{"ConvertAll", [](PhotoFolder& f) { f.in.settings.ConvertAll = true; }, kAll}),
    [](const auto& info) { return info.param.title; });

// The record file is written afresh only when it holds more than the records: a re-run
// with nothing changed leaves it as it is, one after a change or a line cut short makes it
// whole again, and the thumbnails stay kept throughout.
TEST(Rerun, RecordFileIsWrittenAfreshOnlyWhenItHoldsMore) {
    PhotoFolder folder;
    folder.run();
    const auto lines = [&] { return ReadAll(folder.recordFile()).count('\n'); };
    const qsizetype whole = lines();
    const auto before = folder.thumbnails();
    const auto file = StampOf(folder.recordFile());
    folder.run();
    EXPECT_TRUE(StampOf(folder.recordFile()) == file);

    // a.jpg made again adds its record's line to the end; the next run writes it afresh.
    QFile photo(folder.path(Q("a.jpg")));
    ASSERT_TRUE(photo.open(QIODevice::ReadWrite));
    ASSERT_TRUE(photo.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                  QFileDevice::FileModificationTime));
    folder.run();
    EXPECT_EQ(lines(), whole + 1);
    const auto afterChange = folder.thumbnails();
    folder.run();
    EXPECT_EQ(lines(), whole);
    EXPECT_EQ(folder.convertedSince(afterChange), (std::set<std::string>{"d.jpg"}));

    // A line cut short is dropped by the next run, never added to.
    ASSERT_TRUE(WriteAll(folder.recordFile(), ReadAll(folder.recordFile()) + "+ 6c6f77"));
    folder.run();
    const auto afterCut = folder.thumbnails();
    folder.run();
    EXPECT_EQ(folder.convertedSince(afterCut), (std::set<std::string>{"d.jpg"}));
    EXPECT_EQ(lines(), whole);
    EXPECT_EQ(folder.convertedSince(before).count("b.jpg"), 0u);
}

// A view that shows no pictures (the command line's) gets none, made or kept; it is still
// called for every photo.
TEST(Rerun, AViewWithoutPicturesGetsNoneMadeOrKept) {
    PhotoFolder folder;
    folder.run(false);
    // a.jpg is made again, b.jpg is kept, d.jpg never decodes a row: none is shown.
    QFile photo(folder.path(Q("a.jpg")));
    ASSERT_TRUE(photo.open(QIODevice::ReadWrite));
    // An earlier time is a change as much as a later one, and needs no wait for the clock.
    ASSERT_TRUE(photo.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                  QFileDevice::FileModificationTime));
    const RecordingView second = folder.run(false);
    EXPECT_EQ(second.calls.filter(Q("Show")).join(u' ').toStdString(),
              "Show none Show none Show none");
}

// The twice-as-fine thumbnails: one scale step finer, in lowsrc/2x, kept like the others;
// none at full size.
TEST(Rerun, TwiceAsFineThumbnails) {
    PhotoFolder folder;
    folder.in.settings.HiDpiThumbnails = true;
    folder.run();
    const QString finer = folder.path(Q("lowsrc/2x/a.jpg"));
    EXPECT_EQ(fixtures::ReadFrame(ReadAll(folder.path(Q("lowsrc/a.jpg")))).width, 20);
    EXPECT_EQ(fixtures::ReadFrame(ReadAll(finer)).width, 40);
    EXPECT_TRUE(ReadAll(folder.path(Q("index.html"))).contains("srcset=\"lowsrc/2x/a.jpg 2x\""));

    const auto finerBefore = StampOf(finer);
    const auto before = folder.thumbnails();
    ASSERT_TRUE(QFile::remove(folder.path(Q("lowsrc/2x/b.jpg"))));
    folder.run();
    EXPECT_EQ(folder.convertedSince(before), (std::set<std::string>{"d.jpg"}));
    ASSERT_TRUE(finerBefore.has_value());
    EXPECT_TRUE(StampOf(finer) == finerBefore);
    EXPECT_TRUE(QFile::exists(folder.path(Q("lowsrc/2x/b.jpg"))));

    PhotoFolder fullSize;
    fullSize.in.settings.HiDpiThumbnails = true;
    fullSize.in.thumbnailScale = 0;
    fullSize.run();
    EXPECT_FALSE(QFileInfo::exists(fullSize.path(Q("lowsrc/2x"))));
    EXPECT_FALSE(ReadAll(fullSize.path(Q("index.html"))).contains("srcset"));
}

}  // namespace

namespace {

// A photo stamped in the run's own clock tick may change again within it unseen: its
// record is not kept. Its modification or its change time at the run's start exactly is
// in that tick; a nanosecond before it is not.
struct TickCase {
    const char* title;
    bool modifiedAtStart;  // the start is the photo's modification time, else its change time
    qint64 afterStamp;     // how far the run started after that time
    bool recorded;
};
void PrintTo(const TickCase& c, std::ostream* os) {
    *os << c.title;
}

class RunsOwnTick : public testing::TestWithParam<TickCase> {};

TEST_P(RunsOwnTick, APhotoStampedThenIsNotRecorded) {
    QTemporaryDir tmp;
    const QString photo = tmp.filePath(Q("a.jpg"));
    ASSERT_TRUE(WriteAll(photo, fixtures::MakePhoto({.width = 32, .height = 24})));
    // The modification time in the future leaves the change time before it; in the past,
    // after it.
    const timespec future{std::time(nullptr) + 3600, 123456789};
    const timespec past{std::time(nullptr) - 3600, 987654321};
    const timespec times[2] = {{0, UTIME_OMIT}, GetParam().modifiedAtStart ? future : past};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(photo).constData(), times, 0), 0);
    ASSERT_TRUE(QDir(tmp.path()).mkdir(Q("lowsrc")));

    const FolderHandle photos = FolderHandle::Open(tmp.path());
    const FolderHandle thumbs = FolderHandle::Open(tmp.filePath(Q("lowsrc")));
    const std::optional<FileIdentity> now = photos.identify(Q("a.jpg"), true);
    ASSERT_TRUE(now.has_value());
    ASSERT_LT(GetParam().modifiedAtStart ? now->changedNs : now->modifiedNs,
              GetParam().modifiedAtStart ? now->modifiedNs : now->changedNs);
    const qint64 stamp = GetParam().modifiedAtStart ? now->modifiedNs : now->changedNs;
    const QString folder = QFileInfo(tmp.path()).canonicalFilePath();
    ThumbnailPlan plan{.photos = &photos,
                       .recordsFolder = folder,
                       .thumbs = &thumbs,
                       .thumbFolder = Q("lowsrc"),
                       .startedNs = stamp + GetParam().afterStamp};
    RecordingView view;
    {
        ThumbnailUpdate update(plan, {Q("a.jpg")}, {now});
        ASSERT_FALSE(update.kept(0));
        ConvertedPhoto made = update.convert(0);
        update.finish(0, made, view);
    }
    // The next run, long after.
    plan.startedNs = std::max(now->modifiedNs, now->changedNs) + qint64(3600) * 1000000000;
    ThumbnailUpdate next(plan, {Q("a.jpg")}, {photos.identify(Q("a.jpg"), true)});
    EXPECT_EQ(next.kept(0), GetParam().recorded);
    ASSERT_TRUE(QFile::remove(RecordFileFor(folder)));
}

INSTANTIATE_TEST_SUITE_P(Table, RunsOwnTick,
                         testing::Values(TickCase{"ModifiedAtTheStart", true, 0, false},
                                         TickCase{"ModifiedJustBeforeTheStart", true, 1, true},
                                         TickCase{"ChangedAtTheStart", false, 0, false},
                                         TickCase{"ChangedJustBeforeTheStart", false, 1, true}),
                         [](const auto& info) { return info.param.title; });

}  // namespace
