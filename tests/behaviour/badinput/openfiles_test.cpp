// A run over a large tree within a small limit of open files: it holds no more folders
// open than the limit lets it, whatever its threads and however wide or deep the tree,
// and a lock it could not hold from the start and meets later ends the run saying
// exactly what was written.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "captiontable.h"
#include "failure.h"
#include "folderhandle.h"
#include "formatfixtures.h"
#include "galleryrun.h"
#include "jpegfixtures.h"
#include "otherformats.h"
#include "recordingview.h"
#include "testfiles.h"
#include "utf8text.h"

using namespace brovanta;
namespace fx = brovanta::fixtures;

namespace {

// Runs `body` in a child process whose limit of open files, soft and hard alike, is
// `limit`: the child's exit status, or -1 when it did not exit.
int InChildWithFileLimit(rlim_t limit, const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const rlimit lowered{limit, limit};
        if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0) ::_exit(90);
        ::_exit(body());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

QByteArray TinyTiff() {
    formats::test::Raw raw{.width = 8, .height = 6, .channels = 3, .bits = 8, .samples = {}};
    raw.samples.assign(8 * 6 * 3, 200);
    return formats::test::EncodeTiff(raw);
}

class OpenFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.filePath(Q("photos"));
        ASSERT_TRUE(QDir().mkpath(root));
        in.folder = QDir(root);
        in.settings.Albums = true;
        in.settings.OtherFormats = true;
        in.photoMask = OtherFormatsMask();
        in.settings.UseScript = true;
    }
    // An album at `path` with one photo, a JPEG or a TIFF (which gets a web copy too).
    void Album(const QString& path, bool tiff) {
        ASSERT_TRUE(QDir(root).mkpath(path));
        const QString photo = root + u'/' + path + (tiff ? Q("/p.tif") : Q("/p.jpg"));
        ASSERT_TRUE(
            WriteBytes(photo, tiff ? TinyTiff() : fx::MakePhoto({.width = 8, .height = 6})));
    }
    // The run in the child: 0 when it finished; its message in `why` otherwise.
    int Run(GalleryRunView& view, int threads) {
        try {
            CaptionTable table;
            RunSnapshot snapshot;
            return GenerateGallery(in, table, view, snapshot, threads) == RunEnd::Finished ? 0 : 2;
        } catch (const Failure& failure) {
            WriteBytes(why, failure.message().toUtf8());
            return 1;
        }
    }
    QString Why() const { return QString::fromUtf8(ReadBytes(why)); }

    QTemporaryDir tmp;
    QString root;
    QString why = tmp.filePath(Q("why.txt"));
    RunInputs in;
};

class OpenFilesAtAnyThreads : public OpenFiles, public ::testing::WithParamInterface<int> {};

// 600 albums, 500 side by side and 100 each inside the one before, every extra on: more
// albums than the limit has files, and more threads than it has room for albums each.
TEST_P(OpenFilesAtAnyThreads, ATreeOfManyAlbumsIsMadeWithinALimitOf256) {
    ASSERT_TRUE(WriteBytes(root + Q("/top.jpg"), fx::MakePhoto({.width = 8, .height = 6})));
    in.photoList = {Q("top.jpg")};
    QStringList albums;
    for (int i = 0; i < 500; ++i) albums << QStringLiteral("f%1").arg(i, 3, 10, QChar(u'0'));
    QString deep = Q("d");
    for (int i = 0; i < 100; ++i, deep += Q("/d")) albums << deep;
    for (qsizetype i = 0; i < albums.size(); ++i) Album(albums[i], i % 2 == 1);
    in.settings.HiDpiThumbnails = true;
    in.settings.LazyLoading = true;
    in.settings.PopupEscape = true;
    in.settings.ConvertAll = true;

    const int status = InChildWithFileLimit(256, [&] {
        RecordingView view;
        return Run(view, GetParam());
    });
    ASSERT_EQ(status, 0) << Why().toStdString();
    for (qsizetype i = 0; i < albums.size(); ++i) {
        const QString at = root + u'/' + albums[i];
        ASSERT_TRUE(QFileInfo(at + Q("/index.html")).isFile()) << albums[i].toStdString();
        const QString thumb = i % 2 == 1 ? Q("p.tif.jpg") : Q("p.jpg");
        EXPECT_TRUE(QFileInfo(at + Q("/lowsrc/2x/") + thumb).isFile()) << albums[i].toStdString();
        if (i % 2 == 1)
            EXPECT_TRUE(QFileInfo(at + Q("/lowsrc/web/p.tif.jpg")).isFile())
                << albums[i].toStdString();
    }
    EXPECT_TRUE(ReadBytes(root + Q("/index.html")).contains("f499/index.html"));
}

INSTANTIATE_TEST_SUITE_P(Threads, OpenFilesAtAnyThreads, ::testing::Values(16, 32),
                         [](const auto& info) { return "Threads" + std::to_string(info.param); });

