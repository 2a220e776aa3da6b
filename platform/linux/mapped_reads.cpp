#include "platform/linux/mapped_reads.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/linux/mapping_guard.h"

namespace velmora::platform {

namespace {
// Address space only; a larger file is mapped this far.
constexpr std::uint64_t kMostMapped = sizeof(void*) >= 8 ? std::uint64_t{1} << 36 : 0;
// A read this close after the last one (or before it, going back) goes on in order.
constexpr std::uint64_t kInOrderGap = 64 * 1024;
// A run of reads in order lets go of its pages each time it is this far on.
constexpr std::uint64_t kPassBytes = 256 * 1024;
// What one fault maps of a file read at random: the page and those around it
// (Linux maps 64 KiB by default), all counted as the process's memory.
constexpr std::uint64_t kFaultSpan = 64 * 1024;
// Where the file's pages lie in large page-cache folios (a file written or
// read ahead in large pieces), one fault maps the whole folio, up to this.
constexpr std::uint64_t kLargestFolio = 2 * 1024 * 1024;
// What read_soon asks the processor to fetch of each read, at the most, in
// lines of this many bytes (or fewer: the line holding the last byte is asked for too).
constexpr std::uint64_t kFetchedBytes = 256;
constexpr std::uint64_t kLineBytes = 64;
// What read_soon asks the system to read around each read it finds out of
// memory, at the most: from the span of a fault on, twice as much each time
// it finds one. A long scan of a file out of memory soon has large reads
// under way; a look at a few records reads little more than their spans.
constexpr std::uint64_t kMostColdSpan = 2 * 1024 * 1024;
// read_soon calls that look at nothing, at the most, while the file stays in memory.
constexpr std::uint32_t kMostSkipped = 63;
// Growth past the mapping before it is made again: a page, or an eighth.
constexpr std::uint64_t kGrowthBytes = 4096;

std::uint64_t page_size() {
    static const auto size = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    return size;
}
std::uint64_t page_floor(std::uint64_t at) { return at & ~(page_size() - 1); }
std::uint64_t page_ceil(std::uint64_t at) { return page_floor(at + page_size() - 1); }
}  // namespace

MappedReads& MappedReads::operator=(MappedReads&& other) noexcept {
    if (this == &other) return *this;
    release();
    fd_ = std::exchange(other.fd_, -1);
    resident_limit_ = other.resident_limit_;
    given_up_ = other.given_up_;
    bytes_ = std::exchange(other.bytes_, nullptr);
    mapped_ = std::exchange(other.mapped_, 0);
    length_ = std::exchange(other.length_, 0);
    window_ = std::exchange(other.window_, mapping_guard::kNoWindow);
    known_end_ = other.known_end_;
    random_reads_ = other.random_reads_;
    tried_to_ = other.tried_to_;
    skipped_ = other.skipped_;
    backoff_ = other.backoff_;
    cold_span_ = other.cold_span_;
    last_begin_ = other.last_begin_;
    last_end_ = other.last_end_;
    run_low_ = other.run_low_;
    run_high_ = other.run_high_;
    return *this;
}

bool MappedReads::start(int fd, std::uint64_t resident_limit) {
    release();
    fd_ = fd;
    resident_limit_ = resident_limit;
    return map();
}

void MappedReads::release() {
    unmap();
    fd_ = -1;
    given_up_ = false;
    known_end_ = random_reads_ = tried_to_ = last_begin_ = last_end_ = run_low_ = run_high_ = 0;
    skipped_ = backoff_ = 0;
    cold_span_ = kFaultSpan;
}

bool MappedReads::map() {
    struct stat st{};
    if (given_up_ || kMostMapped == 0 || ::fstat(fd_, &st) != 0 || st.st_size <= 0) return false;
    const std::uint64_t size = std::min(static_cast<std::uint64_t>(st.st_size), kMostMapped);
    const auto length = static_cast<std::size_t>(page_ceil(size));
    void* p = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED) return false;
    const int window = mapping_guard::watch(p, length, false);
    if (window == mapping_guard::kNoWindow) {
        ::munmap(p, length);
        return false;
    }
    bytes_ = static_cast<const std::uint8_t*>(p);
    mapped_ = size;
    length_ = length;
    window_ = window;
    known_end_ = size;
    run_low_ = run_high_ = 0;
    return true;
}

void MappedReads::unmap() {
    if (bytes_ == nullptr) return;
    mapping_guard::unwatch(window_);
    ::munmap(const_cast<std::uint8_t*>(bytes_), length_);
    bytes_ = nullptr;
    mapped_ = 0;
    length_ = 0;
    window_ = mapping_guard::kNoWindow;
}

bool MappedReads::in_order(std::uint64_t offset, std::size_t size) const {
    if (offset >= last_end_) return offset - last_end_ <= kInOrderGap;
    return offset + size <= last_begin_ && last_begin_ - (offset + size) <= kInOrderGap;
}

