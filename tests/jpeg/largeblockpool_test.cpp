#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "jpegcodec.h"
#include "jpegfixtures.h"
#include "jpegmemory.h"
#include "largeblockpool.h"

namespace {

using brovanta::LargeBlockPool;

constexpr std::size_t kMiB = std::size_t{1} << 20;

struct Block {
    void* start = nullptr;
    std::size_t bytes = 0;
    unsigned char mark = 0;
};

Block Take(LargeBlockPool& pool, std::size_t bytes, unsigned char mark) {
    Block block{pool.take(bytes), bytes, mark};
    if (block.start) std::memset(block.start, mark, bytes);
    return block;
}

// Whether every page of the block still holds the block's own mark: a page moved away
// from under a block in use, or shared by two blocks, shows here.
bool HoldsItsMark(const Block& block) {
    const auto* bytes = static_cast<const unsigned char*>(block.start);
    for (std::size_t at = 0; at < block.bytes; at += 4096)
        if (bytes[at] != block.mark) return false;
    return bytes[block.bytes - 1] == block.mark;
}

bool AllBytesAre(const void* start, std::size_t bytes, unsigned char value) {
    const auto* p = static_cast<const unsigned char*>(start);
    for (std::size_t i = 0; i < bytes; ++i)
        if (p[i] != value) return false;
    return true;
}

// Room left between blocks still in use serves a larger block: its pages are moved
// into one new range, nothing fresh is mapped, and the block in use keeps its own.
// The block put together so is itself made of several mappings, and moves again whole.
TEST(LargeBlockPool, ABlockLargerThanAnyKeptRangeIsMadeOfKeptPages) {
    LargeBlockPool pool(64 * kMiB);
    // One range cut in three, so the middle block sits between the other two.
    ASSERT_TRUE(pool.give(pool.take(12 * kMiB)));
    const Block first = Take(pool, 4 * kMiB, 'a');
    const Block middle = Take(pool, 4 * kMiB, 'b');
    const Block last = Take(pool, 4 * kMiB, 'c');
    ASSERT_EQ(static_cast<char*>(middle.start), static_cast<char*>(first.start) + 4 * kMiB);
    ASSERT_EQ(static_cast<char*>(last.start), static_cast<char*>(middle.start) + 4 * kMiB);
    ASSERT_TRUE(pool.give(first.start));
    ASSERT_TRUE(pool.give(last.start));

    const Block joined{pool.take(8 * kMiB), 8 * kMiB, 0};
    ASSERT_NE(joined.start, nullptr);
    EXPECT_EQ(pool.usage().fresh, 12 * kMiB);
    EXPECT_EQ(pool.usage().kept, 0u);
    // The two halves are the given-back blocks' pages, moved, in either order.
    const char* half = static_cast<const char*>(joined.start) + 4 * kMiB;
    const bool firstThenLast =
        AllBytesAre(joined.start, 4 * kMiB, 'a') && AllBytesAre(half, 4 * kMiB, 'c');
    const bool lastThenFirst =
        AllBytesAre(joined.start, 4 * kMiB, 'c') && AllBytesAre(half, 4 * kMiB, 'a');
    EXPECT_TRUE(firstThenLast || lastThenFirst);
    EXPECT_TRUE(HoldsItsMark(middle));

    ASSERT_TRUE(pool.give(joined.start));
    ASSERT_TRUE(pool.give(middle.start));
    const Block whole = Take(pool, 12 * kMiB, 'd');
    ASSERT_NE(whole.start, nullptr);
    EXPECT_TRUE(HoldsItsMark(whole));
    EXPECT_EQ(pool.usage().fresh, 12 * kMiB);
    EXPECT_EQ(pool.usage().kept, 0u);
    EXPECT_TRUE(pool.give(whole.start));
}

// Blocks of any size taken and given back in any order: none ever shares a page with
// another, and the pool maps fresh pages only when what it holds cannot serve, so it
// never maps more than the most its blocks in use ever needed together.
TEST(LargeBlockPool, BlocksInAnyOrderStaySeparateAndReuseWhatIsHeld) {
    LargeBlockPool pool(std::size_t{1} << 40);  // keeps all: nothing is handed back
    std::mt19937 random(12345);
    std::vector<Block> inUse;
    unsigned char nextMark = 1;
    const auto pages = [](std::size_t bytes) { return (bytes + 4095) / 4096 * 4096; };
    std::size_t inUseBytes = 0, mostInUse = 0;
    for (int step = 0; step < 400; ++step) {
        const bool takeOne = inUse.empty() || (inUse.size() < 8 && random() % 2 == 0);
        if (takeOne) {
            const std::size_t bytes = (1 + random() % 3000) * 4096 + random() % 4096;
            const Block block = Take(pool, bytes, nextMark);
            ASSERT_NE(block.start, nullptr) << "step " << step;
            inUse.push_back(block);
            inUseBytes += pages(bytes);
            mostInUse = std::max(mostInUse, inUseBytes);
            nextMark = static_cast<unsigned char>(nextMark % 250 + 1);
        } else {
            const std::size_t which = random() % inUse.size();
            ASSERT_TRUE(pool.give(inUse[which].start)) << "step " << step;
            inUseBytes -= pages(inUse[which].bytes);
            inUse.erase(inUse.begin() + static_cast<std::ptrdiff_t>(which));
        }
        for (const Block& block : inUse) ASSERT_TRUE(HoldsItsMark(block)) << "step " << step;
        ASSERT_LE(pool.usage().fresh, mostInUse) << "step " << step;
    }
    for (const Block& block : inUse) EXPECT_TRUE(pool.give(block.start));
}

// What is kept beyond the limit goes back to the system, and so does everything once
// keeping stops; only the pool's own blocks are taken back.
TEST(LargeBlockPool, KeepsNoMoreThanItsLimitAndNothingOnceKeepingStops) {
    LargeBlockPool pool(6 * kMiB);
    std::vector<void*> blocks;
    for (int i = 0; i < 4; ++i) blocks.push_back(pool.take(4 * kMiB));
    for (void* block : blocks) ASSERT_TRUE(pool.give(block));
    EXPECT_LE(pool.usage().kept, 6 * kMiB);
    EXPECT_GT(pool.usage().kept, 0u);
    EXPECT_EQ(pool.usage().lent, 0u);

    void* block = pool.take(2 * kMiB);
    pool.setKeeping(false);
    EXPECT_EQ(pool.usage().kept, 0u);
    ASSERT_TRUE(pool.give(block));
    EXPECT_EQ(pool.usage().kept, 0u);

    void* inside = pool.take(2 * kMiB);
    void* ofTheHeap = std::malloc(64);
    EXPECT_FALSE(pool.give(static_cast<char*>(inside) + 4096));
    EXPECT_FALSE(pool.give(ofTheHeap));
    EXPECT_TRUE(pool.give(inside));
    EXPECT_FALSE(pool.give(inside));  // a second time
    std::free(ofTheHeap);
}

// When no more blocks will be taken, what is kept goes back at once; a block still lent
// keeps its pages, and is kept as before when it comes back, to go with the rest later.
// The flags of the mapping that holds `address`, as /proc/self/smaps lists them.
std::string MappingFlags(const void* address) {
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long start = 0, end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &start, &end) == 2 && line.find(':') > 20)
            inside = start <= at && at < end;
        else if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return {};
}

