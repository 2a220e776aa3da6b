#pragma once
#include <cstdint>
#include <cstddef>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace velmora::files {

// Orders two sort entries (4-byte little-endian record number, then the key
// value): by value bytes, then by record number.
bool entry_less(const std::uint8_t* a, const std::uint8_t* b, std::size_t entry_size);

// The sort of a key build: entries collect in memory up to a ceiling; when
// the buffer is full it is sorted and appended to the run file as one run.
// The entries then come back in order, from memory or by merging the runs.
class KeySort {
public:
    // ceiling_bytes: how much the in-memory buffer may hold; expected: how
    // many entries are likely to come (the buffer is sized for them once).
    KeySort(platform::FileSystem& files, std::string run_path, std::size_t entry_size, std::size_t ceiling_bytes,
            std::uint64_t expected = 0);
    ~KeySort();
    KeySort(const KeySort&) = delete;
    KeySort& operator=(const KeySort&) = delete;

    // 0 or a DOS error (of the run file).
    int add(const std::uint8_t* entry);
    // Room for the next entry, written in place and counted by keep();
    // nullptr with error set when a full buffer could not be spilled.
    std::uint8_t* room(int& error);
    void keep() {
        used_ += entry_size_;
        ++count_;
    }
    // Reading the entries back in order: start() once, then take() until
    // every entry was taken. Both return 0 or a DOS error.
    int start();
    // Copies the next n entries, back to back, to out (fewer at the end:
    // taken says how many).
    int take(std::uint8_t* out, std::size_t n, std::size_t& taken);
    // Closes and deletes the run file, if there is one. Always safe to call.
    void discard_runs();

    std::uint64_t count() const { return count_; }
    std::size_t runs() const { return runs_.size(); }
    bool spilled() const { return !runs_.empty(); }

    // An entry's place in the sorted order: the first 16 key bytes as two
    // numbers, so that most comparisons are two integer compares.
    struct Item {
        std::uint64_t high, low;
        std::uint32_t index;
    };

private:
    struct Run {
        std::uint64_t offset;
        std::uint64_t left;
    };
    struct Reader {
        Run run;
        std::vector<std::uint8_t> block;
        std::size_t at = 0;
        std::size_t held = 0;
        std::uint64_t high = 0, low = 0;  // the head entry's prefix
    };
    int spill();
    void sort_buffer();
    // Copies the next n entries of the sorted buffer to out; returns how many.
    std::size_t gather(std::uint8_t* out, std::size_t n);
    int refill(Reader& r);
    const std::uint8_t* head(std::size_t i) const { return readers_[i].block.data() + readers_[i].at * entry_size_; }
    void load_prefix(Reader& r) const;
    // Whether run x's head comes before run y's; an empty run comes last.
    bool beats(std::size_t x, std::size_t y) const;
    std::size_t tree_winner(std::size_t node);

    platform::FileSystem& files_;
    std::string run_path_;
    std::size_t entry_size_;
    std::size_t capacity_entries_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t buffer_entries_ = 0;  // room allocated
    std::size_t used_ = 0;            // bytes of buffer_ in use
    std::vector<Item> order_;         // the buffer's entries, sorted
    std::vector<Run> runs_;
    platform::Handle run_file_ = platform::kNoHandle;
    std::uint64_t run_bytes_ = 0;
    std::uint64_t count_ = 0;
    // Reading back.
    std::vector<Reader> readers_;
    // A tree of losers over the runs: node 0 holds the run whose head comes
    // next, nodes 1 .. runs - 1 the loser of each match, run i plays at
    // node runs + i; after a run's head is taken only its path is replayed.
    std::vector<std::size_t> tree_;
    std::size_t order_at_ = 0;
};

}  // namespace velmora::files
