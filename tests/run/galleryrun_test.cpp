/*
 * Runs GenerateGallery end to end on JPEGs made in temporary folders and checks the order of its
 * calls to the view, the files it leaves on disk and the bytes of the page. A run takes its
 * folder, photo list and settings in RunInputs, next to a caption table, a snapshot and a view
 * that logs calls as strings such as "Show 20x15". Two views derived from that recorder also look
 * at the thumbnail folder or at the process's thread list at each step, so writing order and
 * parallelism are observed while the run is still going. Parameterized fixtures repeat the checks
 * over thread counts, file names, sort modes and picture parts. A run that cannot go on is
 * expected to throw Failure, while a declined folder comes back as a RunEnd value.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sched.h>

#include <algorithm>
#include <ostream>

#include "captiontable.h"
#include "failure.h"
#include "files.h"
#include "galleryrun.h"
#include "jpegfixtures.h"
#include "profile.h"
#include "recordingview.h"
#include "testfiles.h"

using namespace brovanta;

namespace {

// Tests count on equal sizes giving equal bytes: one of them compares a photo on disk with a
// second call's result.
QByteArray SmallJpeg(int width, int height) {
    return fixtures::MakePhoto({.width = width, .height = height});
}

// ASSERT needs a void function and leaves only this helper, so after a failed write the calling
// test is marked failed but carries on. The file is flushed and closed when f goes out of scope,
// which lets callers read it or run on it at once.
void Write(const QDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The parameter is the thread count handed to GenerateGallery, so each test here states a result
// that must not depend on how many threads convert. GoogleTest builds a new object per test, which
// gives each one its own folder, inputs and view.
class GalleryRunTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        dir = QDir(tmp.path());
        in.folder = dir;
    }
    // Appends to the list instead of replacing it, so a test can call it twice and slip a broken
    // entry in between. The default 80 × 60 size gives a 20 × 15 thumbnail, the size the expected
    // "Show" entries name.
    void AddPhotos(const QStringList& names, int w = 80, int h = 60) {
        for (const QString& n : names) Write(dir, n, SmallJpeg(w, h));
        in.photoList << names;
    }
    // Passes the fixture's members by name, so tests change in and view first, call this, and then
    // read view and snapshot. A Failure goes straight through to the test.
    RunEnd Run() { return GenerateGallery(in, table, view, snapshot, GetParam()); }
    bool Exists(const QString& name) const { return QFileInfo::exists(dir.filePath(name)); }

    // Owns the folder on disk and removes it with the fixture; dir and in.folder merely point into
    // it.
    QTemporaryDir tmp;
    QDir dir;
    RunInputs in;
    CaptionTable table;
    RecordingView view;
    RunSnapshot snapshot;
};

TEST_P(GalleryRunTest, CallsTheViewPhotoByPhotoAndWritesEverything) {
    AddPhotos({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
    EXPECT_EQ(Run(), RunEnd::Finished);
    // The log pins the whole protocol: the total comes first, then each picture is shown before
    // its step is counted, and the question about viewing follows the end of progress. The page is
    // opened by its absolute path, after the "Ask" entry.
    EXPECT_EQ(
        view.calls,
        QStringList(
            {QStringLiteral("Begin 3"), QStringLiteral("Show 20x15"), QStringLiteral("Step 1"),
             QStringLiteral("Show 20x15"), QStringLiteral("Step 2"), QStringLiteral("Show 20x15"),
             QStringLiteral("Step 3"), QStringLiteral("End"), QStringLiteral("Ask"),
             QStringLiteral("Open ") + dir.absoluteFilePath(QStringLiteral("index.html"))}));
    for (const char* f :
         {"lowsrc/a.jpg", "lowsrc/b.jpg", "lowsrc/c.jpg", "lowsrc/popup.js", "index.html"})
        EXPECT_TRUE(Exists(QString::fromUtf8(f))) << f;
}

TEST_P(GalleryRunTest, ExistingFolderAnsweredNoWritesNothing) {
    AddPhotos({QStringLiteral("a.jpg")});
    ASSERT_TRUE(dir.mkdir(QStringLiteral("lowsrc")));
    // Three bytes that are no JPEG: if they are still there afterwards, the thumbnail was not
    // rewritten.
    Write(dir, QStringLiteral("lowsrc/a.jpg"), "old");
    view.confirmAnswer = false;
    EXPECT_EQ(Run(), RunEnd::FolderDeclined);
    // The question about the existing folder comes before progress begins, so a refusal leaves it
    // as the sole entry in the log.
    EXPECT_EQ(view.calls, QStringList({QStringLiteral("Confirm")}));
    QFile old(dir.filePath(QStringLiteral("lowsrc/a.jpg")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    EXPECT_FALSE(Exists(QStringLiteral("index.html")));
}

TEST_P(GalleryRunTest, ExistingFolderAnsweredYesReplacesThumbnailsKeepsOthers) {
    AddPhotos({QStringLiteral("a.jpg")});
    ASSERT_TRUE(dir.mkdir(QStringLiteral("lowsrc")));
    // Far larger than a thumbnail of an 80 × 60 photo. Overwriting the start of the file without
    // truncating it would leave the size at 100000, which the size check below would catch.
    Write(dir, QStringLiteral("lowsrc/a.jpg"), QByteArray(100000, 'x'));
    Write(dir, QStringLiteral("lowsrc/keep.txt"), "mine");
    // Declining to view the page makes "Ask" the last call, with no "Open" after it.
    view.viewAnswer = false;
    EXPECT_EQ(Run(), RunEnd::Finished);
    EXPECT_EQ(view.calls.first(), QStringLiteral("Confirm"));
    EXPECT_EQ(view.calls.last(), QStringLiteral("Ask"));
    EXPECT_LT(QFileInfo(dir.filePath(QStringLiteral("lowsrc/a.jpg"))).size(), 100000);
    EXPECT_TRUE(Exists(QStringLiteral("lowsrc/keep.txt")));
}

TEST_P(GalleryRunTest, NonJpegInTheMiddleEndsTheRunAtItsTurn) {
    AddPhotos({QStringLiteral("a.jpg")});
    // The name matches a photo's but the content does not, so the error can come only from reading
    // the file and not from choosing it by extension.
    Write(dir, QStringLiteral("b.jpg"), "this is a text file, not a photo\n");
    in.photoList << QStringLiteral("b.jpg");
    AddPhotos({QStringLiteral("c.jpg")});
    try {
        Run();
        // Reached only if Run returns normally. FAIL records a fatal failure and returns from the
        // test, so the checks below are not made on a run that went through.
        FAIL() << "the run should end on b.jpg";
    } catch (const Failure& failure) {
        // The message has to carry both the error number and the file name, so that a user with a
        // long list can tell which photo stopped the run.
        EXPECT_TRUE(failure.message().contains(QStringLiteral("JPEG error #53"))) << failure.what();
        EXPECT_TRUE(failure.message().contains(QStringLiteral("b.jpg"))) << failure.what();
    }
    // The log stops after the first photo's step: no "Show" for the broken photo, and neither
    // "End" nor "Ask" once the exception has left the run.
    EXPECT_EQ(view.calls, QStringList({QStringLiteral("Begin 3"), QStringLiteral("Show 20x15"),
                                       QStringLiteral("Step 1")}));
    EXPECT_TRUE(Exists(QStringLiteral("lowsrc/a.jpg")));
    EXPECT_FALSE(Exists(QStringLiteral("lowsrc/b.jpg")));
    EXPECT_FALSE(Exists(QStringLiteral("lowsrc/c.jpg")));  // converted ahead, never written
    // The page and its script come after the photos, so a run that ends among them leaves neither
    // behind.
    EXPECT_FALSE(Exists(QStringLiteral("index.html")));
    EXPECT_FALSE(Exists(QStringLiteral("lowsrc/popup.js")));
}

TEST_P(GalleryRunTest, ThumbnailsOnlyEndsWithItsMessage) {
    AddPhotos({QStringLiteral("a.jpg")});
    in.settings.NoHtml = true;
    // Asks for the script as well, to show that NoHtml wins: without a page, popup.js is not
    // written either.
    in.settings.UseScript = true;
    EXPECT_EQ(Run(), RunEnd::Finished);
    // Skips "Begin 1", "Show 20x15" and "Step 1". What remains shows that a thumbnails-only run
    // closes with a message where a page run would ask about viewing.
    EXPECT_EQ(view.calls.mid(3),
              QStringList({QStringLiteral("End"),
                           QStringLiteral("Info Файлы успешно обработаны!|\n\r"
                                          "Конвертирование изображений завершено.")}));
    EXPECT_FALSE(Exists(QStringLiteral("lowsrc/popup.js")));
    EXPECT_FALSE(Exists(QStringLiteral("index.html")));
}

TEST_P(GalleryRunTest, EmptyListGivesAnEmptyTable) {
    EXPECT_EQ(Run(), RunEnd::Finished);
    // With no photos there is no "Show" or "Step" between beginning and end, yet the run still
    // counts as finished and writes a page. Only the first three calls are compared, which leaves
    // out the opening of the page.
    EXPECT_EQ(view.calls.mid(0, 3), QStringList({QStringLiteral("Begin 0"), QStringLiteral("End"),
                                                 QStringLiteral("Ask")}));
    EXPECT_TRUE(Exists(QStringLiteral("index.html")));
}

TEST_P(GalleryRunTest, MorePhotosThanTheOldCapacity) {
    QStringList names;
    // Zero-padded names from p0000.jpg to p1099.jpg, each of them distinct. The 8 × 8 photos keep
    // the run quick.
    for (int i = 0; i < 1100; ++i)
        names << QStringLiteral("p%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
    AddPhotos(names, 8, 8);
    view.viewAnswer = false;
    EXPECT_EQ(Run(), RunEnd::Finished);
    EXPECT_TRUE(view.calls.contains(QStringLiteral("Step 1100")));
    // The one extra file is popup.js, which lies beside the thumbnails.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("lowsrc"))).entryList(QDir::Files).size(), 1100 + 1);
    EXPECT_EQ(snapshot.PhotoNames.size(), 1100);
}

TEST_P(GalleryRunTest, ThumbnailFolderThatIsThePhotoFolderIsRefused) {
    AddPhotos({QStringLiteral("a.jpg")});
    // The link makes lowsrc lead back to the photo folder, so lowsrc/a.jpg and a.jpg are one file.
    // Writing the thumbnail would destroy the photo, and comparing the names alone would not
    // reveal it.
    ASSERT_TRUE(QFile::link(dir.path(), dir.filePath(QStringLiteral("lowsrc"))));
    const QByteArray before = SmallJpeg(80, 60);
    EXPECT_THROW(Run(), Failure);
    QFile photo(dir.filePath(QStringLiteral("a.jpg")));
    ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
    // The exception is not enough: the photo must still have its original bytes, so the refusal
    // has to come before anything is written through the link.
    EXPECT_EQ(photo.readAll(), before);
}

// One thread, two and four; the name generator turns them into threads1, threads2 and threads4 in
// the test names.
INSTANTIATE_TEST_SUITE_P(Threads, GalleryRunTest, ::testing::Values(1, 2, 4),
                         [](const auto& info) { return "threads" + std::to_string(info.param); });

// One pair of result folder and page name that must be refused. The label becomes part of the
// test's name, where GoogleTest takes letters, digits and underscores.
struct UnsafeName {
    const char* label;
    const char* resultDir;
    const char* resultName;
};

class UnsafeResultNames : public ::testing::TestWithParam<UnsafeName> {};

TEST_P(UnsafeResultNames, RefusedBeforeAnythingIsWritten) {
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    // The photos lie one level below the temporary folder, so that a path climbing to the parent
    // still lands inside it, where the last check can see what was created.
    ASSERT_TRUE(dir.mkdir(QStringLiteral("photos")));
    QDir photos(dir.filePath(QStringLiteral("photos")));
    Write(photos, QStringLiteral("a.jpg"), SmallJpeg(16, 16));
    RunInputs in;
    in.folder = photos;
    in.photoList << QStringLiteral("a.jpg");
    in.settings.ResultDir = QString::fromUtf8(GetParam().resultDir);
    in.settings.ResultName = QString::fromUtf8(GetParam().resultName);
    CaptionTable table;
    RecordingView view;
    RunSnapshot snapshot;
    EXPECT_THROW(GenerateGallery(in, table, view, snapshot, 1), Failure);
    // No call at all, not even the question about an existing folder: the names are checked before
    // the view is involved.
    EXPECT_TRUE(view.calls.isEmpty());
    EXPECT_EQ(photos.entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("a.jpg")}));
    // Looks at the parent as well, where "../thumbs" or "../index.html" would have left something.
    EXPECT_EQ(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("photos")}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnsafeResultNames,
    ::testing::Values(UnsafeName{"parent", "../thumbs", "index.html"},
                      UnsafeName{"absolute", "/tmp/brovanta-thumbs", "index.html"},
                      UnsafeName{"empty_dir", "", "index.html"},
                      UnsafeName{"dot", ".", "index.html"},
                      UnsafeName{"sneaky_parent", "a/../..", "index.html"},
                      UnsafeName{"page_in_parent", "lowsrc", "../index.html"},
                      UnsafeName{"page_in_subfolder", "lowsrc", "sub/index.html"},
                      UnsafeName{"empty_page", "lowsrc", ""},
                      UnsafeName{"page_over_photo", "lowsrc", "a.jpg"}),
    [](const auto& info) { return std::string(info.param.label); });

// The page name matters only when a page is written: a thumbnails-only run goes
// through whatever it says, a run that writes the page refuses before writing.
struct PageNameCase {
    const char* label;
    const char* resultName;
    bool noHtml;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as the struct's raw bytes.
void PrintTo(const PageNameCase& c, std::ostream* os) {
    *os << c.label;
}

class PageNameOnlyWhenAPageIsWritten : public ::testing::TestWithParam<PageNameCase> {};

TEST_P(PageNameOnlyWhenAPageIsWritten, ThumbnailsOnlyRunsPageRunRefuses) {
    const PageNameCase& c = GetParam();
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    Write(dir, QStringLiteral("a.jpg"), SmallJpeg(16, 16));
    RunInputs in;
    in.folder = dir;
    in.photoList << QStringLiteral("a.jpg");
    in.settings.ResultName = QString::fromUtf8(c.resultName);
    in.settings.NoHtml = c.noHtml;
    CaptionTable table;
    RecordingView view;
    RunSnapshot snapshot;
    // The same bad name is expected to pass or fail depending on noHtml alone, so both outcomes
    // are checked by one body.
    if (c.noHtml) {
        EXPECT_EQ(GenerateGallery(in, table, view, snapshot, 1), RunEnd::Finished);
        EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("lowsrc/a.jpg"))).size() > 0);
        EXPECT_TRUE(view.calls.last().startsWith(QStringLiteral("Info ")))
            << qPrintable(view.calls.join(u','));
    } else {
        try {
            GenerateGallery(in, table, view, snapshot, 1);
            FAIL() << "a page named \"" << c.resultName << "\" was let through";
        } catch (const Failure& failure) {
            // The text must speak of the page's name, so that a Failure thrown for some other
            // reason does not pass for this refusal.
            EXPECT_TRUE(failure.message().contains(QStringLiteral("Имя страницы")))
                << failure.what();
        }
        EXPECT_TRUE(view.calls.isEmpty());
    }
    // The listing shows the whole effect on the folder: lowsrc is added by a thumbnails-only run,
    // and nothing by a refused one.
    EXPECT_EQ(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              c.noHtml ? QStringList({QStringLiteral("a.jpg"), QStringLiteral("lowsrc")})
                       : QStringList({QStringLiteral("a.jpg")}));
}

INSTANTIATE_TEST_SUITE_P(Cases, PageNameOnlyWhenAPageIsWritten,
                         ::testing::Values(PageNameCase{"EmptyThumbnailsOnly", "", true},
                                           PageNameCase{"SlashThumbnailsOnly", "a/b", true},
                                           PageNameCase{"ParentThumbnailsOnly", "..", true},
                                           PageNameCase{"EmptyWithPage", "", false},
                                           PageNameCase{"SlashWithPage", "a/b", false},
                                           PageNameCase{"ParentWithPage", "..", false}),
                         [](const auto& info) { return std::string(info.param.label); });

// SortMode, read from a profile, decides the order in which a run writes the thumbnails;
// the page shows them in the reverse order. The list is in none of the sorted orders,
// and the times differ from the names' order (a 2010 photo is newer than a 2008 one).
struct SortCase {
    const char* name;
    const char* entry;    // the profile's SortMode entry
    const char* written;  // the thumbnails in the order they were written
    const char* page;     // the photos as the page shows them, first to last
};

void PrintTo(const SortCase& c, std::ostream* os) {
    *os << c.name;
}

// Notes at every step which thumbnail has just appeared.
class WriteOrderView : public RecordingView {
public:
    QDir thumbs;
    QStringList photos;
    QStringList written;
    int appearedAtOnce = 0;  // the most thumbnails that appeared between two steps

    void StepProgress(int done) override {
        RecordingView::StepProgress(done);
        int appeared = 0;
        // A fresh listing each time: QDir keeps the one it read first.
        for (const QString& name : QDir(thumbs.path()).entryList(QDir::Files))
            if (photos.contains(name) && !written.contains(name)) {
                written << name;
                ++appeared;
            }
        // Names from one listing come in the listing's order, not in the order of writing. The
        // written list can therefore be trusted only when this maximum is 1, which is why tests
        // check both.
        appearedAtOnce = std::max(appearedAtOnce, appeared);
    }
};

QStringList Words(const char* text) {
    return QString::fromUtf8(text).split(u' ');
}

// The photos that the page's links lead to, first to last.
QStringList PageOrder(const QString& path) {
    QFile page(path);
    // Returns a word that matches no photo, so a page that cannot be opened shows up as such in
    // the comparison and not as a page without links.
    if (!page.open(QIODevice::ReadOnly)) return {QStringLiteral("<no page>")};
    QStringList photos;
    for (const QByteArray& line : page.readAll().split('\n'))
        if (line.startsWith("<A href=\""))
            photos << QString::fromUtf8(line.mid(9, line.indexOf('"', 9) - 9));
    return photos;
}

class SortModeRun : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortModeRun, DecidesTheWritingOrderAndThePage) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QDir dir(tmp.path());
    const struct {
        const char* name;
        QDateTime written;
    } photos[] = {{"c.jpg", QDateTime(QDate(2009, 7, 4), QTime(8, 0))},
                  {"A.jpg", QDateTime(QDate(2010, 3, 1), QTime(9, 30))},
                  {"b.jpg", QDateTime(QDate(2008, 6, 15), QTime(12, 0))}};
    RunInputs in;
    in.folder = dir;
    for (const auto& p : photos) {
        const QString name = QString::fromUtf8(p.name);
        Write(dir, name, SmallJpeg(32, 24));
        QFile file(dir.filePath(name));
        // setFileTime works on an open file. The time is set after Write has closed its own
        // handle, so that writing the content cannot move it again.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(p.written, QFileDevice::FileModificationTime));
        in.photoList << name;
    }
    const QString profile = dir.filePath(QStringLiteral("mine.ini"));
    Write(dir, QStringLiteral("mine.ini"),
          QByteArray("[Parameters]\r\nBox10=0\r\n") + GetParam().entry + "\r\n");
    // The mode goes through the profile reader instead of being set directly, so the test also
    // covers how the entry's number reaches the settings. The profile lies among the photos but is
    // not in the list.
    LoadProfile(profile, in.settings);

    CaptionTable table;
    WriteOrderView view;
    view.viewAnswer = false;
    view.thumbs = QDir(dir.filePath(QStringLiteral("lowsrc")));
    view.photos = in.photoList;
    RunSnapshot snapshot;
    ASSERT_EQ(GenerateGallery(in, table, view, snapshot, 2), RunEnd::Finished);
    EXPECT_EQ(view.written, Words(GetParam().written));
    // Exactly one new thumbnail per step, even with two threads: a worker may convert ahead, but
    // the file must not appear before its turn.
    EXPECT_EQ(view.appearedAtOnce, 1);
    EXPECT_EQ(PageOrder(dir.filePath(QStringLiteral("index.html"))), Words(GetParam().page));
}

// "Up" and "Down" describe the page, and the writing order is its reverse. NamesUp writes c, b, A
// so that the page reads A, b, c; TimesUp puts 2008, 2009, 2010 on the page as b, c, A. The value
// -1 gives the same result as 0: the list's own order is written and the page turns it round.
INSTANTIATE_TEST_SUITE_P(
    Modes, SortModeRun,
    ::testing::Values(SortCase{"Unsorted", "SortMode=0", "c.jpg A.jpg b.jpg", "b.jpg A.jpg c.jpg"},
                      SortCase{"NoChoice", "SortMode=-1", "c.jpg A.jpg b.jpg", "b.jpg A.jpg c.jpg"},
                      SortCase{"NamesUp", "SortMode=1", "c.jpg b.jpg A.jpg", "A.jpg b.jpg c.jpg"},
                      SortCase{"NamesDown", "SortMode=2", "A.jpg b.jpg c.jpg", "c.jpg b.jpg A.jpg"},
                      SortCase{"TimesUp", "SortMode=3", "A.jpg c.jpg b.jpg", "b.jpg c.jpg A.jpg"},
                      SortCase{"TimesDown", "SortMode=4", "b.jpg c.jpg A.jpg",
                               "A.jpg c.jpg b.jpg"}),
    [](const auto& info) { return std::string(info.param.name); });

// A view gets only the part of each picture it shows, cut from its middle on the
// worker, so that no more than that waits for its turn; one that shows none gets none.
struct PartCase {
    const char* label;
    bool showsPictures;
    QSize partShown;
    const char* shown;  // for an 80 × 60 photo, whose thumbnail is 20 × 15
};

class PicturePartShown : public ::testing::TestWithParam<PartCase> {};

TEST_P(PicturePartShown, IsAllTheViewGets) {
    QTemporaryDir tmp;
    RunInputs in;
    in.folder = QDir(tmp.path());
    in.settings.NoHtml = true;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        Write(in.folder, QString::fromUtf8(name), SmallJpeg(80, 60));
        in.photoList << QString::fromUtf8(name);
    }
    RecordingView view;
    view.showsPictures = GetParam().showsPictures;
    view.partShown = GetParam().partShown;
    CaptionTable table;
    RunSnapshot snapshot;
    EXPECT_EQ(GenerateGallery(in, table, view, snapshot, 2), RunEnd::Finished);
    const QString shown = QString::fromUtf8(GetParam().shown);
    // The filter drops the other calls and leaves one entry per photo, so a picture shown twice or
    // not at all would change the list.
    EXPECT_EQ(view.calls.filter(QStringLiteral("Show")), QStringList({shown, shown, shown}));
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {  // the thumbnails are whole
        // Read back from disk, because cutting out a part for the view must not touch the file: it
        // stays 20 × 15 whatever the view asked for.
        const fixtures::Frame frame = fixtures::ReadFrame(
            ReadBytes(in.folder.filePath(QStringLiteral("lowsrc/") + QString::fromUtf8(name))));
        EXPECT_EQ(QSize(frame.width, frame.height), QSize(20, 15)) << name;
    }
}

// A default QSize asks for no cut, and 149 × 119 is larger than the 20 × 15 thumbnail, so both
// show the whole picture. The last case has the same part size but a view that shows no pictures,
// and the log then says "Show none".
INSTANTIATE_TEST_SUITE_P(Cases, PicturePartShown,
                         ::testing::Values(PartCase{"whole", true, QSize(), "Show 20x15"},
                                           PartCase{"middle", true, QSize(10, 6), "Show 10x6"},
                                           PartCase{"largerThanThePicture", true, QSize(149, 119),
                                                    "Show 20x15"},
                                           PartCase{"none", false, QSize(149, 119), "Show none"}),
                         [](const auto& info) { return std::string(info.param.label); });

// Large and progressive photos late in the list are converted first, yet the pictures
// are shown and the thumbnails written strictly in list order.
TEST_P(GalleryRunTest, CostlyPhotosLateInTheListStillComeInListOrder) {
    // The sides divide evenly by four, so the expected thumbnail sizes need no rounding: 640 × 480
    // gives 160 × 120.
    struct Kind {
        int width, height;
        bool progressive;
    };
    const Kind kinds[] = {{80, 60, false},   {96, 64, false},  {112, 80, false},  {640, 480, true},
                          {128, 96, false},  {144, 96, false}, {160, 112, false}, {800, 608, true},
                          {176, 128, false}, {720, 544, false}};
    QStringList names;
    QStringList expectedCalls{QStringLiteral("Begin 10")};
    for (int i = 0; i < 10; ++i) {
        const Kind& k = kinds[i];
        const QString name = QStringLiteral("p%1.jpg").arg(i);
        Write(dir, name,
              fixtures::MakePhoto(
                  {.width = k.width, .height = k.height, .progressive = k.progressive}));
        names << name;
        expectedCalls << QStringLiteral("Show %1x%2").arg(k.width / 4).arg(k.height / 4)
                      << QStringLiteral("Step %1").arg(i + 1);
    }
    in.photoList = names;
    in.settings.NoHtml = true;
    WriteOrderView ordered;
    ordered.thumbs = QDir(dir.filePath(QStringLiteral("lowsrc")));
    ordered.photos = names;
    EXPECT_EQ(GenerateGallery(in, table, ordered, snapshot, GetParam()), RunEnd::Finished);
    // 21 entries are "Begin 10" and then a "Show" and a "Step" for each of ten photos. The sizes
    // differ from photo to photo, so a picture shown out of turn would be seen here.
    EXPECT_EQ(ordered.calls.mid(0, 21), expectedCalls);
    EXPECT_EQ(ordered.written, names);
    EXPECT_EQ(ordered.appearedAtOnce, 1);
    for (int i = 0; i < 10; ++i) {
        const fixtures::Frame frame =
            fixtures::ReadFrame(ReadBytes(dir.filePath(QStringLiteral("lowsrc/") + names[i])));
        EXPECT_EQ(frame.width, kinds[i].width / 4) << names[i].toStdString();
        // 0xC0 and 0xC2 are the JPEG frame markers for baseline and progressive coding: a
        // thumbnail keeps the kind of coding its photo had.
        EXPECT_EQ(frame.marker, kinds[i].progressive ? 0xC2 : 0xC0) << names[i].toStdString();
    }
}

}  // namespace

// ---- Names whatever their bytes: an old archive's Windows-1251 names ----

namespace {

// Byte strings, not QStrings, because the cases are about exact bytes on disk and in the page. A
// link and a title for the same name can differ, since one has to lead to the file and the other
// has to be read.
struct NameRunCase {
    const char* label;
    const char* disk;   // the photo's name bytes
    const char* link;   // in href and src, as the page's bytes
    const char* title;  // the file-name annotation, as the page's bytes
};

void PrintTo(const NameRunCase& c, std::ostream* os) {
    *os << c.label;
}

class NamesThroughTheRun : public ::testing::TestWithParam<NameRunCase> {};

// Plain links without script or new window, so the tests can look for simple strings in the page.
// The list comes from ListPhotos and is not typed in, because names that are not valid UTF-8 have
// to survive the listing too.
RunInputs NamesRun(const QString& folder) {
    RunInputs in;
    in.folder = QDir(folder);
    in.settings.UseScript = false;
    in.settings.NewWindow = false;
    in.settings.ShowFileName = true;
    in.settings.SizeInTitle = true;
    in.photoList = ListPhotos(in.folder, QStringLiteral("*.jpg"));
    return in;
}

// Listed, converted into a thumbnail of the very same name bytes, linked by those bytes,
// and annotated with the name as it reads.
TEST_P(NamesThroughTheRun, ThumbnailLinkAndTitleKeepTheName) {
    const NameRunCase& c = GetParam();
    ScratchFolder tmp;
    ASSERT_TRUE(WriteBytesAtName(tmp.path(), c.disk, SmallJpeg(40, 30)));
    RunInputs in = NamesRun(tmp.path());
    ASSERT_EQ(in.photoList.size(), 1);
    CaptionTable table;
    RecordingView view;
    RunSnapshot snapshot;
    EXPECT_EQ(GenerateGallery(in, table, view, snapshot, 1), RunEnd::Finished)
        << view.calls.join(u'\n').toStdString();
    // Compared as raw bytes: the thumbnail folder must hold exactly this one name, not a
    // re-encoded version of it.
    EXPECT_EQ(NamesIn(tmp.filePath(QStringLiteral("lowsrc"))), QList<QByteArray>{c.disk});
    // FF D8 is the marker that begins a JPEG, so the file under that name is a picture and not an
    // empty or misplaced one.
    EXPECT_TRUE(
        ReadBytesAtName(tmp.filePath(QStringLiteral("lowsrc")), c.disk).startsWith("\xff\xd8"));
    const QByteArray page = ReadBytes(tmp.filePath(QStringLiteral("index.html")));
    EXPECT_TRUE(page.contains("<A href=\"" + QByteArray(c.link) + "\">")) << page.toStdString();
    EXPECT_TRUE(page.contains("<img src=\"lowsrc/" + QByteArray(c.link) + "\" "))
        << page.toStdString();
    EXPECT_TRUE(page.contains("Title=\"" + QByteArray(c.title) + "\"></A>")) << page.toStdString();
}

// Names that are valid UTF-8 are converted to the page's Windows-1251, with a numeric reference
// such as &#233; for a character it lacks. Other names are read as Windows-1251, and their links
// use percent-encoded bytes. One stray byte decides for the whole name: D1 84 alone would be valid
// UTF-8, but followed by E0 the link becomes %D1%84%E0. The literals are split after \xb9 because
// a hex escape would otherwise take in the digit 1.
INSTANTIATE_TEST_SUITE_P(
    Table, NamesThroughTheRun,
    ::testing::Values(
        NameRunCase{"Ascii", "IMG_0001.jpg", "IMG_0001.jpg", "IMG_0001.jpg"},
        NameRunCase{"Utf8Cyrillic", "\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe.jpg", "\xd4\xee\xf2\xee.jpg",
                    "\xd4\xee\xf2\xee.jpg"},
        NameRunCase{"Utf8Accented", "caf\xc3\xa9.jpg", "caf&#233;.jpg", "caf&#233;.jpg"},
        // Read as Windows-1251, an old archive's name is its own bytes in the page's code page.
        NameRunCase{"Windows1251", "\xcf\xf0\xe8\xe2\xe5\xf2.jpg", "%CF%F0%E8%E2%E5%F2.jpg",
                    "\xcf\xf0\xe8\xe2\xe5\xf2.jpg"},
        NameRunCase{"Windows1251WithHostileCharacters",
                    "it's \"\xb9"
                    "1\" <b>.jpg",
                    "it%27s%20%22%B91%22%20%3Cb%3E.jpg",
                    "it's &quot;\xb9"
                    "1&quot; &lt;b&gt;.jpg"},
        NameRunCase{"Utf8ThenAStrayByte", "\xd1\x84\xe0.jpg", "%D1%84%E0.jpg", "\xd1\x84\xe0.jpg"}),
    [](const auto& info) { return std::string(info.param.label); });

// Captions are looked up by the name as it reads: a description file names an old
// archive's photo in Windows-1251, or in UTF-8 with its mark.
TEST(NamesThroughTheRun, CaptionsFindAnOldArchivesPhoto) {
    // The same photo and caption are described twice, in Windows-1251 and in UTF-8 after its byte
    // order mark EF BB BF. In both files the name stands on one line and its caption on the next.
    for (const QByteArray& description :
         {QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2.jpg\r\n\xc7\xe0\xea\xe0\xf2\r\n"),
          QByteArray("\xef\xbb\xbf\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82.jpg\r\n"
                     "\xd0\x97\xd0\xb0\xd0\xba\xd0\xb0\xd1\x82\r\n")}) {
        ScratchFolder tmp;
        ASSERT_TRUE(
            WriteBytesAtName(tmp.path(), "\xcf\xf0\xe8\xe2\xe5\xf2.jpg", SmallJpeg(40, 30)));
        ASSERT_TRUE(WriteBytes(tmp.filePath(QStringLiteral("captions.of")), description));
        RunInputs in = NamesRun(tmp.path());
        in.settings.UseCaptions = true;
        in.settings.CaptionsInTitle = true;
        in.captions = {true, tmp.filePath(QStringLiteral("captions.of"))};
        CaptionTable table;
        RecordingView view;
        RunSnapshot snapshot;
        ASSERT_EQ(GenerateGallery(in, table, view, snapshot, 1), RunEnd::Finished);
        const QByteArray page = ReadBytes(tmp.filePath(QStringLiteral("index.html")));
        // Both descriptions must give the same Windows-1251 bytes in the page. The title holds the
        // caption alone, although NamesRun also asks for the file name.
        EXPECT_TRUE(page.contains("Title=\"\xc7\xe0\xea\xe0\xf2\"></A>")) << page.toStdString();
    }
}

struct NameEndsRunCase {
    const char* label;
    std::vector<const char*> disk;       // the photos' name bytes
    std::vector<const char*> converted;  // the thumbnails written before the run ended
    const char* says;                    // UTF-8, a part of the failure's message
};

void PrintTo(const NameEndsRunCase& c, std::ostream* os) {
    *os << c.label;
}

class NameWithoutTextOfItsOwn : public ::testing::TestWithParam<NameEndsRunCase> {};

// A name that the page could not show as its own text ends the run at that photo,
// naming it; never is it silently left out.
TEST_P(NameWithoutTextOfItsOwn, EndsTheRunAtThatPhoto) {
    const NameEndsRunCase& c = GetParam();
    ScratchFolder tmp;
    for (const char* name : c.disk)
        ASSERT_TRUE(WriteBytesAtName(tmp.path(), name, SmallJpeg(40, 30)));
    // A page from an earlier run, put there to see whether a run that ends early leaves it as it
    // was.
    ASSERT_TRUE(WriteBytes(tmp.filePath(QStringLiteral("index.html")), "the old page"));
    RunInputs in = NamesRun(tmp.path());
    // The troublesome names must already be in the list; if the listing dropped them, the run
    // could finish without mentioning them.
    ASSERT_EQ(in.photoList.size(), qsizetype(c.disk.size()));
    CaptionTable table;
    RecordingView view;
    RunSnapshot snapshot;
    try {
        GenerateGallery(in, table, view, snapshot, 2);
        // Non-fatal on purpose, unlike FAIL: the checks on the folder below still run and show
        // what was written.
        ADD_FAILURE() << "the run went through";
    } catch (const Failure& failure) {
        EXPECT_TRUE(failure.message().contains(QString::fromUtf8(c.says))) << failure.what();
    }
    QList<QByteArray> converted;
    for (const char* name : c.converted) converted << name;
    // Photos before the bad one keep their thumbnails, and none is written for it or for those
    // after it, though the second thread may have worked ahead.
    EXPECT_EQ(NamesIn(tmp.filePath(QStringLiteral("lowsrc"))), converted);
    EXPECT_EQ(ReadBytes(tmp.filePath(QStringLiteral("index.html"))), QByteArray("the old page"));
}

// Byte 98 has no character in Windows-1251, so the message spells it as \x98 between the letters
// that can be read; the third photo is never reached. In the other case two different byte names
// read as the same text, one through UTF-8 and one through Windows-1251, so the message gives the
// second one's bytes in hex to tell them apart.
INSTANTIATE_TEST_SUITE_P(
    Table, NameWithoutTextOfItsOwn,
    ::testing::Values(
        NameEndsRunCase{
            "UndefinedByte", {"a.jpg", "\xcf\xf0\x98.jpg", "\xff.jpg"}, {"a.jpg"}, "Пр\\x98.jpg"},
        NameEndsRunCase{
            "ReadsAsAnotherPhotosName",
            {"a.jpg", "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82.jpg",
             "\xcf\xf0\xe8\xe2\xe5\xf2.jpg"},
            {"a.jpg", "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82.jpg"},
            "\\xCF\\xF0\\xE8\\xE2\\xE5\\xF2.jpg читается в Windows-1251 как Привет.jpg"}),
    [](const auto& info) { return std::string(info.param.label); });

// Threads of this process now, as the kernel lists them.
int ThreadsNow() {
    return static_cast<int>(QDir(QStringLiteral("/proc/self/task"))
                                .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                                .size());
}

// Counts the process's threads as the run begins (before its workers) and at every step.
class ThreadCountingView : public RecordingView {
public:
    int atBegin = 0;
    int mostAtSteps = 0;
    // Counts before passing the call on, to get the number of threads that exist without the run's
    // workers. Subtracting it removes threads that the test program or Qt already had.
    void BeginProgress(int total) override {
        atBegin = ThreadsNow();
        RecordingView::BeginProgress(total);
    }
    // Keeps the highest count, since workers may have ended by the later steps.
    void StepProgress(int done) override {
        mostAtSteps = std::max(mostAtSteps, ThreadsNow());
        RecordingView::StepProgress(done);
    }
};

struct AffinityCase {
    const char* title;
    int cpus;     // the processors the run's thread is pinned to
    int workers;  // threads the run starts beside its own (one core converts on its own)
};

// A run started on a thread pinned to fewer processors than the machine has starts as many
// workers as it may use, not one per processor; BROVANTA_THREADS unset, as a user runs it.
class RunOnPinnedCores : public ::testing::TestWithParam<AffinityCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        // Read before the variable is removed. The flag is kept apart from the value so that
        // TearDown puts back a variable that was set, even to an empty string, and leaves an unset
        // one unset.
        hadThreads = qEnvironmentVariableIsSet("BROVANTA_THREADS");
        savedThreads = qgetenv("BROVANTA_THREADS");
        qunsetenv("BROVANTA_THREADS");
        // Process id 0 means the calling thread, the one the run is started on. The mask saved
        // here is both the set to choose processors from and what TearDown restores.
        if (sched_getaffinity(0, sizeof old, &old) != 0)
            GTEST_SKIP() << "more processors than a fixed-size affinity set holds";
        haveOld = true;
    }
    // GoogleTest calls this even when SetUp skipped the test, so haveOld guards against applying a
    // mask that was never filled in. Without the restoring, later tests in the same process would
    // stay pinned.
    void TearDown() override {
        if (haveOld) sched_setaffinity(0, sizeof old, &old);
        if (hadThreads) qputenv("BROVANTA_THREADS", savedThreads);
    }
    QTemporaryDir tmp;
    bool hadThreads = false;
    QByteArray savedThreads;
    bool haveOld = false;
    cpu_set_t old;
};

TEST_P(RunOnPinnedCores, StartsOneWorkerPerUsableCore) {
    const AffinityCase& c = GetParam();
    // Besides skipping where the case cannot be tried, this guarantees that the loop below finds
    // enough set bits and ends.
    if (CPU_COUNT(&old) < c.cpus)
        GTEST_SKIP() << "this thread may run on " << CPU_COUNT(&old) << " processors, fewer than "
                     << c.cpus;
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    // Takes the first processors this thread may already use, not simply 0 and 1, which may be
    // closed to it. With 2, 5 and 7 allowed and two wanted, the new mask holds 2 and 5.
    for (int cpu = 0, set = 0; set < c.cpus; ++cpu)
        if (CPU_ISSET(cpu, &old)) {
            CPU_SET(cpu, &pinned);
            ++set;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof pinned, &pinned), 0);

    const QDir dir(tmp.path());
    RunInputs in;
    in.folder = dir;
    // More photos than the workers may look ahead (16 each): at the first step every worker
    // is still there, waiting for photos to come, however fast it converted the others.
    constexpr int kPhotos = 48;
    for (int i = 0; i < kPhotos; ++i) {
        const QString name = QStringLiteral("p%1.jpg").arg(i);
        Write(dir, name, SmallJpeg(80, 60));
        in.photoList << name;
    }
    CaptionTable table;
    ThreadCountingView view;
    RunSnapshot snapshot;
    // The thread count is left out here, unlike in the other tests, so the run has to work it out
    // from the pinned mask. It must therefore be called after sched_setaffinity, on the same
    // thread.
    ASSERT_EQ(GenerateGallery(in, table, view, snapshot), RunEnd::Finished);
    EXPECT_EQ(view.steps, kPhotos);
    // The difference is the number of workers: 0 on one core, where the run's own thread converts,
    // and 2 on two cores, since that thread is not counted as a worker. Two workers look at most 2
    // × 16 = 32 photos ahead, fewer than the 48 in the list, so both are still alive at the first
    // step.
    EXPECT_EQ(view.mostAtSteps - view.atBegin, c.workers);
}

INSTANTIATE_TEST_SUITE_P(Table, RunOnPinnedCores,
                         ::testing::Values(AffinityCase{"OneCore", 1, 0},
                                           AffinityCase{"TwoCores", 2, 2}),
                         [](const auto& info) { return std::string(info.param.title); });

}  // namespace
