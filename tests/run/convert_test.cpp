#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSize>
#include <QTemporaryDir>

#include <sys/stat.h>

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
#include "thumbnail.h"

namespace brovanta {
namespace {

using fixtures::MakePhoto;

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
    void Run(const QString& name, int scale = 2, int quality = 85) {
        ConvertToThumbnail(folder_, name, QStringLiteral("lowsrc/") + name, scale, quality, view_);
    }
    // The failure that a conversion throws; empty when it throws none.
    QString FailureOf(const QString& name, int scale = 2) {
        return brovanta::FailureOf([&] { Run(name, scale); });
    }

    QTemporaryDir dir_;
    QDir folder_;
    RecordingView view_;
};

TEST_F(Convert, WritesTheThumbnailAndShowsThePicture) {
    Put(QStringLiteral("a.jpg"), MakePhoto({.width = 400, .height = 300}));
    Run(QStringLiteral("a.jpg"));
    const fixtures::Frame frame = fixtures::ReadFrame(Thumb(QStringLiteral("a.jpg")));
    EXPECT_EQ(frame.width, 100);
    EXPECT_EQ(frame.height, 75);
    ASSERT_EQ(view_.shown.size(), 1u);
    EXPECT_EQ(view_.shown[0], QSize(100, 75));
    EXPECT_TRUE(view_.failures.isEmpty());
}

TEST_F(Convert, AnAbsoluteThumbnailPathIsUsedAsItIs) {
    QTemporaryDir elsewhere;
    Put(QStringLiteral("a.jpg"), MakePhoto({}));
    const QString target = elsewhere.filePath(QStringLiteral("t.jpg"));
    ConvertToThumbnail(folder_, QStringLiteral("a.jpg"), target, 1, 85, view_);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(fixtures::ReadFrame(f.readAll()).width, 32);
}

TEST_F(Convert, ABiggerThumbnailIsReplacedByASmallerOne) {
    Put(QStringLiteral("lowsrc/a.jpg"), QByteArray(200000, 'x'));
    Put(QStringLiteral("a.jpg"), MakePhoto({.width = 64, .height = 48}));
    Run(QStringLiteral("a.jpg"));
    const QByteArray thumb = Thumb(QStringLiteral("a.jpg"));
    EXPECT_LT(thumb.size(), 5000);
    EXPECT_EQ(fixtures::ReadFrame(thumb).width, 16);
    EXPECT_TRUE(thumb.endsWith("\xFF\xD9"));
}

TEST_F(Convert, ATextFileEndsTheRunNamingThePhoto) {
    Put(QStringLiteral("notes.jpg"), "shopping list\n");
    const QString message = FailureOf(QStringLiteral("notes.jpg"));
    EXPECT_EQ(message, QStringLiteral("notes.jpg: JPEG error #53"));
    EXPECT_FALSE(ThumbExists(QStringLiteral("notes.jpg")));
    EXPECT_TRUE(view_.shown.empty());
}

TEST_F(Convert, AnEmptyPhotoGivesAnEmptyThumbnailAtFullSize) {
    Put(QStringLiteral("empty.jpg"), QByteArray());
    Run(QStringLiteral("empty.jpg"), 0);
    EXPECT_EQ(view_.failures, QStringList{QStringLiteral("empty.jpg: JPEG error #42")});
    ASSERT_EQ(view_.shown.size(), 1u);
    EXPECT_FALSE(view_.shown[0].isValid());
    EXPECT_TRUE(ThumbExists(QStringLiteral("empty.jpg")));
    EXPECT_EQ(Thumb(QStringLiteral("empty.jpg")).size(), 0);
}

TEST_F(Convert, AnEmptyPhotoEndsTheRunAtAReducedScale) {
    Put(QStringLiteral("empty.jpg"), QByteArray());
    EXPECT_EQ(FailureOf(QStringLiteral("empty.jpg"), 2),
              QStringLiteral("empty.jpg: JPEG error #42"));
    EXPECT_FALSE(ThumbExists(QStringLiteral("empty.jpg")));
}

TEST_F(Convert, ADecodingErrorIsShownAndGivesAnEmptyThumbnail) {
    Put(QStringLiteral("bad.jpg"), fixtures::damagedPhoto(128, 96));
    Put(QStringLiteral("lowsrc/bad.jpg"), "an older thumbnail");
    Run(QStringLiteral("bad.jpg"));
    ASSERT_EQ(view_.failures.size(), 1);
    EXPECT_TRUE(view_.failures[0].startsWith(QStringLiteral("bad.jpg: JPEG error #")))
        << view_.failures[0].toStdString();
    ASSERT_EQ(view_.shown.size(), 1u);
    EXPECT_FALSE(view_.shown[0].isValid());
    EXPECT_TRUE(ThumbExists(QStringLiteral("bad.jpg")));
    EXPECT_EQ(Thumb(QStringLiteral("bad.jpg")).size(), 0);
}

TEST_F(Convert, ATruncatedPhotoGivesANormalThumbnail) {
    const QByteArray photo = MakePhoto({.width = 400, .height = 300});
    Put(QStringLiteral("cut.jpg"), fixtures::CutInFirstScan(photo));
    Run(QStringLiteral("cut.jpg"));
    EXPECT_TRUE(view_.failures.isEmpty());
    EXPECT_EQ(fixtures::ReadFrame(Thumb(QStringLiteral("cut.jpg"))).width, 100);
}

TEST_F(Convert, ThingsThatAreNotRegularFilesAreRefusedByName) {
    ASSERT_TRUE(folder_.mkdir(QStringLiteral("folder.jpg")));
    ASSERT_EQ(
        mkfifo(QFile::encodeName(folder_.filePath(QStringLiteral("pipe.jpg"))).constData(), 0600),
        0);
    ASSERT_TRUE(QFile::link(folder_.filePath(QStringLiteral("gone.jpg")),
                            folder_.filePath(QStringLiteral("dangling.jpg"))));
    for (const QString& name : {QStringLiteral("folder.jpg"), QStringLiteral("pipe.jpg"),
                                QStringLiteral("dangling.jpg"), QStringLiteral("missing.jpg")}) {
        const QString message = FailureOf(name);  // must not hang on the fifo
        EXPECT_TRUE(message.contains(name)) << message.toStdString();
        EXPECT_FALSE(ThumbExists(name));
    }
}

TEST_F(Convert, AThumbnailThatCannotBeWrittenEndsTheRunNamingThePath) {
    Put(QStringLiteral("a.jpg"), MakePhoto({}));
    try {
        ConvertToThumbnail(folder_, QStringLiteral("a.jpg"), QStringLiteral("nowhere/a.jpg"), 2, 85,
                           view_);
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_TRUE(f.message().contains(QStringLiteral("nowhere/a.jpg"))) << f.what();
    }
    ASSERT_TRUE(folder_.mkdir(QStringLiteral("lowsrc/dir.jpg")));  // a folder in the way
    EXPECT_THROW(WriteThumbnailFile(folder_.filePath(QStringLiteral("lowsrc/dir.jpg")), "x"),
                 Failure);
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

// One photo converted on its own makes what a run makes of it: the same messages, the
// same picture shown, the same thumbnail, the same failure.
struct PhotoCase {
    const char* name;
    std::function<QByteArray()> photo;  // none: the listed photo is not there
    int scale;
};

void PrintTo(const PhotoCase& c, std::ostream* os) {
    *os << c.name;
}

class ConvertAsARun : public Convert, public ::testing::WithParamInterface<PhotoCase> {
protected:
    struct Outcome {
        std::vector<QSize> shown;
        QStringList failures;
        QString ended;  // the failure that ended the conversion or the run
        QByteArray thumbnail;
    };

    Outcome Alone(const QString& name) {
        view_ = RecordingView();
        Outcome out;
        if (!folder_.exists(QStringLiteral("alone"))) folder_.mkdir(QStringLiteral("alone"));
        try {
            ConvertToThumbnail(folder_, name, QStringLiteral("alone/") + name, GetParam().scale, 85,
                               view_);
        } catch (const Failure& f) {
            out.ended = f.message();
        }
        out.shown = view_.shown;
        out.failures = view_.failures;
        out.thumbnail = ReadBytes(folder_.filePath(QStringLiteral("alone/") + name));
        return out;
    }

    Outcome InARun(const QString& name, int threads) {
        view_ = RecordingView();
        RunInputs in;
        in.folder = folder_;
        in.photoList << name;
        in.thumbnailScale = GetParam().scale;
        in.settings.NoHtml = true;
        CaptionTable captions;
        RunSnapshot snapshot;
        Outcome out;
        try {
            GenerateGallery(in, captions, view_, snapshot, threads);
        } catch (const Failure& f) {
            out.ended = f.message();
        }
        out.shown = view_.shown;
        out.failures = view_.failures;
        out.thumbnail = Thumb(name);
        QFile::remove(folder_.filePath(QStringLiteral("lowsrc/") + name));
        return out;
    }
};

TEST_P(ConvertAsARun, SaysShowsAndWritesWhatTheRunDoes) {
    const QString name = QStringLiteral("photo.jpg");
    if (GetParam().photo) Put(name, GetParam().photo());
    const Outcome alone = Alone(name);
    for (int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        const Outcome run = InARun(name, threads);
        EXPECT_EQ(alone.failures, run.failures);
        EXPECT_EQ(alone.shown, run.shown);
        EXPECT_EQ(alone.ended, run.ended);
        EXPECT_EQ(alone.thumbnail, run.thumbnail);
    }
    // Every message names the photo, or the path that leads to it.
    for (const QString& message : alone.failures + QStringList(alone.ended)) {
        if (message.isEmpty()) continue;
        EXPECT_TRUE(message.contains(name)) << message.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Photos, ConvertAsARun,
    ::testing::Values(
        PhotoCase{"Sound", [] { return MakePhoto({.width = 80, .height = 60}); }, 2},
        PhotoCase{"Progressive", [] { return MakePhoto({.progressive = true}); }, 1},
        PhotoCase{"FailsWhileDecoding", [] { return fixtures::damagedPhoto(128, 96); }, 2},
        PhotoCase{"CutShort",
                  [] { return fixtures::CutInFirstScan(MakePhoto({.width = 400, .height = 300})); },
                  1},
        PhotoCase{"EmptyAtFullSize", [] { return QByteArray(); }, 0},
        PhotoCase{"EmptyReduced", [] { return QByteArray(); }, 3},
        PhotoCase{"Text", [] { return QByteArray("shopping list\n"); }, 2},
        PhotoCase{"TooLarge", [] { return fixtures::WithDimensions(MakePhoto({}), 65000, 65000); },
                  0},
        PhotoCase{"Missing", nullptr, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brovanta
