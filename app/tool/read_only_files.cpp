/*
 * Passes file operations on to another file system but refuses those that would change a file
 * outside one permitted directory. Permission is decided by path when a file is opened or created,
 * then remembered by handle, because later writes carry only the handle. A refusal sets a flag
 * that makes the error queries answer for this class instead of for the inner file system.
 */
#include "app/tool/read_only_files.h"

namespace velmora::app::tool {

namespace {
bool writes(platform::OpenMode mode) {
    return mode == platform::OpenMode::ReadWrite || mode == platform::OpenMode::ReadWriteDenyWrite;
}
}  // namespace

int ReadOnlyFiles::refuse() {
    refused_ = true;
    return platform::dos::kAccessDenied;
}

int ReadOnlyFiles::open(const std::string& path, platform::OpenMode mode, platform::Handle& out) {
    out = platform::kNoHandle;
    refused_ = false;
    // Read-only modes pass for every path; a writing mode passes only below the permitted
    // directory.
    if (!writes(mode) || writable(path)) {
        const int e = inner_.open(path, mode, out);
        if (e == 0 && writable(path)) writable_handles_.push_back(out);
        return e;
    }
    if (inner_.exists(path)) return refuse();
    // A file that is not there fails with the system's own reason (file or path not found).
    platform::Handle h = platform::kNoHandle;
    // This opening only fetches the inner error: the flag is still false, so the error queries
    // report the inner reason. Should the file have appeared meanwhile, it is closed again and
    // refused.
    const int e = inner_.open(path, platform::OpenMode::ReadOnly, h);
    if (e != 0) return e;
    inner_.close(h);
    return refuse();
}

int ReadOnlyFiles::create(const std::string& path, platform::Handle& out) {
    out = platform::kNoHandle;
    if (!writable(path)) return refuse();
    refused_ = false;
    const int e = inner_.create(path, out);
    if (e == 0) writable_handles_.push_back(out);
    return e;
}

bool ReadOnlyFiles::writable(platform::Handle h) const {
    return std::find(writable_handles_.begin(), writable_handles_.end(), h) != writable_handles_.end();
}

int ReadOnlyFiles::close(platform::Handle h) {
    // Forgotten before closing: a handle value given out again for another file must not inherit
    // the permission to write.
    writable_handles_.erase(std::remove(writable_handles_.begin(), writable_handles_.end(), h), writable_handles_.end());
    return inner_.close(h);
}

int ReadOnlyFiles::write(platform::Handle h, const void* buffer, std::size_t size, std::size_t& written) {
    if (writable(h)) return inner_.write(h, buffer, size, written);
    written = 0;
    return refuse();
}

int ReadOnlyFiles::write_at(platform::Handle h, std::uint64_t offset, const void* buffer, std::size_t size,
                            std::size_t& written) {
    if (writable(h)) return inner_.write_at(h, offset, buffer, size, written);
    written = 0;
    return refuse();
}

int ReadOnlyFiles::remove(const std::string& path) { return writable(path) ? inner_.remove(path) : refuse(); }

// Both names must be permitted, since a rename changes the place it leaves as well as the one it
// fills.
int ReadOnlyFiles::rename(const std::string& from, const std::string& to) {
    return writable(from) && writable(to) ? inner_.rename(from, to) : refuse();
}

std::string ReadOnlyFiles::last_error_text() const {
    return refused_ ? "this command only reads the files" : inner_.last_error_text();
}

}  // namespace velmora::app::tool
