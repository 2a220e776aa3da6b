/*
 * Sorts fixed-size entries that may outgrow memory: they are packed into a buffer, and each full
 * buffer is sorted through an index and written out as a run. start() ends the adding phase;
 * take() then copies from the sorted buffer when nothing was written, or merges the runs through a
 * tree of losers. gather() serves both the run writes and the in-memory reads, moving order_at_
 * along. The sort and the merge both settle order on a 16-byte prefix first and on the whole entry
 * after it, so both ways give the same sequence.
 */
#include "engine/files/key_sort.h"

#include <algorithm>
#include <cstring>

#include "engine/frame/bytes.h"

namespace velmora::files {

// The record number is little-endian, so it cannot join the memcmp: 256 is stored as 00 01 00 00
// and would come before 2, stored as 02 00 00 00. It is compared as a number, and only between
// equal values.
bool entry_less(const std::uint8_t* a, const std::uint8_t* b, std::size_t entry_size) {
    const int c = std::memcmp(a + 4, b + 4, entry_size - 4);
    if (c != 0) return c < 0;
    return frame::get32(a) < frame::get32(b);
}

// Room for one entry is granted even when the ceiling is smaller than that; a ceiling of 1000 with
// 24-byte entries gives 41. The division needs a nonzero entry_size.
KeySort::KeySort(platform::FileSystem& files, std::string run_path, std::size_t entry_size, std::size_t ceiling_bytes,
                 std::uint64_t expected)
    : files_(files),
      run_path_(std::move(run_path)),
      entry_size_(entry_size),
      capacity_entries_(std::max<std::size_t>(1, ceiling_bytes / entry_size)) {
    if (expected > 0) {
        buffer_entries_ = static_cast<std::size_t>(std::min<std::uint64_t>(capacity_entries_, expected));
        buffer_.reset(new std::uint8_t[buffer_entries_ * entry_size_]);
    }
}

KeySort::~KeySort() { discard_runs(); }

void KeySort::discard_runs() {
    // Resetting the handle lets a second call, such as the destructor's, leave the file alone.
    if (run_file_ != platform::kNoHandle) {
        files_.close(run_file_);
        run_file_ = platform::kNoHandle;
        files_.remove(run_path_);
    }
    runs_.clear();
}

namespace {

constexpr std::size_t kBlockEntries = 1024;   // read at a time from each run
constexpr std::size_t kWriteBytes = 64 * 1024;  // written at a time to the run file
constexpr std::size_t kPrefixBytes = 16;

// The first 16 bytes of an entry's key value as two big-endian numbers
// (zeros past a shorter key).
void prefix_of(const std::uint8_t* entry, std::size_t key_length, std::uint64_t& high, std::uint64_t& low) {
    std::uint8_t p[kPrefixBytes] = {};
    std::memcpy(p, entry + 4, std::min(kPrefixBytes, key_length));
    std::uint64_t h, l;
    std::memcpy(&h, p, 8);
    std::memcpy(&l, p + 8, 8);
    // The swap turns a little-endian load into the big-endian number, so bytes 01 02 .. 08 become
    // 0x0102..08 and integer order equals byte order.
    high = __builtin_bswap64(h);
    low = __builtin_bswap64(l);
}

using Item = KeySort::Item;

unsigned digit(const Item& item, unsigned d) {
    // Digit 0 is the top byte of high and digit 8 the top byte of low; digit 9 shifts low right by
    // 48.
    return static_cast<unsigned>((d < 8 ? item.high >> (56 - 8 * d) : item.low >> (56 - 8 * (d - 8))) & 0xFF);
}

// Most significant digit first radix sort of the items by their prefix
// bytes; small ranges and equal prefixes go to a comparison sort that
// settles ties on the whole entry.
struct PrefixSort {
    const std::uint8_t* base;
    std::size_t entry_size;

    bool less(const Item& x, const Item& y) const {
        if (x.high != y.high) return x.high < y.high;
        if (x.low != y.low) return x.low < y.low;
        return entry_less(base + std::size_t{x.index} * entry_size, base + std::size_t{y.index} * entry_size,
                          entry_size);
    }

