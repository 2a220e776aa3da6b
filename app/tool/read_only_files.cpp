/*
 * Wraps another file system so that it can be read but not changed: reading opens go through to
 * it, while each operation that would write, create, remove or rename is answered with access
 * denied. refused_ remembers whether the last failure was such a refusal, and last_error_text
 * picks its wording by it.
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
    // Cleared on each open, so that a failure of the inner system is not explained by an earlier
    // refusal.
    refused_ = false;
    if (!writes(mode)) return inner_.open(path, mode, out);
    if (inner_.exists(path)) return refuse();
    // A file that is not there fails with the system's own reason (file or path not found).
    platform::Handle h = platform::kNoHandle;
    // Opened for reading just to learn the error code. Should it succeed after all, the handle is
    // closed and the open refused.
    const int e = inner_.open(path, platform::OpenMode::ReadOnly, h);
    if (e != 0) return e;
    inner_.close(h);
    return refuse();
}

int ReadOnlyFiles::create(const std::string&, platform::Handle& out) {
    out = platform::kNoHandle;
    return refuse();
}

int ReadOnlyFiles::write(platform::Handle, const void*, std::size_t, std::size_t& written) {
    written = 0;
    return refuse();
}

int ReadOnlyFiles::write_at(platform::Handle, std::uint64_t, const void*, std::size_t, std::size_t& written) {
    written = 0;
    return refuse();
}

int ReadOnlyFiles::remove(const std::string&) { return refuse(); }

int ReadOnlyFiles::rename(const std::string&, const std::string&) { return refuse(); }

std::string ReadOnlyFiles::last_error_text() const {
    return refused_ ? "this command only reads the files" : inner_.last_error_text();
}

}  // namespace velmora::app::tool
