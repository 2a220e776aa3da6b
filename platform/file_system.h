#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/device_failure.h"

namespace velmora::platform {

// DOS error numbers, the engine's language for file failures.
namespace dos {
inline constexpr int kOk = 0;
inline constexpr int kInvalidFunction = 1;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kInsufficientMemory = 8;
inline constexpr int kInvalidAccess = 12;
inline constexpr int kInvalidDrive = 15;
inline constexpr int kWriteProtect = 19;
inline constexpr int kNotReady = 21;
inline constexpr int kWriteFault = 29;
inline constexpr int kReadFault = 30;
inline constexpr int kGeneralFailure = 31;
inline constexpr int kSharingViolation = 32;
inline constexpr int kLockViolation = 33;
inline constexpr int kDiskFull = 39;  // "handle disk full"
inline constexpr int kFileExists = 80;
}  // namespace dos

using Handle = int;
inline constexpr Handle kNoHandle = -1;

enum class OpenMode : std::uint8_t {
    ReadWriteDenyWrite,  // the data and key files: one writer across processes
    ReadOnly,
    ReadWrite,
    ReadOnlyDenyWrite,   // read-only, and no other process may hold the file for writing
};

enum class SeekFrom : std::uint8_t { Start, Current, End };

// The lock around each change of a data file: the writer holds it
// exclusively for one change, readers hold it shared while they copy the
// file. It is apart from the whole-file hold of the open modes.
enum class ChangeLock : std::uint8_t { Shared, Exclusive };

// Files as the DOS file services offered them. Every call returns 0 or a
// DOS error number and remembers the last failure for the fatal report.
// Only regular files are opened: anything else is refused with access
// denied and its kind named in last_error_text ("X is a FIFO, not a regular
// file"); a link that leads nowhere is path not found ("X is a link to T,
// which does not exist").
class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual int open(const std::string& path, OpenMode mode, Handle& out) = 0;
    // Create or truncate; new files are private to the user (mode 0600).
    virtual int create(const std::string& path, Handle& out) = 0;
    // A file the engine names itself in the data directory (a key file, a
    // work file, the error log, the default printout): as open and create,
    // but written through a final symbolic link only when the link and the
    // file it leads to belong to the user running the program; otherwise
    // access denied, the link named in last_error_text. Reading follows
    // links as open does.
    virtual int open_own(const std::string& path, OpenMode mode, Handle& out) { return open(path, mode, out); }
    virtual int create_own(const std::string& path, Handle& out) { return create(path, out); }
    // A destination the user names (a report's output): created or emptied
    // as create does, or opened for appending at its end; a character device
    // (a printer port, /dev/null) is taken as it is, written and never
    // emptied or locked.
    virtual int open_destination(const std::string& path, bool append, Handle& out) {
        if (!append) return create(path, out);
        if (const int e = open(path, OpenMode::ReadWrite, out)) return e;
        std::uint64_t end = 0;
        if (const int e = seek(out, 0, SeekFrom::End, end)) {
            close(out);
            out = kNoHandle;
            return e;
        }
        return dos::kOk;
    }
    virtual int read(Handle h, void* buffer, std::size_t size, std::size_t& got) = 0;
    virtual int write(Handle h, const void* buffer, std::size_t size, std::size_t& written) = 0;
    virtual int seek(Handle h, std::int64_t offset, SeekFrom from, std::uint64_t& position) = 0;
    // Positioned reads and writes; they leave the file position alone where
    // the system allows it. Fewer bytes than asked are read only at the end.
    virtual int read_at(Handle h, std::uint64_t offset, void* buffer, std::size_t size, std::size_t& got) {
        std::uint64_t at = 0;
        if (const int e = seek(h, static_cast<std::int64_t>(offset), SeekFrom::Start, at)) return e;
        return read(h, buffer, size, got);
    }
    virtual int write_at(Handle h, std::uint64_t offset, const void* buffer, std::size_t size,
                         std::size_t& written) {
        std::uint64_t at = 0;
        if (const int e = seek(h, static_cast<std::int64_t>(offset), SeekFrom::Start, at)) return e;
        return write(h, buffer, size, written);
    }
    // Small positioned reads of an open file may from now on come from a
    // read-only shared mapping of it instead of a system call, where the
    // system can map it; every write to the file shows there at once, and a
    // read returns what read_at always does. Random reads use the mapping
    // once they are many for the file's size, and only while the file is at
    // most resident_limit bytes: the pages they read stay mapped (they count
    // as the process's memory). The pages a run of reads in order has passed
    // are let go. Without this call, or where the system maps nothing, reads
    // stay positioned reads.
    virtual void map_reads(Handle h, std::uint64_t resident_limit) {
        (void)h;
        (void)resident_limit;
    }
    // While on, small positioned reads of a file open for writing may come
    // from the shared mapping its small writes go through (once there is
    // one) instead of a system call. The pages read stay mapped and count as
    // the process's memory, like the pages written: for a file whose pages
    // are read to be written (a key file taking a run of changes).
    virtual void read_through_writes(Handle h, bool on) {
        (void)h;
        (void)on;
    }
    // Reads of size bytes at these offsets are to come soon (the records a
    // scan in key order meets next): where the file's pages there are not in memory, the
    // system may start reading them all now. Changes nothing a read returns.
    virtual void read_soon(Handle h, const std::uint64_t* offsets, std::size_t count, std::size_t size) {
        (void)h;
        (void)offsets;
        (void)count;
        (void)size;
    }
    // Where the bytes of an open file from offset on lie in memory, for the
    // processor to fetch ahead of the reads in order that come next: while a
    // mapping keeps the whole file's pages (map_reads, a file within its
    // resident limit), the address and the bytes mapped from there on; else
    // nullptr and 0. Only ever fetched ahead (a prefetch never faults), never
    // read through: a page the system no longer maps (a file cut shorter,
    // a mapping made again after growth) is simply not fetched.
    virtual const std::uint8_t* fetch_address(Handle h, std::uint64_t offset, std::uint64_t& bytes) {
        (void)h;
        (void)offset;
        bytes = 0;
        return nullptr;
    }
    virtual int close(Handle h) = 0;
    // Make every written byte durable.
    virtual int flush(Handle h) = 0;
    // The size of an open file in bytes.
    virtual int size(Handle h, std::uint64_t& bytes) = 0;
    // Cuts an open file to bytes, or lengthens it with zeros.
    virtual int set_size(Handle h, std::uint64_t bytes) {
        (void)h;
        (void)bytes;
        return dos::kInvalidFunction;
    }
    virtual int remove(const std::string& path) = 0;
    // Gives a file another name, replacing a file of that name in one step;
    // the directory entry is made durable before it returns.
    virtual int rename(const std::string& from, const std::string& to) {
        (void)from;
        (void)to;
        return dos::kInvalidFunction;
    }
    virtual bool exists(const std::string& path) = 0;
    // The current directory, as the OS spells it, with a trailing '/'.
    virtual std::string current_directory() = 0;
    // A canonical form of a path for comparing two names of one file.
    virtual std::string canonical(const std::string& path) = 0;
    // The last DOS error and the system's own words for it.
    virtual int last_error() const = 0;
    virtual std::string last_error_text() const = 0;
    // DOS's extended error for the last failure: 32 when an access denied
    // came from another process's hold on the file.
    virtual int extended_error() const { return last_error(); }
    // The file the last failing open or create named ("" when unknown).
    virtual std::string last_error_path() const { return ""; }

    // Takes the change lock of an open data file, waiting for the other
    // side; 0, or a DOS error where the system has no such lock.
    virtual int lock_changes(Handle h, ChangeLock kind) {
        (void)h;
        (void)kind;
        return dos::kInvalidFunction;
    }
    virtual int unlock_changes(Handle h) {
        (void)h;
        return dos::kInvalidFunction;
    }

    // Asked what to do when the device fails (read-only file system, I/O error).
    void set_failure_handler(DeviceFailureHandler* handler) { failure_handler_ = handler; }

protected:
    DeviceFailureHandler* failure_handler_ = nullptr;
};

}  // namespace velmora::platform
