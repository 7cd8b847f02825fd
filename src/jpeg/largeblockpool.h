#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

namespace brovanta {

// Large blocks of memory mapped from the system and kept when given back, so that the
// next block is made of pages already in memory rather than of fresh ones the system
// must fault in and zero. A block too large for any one kept range is put together from
// several: their pages are moved, not copied, into one new range of addresses, so room
// left between blocks still in use is never lost to the next, larger block. Only memory
// is reused: a block's contents are whatever the pages last held. Thread-safe.
class LargeBlockPool {
public:
    // Pages beyond `keepLimit` bytes are handed back to the system when blocks return.
    explicit LargeBlockPool(std::size_t keepLimit);
    ~LargeBlockPool();
    LargeBlockPool(const LargeBlockPool&) = delete;
    LargeBlockPool& operator=(const LargeBlockPool&) = delete;

    // A block of at least `bytes`, page-aligned; nullptr when the system has no memory.
    // Never throws: libjpeg calls it from C, which an exception must not cross.
    void* take(std::size_t bytes) noexcept;
    // Takes back a block from take(); false, doing nothing, for any other pointer. Never
    // throws: a block that can't be kept for want of memory goes back to the system.
    bool give(void* block) noexcept;
    // While off, blocks given back are handed to the system at once; turning it off
    // hands back all that is kept.
    void setKeeping(bool keep);
    // Hands back every kept block now, keeping on for those given back later: when no
    // more blocks will be taken but some are still lent. The system gets the pages
    // outside the pool's lock, so blocks lent meanwhile come and go without waiting.
    void releaseKept();

    struct Usage {
        std::size_t lent = 0;      // in blocks taken and not given back
        std::size_t kept = 0;      // given back and kept for the next block
        std::size_t fresh = 0;     // handed out as fresh pages, over the pool's life
        std::size_t peakHeld = 0;  // the most lent and kept together at any moment
    };
    Usage usage() const;

private:
    using Address = std::uintptr_t;
    void keep(Address start, std::size_t length);
    void release(Address start, std::size_t length);
    void releaseBeyond(std::size_t limit);
    void* takeKept(std::size_t length);
    void* gather(std::size_t length);
    std::size_t move(Address from, std::size_t length, Address to);
    void noteSeam(Address at) noexcept;
    void noteHeld();

    const std::size_t keepLimit_;
    mutable std::mutex mutex_;
    bool keeping_ = true;
    std::map<Address, std::size_t> kept_;  // by address; neighbours joined
    std::unordered_map<Address, std::size_t> lent_;
    // Addresses where one mapping may end and the next begin: the system moves pages
    // only within one mapping, so a move is made piece by piece between these.
    std::set<Address> seams_;
    Usage usage_;
};

}  // namespace brovanta
