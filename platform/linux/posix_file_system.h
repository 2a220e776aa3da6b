#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/linux/mapped_reads.h"
#include "platform/linux/open_rules.h"

namespace velmora::platform {

// Maps an errno value to the DOS error number the engine reports.
int dos_error_from_errno(int error);

// The directory velmora keeps its record files, error dump and default
// printout in: velmora_dir (the value of $VELMORA_DIR) made absolute when it
// is set and not empty, else the working directory; with a trailing '/'.
std::string files_directory(const char* velmora_dir);
// The same for the process's own $VELMORA_DIR.
std::string files_directory();
// "" when $VELMORA_DIR is unset, empty or names a directory; else what is wrong.
std::string files_directory_problem();

// Files on Linux. The "current directory" is fixed at construction (the
// process's working directory by default), so tests can point it anywhere.
class PosixFileSystem final : public FileSystem {
public:
    PosixFileSystem();
    explicit PosixFileSystem(std::string directory);
    ~PosixFileSystem() override;

    int open(const std::string& path, OpenMode mode, Handle& out) override;
    int create(const std::string& path, Handle& out) override;
    int open_own(const std::string& path, OpenMode mode, Handle& out) override;
    int create_own(const std::string& path, Handle& out) override;
    int open_destination(const std::string& path, bool append, Handle& out) override;
    int read(Handle h, void* buffer, std::size_t size, std::size_t& got) override;
    int write(Handle h, const void* buffer, std::size_t size, std::size_t& written) override;
    int seek(Handle h, std::int64_t offset, SeekFrom from, std::uint64_t& position) override;
    int read_at(Handle h, std::uint64_t offset, void* buffer, std::size_t size, std::size_t& got) override;
    int write_at(Handle h, std::uint64_t offset, const void* buffer, std::size_t size,
                 std::size_t& written) override;
    void map_reads(Handle h, std::uint64_t resident_limit) override;
    void read_soon(Handle h, const std::uint64_t* offsets, std::size_t count, std::size_t size) override;
    const std::uint8_t* fetch_address(Handle h, std::uint64_t offset, std::uint64_t& bytes) override;
    void read_through_writes(Handle h, bool on) override;
    int close(Handle h) override;
    int flush(Handle h) override;
    int size(Handle h, std::uint64_t& bytes) override;
    int set_size(Handle h, std::uint64_t bytes) override;
    int remove(const std::string& path) override;
    int rename(const std::string& from, const std::string& to) override;
    bool exists(const std::string& path) override;
    std::string current_directory() override;
    std::string canonical(const std::string& path) override;
    // posix_change_lock.cpp
    int lock_changes(Handle h, ChangeLock kind) override;
    int unlock_changes(Handle h) override;
    int last_error() const override { return last_error_; }
    std::string last_error_text() const override { return last_text_; }
    int extended_error() const override { return extended_error_; }
    std::string last_error_path() const override { return last_path_; }
    // Whether reads of the file are served from a mapping now, and how many
    // reads have been (for tests and benchmarks).
    bool reads_mapped(Handle h) const;
    std::uint64_t mapped_read_count() const { return mapped_read_count_; }

private:
    int fail(int error);
    // A refusal of open_file: its reason in place of the system's words.
    int fail(const OpenResult& refusal, const std::string& full);
    int open_with(const std::string& path, OpenMode mode, LinkRule rule, Handle& out);
    int create_with(const std::string& path, LinkRule rule, Handle& out);
    // A device failure (read-only file system, I/O error) put to the handler:
    // true when the user chose Retry.
    bool retry_after(int error, bool writing);
    // Whether a failed call is made again: after an interruption (EINTR),
    // or a device failure the user retries.
    bool call_again(int error, bool writing);
    // Moves `size` bytes through `step` (one read or write of the bytes from
    // `done` on, returning its count or -1), calling again as call_again
    // says; a call that moves nothing ends it short.
    template <class Step>
    int transfer(std::size_t size, std::size_t& done, bool writing, Step step);
    std::string resolve(const std::string& path) const;
    // Refuses the second process that wants the file (DOS's sharing refusal).
    int sharing_refusal();
    void sync_directory_of(const std::string& full);

    // A file held exclusively for writing is mapped shared (its first 4 GiB)
    // once it has taken a few small writes inside it: from then on such a
    // write (a data file's header and rewritten slots, a key file's nodes) is
    // a copy into the page cache instead of a system call. The pages are the
    // kernel's either way, so a stopped process loses nothing more, and a
    // flush syncs them with the rest. Writes past the end grow the file by a
    // system call; reads go through this mapping only where asked for
    // (read_through_writes; map_reads has its own, read-only, whose pages it
    // lets go of). A handle held briefly (a key
    // build) is never mapped. A file cut under the mapping by another program
    // is caught by the mapping guard: that write and every one after it are
    // system calls.
    struct HeldFile {
        bool held = false;
        std::uint8_t* bytes = nullptr;  // the mapping, once made
        std::uint64_t file_size = 0;    // at least: the file only grows through this handle
        std::uint32_t small_writes = 0;
        bool reads = false;  // small reads may come from the mapping
        int window = -1;  // the mapping's place in the mapping guard
    };
    void hold(Handle h, std::uint64_t file_size);
    void release(Handle h);
    HeldFile* held_file(Handle h);
    void map(Handle h, HeldFile& file);
    void unmap(HeldFile& file);

    std::string directory_;
    std::vector<HeldFile> held_;  // by handle
    std::vector<MappedReads> read_maps_;  // by handle
    std::uint64_t mapped_read_count_ = 0;
    int last_error_ = 0;
    int extended_error_ = 0;
    std::string last_text_;
    std::string last_path_;
};

}  // namespace velmora::platform
