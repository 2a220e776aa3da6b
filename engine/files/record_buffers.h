#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

#include <vector>

#include "engine/store/memory_manager.h"
#include "engine/store/movable_store.h"

namespace velmora::files {

// Free memory every size computation leaves untouched.
inline constexpr std::size_t kMemoryReserve = 5000;
inline constexpr std::size_t kCachedNodeBlockBytes = 516;
inline constexpr std::size_t kCachedNodeMemoryBytes = 526;

// Records for an amount: 0 < a <= 1 a fraction of what fits, 1 < a <= 1000
// a number of records, above 1000 a number of bytes; limited to what fits
// and to the file's record count. 0 for an amount of 0 or less.
std::uint32_t records_for_amount(double amount, std::size_t free_memory, std::uint32_t record_length,
                                 std::uint32_t record_count);
// Cached key nodes for an amount, by the same rule, limited to node count - 1.
std::uint32_t nodes_for_amount(double amount, std::size_t free_memory, std::uint32_t node_count);

// A run of consecutive record slots held in a block of the movable store:
// the read-ahead buffer and the record cache share it.
class SlotBlock {
public:
    SlotBlock(store::MovableStore& store, std::uint32_t slot_length) : store_(store), slot_length_(slot_length) {}
    ~SlotBlock() { release(); }
    SlotBlock(const SlotBlock&) = delete;
    SlotBlock& operator=(const SlotBlock&) = delete;

    // Room for capacity slots; false when the memory is not there.
    bool reserve(std::uint32_t capacity);
    void release();
    bool active() const { return block_ != 0; }
    std::uint32_t capacity() const { return capacity_; }
    std::uint32_t first() const { return first_; }
    std::uint32_t last() const { return last_; }
    bool holds(std::uint32_t record) const { return active() && first_ != 0 && record >= first_ && record <= last_; }

    // Loads slots first..last with one read through `read`, which fills
    // the given bytes for those records; returns its DOS error.
    int load(std::uint32_t first, std::uint32_t last,
             const std::function<int(std::uint32_t first, std::uint32_t count, std::uint8_t* out)>& read);
    // The held slot of a record (prefix and data); nullptr when not held.
    std::uint8_t* slot(std::uint32_t record) const {
        if (!holds(record)) return nullptr;
        return bytes_ + static_cast<std::size_t>(record - first_) * slot_length_;
    }
    // A change written to disk is written to the held copy as well.
    void write_through(std::uint32_t record, std::uint32_t offset, const std::uint8_t* bytes, std::uint32_t size);
    // Forgets what is held (keeps the memory).
    void invalidate() { first_ = last_ = 0; }

private:
    store::MovableStore& store_;
    std::uint32_t slot_length_;
    store::MovableStore::BlockHandle block_ = 0;
    std::uint8_t* bytes_ = nullptr;  // the block's bytes, which stay in place until it is freed
    std::uint32_t capacity_ = 0;
    std::uint32_t first_ = 0;
    std::uint32_t last_ = 0;
};

// Slots read in record order, 64 KiB at a time: a scan finds its next slot
// here already, and where the file's bytes lie in memory (a mapping that
// keeps its pages) the reads of this window fetch the next one's ahead.
// Random reads stay exact (a general block cache is slower for scans in
// key order). Write-through, like the buffers; its memory is charged to
// the memory manager.
class ReadAhead {
public:
    static constexpr std::size_t kBytes = 64 * 1024;

