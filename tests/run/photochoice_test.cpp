// Which files of a folder a run takes as photos and which it leaves out for their format:
// the one choice that the window and the command line both make.
#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QStringList>
#include <vector>

#include "filenames.h"
#include "photochoice.h"
#include "qstringprint.h"
#include "testfiles.h"

using namespace brovanta;

namespace {

QStringList Held(const std::vector<const char*>& names) {
    QStringList held;
    for (const char* name : names) held << NameFromDisk(name);
    return held;
}

// A folder of every kind of entry a choice meets: photos of both JPEG extensions, photos in
// other formats in any letter case, a name in Windows-1251, and what is no photo at all (a
// hidden one, another extension, a folder named like a photo).
struct ChoiceCase {
    const char* name;
    const char* mask;
    bool otherFormats;
    std::vector<const char*> photos;
    std::vector<const char*> leftOut;
};

class ChoosePhotosOf : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoosePhotosOf, TakesTheMasksAndLeavesOutWhatTheExtraWouldTake) {
    const ChoiceCase& c = GetParam();
    ScratchFolder folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* file :
         {"b.jpg", "A.JPG", "c.jpeg", "d.PNG", "e.heic", "\xcf\xf0.webp", ".hidden.png", "f.txt"})
        ASSERT_TRUE(WriteBytesAtName(folder.path(), file, "x")) << file;
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("g.png")));

    const PhotoChoice choice =
        ChoosePhotos(QDir(folder.path()), QString::fromUtf8(c.mask), c.otherFormats);
    EXPECT_EQ(choice.photos, Held(c.photos));
    EXPECT_EQ(choice.leftOut, Held(c.leftOut));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChoosePhotosOf,
    ::testing::Values(ChoiceCase{"Jpg",
                                 "*.jpg",
                                 false,
                                 {"A.JPG", "b.jpg"},
                                 {"c.jpeg", "d.PNG", "e.heic", "\xcf\xf0.webp"}},
                      ChoiceCase{"Jpeg",
                                 "*.jpeg",
                                 false,
                                 {"c.jpeg"},
                                 {"A.JPG", "b.jpg", "d.PNG", "e.heic", "\xcf\xf0.webp"}},
                      // With the extra on a JPEG mask is the user's choice: nothing is left out.
                      ChoiceCase{"JpgWithTheExtraOn", "*.jpg", true, {"A.JPG", "b.jpg"}, {}},
                      ChoiceCase{
                          "EveryFormat",
                          "*.jpg *.jpeg *.png *.webp *.gif *.tif *.tiff *.heic *.heif *.avif",
                          true,
                          {"A.JPG", "b.jpg", "c.jpeg", "d.PNG", "e.heic", "\xcf\xf0.webp"},
                          {}}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

// The formats of the files left out are named by their extensions in the order of the mask
// of every format, each once, whatever the names' order and letter case.
TEST(FormatsOf, NamesEachExtensionOnceInTheOrderOfEveryFormat) {
    EXPECT_EQ(FormatsOf(Held({"z.HEIC", "a.png", "b.PNG", "c.jpeg", "d.Tif", "\xcf\xf0.avif"})),
              QStringLiteral("JPEG, PNG, TIF, HEIC, AVIF"));
    EXPECT_EQ(FormatsOf({}), QString());
}

}  // namespace