    // Sorts a[0..n) on digits d and beyond, in place (each item swapped
    // straight into its digit's range).
    void sort(Item* a, std::size_t n, unsigned d) const {
        constexpr std::size_t kSmall = 64;
        for (;;) {
            // Must come before any digit() call: at d == 16 the prefix is used up, and only less()
            // can still tell the items apart.
            if (n <= kSmall || d == kPrefixBytes) {
                std::sort(a, a + n, [this](const Item& x, const Item& y) { return less(x, y); });
                return;
            }
            std::size_t count[256] = {};
            for (std::size_t i = 0; i < n; ++i) ++count[digit(a[i], d)];
            if (count[digit(a[0], d)] == n) {  // one digit throughout: the next one
                ++d;
                continue;
            }
            std::size_t next[256], end[256];
            std::size_t sum = 0;
            for (int b = 0; b < 256; ++b) {
                next[b] = sum;
                sum += count[b];
                end[b] = sum;
            }
            for (unsigned b = 0; b < 256; ++b) {
                // The item at next[b] is lifted out; each swap drops the held item into the next
                // open place of its own range and picks up the one there, until an item of digit b
                // fills the gap. Ranges below b are already complete.
                while (next[b] < end[b]) {
                    Item x = a[next[b]];
                    for (unsigned db = digit(x, d); db != b; db = digit(x, d)) std::swap(x, a[next[db]++]);
                    a[next[b]++] = x;
                }
            }
            std::size_t from = 0;
            for (int b = 0; b < 256; ++b) {
                // Items of one range agree on digits up to d, so only later ones matter. Since d
                // grows with each call, recursion is at most 16 deep.
                if (count[b] > 1) sort(a + from, count[b], d + 1);
                from += count[b];
            }
            return;
        }
    }
};

}  // namespace

void KeySort::sort_buffer() {
    const std::size_t n = used_ / entry_size_;
    order_.resize(n);
    const std::uint8_t* base = buffer_.get();
    const std::size_t key = entry_size_ - 4;
    for (std::size_t i = 0; i < n; ++i) {
        prefix_of(base + i * entry_size_, key, order_[i].high, order_[i].low);
        // Only these small items move while sorting; the entry stays where it is in buffer_ and is
        // found again by index.
        order_[i].index = static_cast<std::uint32_t>(i);
    }
    if (n > 1) PrefixSort{base, entry_size_}.sort(order_.data(), n, 0);
    order_at_ = 0;
}

int KeySort::spill() {
    if (used_ == 0) return 0;
    if (run_file_ == platform::kNoHandle) {
        const int error = files_.create_own(run_path_, run_file_);
        if (error) return error;
    }
    sort_buffer();
    const std::size_t n = order_.size();
    // Writes hold whole entries: with 24 bytes each, 2730 fit and a write is 65520 bytes. An entry
    // larger than the block still goes out singly.
    const std::size_t per_write = std::max<std::size_t>(1, kWriteBytes / entry_size_);
    std::vector<std::uint8_t> out(std::min(n, per_write) * entry_size_);
    std::uint64_t offset = run_bytes_;
    for (std::size_t done = 0; done < n;) {
        const std::size_t taken = gather(out.data(), std::min(per_write, n - done));
        const std::size_t bytes = taken * entry_size_;
        std::size_t written = 0;
        int error = files_.write_at(run_file_, offset, out.data(), bytes, written);
        if (!error && written != bytes) error = platform::dos::kDiskFull;
        if (error) return error;
        offset += bytes;
        done += taken;
    }
    // The run is recorded once all of it is written. On an earlier error run_bytes_ and used_ are
    // unchanged, so the entries still count as being in the buffer.
    runs_.push_back(Run{run_bytes_, n});
    run_bytes_ = offset;
    used_ = 0;
    order_.clear();
    return 0;
}

std::uint8_t* KeySort::room(int& error) {
    error = 0;
    // Also true before the first allocation, when both sides are 0. The buffer doubles up to the
    // ceiling, for example 1024, 2048, then 3000 when 3000 entries are allowed; only a full buffer
    // at the ceiling is spilled. Growing moves the buffer, so an earlier pointer from here must
    // not be kept.
    if (used_ == buffer_entries_ * entry_size_) {
        if (buffer_entries_ < capacity_entries_) {
            const std::size_t grown = std::min(capacity_entries_, std::max<std::size_t>(1024, buffer_entries_ * 2));
            std::unique_ptr<std::uint8_t[]> bigger(new std::uint8_t[grown * entry_size_]);
            if (used_) std::memcpy(bigger.get(), buffer_.get(), used_);
            buffer_ = std::move(bigger);
            buffer_entries_ = grown;
        } else if ((error = spill()) != 0) {
            return nullptr;
        }
    }
    return buffer_.get() + used_;
}

int KeySort::add(const std::uint8_t* entry) {
    int error = 0;
    std::uint8_t* to = room(error);
    if (to == nullptr) return error;
    std::memcpy(to, entry, entry_size_);
    keep();
    return 0;
}

int KeySort::refill(Reader& r) {
    // A run of 2500 entries comes in blocks of 1024, 1024 and 452; the next call finds nothing
    // left and sets held to 0, which marks the run as exhausted.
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
    if (!error) load_prefix(r);
    return error;
}

void KeySort::load_prefix(Reader& r) const {
    prefix_of(r.block.data() + r.at * entry_size_, entry_size_ - 4, r.high, r.low);
}

bool KeySort::beats(std::size_t x, std::size_t y) const {
    const Reader& a = readers_[x];
    const Reader& b = readers_[y];
    // Checked before the prefixes, because an exhausted run has no head to compare and its high
    // and low are stale.
    if (a.held == 0) return false;
    if (b.held == 0) return true;
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    return entry_less(head(x), head(y), entry_size_);
}

std::size_t KeySort::tree_winner(std::size_t node) {
    const std::size_t runs = readers_.size();
    // Node numbers from runs upward are the leaves. With 3 runs, node 1 plays node 2 against run 0
    // (node 3), and node 2 plays run 1 (node 4) against run 2 (node 5).
    if (node >= runs) return node - runs;
    const std::size_t left = tree_winner(2 * node), right = tree_winner(2 * node + 1);
    const bool left_wins = beats(left, right);
    tree_[node] = left_wins ? right : left;
    return left_wins ? left : right;
}

int KeySort::start() {
    tree_.clear();
    if (runs_.empty()) {
        sort_buffer();
        return 0;
    }
    // The buffer becomes the last run; the runs are merged a block at a time.
    if (const int e = spill()) return e;
    // The last entries are in the run file by now, so the buffer and the index are given back
    // before the readers allocate their blocks.
    buffer_.reset();
    buffer_entries_ = 0;
    std::vector<Item>().swap(order_);
    readers_.assign(runs_.size(), Reader{});
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        readers_[i].run = runs_[i];
        if (const int e = refill(readers_[i])) return e;
    }
    tree_.assign(runs_.size(), 0);
    tree_[0] = tree_winner(1);
    return 0;
}

