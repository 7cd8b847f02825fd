#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <vector>

#include "conversionpipeline.h"
#include "jpegfixtures.h"
#include "photocost.h"
#include "testfiles.h"

using namespace brovanta;

namespace {

// Which photo a free worker takes, for photos of these costs in list order.
struct Pick {
    const char* label;
    std::vector<double> costs;
    std::vector<char> taken;
    int firstWaiting;
    bool roomForMore;
    int expected;
};

class NextPhotoToConvert : public ::testing::TestWithParam<Pick> {};

TEST_P(NextPhotoToConvert, TakesTheCostliestWithinReach) {
    const Pick& p = GetParam();
    // Reach 4 from the first waiting photo, the first 2 of them taken whatever the memory.
    EXPECT_EQ(nextPhotoToConvert(p.costs, p.taken, p.firstWaiting, 4, 2, p.roomForMore),
              p.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NextPhotoToConvert,
    ::testing::Values(
        Pick{"alikePhotosGoInListOrder", {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}, 0, true, 0},
        Pick{"costlyPhotoWithinReachFirst", {1, 1, 1, 9, 1}, {0, 0, 0, 0, 0}, 0, true, 3},
        Pick{"costlyPhotoBeyondReachWaits", {1, 1, 1, 1, 9}, {0, 0, 0, 0, 0}, 0, true, 0},
        Pick{"reachMovesWithTheConsumer", {1, 1, 1, 1, 9}, {1, 0, 0, 0, 0}, 1, true, 4},
        Pick{"takenPhotosAreSkipped", {1, 5, 1, 9, 1}, {0, 0, 0, 1, 0}, 0, true, 1},
        Pick{"equalCostsEarliestFirst", {1, 7, 7, 1}, {0, 0, 0, 0}, 0, true, 1},
        Pick{"memoryFullOnlyNearTheHead", {1, 2, 1, 9, 1}, {0, 0, 0, 0, 0}, 0, false, 1},
        Pick{"memoryFullAndHeadTaken", {1, 2, 9, 9}, {1, 1, 0, 0}, 0, false, -1},
        Pick{"everyPhotoTaken", {1, 1}, {1, 1}, 0, true, -1},
        Pick{"endOfTheList", {3, 1, 2}, {1, 0, 0}, 1, true, 2}),
    [](const auto& info) { return std::string(info.param.label); });

// The cost of a photo, from its frame header alone.
struct CostCase {
    const char* label;
    QByteArray bytes;
    double expected;
};

class PhotoCost : public ::testing::TestWithParam<CostCase> {};

TEST_P(PhotoCost, PixelsProgressiveFiveTimes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(WriteBytes(path, GetParam().bytes));
    EXPECT_EQ(photoCost(path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhotoCost,
    ::testing::Values(
        CostCase{"baseline", fixtures::MakePhoto({.width = 64, .height = 48}), 64 * 48},
        CostCase{"progressive",
                 fixtures::MakePhoto({.width = 64, .height = 48, .progressive = true}),
                 5 * 64 * 48},
        CostCase{"frameAfterExif",
                 fixtures::MakePhoto({.width = 40, .height = 30, .orientation = 6}), 40 * 30},
        CostCase{"grey", fixtures::MakePhoto({.width = 16, .height = 16, .grey = true}), 256},
        CostCase{"notAJpeg", QByteArray("this is a text file\n"), 0},
        CostCase{"cutBeforeTheFrame", fixtures::MakePhoto({}).left(20), 0},
        CostCase{"empty", QByteArray(), 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PhotoCostOf, AFileThatIsNotThereCostsNothing) {
    EXPECT_EQ(photoCost(QStringLiteral("/nonexistent/photo.jpg")), 0);
}

}  // namespace