// Tries every album's lock as the run's progress begins, after its checks and before
// its first write.
class TriesEveryLock : public RecordingView {
public:
    explicit TriesEveryLock(QStringList folders) : folders_(std::move(folders)) {}
    void BeginProgress(int total) override {
        RecordingView::BeginProgress(total);
        for (const QString& folder : folders_) {
            const std::optional<FolderHandle> other = FolderHandle::TryOpen(folder);
            if (!other || other->lockExclusively()) ++free;
        }
    }
    int free = 0;

private:
    QStringList folders_;
};

// A soft limit below what the system allows is raised for the run: 100 albums' locks are
// held from the start within a soft limit of 64, and the limit is as it was afterwards.
TEST_F(OpenFiles, TheSoftLimitIsRaisedForTheRunAndPutBack) {
    rlimit now{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &now), 0);
    if (now.rlim_max < 1024) GTEST_SKIP() << "the hard limit of open files is below 1024";
    QStringList albums;
    for (int i = 0; i < 100; ++i) {
        albums << QStringLiteral("f%1").arg(i, 2, 10, QChar(u'0'));
        Album(albums.last(), false);
        albums.last() = root + u'/' + albums.last();
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        const rlimit soft{64, 1024};
        if (::setrlimit(RLIMIT_NOFILE, &soft) != 0) ::_exit(90);
        TriesEveryLock view(albums);
        const int end = Run(view, 4);
        rlimit after{};
        ::getrlimit(RLIMIT_NOFILE, &after);
        if (end == 0 && view.free != 0) ::_exit(3);  // a lock was not held from the start
        if (end == 0 && after.rlim_cur != 64) ::_exit(4);
        ::_exit(end);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "3: a lock was free; 4: the limit was not put back; " << Why().toStdString();
}

// Takes an album's lock, as another run starting would, once the run has written its
// first thumbnail.
class LockTakenMidway : public RecordingView {
public:
    explicit LockTakenMidway(QString folder) : folder_(std::move(folder)) {}
    void StepProgress(int done) override {
        RecordingView::StepProgress(done);
        if (done != 1) return;
        other_ = FolderHandle::Open(folder_);
        took = other_->lockExclusively();
    }
    bool took = false;

private:
    QString folder_;
    std::optional<FolderHandle> other_;
};

// Within 64 files the run can't hold 40 albums' locks from the start: it meets each one
// free before it writes, and one taken by another run since ends it with what it wrote.
TEST_F(OpenFiles, ALockTakenAfterTheStartEndsTheRunSayingWhatWasWritten) {
    QStringList albums;
    for (int i = 0; i < 40; ++i) albums << QStringLiteral("f%1").arg(i, 2, 10, QChar(u'0'));
    for (const QString& album : albums) Album(album, false);
    const QString last = root + Q("/f39");
    const int status = InChildWithFileLimit(64, [&] {
        LockTakenMidway view(last);
        const int end = Run(view, 2);
        return view.took ? end : 3;
    });
    ASSERT_EQ(status, 1) << "the lock was not taken, or the run finished";
    const QString message = Why();
    ASSERT_TRUE(message.startsWith(Q("Галерею папки ") + last +
                                   Q(" записывает другой запуск, начатый, когда этот уже шёл")))
        << message.toStdString();
    // The albums it names are exactly those written, and nothing else is.
    const QString thumbsSaid = Q("Записаны миниатюры в альбомах: ");
    const QString pagesSaid = Q(". Записаны страницы альбомов: ");
    const qsizetype t = message.indexOf(thumbsSaid), p = message.indexOf(pagesSaid);
    ASSERT_TRUE(t > 0 && p > t) << message.toStdString();
    const QStringList thumbs =
        message.mid(t + thumbsSaid.size(), p - t - thumbsSaid.size()).split(Q(", "));
    const QStringList pages = message.mid(p + pagesSaid.size())
                                  .section(Q(". Остальное не изменено."), 0, 0)
                                  .split(Q(", "));
    ASSERT_FALSE(pages.contains(last));
    for (const QString& album : albums) {
        const QString at = root + u'/' + album;
        const bool whole = thumbs.contains(at), started = thumbs.contains(at + Q(" (0 из 1)"));
        EXPECT_EQ(QFileInfo(at + Q("/lowsrc/p.jpg")).isFile(), whole) << album.toStdString();
        EXPECT_EQ(QFileInfo(at + Q("/lowsrc")).isDir(), whole || started) << album.toStdString();
        EXPECT_EQ(QFileInfo(at + Q("/index.html")).isFile(), pages.contains(at))
            << album.toStdString();
    }
    EXPECT_FALSE(QFileInfo(root + Q("/index.html")).exists());
    EXPECT_GT(thumbs.size(), 1) << message.toStdString();
}

}  // namespace