    ReadAhead() = default;
    ~ReadAhead() { release(); }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    bool active() const { return !bytes_.empty(); }
    // Whether reading slot n goes on from the slot read last.
    bool follows(std::uint32_t n) const { return last_ != 0 && n == last_ + 1; }
    // Each read asks the processor for the next two lines of the bytes
    // fetch_next named, so that the next window is in the caches when it is filled.
    void note_read(std::uint32_t n) {
        last_ = n;
        if (ahead_ == ahead_end_) return;
        const std::ptrdiff_t left = ahead_end_ - ahead_;
        __builtin_prefetch(ahead_);
        if (left > kLine) __builtin_prefetch(ahead_ + kLine);
        ahead_ = left > 2 * kLine ? ahead_ + 2 * kLine : ahead_end_;
    }
    // After a fill: where the bytes of the slots past the window lie in
    // memory (FileSystem::fetch_address), or nullptr.
    void fetch_next(const std::uint8_t* at, std::uint64_t bytes) {
        ahead_ = at;
        ahead_end_ = at == nullptr ? nullptr : at + std::min<std::uint64_t>(bytes, kBytes);
    }
    // The held slot of a record; nullptr when not held.
    const std::uint8_t* slot(std::uint32_t record) const {
        if (record - first_ >= count_) return nullptr;  // one below first_ wraps past count_
        return bytes_.data() + static_cast<std::size_t>(record - first_) * slot_length_;
    }
    // Room for a window of slots; false when the memory is not there.
    bool reserve(store::MemoryManager& memory, std::uint32_t slot_length);
    std::uint32_t capacity() const { return slot_length_ ? static_cast<std::uint32_t>(kBytes / slot_length_) : 0; }
    std::uint8_t* window() { return bytes_.data(); }
    // The window now holds count slots from first on.
    void hold(std::uint32_t first, std::uint32_t count) {
        first_ = first;
        count_ = count;
    }
    void write_through(std::uint32_t record, std::uint32_t offset, const std::uint8_t* bytes, std::uint32_t size);
    void forget() {
        first_ = count_ = last_ = 0;
        ahead_ = ahead_end_ = nullptr;
    }
    void release();

private:
    static constexpr std::ptrdiff_t kLine = 64;
    store::MemoryManager* memory_ = nullptr;
    const std::uint8_t* ahead_ = nullptr;
    const std::uint8_t* ahead_end_ = nullptr;
    std::vector<std::uint8_t> bytes_;
    std::uint32_t slot_length_ = 0;
    std::uint32_t first_ = 0;
    std::uint32_t count_ = 0;
    std::uint32_t last_ = 0;
};

// Every slot of a small data file, held once reads go about it at random
// (a scan in key order, lookups): one read of the whole file instead of a
// read per record. Files above the limit keep exact-size reads.
// Write-through, appended slots included; charged to the memory manager.
class HeldSlots {
public:
    static constexpr std::size_t kLimit = 2 * 1024 * 1024;
    // Reads that went to the file one slot at a time before the file is held.
    static constexpr int kMissesBeforeHolding = 8;

    HeldSlots() = default;
    ~HeldSlots() { release(); }
    HeldSlots(const HeldSlots&) = delete;
    HeldSlots& operator=(const HeldSlots&) = delete;

    const std::uint8_t* slot(std::uint32_t record) const {
        if (record == 0 || record > count_) return nullptr;
        return bytes_.data() + std::size_t{record - 1} * slot_length_;
    }
    // A slot read from the file alone; true when the file should now be held.
    bool note_miss() { return ++misses_ >= kMissesBeforeHolding; }
    // Room for count slots from record 1 on; false when they do not fit the
    // limit or the memory is not there.
    bool reserve(store::MemoryManager& memory, std::uint32_t slot_length, std::uint32_t count);
    std::uint8_t* bytes() { return bytes_.data(); }
    // The first count slots are held now.
    void hold(std::uint32_t count) {
        count_ = count;
        bytes_.resize(std::size_t{count} * slot_length_);
        misses_ = 0;
    }
    void write_through(std::uint32_t record, std::uint32_t offset, const std::uint8_t* bytes, std::uint32_t size);
    void forget() { count_ = 0, misses_ = 0; }
    void release();
    bool active() const { return memory_ != nullptr; }

private:
    store::MemoryManager* memory_ = nullptr;
    std::vector<std::uint8_t> bytes_;
    std::uint32_t slot_length_ = 0;
    std::uint32_t count_ = 0;
    int misses_ = 0;
};

}  // namespace velmora::files
