#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "conversionpipeline.h"
#include "jpegfixtures.h"
#include "photocost.h"
#include "testfiles.h"

using namespace brovanta;

namespace {

// Which photos a free worker may take, for photos of these times in list order: none
// taken already, none beyond its reach from the first waiting photo, only those near the
// head when the pictures waiting fill their room, and, beside other conversions, only
// those that fit in the memory they leave. Which of those it prefers is a matter of
// speed, for the benchmarks.
struct Pick {
    const char* label;
    std::vector<double> times;
    std::vector<char> taken;
    int firstWaiting;
    bool roomForMore;
    std::vector<int> allowed;   // empty: the worker must take none
    std::vector<int> mib = {};  // each photo's memory in MiB; 1 each when left out
    int mibLeft = 1000;         // what the photos being converted leave free
    bool othersConverting = false;
};

class NextPhotoToConvert : public ::testing::TestWithParam<Pick> {};

TEST_P(NextPhotoToConvert, TakesOnlyAPhotoWithinReachThatFits) {
    const Pick& p = GetParam();
    std::vector<PhotoCost> costs;
    for (size_t i = 0; i < p.times.size(); ++i)
        costs.push_back(
            {.time = p.times[i], .memory = std::uint64_t(p.mib.empty() ? 1 : p.mib[i]) << 20});
    // Reach 4 from the first waiting photo, the first 2 of them taken whatever the memory
    // the pictures waiting hold.
    const WorkerReach reach{.firstWaiting = p.firstWaiting,
                            .photos = 4,
                            .nearHead = 2,
                            .roomForMore = p.roomForMore,
                            .memoryLeft = std::uint64_t(p.mibLeft) << 20,
                            .othersConverting = p.othersConverting};
    const int picked = nextPhotoToConvert(costs, p.taken, reach);
    if (p.allowed.empty())
        EXPECT_EQ(picked, -1);
    else
        EXPECT_NE(std::find(p.allowed.begin(), p.allowed.end(), picked), p.allowed.end())
            << "picked " << picked;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NextPhotoToConvert,
    ::testing::Values(
        Pick{
            "costlyPhotoBeyondReachWaits", {1, 1, 1, 1, 9}, {0, 0, 0, 0, 0}, 0, true, {0, 1, 2, 3}},
        Pick{"reachMovesWithTheConsumer", {1, 1, 1, 1, 9}, {1, 0, 0, 0, 0}, 1, true, {1, 2, 3, 4}},
        Pick{"takenPhotosArePassedOver", {1, 5, 1, 9, 1}, {0, 0, 0, 1, 0}, 0, true, {0, 1, 2}},
        Pick{"picturesFullOnlyNearTheHead", {1, 2, 1, 9, 1}, {0, 0, 0, 0, 0}, 0, false, {0, 1}},
        Pick{"picturesFullAndHeadTaken", {1, 2, 9, 9}, {1, 1, 0, 0}, 0, false, {}},
        Pick{"everyPhotoTaken", {1, 1}, {1, 1}, 0, true, {}},
        Pick{"endOfTheList", {3, 1, 2}, {1, 0, 0}, 1, true, {1, 2}},
        // Photos being converted hold memory: one that needs more than they leave waits.
        Pick{"tooLargeBesideTheOthers",
             {1, 2, 9, 1},
             {0, 0, 0, 0},
             0,
             true,
             {0, 1, 3},
             {10, 10, 150, 10},
             100,
             true},
        Pick{"justFitsBesideTheOthers",
             {9, 9, 9, 9},
             {0, 0, 0, 0},
             0,
             true,
             {2},
             {150, 150, 100, 150},
             100,
             true},
        Pick{"tooLargeButAlone",
             {1, 2, 9, 1},
             {1, 1, 0, 1},
             0,
             true,
             {2},
             {10, 10, 150, 10},
             100,
             false},
        Pick{"nothingFitsBesideTheOthers", {1, 9}, {0, 0}, 0, true, {}, {150, 150}, 100, true}),
    [](const auto& info) { return std::string(info.param.label); });

// Photos being converted at once never hold more memory together than the limit; a
// photo that needs more than the limit is converted alone. Every photo is still handed
// over, in list order.
TEST(RunConversions, PhotosConvertingAtOnceStayWithinTheMemoryLimit) {
    constexpr std::uint64_t kSmall = std::uint64_t{1} << 20;
    constexpr std::uint64_t kBig = kConvertingBytesLimit * 2 / 3;  // two don't fit
    constexpr std::uint64_t kHuge = kConvertingBytesLimit + 1;     // fits only alone
    std::vector<PhotoCost> costs;
    for (int i = 0; i < 30; ++i) {
        const std::uint64_t memory = i % 5 == 1 ? kBig : i % 10 == 3 ? kHuge : kSmall;
        costs.push_back({.time = double(memory), .memory = memory});
    }
    std::mutex mutex;
    std::uint64_t held = 0;
    int converting = 0;
    std::vector<std::string> overLimit;
    std::vector<int> handedOver;
    RunConversions(
        static_cast<int>(costs.size()), 3, [&](int i) { return costs[i]; },
        [&](int i) {
            {
                std::lock_guard lock(mutex);
                held += costs[i].memory;
                ++converting;
                if (converting > 1 && held > kConvertingBytesLimit)
                    overLimit.push_back("photo " + std::to_string(i));
            }
            std::lock_guard lock(mutex);
            held -= costs[i].memory;
            --converting;
            return ConvertedPhoto{};
        },
        [&](int i, ConvertedPhoto&) { handedOver.push_back(i); });
    EXPECT_EQ(overLimit, std::vector<std::string>{});
    std::vector<int> inOrder(costs.size());
    std::iota(inOrder.begin(), inOrder.end(), 0);
    EXPECT_EQ(handedOver, inOrder);
}

// Photos that fit together are converted side by side: each of the first two waits
// until the other has started, which only a second worker can make happen. The wait
// has a generous limit so that a run that never overlaps fails instead of hanging.
TEST(RunConversions, WorkersConvertSideBySide) {
    std::mutex mutex;
    std::condition_variable started;
    int converting = 0;
    bool twoAtOnce = false, overlapped = true;
    std::vector<int> handedOver;
    RunConversions(
        4, 2, [](int) { return PhotoCost{.time = 1, .memory = 1 << 20}; },
        [&](int i) {
            std::unique_lock lock(mutex);
            if (++converting >= 2) twoAtOnce = true;
            started.notify_all();
            if (i < 2 &&
                !started.wait_for(lock, std::chrono::seconds(60), [&] { return twoAtOnce; }))
                overlapped = false;
            --converting;
            return ConvertedPhoto{};
        },
        [&](int i, ConvertedPhoto&) { handedOver.push_back(i); });
    EXPECT_TRUE(overlapped);
    EXPECT_EQ(handedOver, (std::vector<int>{0, 1, 2, 3}));
}

// Photos that cost nothing (kept thumbnails) are converted on the consumer's own thread,
// those that cost something on workers, and all are handed over in list order, however
// the two kinds mix.
TEST(RunConversions, PhotosThatCostNothingStayOnTheCallingThread) {
    const std::thread::id caller = std::this_thread::get_id();
    const std::vector<double> times = {0, 0, 3, 0, 1, 1, 0, 0, 0, 2, 0};
    std::mutex mutex;
    std::vector<std::string> wrongThread;
    std::vector<int> handedOver;
    RunConversions(
        static_cast<int>(times.size()), 2,
        [&](int i) { return PhotoCost{.time = times[i], .memory = times[i] > 0 ? 1u << 20 : 0u}; },
        [&](int i) {
            const bool onCaller = std::this_thread::get_id() == caller;
            std::lock_guard lock(mutex);
            if (onCaller != (times[i] == 0)) wrongThread.push_back("photo " + std::to_string(i));
            return ConvertedPhoto{};
        },
        [&](int i, ConvertedPhoto&) { handedOver.push_back(i); });
    EXPECT_EQ(wrongThread, std::vector<std::string>{});
    std::vector<int> inOrder(times.size());
    std::iota(inOrder.begin(), inOrder.end(), 0);
    EXPECT_EQ(handedOver, inOrder);
}

// A throw on a worker (memory that ran out) never ends the program: it is passed on in
// that photo's turn, after every earlier photo was handed over and before any later one.
TEST(RunConversions, AThrowOnAWorkerComesInItsPhotosTurn) {
    for (const int threads : {1, 2, 4}) {
        SCOPED_TRACE(threads);
        std::vector<int> handedOver;
        bool thrown = false;
        try {
            RunConversions(
                8, threads, [](int) { return PhotoCost{.time = 1, .memory = 1}; },
                [](int i) -> ConvertedPhoto {
                    if (i == 5) throw std::bad_alloc();
                    return {};
                },
                [&](int i, ConvertedPhoto&) { handedOver.push_back(i); });
        } catch (const std::bad_alloc&) {
            thrown = true;
        }
        EXPECT_TRUE(thrown);
        EXPECT_EQ(handedOver, (std::vector<int>{0, 1, 2, 3, 4}));
    }
}

// A photo whose cost can't be given yet (its album's folders wait for room) holds the
// look-ahead there: no cost beyond it is asked, and it is asked again once the consumer
// moves on. Every photo is still converted and handed over in order, on one thread or many.
TEST(RunConversions, ACostNotGivenYetHoldsTheLookAheadUntilThePhotosBeforeAreConsumed) {
    for (const int threads : {1, 4}) {
        constexpr int kPhotos = 40, kAhead = 3;
        int consumed = 0;
        std::vector<std::string> tooFar;
        std::vector<int> given, handedOver;
        RunConversions(
            kPhotos, threads,
            [&](int i) -> std::optional<PhotoCost> {
                if (!given.empty() && i != given.back() && i != given.back() + 1)
                    tooFar.push_back("asked " + std::to_string(i));
                if (i >= consumed + kAhead) return std::nullopt;
                given.push_back(i);
                return PhotoCost{.time = 1, .memory = 1 << 20};
            },
            [](int) { return ConvertedPhoto{}; },
            [&](int i, ConvertedPhoto&) {
                handedOver.push_back(i);
                consumed = i + 1;
            });
        EXPECT_EQ(tooFar, std::vector<std::string>{}) << threads << " threads";
        std::vector<int> inOrder(kPhotos);
        std::iota(inOrder.begin(), inOrder.end(), 0);
        EXPECT_EQ(given, inOrder) << threads << " threads";
        EXPECT_EQ(handedOver, inOrder) << threads << " threads";
    }
}

// The cost of a photo, from its size and frame header alone.
struct CostCase {
    const char* label;
    QByteArray bytes;
    double time;
    // The memory beyond the file's own bytes: the picture at 1/4, twice, and a
    // progressive photo's coefficients (64 of 2 bytes a block).
    std::uint64_t decodeMemory;
};

class PhotoCostOf : public ::testing::TestWithParam<CostCase> {};

TEST_P(PhotoCostOf, PixelsProgressiveFiveTimes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(WriteBytes(path, GetParam().bytes));
    const PhotoCost cost = photoCost(path, 2);
    EXPECT_EQ(cost.time, GetParam().time);
    EXPECT_EQ(cost.memory, GetParam().bytes.size() + GetParam().decodeMemory);
}

constexpr std::uint64_t kBlock = 64 * 2;

// The photo with bytes that belong to no marker after its APP0, which libjpeg only warns
// of.
QByteArray StrayBytesAfterApp0(QByteArray jpeg) {
    const int app0 = 2 + ((uchar(jpeg[4]) << 8) | uchar(jpeg[5])) + 2;
    return jpeg.insert(app0, QByteArray("\0\x42\xff", 3));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhotoCostOf,
    ::testing::Values(
        CostCase{"baseline", fixtures::MakePhoto({.width = 64, .height = 48}), 64 * 48,
                 16 * 12 * 3},
        // Y at full size (8 × 6 blocks), Cb and Cr at half size each way (4 × 3 blocks).
        CostCase{"progressive",
                 fixtures::MakePhoto({.width = 64, .height = 48, .progressive = true}), 5 * 64 * 48,
                 16 * 12 * 3 + (48 + 2 * 12) * kBlock},
        // Partial blocks count whole: Y 9 × 7, Cb and Cr 5 × 4; the picture rounds up too.
        CostCase{"progressiveOddSize",
                 fixtures::MakePhoto({.width = 70, .height = 50, .progressive = true}), 5 * 70 * 50,
                 18 * 13 * 3 + (63 + 2 * 20) * kBlock},
        CostCase{
            "progressiveGrey",
            fixtures::MakePhoto({.width = 16, .height = 16, .grey = true, .progressive = true}),
            5 * 256, 4 * 4 * 3 + 4 * kBlock},
        CostCase{"frameAfterExif",
                 fixtures::MakePhoto({.width = 40, .height = 30, .orientation = 6}), 40 * 30,
                 10 * 8 * 3},
        CostCase{"grey", fixtures::MakePhoto({.width = 16, .height = 16, .grey = true}), 256,
                 4 * 4 * 3},
        // libjpeg passes over stray bytes before a marker, and so does the cost.
        CostCase{"strayBytesBeforeAMarker",
                 StrayBytesAfterApp0(
                     fixtures::MakePhoto({.width = 64, .height = 48, .progressive = true})),
                 5 * 64 * 48, 16 * 12 * 3 + (48 + 2 * 12) * kBlock},
        // No frame header to be read: converted alone, whatever it holds.
        CostCase{"notAJpeg", QByteArray("this is a text file\n"), 20, kConvertingBytesLimit},
        CostCase{"cutBeforeTheFrame", fixtures::MakePhoto({}).left(20), 20, kConvertingBytesLimit},
        CostCase{"empty", QByteArray(), 0, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PhotoCostOfMissingFile, CostsNothing) {
    const PhotoCost cost = photoCost(QStringLiteral("/nonexistent/photo.jpg"), 2);
    EXPECT_EQ(cost.time, 0);
    EXPECT_EQ(cost.memory, 0u);
}

}  // namespace
