// A folder of 10,000 tiny photos: listing, the run and the page stay usable. Time and
// memory are measured by bench/many-photos, not here.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "badinputsupport.h"
#include "captiontable.h"
#include "files.h"
#include "galleryrun.h"
#include "jpegfixtures.h"

using namespace brovanta;
using namespace brovanta::badinput;
namespace fx = brovanta::fixtures;

// Checks counts and both ends of the list at each stage, so a photo lost in listing, conversion or
// the page shows up as a wrong number.
TEST(ManyPhotos, TenThousandTinyPhotos) {
    constexpr int kPhotos = 10000;
    QTemporaryDir dir;
    fx::PhotoRecipe recipe;
    recipe.width = 8;
    recipe.height = 8;
    const QByteArray photo = fx::MakePhoto(recipe);
    // Padding to five digits makes name order equal number order: 7 becomes IMG_00007.jpg. The
    // checks of the first and last listed names rely on this.
    for (int i = 0; i < kPhotos; ++i)
        ASSERT_TRUE(WriteBytes(
            dir.filePath(QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QChar(u'0'))), photo));

    RunInputs in;
    in.folder = QDir(dir.path());
    in.photoList = ListPhotos(in.folder, QStringLiteral("*.jpg"));
    ASSERT_EQ(in.photoList.size(), kPhotos);
    EXPECT_EQ(in.photoList.front(), QStringLiteral("IMG_00000.jpg"));
    EXPECT_EQ(in.photoList.back(), QStringLiteral("IMG_09999.jpg"));
    in.thumbnailScale = 3;
    in.settings.ShowFileSize = true;

    CaptionTable table;
    RecordingView view;
    RunSnapshot snapshot;
    ASSERT_EQ(GenerateGallery(in, table, view, snapshot, 2), RunEnd::Finished);
    // One progress step is expected for each photo.
    EXPECT_EQ(view.steps, kPhotos);
    EXPECT_TRUE(view.failures.isEmpty());
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("lowsrc"))).entryList(QDir::Files).size(),
              kPhotos + 1);  // and popup.js
    const QByteArray page = ReadBytes(dir.filePath(QStringLiteral("index.html")));
    // An exact count also means the page holds no image besides the thumbnails; the next check
    // confirms that the first and last photos are among them.
    EXPECT_EQ(page.count("<img "), kPhotos);
    EXPECT_TRUE(page.contains("lowsrc/IMG_09999.jpg") && page.contains("lowsrc/IMG_00000.jpg"));
}
