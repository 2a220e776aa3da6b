/*
 * Turns a requested buffer amount into a number of records or nodes that fits free memory, and
 * keeps copies of record slots in memory. The slot holders differ in how they get memory: one
 * allocates a block from the store, the other two charge a fixed amount to the memory manager and
 * use their own vector. They hold slots after a successful reserve, and release gives back what
 * was taken. Writes have to be passed to write_through, or a held slot would go on showing old
 * bytes.
 */
#include "engine/files/record_buffers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmora::files {

namespace {

// Reads the amount by its size: up to 1 it is a share of what fits, up to 1000 a count, above that
// a number of bytes. With 200 fitting and units of 100 bytes, 0.25 gives 50, 40 gives 40 and 8192
// gives 81.
std::uint64_t for_amount(double amount, std::uint64_t fits, double unit_bytes) {
    if (!(amount > 0)) return 0;
    double n;
    if (amount <= 1) n = amount * static_cast<double>(fits);
    else if (amount <= 1000) n = amount;
    else n = amount / unit_bytes;
    n = std::floor(n);
    // Limited before the cast, because converting a double too large for the integer type is
    // undefined.
    if (n > static_cast<double>(fits)) return fits;
    return static_cast<std::uint64_t>(n);
}

}  // namespace

std::uint32_t records_for_amount(double amount, std::size_t free_memory, std::uint32_t record_length,
                                 std::uint32_t record_count) {
    if (record_length == 0) return 0;
    // Compared before subtracting, as the unsigned difference would wrap when less than the
    // reserve is free.
    const std::uint64_t fits = free_memory > kMemoryReserve ? (free_memory - kMemoryReserve) / record_length : 0;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(for_amount(amount, fits, record_length), record_count));
}

std::uint32_t nodes_for_amount(double amount, std::size_t free_memory, std::uint32_t node_count) {
    const std::uint64_t fits = free_memory > kMemoryReserve ? (free_memory - kMemoryReserve) / kCachedNodeMemoryBytes : 0;
    // The limit is one below the node count, so 5 nodes allow 4 and a single node allows none.
    const std::uint64_t limit = node_count > 0 ? node_count - 1 : 0;
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(for_amount(amount, fits, kCachedNodeBlockBytes), limit));
}

// The old block goes first, so after a failure no block is held at all.
bool SlotBlock::reserve(std::uint32_t capacity) {
    release();
    if (capacity == 0) return false;
    const std::uint64_t bytes = static_cast<std::uint64_t>(capacity) * slot_length_;
    // allocate takes a 32-bit size, so the product is made in 64 bits: 70000 slots of 70000 bytes
    // would otherwise be cut to a small block.
    if (bytes > 0xFFFFFFFFull) return false;
    block_ = store_.allocate(static_cast<std::uint32_t>(bytes));
    if (block_ == 0) return false;
    bytes_ = store_.data(block_);
    capacity_ = capacity;
    first_ = last_ = 0;
    return true;
}

void SlotBlock::release() {
    if (block_ != 0) store_.free(block_);
    block_ = 0;
    bytes_ = nullptr;
    capacity_ = 0;
    first_ = last_ = 0;
}

int SlotBlock::load(std::uint32_t first, std::uint32_t last,
                    const std::function<int(std::uint32_t, std::uint32_t, std::uint8_t*)>& read) {
    invalidate();
    if (!active() || last < first) return 0;
    // Cuts the run to the block: with a capacity of 10, a request for 21 to 40 loads 21 to 30.
    last = std::min(last, first + capacity_ - 1);
    const int error = read(first, last - first + 1, bytes_);
    // The range was emptied before the read and is set again on success, so a failed read leaves
    // no half-filled slots in use.
    if (error == 0) {
        first_ = first;
        last_ = last;
    }
    return error;
}

void SlotBlock::write_through(std::uint32_t record, std::uint32_t offset, const std::uint8_t* bytes,
                              std::uint32_t size) {
    std::uint8_t* s = slot(record);
    if (s == nullptr || offset >= slot_length_) return;
    std::memcpy(s + offset, bytes, std::min(size, slot_length_ - offset));
}

bool ReadAhead::reserve(store::MemoryManager& memory, std::uint32_t slot_length) {
    // The same slot length keeps the buffer and what it holds; another length starts afresh.
    if (active() && slot_length == slot_length_) return true;
    release();
    if (slot_length == 0 || slot_length > kBytes || !memory.charge(kBytes)) return false;
    memory_ = &memory;
    bytes_.resize(kBytes);
    slot_length_ = slot_length;
    return true;
}

void ReadAhead::write_through(std::uint32_t record, std::uint32_t offset, const std::uint8_t* bytes,
                              std::uint32_t size) {
    // The test against first_ comes before the subtraction, which is unsigned and would wrap for
    // an earlier record.
    if (count_ == 0 || record < first_ || record - first_ >= count_ || offset >= slot_length_) return;
    std::uint8_t* s = bytes_.data() + static_cast<std::size_t>(record - first_) * slot_length_;
    std::memcpy(s + offset, bytes, std::min(size, slot_length_ - offset));
}

void ReadAhead::release() {
    // active() has to be asked before the fields below are cleared, or the charge would not be
    // given back.
    if (memory_ != nullptr && active()) memory_->release(kBytes);
    memory_ = nullptr;
    std::vector<std::uint8_t>().swap(bytes_);
    slot_length_ = 0;
    forget();
}

bool HeldSlots::reserve(store::MemoryManager& memory, std::uint32_t slot_length, std::uint32_t count) {
    const std::size_t bytes = std::size_t{count} * slot_length;
    if (slot_length == 0 || bytes > kLimit) return false;
    // The full kLimit is charged once, so a later reserve and slots added at the end need no
    // further charge.
    if (memory_ == nullptr) {
        if (!memory.charge(kLimit)) return false;
        memory_ = &memory;
    }
    slot_length_ = slot_length;
    count_ = 0;
    bytes_.resize(bytes);
    return true;
}

void HeldSlots::write_through(std::uint32_t record, std::uint32_t offset, const std::uint8_t* bytes,
                              std::uint32_t size) {
    if (count_ == 0 || record == 0 || offset >= slot_length_) return;
    // A whole slot added just past the held ones is held as well, while it fits.
    if (record == count_ + 1 && offset == 0 && size == slot_length_ && bytes_.size() + size <= kLimit) {
        bytes_.insert(bytes_.end(), bytes, bytes + size);
        ++count_;
        return;
    }
    if (record > count_) return;
    // Slots lie without gaps from record 1, so record 3 starts at byte 2 * slot_length_.
    std::uint8_t* s = bytes_.data() + std::size_t{record - 1} * slot_length_;
    std::memcpy(s + offset, bytes, std::min(size, slot_length_ - offset));
}

void HeldSlots::release() {
    if (memory_ != nullptr) memory_->release(kLimit);
    memory_ = nullptr;
    // Swapping with an empty vector frees the storage, where clear() would keep its capacity.
    std::vector<std::uint8_t>().swap(bytes_);
    slot_length_ = 0;
    forget();
}

}  // namespace velmora::files
