#include "platform/linux/posix_file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/linux/mapping_guard.h"

namespace velmora::platform {

namespace {

struct ErrnoMapping {
    int error;
    int dos;
};

// errno to DOS error number; anything else is a general failure.
constexpr std::array kErrnoTable{
    ErrnoMapping{ENOENT, dos::kFileNotFound},     ErrnoMapping{ENOTDIR, dos::kPathNotFound},
    ErrnoMapping{ENAMETOOLONG, dos::kPathNotFound}, ErrnoMapping{ELOOP, dos::kPathNotFound},
    ErrnoMapping{EMFILE, dos::kTooManyOpenFiles}, ErrnoMapping{ENFILE, dos::kTooManyOpenFiles},
    ErrnoMapping{EACCES, dos::kAccessDenied},     ErrnoMapping{EPERM, dos::kAccessDenied},
    ErrnoMapping{EISDIR, dos::kAccessDenied},     ErrnoMapping{EEXIST, dos::kFileExists},
    ErrnoMapping{EROFS, dos::kWriteProtect},      ErrnoMapping{EBADF, dos::kInvalidHandle},
    ErrnoMapping{ENOMEM, dos::kInsufficientMemory}, ErrnoMapping{EINVAL, dos::kInvalidAccess},
    ErrnoMapping{ENOSPC, dos::kDiskFull},         ErrnoMapping{EDQUOT, dos::kDiskFull},
    ErrnoMapping{EFBIG, dos::kWriteFault},        ErrnoMapping{EIO, dos::kReadFault},
    ErrnoMapping{EWOULDBLOCK, dos::kSharingViolation}, ErrnoMapping{ETXTBSY, dos::kSharingViolation},
    ErrnoMapping{ENXIO, dos::kNotReady},          ErrnoMapping{ENODEV, dos::kNotReady},
};

std::string working_directory() {
    std::array<char, PATH_MAX> buffer{};
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) return "./";
    std::string dir = buffer.data();
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

}  // namespace

namespace {
// A name that is not there: DOS tells a missing directory (path not found)
// from a missing file in an existing one.
int missing_part(const std::string& full, int error) {
    if (error != ENOENT) return error;
    const auto slash = full.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return error;
    struct stat st{};
    return ::stat(full.substr(0, slash).c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? error : ENOTDIR;
}
}  // namespace

int dos_error_from_errno(int error) {
    for (const auto& m : kErrnoTable)
        if (m.error == error) return m.dos;
    return dos::kGeneralFailure;
}

std::string files_directory(const char* velmora_dir) {
    if (velmora_dir == nullptr || *velmora_dir == '\0') return working_directory();
    std::string dir = velmora_dir;
    if (dir.front() != '/') dir = working_directory() + dir;
    if (dir.back() != '/') dir += '/';
    return dir;
}

std::string files_directory() { return files_directory(std::getenv("VELMORA_DIR")); }

std::string files_directory_problem() {
    const char* dir = std::getenv("VELMORA_DIR");
    if (dir == nullptr || *dir == '\0') return "";
    struct stat st {};
    if (::stat(dir, &st) != 0) return std::string("VELMORA_DIR names ") + dir + ": " + std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return std::string("VELMORA_DIR names ") + dir + ", which is not a directory";
    return "";
}

PosixFileSystem::PosixFileSystem() : directory_(working_directory()) {}

PosixFileSystem::PosixFileSystem(std::string directory) : directory_(std::move(directory)) {
    if (directory_.empty() || directory_.back() != '/') directory_ += '/';
}

PosixFileSystem::~PosixFileSystem() {
    for (std::size_t h = 0; h < held_.size(); ++h) release(static_cast<Handle>(h));
}

namespace {
// File systems that rewrite a page in place, so that a store into a mapped
// page of the file needs no new space (a copy-on-write file system could
// fail it with a signal when the disk is full, where a write returns an error).
bool rewrites_in_place(int fd) {
    struct statfs fs{};
    if (::fstatfs(fd, &fs) != 0) return false;
    constexpr long kExt = 0xEF53, kXfs = 0x58465342, kTmpfs = 0x01021994;
    const auto type = static_cast<long>(fs.f_type);
    return type == kExt || type == kXfs || type == kTmpfs;
}
}  // namespace

// Address space only: no page is touched until a write lands in it, and
// none past the file's end ever is.
constexpr std::uint64_t kMappedBytes = sizeof(void*) >= 8 ? std::uint64_t{1} << 32 : 0;
// Larger writes (a key build's batches) stay system calls: one call beats a
// fault per page, and the pages stay out of the process's memory.
constexpr std::size_t kMappedWriteBytes = 4096;

// Small writes inside a held file before it is mapped.
constexpr std::uint32_t kWritesBeforeMapping = 8;

void PosixFileSystem::hold(Handle h, std::uint64_t file_size) {
    if (h < 0) return;
    if (held_.size() <= static_cast<std::size_t>(h)) held_.resize(static_cast<std::size_t>(h) + 1);
    held_[static_cast<std::size_t>(h)] = {true, nullptr, file_size, 0};
}

void PosixFileSystem::release(Handle h) {
    if (h >= 0 && static_cast<std::size_t>(h) < read_maps_.size()) read_maps_[static_cast<std::size_t>(h)].release();
    HeldFile* file = held_file(h);
    if (file == nullptr) return;
    unmap(*file);
    *file = {};
}

void PosixFileSystem::unmap(HeldFile& file) {
    if (file.bytes == nullptr) return;
    mapping_guard::unwatch(file.window);
    ::munmap(file.bytes, kMappedBytes);
    file.bytes = nullptr;
    file.window = mapping_guard::kNoWindow;
}

PosixFileSystem::HeldFile* PosixFileSystem::held_file(Handle h) {
    if (h < 0 || static_cast<std::size_t>(h) >= held_.size()) return nullptr;
    HeldFile& file = held_[static_cast<std::size_t>(h)];
    return file.held ? &file : nullptr;
}

void PosixFileSystem::map(Handle h, HeldFile& file) {
    void* p = kMappedBytes != 0 && rewrites_in_place(h)
                  ? ::mmap(nullptr, kMappedBytes, PROT_READ | PROT_WRITE, MAP_SHARED, h, 0)
                  : MAP_FAILED;
    if (p == MAP_FAILED) return;
    file.window = mapping_guard::watch(p, kMappedBytes, true);
    if (file.window == mapping_guard::kNoWindow) ::munmap(p, kMappedBytes);
    else file.bytes = static_cast<std::uint8_t*>(p);
}

bool PosixFileSystem::retry_after(int error, bool writing) {
    if (failure_handler_ == nullptr || (error != EROFS && error != EIO)) return false;
    DeviceFailure failure;
    failure.reason = error == EROFS ? device_reason::kWriteProtect : device_reason::kGeneralFailure;
    failure.write = writing;
    failure.drive = 'C';
    // Retry repeats the call; Fail returns the error; Abort ends the run.
    return failure_handler_->device_failed(failure) == FailureAnswer::Retry;
}

bool PosixFileSystem::call_again(int error, bool writing) { return error == EINTR || retry_after(error, writing); }

template <class Step>
int PosixFileSystem::transfer(std::size_t size, std::size_t& done, bool writing, Step step) {
    done = 0;
    while (done < size) {
        const ssize_t n = step(done);
        if (n < 0) {
            const int error = errno;
            if (call_again(error, writing)) continue;
            return fail(error);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return dos::kOk;
}

int PosixFileSystem::fail(int error) {
    last_error_ = dos_error_from_errno(error);
    extended_error_ = last_error_;
    last_text_ = std::strerror(error);
    return last_error_;
}

int PosixFileSystem::fail(const OpenResult& refusal, const std::string& full) {
    if (refusal.reason.empty()) return fail(missing_part(full, refusal.error));
    // A link that leads nowhere: the path is missing, not the file.
    fail(refusal.dangling ? ENOTDIR : refusal.error);
    last_text_ = refusal.reason;
    return last_error_;
}

std::string PosixFileSystem::resolve(const std::string& path) const {
    if (!path.empty() && path.front() == '/') return path;
    return directory_ + path;
}

int PosixFileSystem::sharing_refusal() {
    fail(EACCES);
    extended_error_ = dos::kSharingViolation;
    return last_error_;
}

void PosixFileSystem::sync_directory_of(const std::string& full) {
    const auto slash = full.find_last_of('/');
    const std::string directory = slash == std::string::npos ? "." : full.substr(0, slash + 1);
    const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

int PosixFileSystem::open(const std::string& path, OpenMode mode, Handle& out) {
    return open_with(path, mode, LinkRule::Follow, out);
}

int PosixFileSystem::open_own(const std::string& path, OpenMode mode, Handle& out) {
    return open_with(path, mode, LinkRule::OwnOnly, out);
}

int PosixFileSystem::create(const std::string& path, Handle& out) { return create_with(path, LinkRule::Follow, out); }

int PosixFileSystem::create_own(const std::string& path, Handle& out) {
    return create_with(path, LinkRule::OwnOnly, out);
}

int PosixFileSystem::open_destination(const std::string& path, bool append, Handle& out) {
    out = kNoHandle;
    const std::string full = resolve(path);
    struct stat st{};
    if (::stat(full.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return FileSystem::open_destination(path, append, out);
    last_path_ = full;
    int fd = -1;
    do fd = ::open(full.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail(errno);
    // Writes to the device wait as it needs: the flag only served the open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    out = fd;
    return dos::kOk;
}

int PosixFileSystem::open_with(const std::string& path, OpenMode mode, LinkRule rule, Handle& out) {
    out = kNoHandle;
    const std::string full = resolve(path);
    last_path_ = full;
    const bool read_only = mode == OpenMode::ReadOnly || mode == OpenMode::ReadOnlyDenyWrite;
    // Reading a record need not stamp the file: no access time where the
    // system allows that (only for the file's owner).
    const OpenResult opened = open_file(full, (read_only ? O_RDONLY : O_RDWR) | O_NOATIME, 0, rule);
    if (opened.fd < 0) return fail(opened, full);
    const int fd = opened.fd;
    // Deny-write as advisory locks: a writer holds the file exclusively, a
    // deny-write reader shares it with other readers only.
    const int lock = mode == OpenMode::ReadWriteDenyWrite  ? LOCK_EX
                     : mode == OpenMode::ReadOnlyDenyWrite ? LOCK_SH
                                                           : 0;
    if (lock != 0 && ::flock(fd, lock | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        // Another process holds the file open for writing: DOS's sharing refusal.
        return error == EWOULDBLOCK ? sharing_refusal() : fail(error);
    }
    if (mode == OpenMode::ReadWriteDenyWrite) {
        struct stat st{};
        if (::fstat(fd, &st) == 0) hold(fd, static_cast<std::uint64_t>(st.st_size));
    }
    out = fd;
    return dos::kOk;
}

int PosixFileSystem::create_with(const std::string& path, LinkRule rule, Handle& out) {
    out = kNoHandle;
    const std::string full = resolve(path);
    last_path_ = full;
    OpenResult opened;
    for (;;) {
        opened = open_file(full, O_RDWR | O_CREAT, 0600, rule);
        if (opened.fd >= 0) break;
        if (!opened.reason.empty() || !retry_after(opened.error, true)) return fail(opened, full);
    }
    const int fd = opened.fd;
    // Never truncate a file that another process holds open for writing.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? sharing_refusal() : fail(error);
    }
    // A new name must survive a crash: make the directory entry durable (an
    // existing file's entry is already there).
    if (opened.created) sync_directory_of(full);
    hold(fd, 0);
    out = fd;
    return dos::kOk;
}

int PosixFileSystem::read(Handle h, void* buffer, std::size_t size, std::size_t& got) {
    auto* p = static_cast<char*>(buffer);
    return transfer(size, got, false, [&](std::size_t done) { return ::read(h, p + done, size - done); });
}

int PosixFileSystem::write(Handle h, const void* buffer, std::size_t size, std::size_t& written) {
    const auto* p = static_cast<const char*>(buffer);
    // Nothing taken: the caller sees a short write.
    return transfer(size, written, true, [&](std::size_t done) { return ::write(h, p + done, size - done); });
}

int PosixFileSystem::seek(Handle h, std::int64_t offset, SeekFrom from, std::uint64_t& position) {
    const int whence = from == SeekFrom::Start ? SEEK_SET : from == SeekFrom::Current ? SEEK_CUR : SEEK_END;
    const off_t r = ::lseek(h, static_cast<off_t>(offset), whence);
    if (r < 0) return fail(errno);
    position = static_cast<std::uint64_t>(r);
    return dos::kOk;
}

void PosixFileSystem::map_reads(Handle h, std::uint64_t resident_limit) {
    if (h < 0) return;
    if (read_maps_.size() <= static_cast<std::size_t>(h)) read_maps_.resize(static_cast<std::size_t>(h) + 1);
    read_maps_[static_cast<std::size_t>(h)].start(h, resident_limit);
}

void PosixFileSystem::read_soon(Handle h, const std::uint64_t* offsets, std::size_t count, std::size_t size) {
    if (h >= 0 && static_cast<std::size_t>(h) < read_maps_.size())
        read_maps_[static_cast<std::size_t>(h)].read_soon(offsets, count, size);
}

const std::uint8_t* PosixFileSystem::fetch_address(Handle h, std::uint64_t offset, std::uint64_t& bytes) {
    bytes = 0;
    if (h < 0 || static_cast<std::size_t>(h) >= read_maps_.size()) return nullptr;
    return read_maps_[static_cast<std::size_t>(h)].fetch_address(offset, bytes);
}

bool PosixFileSystem::reads_mapped(Handle h) const {
    return h >= 0 && static_cast<std::size_t>(h) < read_maps_.size() &&
           read_maps_[static_cast<std::size_t>(h)].mapped();
}

int PosixFileSystem::read_at(Handle h, std::uint64_t offset, void* buffer, std::size_t size, std::size_t& got) {
    MappedReads* mapping = h >= 0 && static_cast<std::size_t>(h) < read_maps_.size()
                               ? &read_maps_[static_cast<std::size_t>(h)]
                               : nullptr;
    if (mapping != nullptr && mapping->read(offset, buffer, size)) {
        ++mapped_read_count_;
        got = size;
        return dos::kOk;
    }
    if (HeldFile* file = held_file(h);
        file != nullptr && file->reads && file->bytes != nullptr && size <= kMappedWriteBytes &&
        offset + size <= std::min(kMappedBytes, file->file_size)) {
        std::memcpy(buffer, file->bytes + offset, size);
        // Cut under the mapping: the copy read zero pages; the system call reads the short file.
        if (!mapping_guard::cut(file->window)) {
            got = size;
            return dos::kOk;
        }
        unmap(*file);
    }
    auto* p = static_cast<char*>(buffer);
    const int result = transfer(size, got, false, [&](std::size_t done) {
        return ::pread(h, p + done, size - done, static_cast<off_t>(offset + done));
    });
    if (result == dos::kOk && mapping != nullptr) mapping->read_to(offset + got);
    return result;
}

void PosixFileSystem::read_through_writes(Handle h, bool on) {
    if (HeldFile* file = held_file(h)) file->reads = on;
}

int PosixFileSystem::write_at(Handle h, std::uint64_t offset, const void* buffer, std::size_t size,
                              std::size_t& written) {
    written = 0;
    HeldFile* file = held_file(h);
    if (file != nullptr && size <= kMappedWriteBytes && offset + size <= std::min(kMappedBytes, file->file_size)) {
        // Once mapping fails the count runs on past the limit: no second try.
        if (file->bytes == nullptr && ++file->small_writes == kWritesBeforeMapping) map(h, *file);
        if (file->bytes != nullptr) {
            std::memcpy(file->bytes + offset, buffer, size);
            // Cut under the mapping: the bytes went to zero pages; the system call puts them in the file.
            if (!mapping_guard::cut(file->window)) {
                written = size;
                return dos::kOk;
            }
            unmap(*file);
        }
    }
    const auto* p = static_cast<const char*>(buffer);
    const int result = transfer(size, written, true, [&](std::size_t done) {
        return ::pwrite(h, p + done, size - done, static_cast<off_t>(offset + done));
    });
    if (result != dos::kOk) return result;
    if (file != nullptr) file->file_size = std::max(file->file_size, offset + written);
    return dos::kOk;
}

int PosixFileSystem::close(Handle h) {
    release(h);
    if (::close(h) != 0) return fail(errno);
    return dos::kOk;
}

int PosixFileSystem::flush(Handle h) {
    while (::fdatasync(h) != 0) {
        const int error = errno;
        if (error == EINVAL) break;
        if (call_again(error, true)) continue;
        return fail(error);
    }
    return dos::kOk;
}

int PosixFileSystem::set_size(Handle h, std::uint64_t bytes) {
    while (::ftruncate(h, static_cast<off_t>(bytes)) != 0) {
        const int error = errno;
        if (call_again(error, true)) continue;
        return fail(error);
    }
    // A shorter file is mapped no further than its end; a longer one only as
    // far as bytes were written (the rest is a hole, not room).
    if (HeldFile* file = held_file(h)) file->file_size = std::min(file->file_size, bytes);
    if (h >= 0 && static_cast<std::size_t>(h) < read_maps_.size()) read_maps_[static_cast<std::size_t>(h)].cut_to(bytes);
    return dos::kOk;
}

int PosixFileSystem::size(Handle h, std::uint64_t& bytes) {
    struct stat st{};
    if (::fstat(h, &st) != 0) return fail(errno);
    bytes = static_cast<std::uint64_t>(st.st_size);
    return dos::kOk;
}

int PosixFileSystem::remove(const std::string& path) {
    if (::unlink(resolve(path).c_str()) != 0) return fail(errno);
    return dos::kOk;
}

int PosixFileSystem::rename(const std::string& from, const std::string& to) {
    const std::string target = resolve(to);
    while (::rename(resolve(from).c_str(), target.c_str()) != 0) {
        const int error = errno;
        if (call_again(error, true)) continue;
        // A missing source is file not found; a missing target directory, path not found.
        return fail(missing_part(exists(from) ? target : resolve(from), error));
    }
    sync_directory_of(target);
    return dos::kOk;
}

bool PosixFileSystem::exists(const std::string& path) {
    struct stat st{};
    return ::stat(resolve(path).c_str(), &st) == 0;
}

std::string PosixFileSystem::current_directory() { return directory_; }

std::string PosixFileSystem::canonical(const std::string& path) {
    const std::string full = resolve(path);
    char* real = ::realpath(full.c_str(), nullptr);
    if (real == nullptr) return full;
    std::string result = real;
    std::free(real);
    return result;
}

}  // namespace velmora::platform