bool MappedReads::read(std::uint64_t offset, void* buffer, std::size_t size) {
    if (bytes_ == nullptr || size == 0 || offset > mapped_ || size > mapped_ - offset) return false;
    if (size > kMostBytes && !resident()) return false;
    const bool ordered = in_order(offset, size);
    last_begin_ = offset;
    last_end_ = offset + size;
    // Random reads pay for their faults and their pages only where they come
    // back to the same pages: once there have been as many as the file has
    // spans a fault maps (a scan in key order, many lookups; not a few samples).
    if (!ordered && (mapped_ > resident_limit_ || ++random_reads_ <= mapped_ / kFaultSpan)) {
        end_run();
        return false;
    }
    std::memcpy(buffer, bytes_ + offset, size);
    // Past a cut the bytes copied are zeros: the system call tells the short
    // file. A page cut past its start faults (the guard marks the mapping);
    // the page where the cut falls reads as zeros from the cut to its end,
    // so only where every byte from the last one read to the end of that
    // page (or of its mapped part) is zero does the file's size tell whether
    // it still holds the bytes read.
    const std::uint64_t page_end = std::min(page_ceil(offset + size), mapped_);
    if (mapping_guard::cut(window_) || (zeros(offset + size - 1, page_end) && !reaches(offset + size))) {
        unmap();
        given_up_ = true;
        return false;
    }
    pass(offset, size, ordered);
    return true;
}

bool MappedReads::zeros(std::uint64_t from, std::uint64_t end) const {
    for (std::uint64_t at = from; at < end; ++at)
        if (bytes_[at] != 0) return false;
    return true;
}

bool MappedReads::reaches(std::uint64_t end) const {
    struct stat st{};
    return ::fstat(fd_, &st) == 0 && static_cast<std::uint64_t>(st.st_size) >= end;
}

void MappedReads::end_run() {
    // A file read at random keeps no pages: those the run's faults mapped,
    // as far as the largest folio around its ends, are let go of.
    if (run_high_ > run_low_ && mapped_ > resident_limit_) {
        const std::uint64_t low = run_low_ & ~(kLargestFolio - 1);
        const std::uint64_t high =
            std::min((run_high_ + kLargestFolio - 1) & ~(kLargestFolio - 1), page_ceil(mapped_));
        ::madvise(const_cast<std::uint8_t*>(bytes_) + low, static_cast<std::size_t>(high - low), MADV_DONTNEED);
    }
    run_low_ = run_high_ = 0;
}

void MappedReads::pass(std::uint64_t offset, std::size_t size, bool ordered) {
    if (resident()) return;
    const std::uint64_t low = page_floor(offset), high = page_ceil(offset + size);
    if (!ordered || run_high_ == 0) {
        run_low_ = low;
        run_high_ = high;
        return;
    }
    run_low_ = std::min(run_low_, low);
    run_high_ = std::max(run_high_, high);
    if (run_high_ - run_low_ < kPassBytes) return;
    auto* base = const_cast<std::uint8_t*>(bytes_);
    // Going on: the pages before this read are passed; going back, those after it.
    if (low > run_low_) {
        ::madvise(base + run_low_, static_cast<std::size_t>(low - run_low_), MADV_DONTNEED);
        run_low_ = low;
    } else if (run_high_ > high) {
        ::madvise(base + high, static_cast<std::size_t>(run_high_ - high), MADV_DONTNEED);
        run_high_ = high;
    }
}

void MappedReads::read_soon(const std::uint64_t* offsets, std::size_t count, std::size_t size) {
    if (bytes_ == nullptr || count == 0) return;
    // Random reads come from the mapping: the processor fetches the lines of
    // each read (its first ones, for a long read) while the reads before
    // them go on.
    if (random_reads_ > mapped_ / kFaultSpan && mapped_ <= resident_limit_)
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t end = std::min({offsets[i] + size, offsets[i] + kFetchedBytes, mapped_});
            for (std::uint64_t at = offsets[i]; at < end; at += kLineBytes) __builtin_prefetch(bytes_ + at);
            if (offsets[i] < end) __builtin_prefetch(bytes_ + end - 1);
        }
    if (skipped_ > 0) {
        --skipped_;
        return;
    }
    auto* base = const_cast<std::uint8_t*>(bytes_);
    const std::uint64_t first = page_floor(offsets[0]);
    unsigned char in_memory = 1;
    if (first >= mapped_ || ::mincore(base + first, static_cast<std::size_t>(page_size()), &in_memory) != 0 ||
        (in_memory & 1) != 0) {
        backoff_ = std::min<std::uint32_t>(backoff_ * 2 + 1, kMostSkipped);
        skipped_ = backoff_;
        return;
    }
    backoff_ = 0;
    const std::uint64_t span = cold_span_;
    cold_span_ = std::min(cold_span_ * 2, kMostColdSpan);
    const std::uint64_t end = page_ceil(mapped_);
    for (std::size_t i = 0; i < count; ++i) {
        if (offsets[i] >= mapped_) continue;
        const std::uint64_t low = offsets[i] & ~(span - 1);
        ::madvise(base + low, static_cast<std::size_t>(std::min(low + span, end) - low), MADV_WILLNEED);
    }
}

void MappedReads::read_to(std::uint64_t end) {
    if (!active() || given_up_ || end <= known_end_) return;
    known_end_ = end;
    // Measured from the mapping, or from the end at the last try that failed.
    const std::uint64_t from = std::max(mapped_, tried_to_);
    if (known_end_ - from < std::max(kGrowthBytes, from / 8)) return;
    tried_to_ = known_end_;
    unmap();
    map();
}

void MappedReads::cut_to(std::uint64_t bytes) {
    mapped_ = std::min(mapped_, bytes);
    known_end_ = std::min(known_end_, bytes);
}

}  // namespace velmora::platform
