#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/frame/runtime.h"
#include "platform/file_system.h"

namespace velmora::files {

// Positioned reads and writes of data and key files. A DOS failure is fatal
// with the file's path, the DOS error after " :" and the system's own words.
class FileIo {
public:
    explicit FileIo(frame::Runtime& rt) : rt_(rt), fs_(rt.platform.files) {}

    platform::FileSystem& fs() { return fs_; }
    // Bytes read; fewer than asked at the end of the file.
    std::size_t read_at(platform::Handle h, std::uint64_t offset, void* buffer, std::size_t size,
                        const std::string& path);
    // Every byte or a fatal error: a short write is a full disk.
    void write_at(platform::Handle h, std::uint64_t offset, const void* buffer, std::size_t size,
                  const std::string& path);
    void flush(platform::Handle h, const std::string& path);
    std::uint64_t size(platform::Handle h, const std::string& path);
    [[noreturn]] void fail(int dos_error, const std::string& path);
    // The path, " :" and the extended error, and the system's own words in
    // parentheses when the system reported the failure.
    std::string failure_text(int dos_error, const std::string& path);

private:
    frame::Runtime& rt_;
    platform::FileSystem& fs_;
};

}  // namespace velmora::files
