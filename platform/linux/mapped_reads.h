#pragma once
#include <cstddef>
#include <cstdint>

namespace velmora::platform {

// Small positioned reads of one open file served from a read-only shared
// mapping of it: the kernel's own pages of the file, so whatever is written
// to the file, through a system call or another mapping, shows at once. The
// mapping reaches as far as the file did when it was made and no read goes
// past that; reads beyond it stay system calls until the file has grown
// enough to map it again. A fault maps the pages around the one read, all
// counted as the process's memory, so random reads use the mapping only once
// they are many for the file's size (where they come back to the same pages)
// and only while the file is at most the resident limit: their pages stay
// mapped. A run of reads in order through a larger file lets go of the
// pages it has passed each time it has gone a stretch further; a file within
// the limit keeps every page mapped. A file cut shorter under
// the mapping (by another program) is caught by the mapping guard: the read
// that found it, and every read after, is left to system calls.
class MappedReads {
public:
    // Larger reads (the read-ahead window, BUFFER's and BUILD's batches) of a
    // file beyond the resident limit stay system calls: one call copying
    // many slots costs no more than the faults and page-table work of the
    // mapping, and keeps the pages out of the process's memory. Within the
    // limit they come from the mapping, whose pages stay: after the first
    // pass they cost neither faults nor calls.
    static constexpr std::size_t kMostBytes = 4096;

    MappedReads() = default;
    ~MappedReads() { release(); }
    MappedReads(const MappedReads&) = delete;
    MappedReads& operator=(const MappedReads&) = delete;
    MappedReads(MappedReads&& other) noexcept { *this = static_cast<MappedReads&&>(other); }
    MappedReads& operator=(MappedReads&& other) noexcept;

    // Maps the open file fd as far as it now reaches; false when it cannot be
    // mapped now (empty, a mapping refused, no place for its guard).
    bool start(int fd, std::uint64_t resident_limit);
    bool active() const { return fd_ >= 0; }
    bool mapped() const { return bytes_ != nullptr; }
    // Copies size bytes at offset into buffer; false when the caller must
    // read them with a system call.
    bool read(std::uint64_t offset, void* buffer, std::size_t size);
    // Reads of size bytes at these offsets are to come: where random reads
    // come from the mapping, the processor is asked to fetch them (the first
    // lines of long ones); where the first one's page is not in memory, a
    // span around each is asked for at once (the span of a fault at first,
    // twice as much at each look that finds a page out of memory). After a look that
    // found the page in memory the next few calls look at nothing (more of
    // them the longer the file stays in memory).
    void read_soon(const std::uint64_t* offsets, std::size_t count, std::size_t size);
    // The mapped bytes from offset on while the whole file stays mapped (its
    // pages kept), for fetching ahead only; nullptr otherwise.
    const std::uint8_t* fetch_address(std::uint64_t offset, std::uint64_t& bytes) const {
        if (bytes_ == nullptr || !resident() || offset >= mapped_) return nullptr;
        bytes = mapped_ - offset;
        return bytes_ + offset;
    }
    // A system call read up to end: a file that has grown well past the
    // mapping is mapped again.
    void read_to(std::uint64_t end);
    // The file was cut to bytes through this handle.
    void cut_to(std::uint64_t bytes);
    void release();

private:
    bool map();
    void unmap();
    // Whether the whole file may stay mapped: its pages are kept, and reads
    // of any size come from the mapping.
    bool resident() const { return mapped_ <= resident_limit_; }
    // Whether a read continues the reads before it in either direction.
    bool in_order(std::uint64_t offset, std::size_t size) const;
    // Whether the mapped bytes [from, end) are all zero.
    bool zeros(std::uint64_t from, std::uint64_t end) const;
    // Whether the file still reaches end.
    bool reaches(std::uint64_t end) const;
    // A read out of order ends the run of reads in order before it.
    void end_run();
    // Lets go of the pages the run of reads in order has passed.
    void pass(std::uint64_t offset, std::size_t size, bool in_order);

    int fd_ = -1;
    std::uint64_t resident_limit_ = 0;
    bool given_up_ = false;  // the file was cut under the mapping
    const std::uint8_t* bytes_ = nullptr;
    std::uint64_t mapped_ = 0;  // readable bytes from offset 0
    std::size_t length_ = 0;    // of the mapping, in whole pages
    int window_ = -1;           // its place in the mapping guard
    std::uint64_t known_end_ = 0;
    std::uint64_t random_reads_ = 0;  // reads not in order, mapped or not
    std::uint64_t tried_to_ = 0;      // the end known when mapping again was last tried
    std::uint32_t skipped_ = 0;       // read_soon calls left before the next look
    std::uint32_t backoff_ = 0;
    std::uint64_t cold_span_ = 64 * 1024;  // read around each read out of memory next (kFaultSpan on)
    std::uint64_t last_begin_ = 0;
    std::uint64_t last_end_ = 0;
    // The pages of the current run of reads in order still mapped.
    std::uint64_t run_low_ = 0;
    std::uint64_t run_high_ = 0;
};

}  // namespace velmora::platform
