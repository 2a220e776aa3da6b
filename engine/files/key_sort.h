#pragma once
#include <cstdint>
#include <cstddef>
#include <climits>
#include <functional>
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
    // ceiling_bytes: how much the in-memory buffer may hold.
    KeySort(platform::FileSystem& files, std::string run_path, std::size_t entry_size, std::size_t ceiling_bytes);
    ~KeySort();
    KeySort(const KeySort&) = delete;
    KeySort& operator=(const KeySort&) = delete;

    // 0 or a DOS error (of the run file).
    int add(const std::uint8_t* entry);
    // Reading the entries back in order: start() once, then next() until it
    // yields nullptr. Both return 0 or a DOS error.
    int start();
    int next(const std::uint8_t*& entry);
    // Calls visit for every entry in order; returns 0 or a DOS error.
    int drain(const std::function<int(const std::uint8_t*)>& visit);
    // Closes and deletes the run file, if there is one. Always safe to call.
    void discard_runs();

    std::uint64_t count() const { return count_; }
    std::size_t runs() const { return runs_.size(); }
    bool spilled() const { return !runs_.empty(); }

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
    };
    int spill();
    void sort_buffer();
    int refill(Reader& r);
    const std::uint8_t* head(std::size_t i) const { return readers_[i].block.data() + readers_[i].at * entry_size_; }
    void heap_push(std::size_t i);
    std::size_t heap_pop();

    platform::FileSystem& files_;
    std::string run_path_;
    std::size_t entry_size_;
    std::size_t capacity_entries_;
    std::vector<std::uint8_t> buffer_;
    std::vector<Run> runs_;
    platform::Handle run_file_ = platform::kNoHandle;
    std::uint64_t run_bytes_ = 0;
    std::uint64_t count_ = 0;
    // Reading back.
    std::vector<Reader> readers_;
    std::vector<std::size_t> heap_;
    std::size_t buffer_at_ = 0;
    std::size_t pending_ = SIZE_MAX;  // reader whose head was handed out last
};

}  // namespace velmora::files
