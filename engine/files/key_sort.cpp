#include "engine/files/key_sort.h"

#include <algorithm>
#include <cstring>

#include "engine/frame/bytes.h"

namespace velmora::files {

bool entry_less(const std::uint8_t* a, const std::uint8_t* b, std::size_t entry_size) {
    const int c = std::memcmp(a + 4, b + 4, entry_size - 4);
    if (c != 0) return c < 0;
    return frame::get32(a) < frame::get32(b);
}

KeySort::KeySort(platform::FileSystem& files, std::string run_path, std::size_t entry_size, std::size_t ceiling_bytes)
    : files_(files),
      run_path_(std::move(run_path)),
      entry_size_(entry_size),
      capacity_entries_(std::max<std::size_t>(1, ceiling_bytes / entry_size)) {}

KeySort::~KeySort() { discard_runs(); }

void KeySort::discard_runs() {
    if (run_file_ != platform::kNoHandle) {
        files_.close(run_file_);
        run_file_ = platform::kNoHandle;
        files_.remove(run_path_);
    }
    runs_.clear();
}

namespace {
std::uint64_t big_endian64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return v;
}
}  // namespace

// Sorts by the first 16 bytes of the key value held as two integers beside
// each entry's index, so that most comparisons are two integer compares; only
// equal prefixes compare the rest and the record number. The entries are
// then put in that order in place, cycle by cycle, with one spare entry.
void KeySort::sort_buffer() {
    const std::size_t n = buffer_.size() / entry_size_;
    if (n < 2) return;
    struct Item {
        std::uint64_t high, low;
        std::uint32_t index;
    };
    const std::size_t es = entry_size_;
    const std::size_t key = es - 4;
    std::uint8_t* base = buffer_.data();
    std::vector<Item> items(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t prefix[16] = {};
        std::memcpy(prefix, base + i * es + 4, std::min<std::size_t>(16, key));
        items[i] = {big_endian64(prefix), big_endian64(prefix + 8), static_cast<std::uint32_t>(i)};
    }
    std::sort(items.begin(), items.end(), [base, es](const Item& x, const Item& y) {
        if (x.high != y.high) return x.high < y.high;
        if (x.low != y.low) return x.low < y.low;
        return entry_less(base + x.index * es, base + y.index * es, es);
    });
    std::vector<std::uint8_t> spare(es);
    for (std::size_t start = 0; start < n; ++start) {
        if (items[start].index == start) continue;
        std::memcpy(spare.data(), base + start * es, es);
        std::size_t at = start;
        while (items[at].index != start) {
            const std::size_t from = items[at].index;
            std::memcpy(base + at * es, base + from * es, es);
            items[at].index = static_cast<std::uint32_t>(at);
            at = from;
        }
        std::memcpy(base + at * es, spare.data(), es);
        items[at].index = static_cast<std::uint32_t>(at);
    }
}

int KeySort::spill() {
    if (buffer_.empty()) return 0;
    if (run_file_ == platform::kNoHandle) {
        const int error = files_.create(run_path_, run_file_);
        if (error) return error;
    }
    sort_buffer();
    std::size_t written = 0;
    int error = files_.write_at(run_file_, run_bytes_, buffer_.data(), buffer_.size(), written);
    if (!error && written != buffer_.size()) error = platform::dos::kDiskFull;
    if (error) return error;
    runs_.push_back(Run{run_bytes_, buffer_.size() / entry_size_});
    run_bytes_ += buffer_.size();
    buffer_.clear();
    return 0;
}

int KeySort::add(const std::uint8_t* entry) {
    if (buffer_.size() / entry_size_ >= capacity_entries_) {
        const int error = spill();
        if (error) return error;
    }
    buffer_.insert(buffer_.end(), entry, entry + entry_size_);
    ++count_;
    return 0;
}

namespace {
constexpr std::size_t kBlockEntries = 1024;
}  // namespace

int KeySort::refill(Reader& r) {
    const std::uint64_t n = std::min<std::uint64_t>(kBlockEntries, r.run.left);
    r.block.resize(static_cast<std::size_t>(n) * entry_size_);
    r.at = 0;
    r.held = static_cast<std::size_t>(n);
    if (n == 0) return 0;
    std::size_t got = 0;
    int error = files_.read_at(run_file_, r.run.offset, r.block.data(), r.block.size(), got);
    if (!error && got != r.block.size()) error = platform::dos::kReadFault;
    r.run.offset += r.block.size();
    r.run.left -= n;
    return error;
}

// A min-heap of reader indexes by their head entries.
void KeySort::heap_push(std::size_t i) {
    heap_.push_back(i);
    auto greater = [this](std::size_t x, std::size_t y) { return entry_less(head(y), head(x), entry_size_); };
    std::push_heap(heap_.begin(), heap_.end(), greater);
}

std::size_t KeySort::heap_pop() {
    auto greater = [this](std::size_t x, std::size_t y) { return entry_less(head(y), head(x), entry_size_); };
    std::pop_heap(heap_.begin(), heap_.end(), greater);
    const std::size_t i = heap_.back();
    heap_.pop_back();
    return i;
}

int KeySort::start() {
    buffer_at_ = 0;
    pending_ = SIZE_MAX;
    heap_.clear();
    if (runs_.empty()) {
        sort_buffer();
        return 0;
    }
    // The buffer becomes the last run; the runs are merged a block at a time.
    if (const int e = spill()) return e;
    readers_.assign(runs_.size(), Reader{});
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        readers_[i].run = runs_[i];
        if (const int e = refill(readers_[i])) return e;
        if (readers_[i].held) heap_push(i);
    }
    return 0;
}

int KeySort::next(const std::uint8_t*& entry) {
    entry = nullptr;
    if (runs_.empty()) {
        if (buffer_at_ < buffer_.size()) {
            entry = buffer_.data() + buffer_at_;
            buffer_at_ += entry_size_;
        }
        return 0;
    }
    // Advance the reader whose entry was handed out last (its block stays
    // valid until now).
    if (pending_ != SIZE_MAX) {
        Reader& r = readers_[pending_];
        if (++r.at == r.held) {
            if (const int e = refill(r)) return e;
        }
        if (r.at < r.held) heap_push(pending_);
        pending_ = SIZE_MAX;
    }
    if (heap_.empty()) return 0;
    pending_ = heap_pop();
    entry = head(pending_);
    return 0;
}

int KeySort::drain(const std::function<int(const std::uint8_t*)>& visit) {
    if (const int e = start()) return e;
    for (;;) {
        const std::uint8_t* entry = nullptr;
        if (const int e = next(entry)) return e;
        if (entry == nullptr) return 0;
        if (const int e = visit(entry)) return e;
    }
}

}  // namespace velmora::files