std::size_t KeySort::gather(std::uint8_t* out, std::size_t n) {
    const std::uint8_t* base = buffer_.get();
    n = std::min(n, order_.size() - order_at_);
    for (std::size_t k = 0; k < n; ++k, ++order_at_) {
        // Sorted neighbours lie scattered over the buffer, so the entry eight places ahead is
        // requested early.
        if (order_at_ + 8 < order_.size())
            __builtin_prefetch(base + std::size_t{order_[order_at_ + 8].index} * entry_size_);
        std::memcpy(out + k * entry_size_, base + std::size_t{order_[order_at_].index} * entry_size_, entry_size_);
    }
    return n;
}

int KeySort::take(std::uint8_t* out, std::size_t n, std::size_t& taken) {
    taken = 0;
    if (runs_.empty()) {
        taken = gather(out, n);
        return 0;
    }
    const std::size_t runs = readers_.size();
    while (taken < n) {
        std::size_t winner = tree_[0];
        Reader& r = readers_[winner];
        // An exhausted run loses to one that still has entries, so it can win only when none has
        // any.
        if (r.held == 0) break;  // every run is empty
        std::memcpy(out + taken * entry_size_, head(winner), entry_size_);
        ++taken;
        // The head was copied out first because refill() overwrites the block. On a read error
        // taken already includes that entry.
        if (++r.at == r.held) {
            if (const int e = refill(r)) return e;
        } else {
            load_prefix(r);
        }
        // Replays only the path from the winner's leaf to the root: with 3 runs, run 2 meets nodes
        // 2 and 1. The stored loser takes over wherever it beats the climbing run, which stays
        // behind as the new loser.
        for (std::size_t node = (winner + runs) / 2; node > 0; node /= 2)
            if (beats(tree_[node], winner)) std::swap(tree_[node], winner);
        tree_[0] = winner;
    }
    return 0;
}

}  // namespace velmora::files
