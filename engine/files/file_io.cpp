/*
 * Passes positioned reads, writes, flushes and size queries to the platform file system and turns
 * a nonzero result into a fatal DOS error, so callers get no error code to test. Each failure goes
 * through fail, which does not return and takes its message from failure_text. That text is built
 * from the file system's last-error state, so no other file operation may come between the failing
 * call and fail.
 */
#include "engine/files/file_io.h"

namespace velmora::files {

std::string FileIo::failure_text(int dos_error, const std::string& path) {
    // The system's extended error and words belong to this failure only when
    // the file system reported it (a short write without an error is ours).
    const bool from_system = fs_.last_error() == dos_error;
    // An extended error of 0 adds nothing, so the plain DOS error is printed then, as it is for a
    // failure the system did not report.
    const int extended = from_system && fs_.extended_error() != 0 ? fs_.extended_error() : dos_error;
    std::string context = path + " :" + std::to_string(extended);
    const std::string why = from_system                           ? fs_.last_error_text()
                            : dos_error == platform::dos::kDiskFull ? std::string("disk full")
                                                                    : std::string();
    if (!why.empty()) context += " (" + why + ")";
    return context;
}

void FileIo::fail(int dos_error, const std::string& path) {
    const std::string context = failure_text(dos_error, path);
    rt_.fatal_dos(dos_error, context);
}

std::size_t FileIo::read_at(platform::Handle h, std::uint64_t offset, void* buffer, std::size_t size,
                            const std::string& path) {
    std::size_t got = 0;
    if (const int e = fs_.read_at(h, offset, buffer, size, got)) fail(e, path);
    // Unlike in write_at, a short count is no failure here: the caller has to compare it with
    // size.
    return got;
}

void FileIo::write_at(platform::Handle h, std::uint64_t offset, const void* buffer, std::size_t size,
                      const std::string& path) {
    std::size_t written = 0;
    if (const int e = fs_.write_at(h, offset, buffer, size, written)) fail(e, path);
    if (written != size) fail(platform::dos::kDiskFull, path);
}

void FileIo::flush(platform::Handle h, const std::string& path) {
    if (const int e = fs_.flush(h)) fail(e, path);
}

std::uint64_t FileIo::size(platform::Handle h, const std::string& path) {
    std::uint64_t bytes = 0;
    if (const int e = fs_.size(h, bytes)) fail(e, path);
    return bytes;
}

}  // namespace velmora::files
