// What is held of the data file's slots in memory: BUFFER's and CACHE's
// blocks, the read-ahead window and the whole small file. All write-through.
#include <algorithm>

#include "engine/files/data_file.h"
#include "engine/files/fcb_fields.h"

namespace velmora::files {

namespace err = frame::error;

namespace {
// The 16 bytes of a buffer or cache descriptor: capacity, block, first, last.
void describe(std::uint8_t* d, const SlotBlock* b) {
    // Without a block all four fields are 0. The second one only tells whether memory is held; it
    // is no address.
    frame::put32(d, b ? b->capacity() : 0);
    frame::put32(d + 4, b && b->active() ? 1 : 0);
    frame::put32(d + 8, b ? b->first() : 0);
    frame::put32(d + 12, b ? b->last() : 0);
}
}  // namespace

// Has to follow each change of the buffer or cache, or the FCB would go on describing the old
// block.
void DataFile::describe_held() {
    describe(fcb_ + fcb::kRecordBuffer, buffer_.get());
    describe(fcb_ + fcb::kRecordCache, cache_.get());
}

// The old buffer is freed before the new one is reserved, so its memory can serve again. With n at
// 0 the buffer is just dropped.
void DataFile::reserve_buffer(std::uint32_t n) {
    keep_taken();
    buffer_.reset();
    if (n > 0) {
        buffer_ = std::make_unique<SlotBlock>(rt_.movable, Fcb{fcb_}.record_length());
        // A buffer that does not fit is no buffer; nothing is reported.
        if (!buffer_->reserve(n)) buffer_.reset();
    }
    describe_held();
}

// Holds records 1 to n, read at once. n must not exceed the slots in the file, because a short
// read is fatal. Returns false when the memory is not there, with the former cache already gone.
bool DataFile::load_cache(std::uint32_t n) {
    keep_taken();
    cache_.reset();
    if (n > 0) {
        cache_ = std::make_unique<SlotBlock>(rt_.movable, Fcb{fcb_}.record_length());
        if (!cache_->reserve(n)) {
            cache_.reset();
            return false;
        }
        const std::size_t length = Fcb{fcb_}.record_length();
        cache_->load(1, n, [&](std::uint32_t first, std::uint32_t count, std::uint8_t* out) {
            if (read_slots(first, count, out) < std::size_t{count} * length) rt_.fatal(err::kInvalidDataFile, path_);
            return 0;
        });
    }
    describe_held();
    return true;
}

// Gives up one of the two per call, the cache only when there is no buffer.
void DataFile::drop_buffer_or_cache() {
    keep_taken();
    if (buffer_) buffer_.reset();
    else cache_.reset();
    describe_held();
}

void DataFile::release_held() {
    keep_taken();
    buffer_.reset();
    cache_.reset();
    read_ahead_.release();
    whole_file_.release();
    describe_held();
}

// This and the three releases below return true only when there was something to give up, so a
// caller can tell whether the call did anything.
bool DataFile::release_buffer() {
    if (!buffer_) return false;
    keep_taken();
    buffer_.reset();
    describe_held();
    return true;
}

bool DataFile::release_cache() {
    if (!cache_) return false;
    keep_taken();
    cache_.reset();
    describe_held();
    return true;
}

bool DataFile::release_read_ahead() {
    if (!read_ahead_.active()) return false;
    keep_taken();
    read_ahead_.release();
    return true;
}

bool DataFile::release_whole_file() {
    if (!whole_file_.active()) return false;
    keep_taken();
    whole_file_.release();
    return true;
}

// The cache comes before the buffer. Only a scan in record order refills the buffer, and then the
// slot is returned from the new run.
const std::uint8_t* DataFile::held_slot(std::uint32_t n, Scan scan) {
    if (cache_ && cache_->holds(n)) return cache_->slot(n);
    if (!buffer_) return nullptr;
    if (buffer_->holds(n)) return buffer_->slot(n);
    // Refill only for scans in record order.
    if (scan == Scan::None) return nullptr;
    Fcb c{fcb_};
    const std::uint32_t capacity = buffer_->capacity();
    const std::uint32_t count = c.record_count();
    // The run starts at n going forward and ends at n going backward. With room for 10 slots and
    // 95 records, record 90 loads 90 to 95 forward and 81 to 90 backward; record 8 backward loads
    // 1 to 8.
    std::uint32_t first = n, final = std::min(count, n + capacity - 1);
    if (scan == Scan::Backward) {
        final = n;
        first = n > capacity ? n - capacity + 1 : 1;
    }
    const std::size_t length = c.record_length();
    buffer_->load(first, final, [&](std::uint32_t from, std::uint32_t slots, std::uint8_t* out) {
        ++slot_reads_;
        if (read_slots(from, slots, out) < std::size_t{slots} * length) rt_.fatal(err::kInvalidDataFile, path_);
        return 0;
    });
    // The refill has changed the first and last record that the descriptor shows.
    describe_held();
    return buffer_->slot(n);
}

// The window is filled only when n directly follows the slot read last, so a single random read
// does not pull in 64 KiB.
const std::uint8_t* DataFile::read_ahead_slot(std::uint32_t n) {
    if (const std::uint8_t* held = read_ahead_.slot(n)) return held;
    if (!automatic_caches_ || !read_ahead_.follows(n)) return nullptr;
    Fcb c{fcb_};
    const std::uint16_t length = c.record_length();
    if (!read_ahead_.reserve(rt_.memory, length)) return nullptr;
    // The window stops at the last record, and n must not lie past it or the subtraction wraps.
    // Slots of 100 bytes give room for 655; with 1000 records and n at 900 only 101 are read.
    const std::uint32_t count = std::min(read_ahead_.capacity(), c.record_count() - n + 1);
    ++slot_reads_;
    const std::size_t got = read_slots(n, count, read_ahead_.window());
    // The division drops a slot cut off at the end of the file. If that was n itself, the lookup
    // below gives nullptr and fetch_slot tries its next source.
    read_ahead_.hold(n, static_cast<std::uint32_t>(got / length));
    std::uint64_t mapped = 0;
    const std::uint8_t* next = io_.fs().fetch_address(handle_, slot_offset(n) + got, mapped);
    read_ahead_.fetch_next(next, mapped);
    return read_ahead_.slot(n);
}

// Each call counts as a miss, and the eighth loads the whole file if it fits.
const std::uint8_t* DataFile::whole_file_slot(std::uint32_t n) {
    if (!automatic_caches_ || !whole_file_.note_miss()) return nullptr;
    Fcb c{fcb_};
    const std::uint16_t length = c.record_length();
    if (!whole_file_.reserve(rt_.memory, length, c.record_count())) {
        // Forgetting also sets the misses back to 0, so a file that does not fit is tried again
        // only after another eight.
        whole_file_.forget();
        return nullptr;
    }
    ++slot_reads_;
    const std::size_t got = read_slots(1, c.record_count(), whole_file_.bytes());
    // Only complete slots are held; hold also cuts the buffer down to them.
    whole_file_.hold(static_cast<std::uint32_t>(got / length));
    return whole_file_.slot(n);
}

}  // namespace velmora::files
