#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSize>
#include <QTemporaryDir>

#include <sys/stat.h>

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <functional>
#include <ostream>

#include "captiontable.h"
#include "failure.h"
#include "failureof.h"
#include "galleryrun.h"
#include "jpegfixtures.h"
#include "qstringprint.h"
#include "recordingview.h"
#include "testfiles.h"

namespace brovanta {
namespace {

using fixtures::MakePhoto;

// One photo made into its thumbnail by a whole run over that photo alone: every
// conversion goes the way a run takes it.
class Convert : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        folder_ = QDir(dir_.path());
        ASSERT_TRUE(folder_.mkdir(QStringLiteral("lowsrc")));
    }
    void Put(const QString& name, const QByteArray& bytes) {
        ASSERT_TRUE(fixtures::WriteFile(folder_.filePath(name), bytes));
    }
    QByteArray Thumb(const QString& name) {
        QFile f(folder_.filePath(QStringLiteral("lowsrc/") + name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool ThumbExists(const QString& name) {
        return QFileInfo::exists(folder_.filePath(QStringLiteral("lowsrc/") + name));
    }
    // A thumbnails-only run over the one photo, converting it whatever the records say.
    void Run(const QString& name, int scale = 2, int threads = 1) {
        RunInputs in;
        in.folder = folder_;
        in.photoList << name;
        in.thumbnailScale = scale;
        in.settings.NoHtml = true;
        in.settings.ConvertAll = true;
        CaptionTable captions;
        RunSnapshot snapshot;
        GenerateGallery(in, captions, view_, snapshot, threads);
    }
    // The failure that ends the run; empty when it throws none.
    QString FailureOf(const QString& name, int scale = 2, int threads = 1) {
        return brovanta::FailureOf([&] { Run(name, scale, threads); });
    }

    QTemporaryDir dir_;
    QDir folder_;
    RecordingView view_;
};

TEST_F(Convert, ThingsThatAreNotRegularFilesAreRefusedByName) {
    ASSERT_TRUE(folder_.mkdir(QStringLiteral("folder.jpg")));
    ASSERT_EQ(
        mkfifo(QFile::encodeName(folder_.filePath(QStringLiteral("pipe.jpg"))).constData(), 0600),
        0);
    ASSERT_TRUE(QFile::link(folder_.filePath(QStringLiteral("gone.jpg")),
                            folder_.filePath(QStringLiteral("dangling.jpg"))));
    for (int threads : {1, 2}) {
        for (const QString& name :
             {QStringLiteral("folder.jpg"), QStringLiteral("pipe.jpg"),
              QStringLiteral("dangling.jpg"), QStringLiteral("missing.jpg")}) {
            SCOPED_TRACE(threads);
            const QString message = FailureOf(name, 2, threads);  // must not hang on the fifo
            EXPECT_TRUE(message.contains(name)) << message.toStdString();
            EXPECT_FALSE(ThumbExists(name));
        }
    }
}

TEST_F(Convert, AThumbnailThatCannotBeWrittenEndsTheRunNamingThePath) {
    Put(QStringLiteral("a.jpg"), MakePhoto({}));
    ASSERT_TRUE(folder_.mkdir(QStringLiteral("lowsrc/a.jpg")));  // a folder in the way
    for (int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        const QString message = FailureOf(QStringLiteral("a.jpg"), 2, threads);
        EXPECT_TRUE(message.contains(QStringLiteral("lowsrc/a.jpg"))) << message.toStdString();
        EXPECT_TRUE(QFileInfo(folder_.filePath(QStringLiteral("lowsrc/a.jpg"))).isDir());
    }
}

TEST_F(Convert, ADamagedPhotoLeavesTheNextConversionsAlone) {
    // Good, damaged and broken photos in turn: the good thumbnails come out the same
    // every time, so nothing of a failed decode lingers. Run under the sanitizers this
    // also shows that libjpeg's error path leaks nothing.
    const QByteArray good = MakePhoto({.width = 256, .height = 192, .orientation = 6});
    const QByteArray damaged = fixtures::damagedPhoto(256, 192);
    Put(QStringLiteral("good.jpg"), good);
    Put(QStringLiteral("damaged.jpg"), damaged);
    Put(QStringLiteral("text.jpg"), "not a photo");
    Put(QStringLiteral("huge.jpg"), fixtures::WithDimensions(good, 65000, 65000));
    Put(QStringLiteral("scans.jpg"),
        fixtures::WithRepeatedLastScan(MakePhoto({.progressive = true}), 400));
    Put(QStringLiteral("cut.jpg"), fixtures::CutInFirstScan(good));

    Run(QStringLiteral("good.jpg"));
    const QByteArray reference = Thumb(QStringLiteral("good.jpg"));
    ASSERT_FALSE(reference.isEmpty());
    for (int round = 0; round < 200; ++round) {
        Run(QStringLiteral("damaged.jpg"));
        EXPECT_FALSE(FailureOf(QStringLiteral("text.jpg")).isEmpty());
        EXPECT_FALSE(FailureOf(QStringLiteral("huge.jpg"), 0).isEmpty());
        EXPECT_FALSE(FailureOf(QStringLiteral("scans.jpg")).isEmpty());
        Run(QStringLiteral("cut.jpg"));
        Run(QStringLiteral("good.jpg"));
        ASSERT_EQ(Thumb(QStringLiteral("good.jpg")), reference) << "round " << round;
    }
    EXPECT_EQ(view_.failures.size(), 200);  // one per damaged photo, none for the rest
}

// What a run makes of one photo, told from the photo alone: the messages, the pictures
// shown, the failure that ends the run and the thumbnail left on disk, where an older,
// larger one was before.
enum class Left { Older, Empty, Thumbnail };

struct PhotoCase {
    const char* name;
    std::function<QByteArray()> photo;
    int scale;
    QStringList failures;      // shown along the way
    std::vector<QSize> shown;  // an invalid size: shown as nothing decoded
    QString ended;             // the failure that ends the run, or empty
    Left left;
    QSize thumbnail;  // its frame's size, when a thumbnail is left
};

void PrintTo(const PhotoCase& c, std::ostream* os) {
    *os << c.name;
}

QString JpegError(int code) {
    return QStringLiteral("photo.jpg: JPEG error #%1").arg(code);
}

class ConvertOnePhoto : public Convert, public ::testing::WithParamInterface<PhotoCase> {};

TEST_P(ConvertOnePhoto, SaysShowsAndWritesWhatThePhotoCallsFor) {
    const PhotoCase& c = GetParam();
    const QString name = QStringLiteral("photo.jpg");
    const QByteArray older(200000, 'x');
    Put(name, c.photo());
    for (int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        Put(QStringLiteral("lowsrc/") + name, older);
        view_ = RecordingView();
        EXPECT_EQ(FailureOf(name, c.scale, threads), c.ended);
        EXPECT_EQ(view_.failures, c.failures);
        EXPECT_EQ(view_.shown, c.shown);
        const QByteArray thumb = Thumb(name);
        switch (c.left) {
            case Left::Older:
                EXPECT_EQ(thumb, older);
                break;
            case Left::Empty:
                EXPECT_TRUE(ThumbExists(name));
                EXPECT_EQ(thumb.size(), 0);
                break;
            case Left::Thumbnail: {
                const fixtures::Frame frame = fixtures::ReadFrame(thumb);
                EXPECT_EQ(QSize(frame.width, frame.height), c.thumbnail);
                EXPECT_LT(thumb.size(), 20000);  // the older one is gone whole
                EXPECT_TRUE(thumb.endsWith("\xFF\xD9"));
                break;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Photos, ConvertOnePhoto,
    ::testing::Values(
        PhotoCase{"Sound",
                  [] { return MakePhoto({.width = 400, .height = 300}); },
                  2,
                  {},
                  {QSize(100, 75)},
                  {},
                  Left::Thumbnail,
                  QSize(100, 75)},
        PhotoCase{"Progressive",
                  [] { return MakePhoto({.progressive = true}); },
                  1,
                  {},
                  {QSize(32, 24)},
                  {},
                  Left::Thumbnail,
                  QSize(32, 24)},
        PhotoCase{"FailsWhileDecoding",
                  [] { return fixtures::damagedPhoto(128, 96); },
                  2,
                  {JpegError(JERR_BAD_PROGRESSION)},
                  {QSize()},
                  {},
                  Left::Empty,
                  {}},
        // A download that stopped early is only warned about by libjpeg: no message.
        PhotoCase{"CutShort",
                  [] { return fixtures::CutInFirstScan(MakePhoto({.width = 400, .height = 300})); },
                  1,
                  {},
                  {QSize(200, 150)},
                  {},
                  Left::Thumbnail,
                  QSize(200, 150)},
        // libjpeg finds an empty file empty in the decode at full size, but already while
        // working out the reduced size otherwise.
        PhotoCase{"EmptyAtFullSize",
                  [] { return QByteArray(); },
                  0,
                  {JpegError(JERR_INPUT_EMPTY)},
                  {QSize()},
                  {},
                  Left::Empty,
                  {}},
        PhotoCase{"EmptyReduced",
                  [] { return QByteArray(); },
                  3,
                  {},
                  {},
                  JpegError(JERR_INPUT_EMPTY),
                  Left::Older,
                  {}},
        PhotoCase{"Text",
                  [] { return QByteArray("shopping list\n"); },
                  2,
                  {},
                  {},
                  JpegError(JERR_NO_SOI),
                  Left::Older,
                  {}},
        PhotoCase{"TooLarge",
                  [] { return fixtures::WithDimensions(MakePhoto({}), 65000, 65000); },
                  0,
                  {},
                  {},
                  QStringLiteral("photo.jpg: изображение слишком велико (65000 × 65000 точек)"),
                  Left::Older,
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brovanta
