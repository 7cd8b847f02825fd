#include "largeblockpool.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <new>
#include <vector>

namespace brovanta {

namespace {

std::size_t PageSize() {
    static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

std::size_t WholePages(std::size_t bytes) {
    const std::size_t page = PageSize();
    return (bytes + page - 1) / page * page;
}

// Where the system gives huge pages to ranges that ask for them (Debian's setting), a
// block of megabytes asks: a progressive photo's coefficients then fault in a few dozen
// times instead of thousands, which is most of a short run's system time.
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

void* MapFresh(std::size_t length) {
    void* start = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
    if (length >= kHugePageBytes) madvise(start, length, MADV_HUGEPAGE);
#endif
    return start;
}

bool ShorterRange(const std::pair<const std::uintptr_t, std::size_t>& a,
                  const std::pair<const std::uintptr_t, std::size_t>& b) {
    return a.second < b.second;
}

}  // namespace

LargeBlockPool::LargeBlockPool(std::size_t keepLimit) : keepLimit_(keepLimit) {}

LargeBlockPool::~LargeBlockPool() {
    std::lock_guard lock(mutex_);
    releaseBeyond(0);
}

void* LargeBlockPool::take(std::size_t bytes) noexcept {
    if (bytes == 0) bytes = 1;
    const std::size_t length = WholePages(bytes);
    if (length < bytes) return nullptr;  // so large that rounding wrapped
    std::lock_guard lock(mutex_);
    void* block = nullptr;
    try {
        block = takeKept(length);
        if (!block) block = gather(length);
        if (!block) return nullptr;
        lent_.emplace(reinterpret_cast<Address>(block), length);
    } catch (const std::bad_alloc&) {
        // No memory for the books: the block goes back, and the caller gets none.
        if (block) release(reinterpret_cast<Address>(block), length);
        return nullptr;
    }
    usage_.lent += length;
    noteHeld();
    return block;
}

bool LargeBlockPool::give(void* block) noexcept {
    std::lock_guard lock(mutex_);
    const auto found = lent_.find(reinterpret_cast<Address>(block));
    if (found == lent_.end()) return false;
    const auto [start, length] = *found;
    lent_.erase(found);
    usage_.lent -= length;
    if (keeping_) {
        try {
            keep(start, length);
        } catch (const std::bad_alloc&) {
            release(start, length);  // kept unchanged: the block simply goes back
        }
        releaseBeyond(keepLimit_);
    } else {
        release(start, length);
    }
    return true;
}

void LargeBlockPool::setKeeping(bool keep) {
    std::lock_guard lock(mutex_);
    keeping_ = keep;
    if (!keep) releaseBeyond(0);
}

void LargeBlockPool::releaseKept() {
    std::vector<std::pair<Address, std::size_t>> ranges;
    {
        std::lock_guard lock(mutex_);
        ranges.assign(kept_.begin(), kept_.end());
        for (const auto& [start, length] : ranges)
            seams_.erase(seams_.upper_bound(start), seams_.lower_bound(start + length));
        kept_.clear();
        usage_.kept = 0;
    }
    for (const auto& [start, length] : ranges) munmap(reinterpret_cast<void*>(start), length);
}

LargeBlockPool::Usage LargeBlockPool::usage() const {
    std::lock_guard lock(mutex_);
    return usage_;
}

// The smallest kept range that holds the block; the block is cut from its start.
void* LargeBlockPool::takeKept(std::size_t length) {
    auto best = kept_.end();
    for (auto range = kept_.begin(); range != kept_.end(); ++range) {
        if (range->second >= length && (best == kept_.end() || range->second < best->second))
            best = range;
    }
    if (best == kept_.end()) return nullptr;
    const auto [start, rangeLength] = *best;
    kept_.erase(best);
    if (rangeLength > length) kept_.emplace(start + length, rangeLength - length);
    usage_.kept -= length;
    return reinterpret_cast<void*>(start);
}

// A new range of addresses, filled with the pages of kept ranges, the largest first; what
// they do not fill is fresh. A move the system refuses leaves the rest of that range kept
// and the rest of the block fresh, so the block is whole either way.
void* LargeBlockPool::gather(std::size_t length) {
    void* block = MapFresh(length);
    if (!block) {
        // The system is short of memory: what is kept goes back before trying again.
        releaseBeyond(0);
        block = MapFresh(length);
        if (!block) return nullptr;
    }
    const auto start = reinterpret_cast<Address>(block);
    noteSeam(start);
    noteSeam(start + length);
    std::size_t filled = 0;
    while (filled < length && !kept_.empty()) {
        const auto largest = std::max_element(kept_.begin(), kept_.end(), ShorterRange);
        const auto [from, rangeLength] = *largest;
        const std::size_t part = std::min(rangeLength, length - filled);
        const std::size_t moved = move(from, part, start + filled);
        if (rangeLength > moved) kept_.emplace(from + moved, rangeLength - moved);
        kept_.erase(largest);
        usage_.kept -= moved;
        filled += moved;
        if (moved < part) break;
    }
    usage_.fresh += length - filled;
    return block;
}

// Moves the pages of [from, from + length) to `to`, one mapping at a time, and returns
// how many bytes from the start moved: all of them unless the system refused a move.
std::size_t LargeBlockPool::move(Address from, std::size_t length, Address to) {
    Address piece = from;
#if defined(MREMAP_FIXED)
    const Address end = from + length;
    while (piece < end) {
        const auto seam = seams_.upper_bound(piece);
        const Address pieceEnd = (seam == seams_.end() || *seam > end) ? end : *seam;
        const Address target = to + (piece - from);
        void* moved = mremap(reinterpret_cast<void*>(piece), pieceEnd - piece, pieceEnd - piece,
                             MREMAP_MAYMOVE | MREMAP_FIXED, reinterpret_cast<void*>(target));
        if (moved == MAP_FAILED) break;
        noteSeam(target);
        noteSeam(target + (pieceEnd - piece));
        piece = pieceEnd;
    }
    // Nothing is left where the moved pages were; their ends may still divide neighbours.
    seams_.erase(seams_.upper_bound(from), seams_.lower_bound(piece));
    noteSeam(piece);
#else
    (void)length;
    (void)to;
#endif
    return piece - from;
}

// Joins the range to its kept neighbours. Only a range with no neighbour before it takes
// a new entry, made before anything else changes: a failure to make it changes nothing.
void LargeBlockPool::keep(Address start, std::size_t length) {
    auto next = kept_.lower_bound(start);
    const bool joinsNext = next != kept_.end() && start + length == next->first;
    if (next != kept_.begin()) {
        if (auto previous = std::prev(next); previous->first + previous->second == start) {
            previous->second += length;
            if (joinsNext) {
                previous->second += next->second;
                kept_.erase(next);
            }
            usage_.kept += length;
            return;
        }
    }
    kept_.emplace_hint(next, start, length + (joinsNext ? next->second : 0));
    if (joinsNext) kept_.erase(next);
    usage_.kept += length;
}

void LargeBlockPool::release(Address start, std::size_t length) {
    munmap(reinterpret_cast<void*>(start), length);
    seams_.erase(seams_.upper_bound(start), seams_.lower_bound(start + length));
}

// Hands kept pages back to the system until no more than `limit` bytes are kept; the
// smallest ranges go first, since the largest serve the most blocks without moving.
void LargeBlockPool::releaseBeyond(std::size_t limit) {
    while (usage_.kept > limit) {
        const auto smallest = std::min_element(kept_.begin(), kept_.end(), ShorterRange);
        const auto [start, length] = *smallest;
        // Of a range larger than the excess only the end goes; its start stays kept.
        const std::size_t cut = std::min(length, usage_.kept - limit);
        if (length > cut)
            smallest->second = length - cut;
        else
            kept_.erase(smallest);
        release(start + length - cut, cut);
        usage_.kept -= cut;
    }
}

// A seam that can't be noted for want of memory costs only a move the system refuses
// later, across two mappings; that part of a block is then fresh.
void LargeBlockPool::noteSeam(Address at) noexcept {
    try {
        seams_.insert(at);
    } catch (const std::bad_alloc&) {
    }
}

void LargeBlockPool::noteHeld() {
    usage_.peakHeld = std::max(usage_.peakHeld, usage_.lent + usage_.kept);
}

}  // namespace brovanta