// A block of megabytes asks for huge pages ("hg"), whether fresh or put together from
// kept ones; a small one doesn't.
TEST(LargeBlockPool, AsksForHugePagesForBlocksOfMegabytes) {
    LargeBlockPool pool(64 * kMiB);
    const Block small = Take(pool, 64 * 1024, 1);
    const Block large = Take(pool, 8 * kMiB, 2);
    ASSERT_TRUE(small.start && large.start);
    EXPECT_EQ(MappingFlags(small.start).find(" hg"), std::string::npos)
        << MappingFlags(small.start);
    EXPECT_NE(MappingFlags(large.start).find(" hg"), std::string::npos)
        << MappingFlags(large.start);
    ASSERT_TRUE(pool.give(large.start));
    const Block gathered = Take(pool, 12 * kMiB, 3);
    ASSERT_TRUE(gathered.start);
    EXPECT_TRUE(HoldsItsMark(gathered));
    EXPECT_NE(MappingFlags(gathered.start).find(" hg"), std::string::npos)
        << MappingFlags(gathered.start);
    EXPECT_TRUE(pool.give(small.start) && pool.give(gathered.start));
}

TEST(LargeBlockPool, HandsBackWhatIsKeptWhileBlocksAreStillLent) {
    LargeBlockPool pool(16 * kMiB);
    void* done = pool.take(4 * kMiB);
    const Block lent = Take(pool, 3 * kMiB, 0x5a);
    ASSERT_TRUE(pool.give(done));
    ASSERT_GT(pool.usage().kept, 0u);
    pool.releaseKept();
    EXPECT_EQ(pool.usage().kept, 0u);
    EXPECT_TRUE(HoldsItsMark(lent));
    ASSERT_TRUE(pool.give(lent.start));
    EXPECT_GT(pool.usage().kept, 0u);
    pool.setKeeping(false);
    EXPECT_EQ(pool.usage().kept, 0u);
}

// libjpeg takes a progressive photo's coefficients from the pool. A photo decoded from
// blocks another photo left is the same as one decoded from fresh memory, and the
// blocks go back to the system when the run ends.
TEST(JpegBlocks, APhotoDecodedFromKeptBlocksIsTheSameAsFromFreshOnes) {
    using brovanta::fixtures::MakePhoto;
    using brovanta::fixtures::Pattern;
    const QByteArray before = MakePhoto(
        {.width = 1600, .height = 1200, .progressive = true, .pattern = Pattern::Gradient});
    const QByteArray photo = MakePhoto({.width = 1600, .height = 1200, .progressive = true});
    auto& pool = brovanta::jpegBlockPool();
    const brovanta::JpegDecode fresh = brovanta::DecodeJpeg(photo, 2);
    ASSERT_TRUE(fresh.picture);
    EXPECT_EQ(pool.usage().kept, 0u);

    brovanta::JpegDecode reused;
    {
        const brovanta::KeepJpegBlocks run;
        brovanta::DecodeJpeg(before, 2);
        // Its brightness alone has 3.7 MiB of coefficients.
        EXPECT_GE(pool.usage().kept, 2 * kMiB);
        const std::size_t freshBefore = pool.usage().fresh;
        reused = brovanta::DecodeJpeg(photo, 2);
        EXPECT_EQ(pool.usage().fresh, freshBefore);
        EXPECT_EQ(pool.usage().lent, 0u);
    }
    EXPECT_EQ(pool.usage().kept, 0u);
    ASSERT_TRUE(reused.picture);
    EXPECT_EQ(reused.picture->rgb, fresh.picture->rgb);
}

}  // namespace
