#pragma once
#include <algorithm>
#include <vector>

#include "platform/file_system.h"

namespace velmora::app::tool {

// The files of another file system for commands that only read: opens for
// writing, creating, writing and removing are refused with "access denied",
// so the engine falls back to its read-only opening, which shares the file
// with other readers and never changes a byte.
class ReadOnlyFiles final : public platform::FileSystem {
public:
    explicit ReadOnlyFiles(platform::FileSystem& inner) : inner_(inner) {}
    // Files below the directory (ending in '/') may be written: the tool's
    // own copies, which it reads while another program changes the files.
    void allow_writes_under(const std::string& directory) { writable_ = directory; }

    int open(const std::string& path, platform::OpenMode mode, platform::Handle& out) override;
    int create(const std::string& path, platform::Handle& out) override;
    int read(platform::Handle h, void* buffer, std::size_t size, std::size_t& got) override {
        return inner_.read(h, buffer, size, got);
    }
    int write(platform::Handle h, const void* buffer, std::size_t size, std::size_t& written) override;
    int read_at(platform::Handle h, std::uint64_t offset, void* buffer, std::size_t size, std::size_t& got) override {
        return inner_.read_at(h, offset, buffer, size, got);
    }
    int write_at(platform::Handle h, std::uint64_t offset, const void* buffer, std::size_t size,
                 std::size_t& written) override;
    int rename(const std::string& from, const std::string& to) override;
    int seek(platform::Handle h, std::int64_t offset, platform::SeekFrom from, std::uint64_t& position) override {
        return inner_.seek(h, offset, from, position);
    }
    void map_reads(platform::Handle h, std::uint64_t resident_limit) override { inner_.map_reads(h, resident_limit); }
    void read_through_writes(platform::Handle h, bool on) override { inner_.read_through_writes(h, on); }
    void read_soon(platform::Handle h, const std::uint64_t* offsets, std::size_t count, std::size_t size) override {
        inner_.read_soon(h, offsets, count, size);
    }
    const std::uint8_t* fetch_address(platform::Handle h, std::uint64_t offset, std::uint64_t& bytes) override {
        return inner_.fetch_address(h, offset, bytes);
    }
    int close(platform::Handle h) override;
    int flush(platform::Handle h) override { return writable(h) ? inner_.flush(h) : 0; }
    int size(platform::Handle h, std::uint64_t& bytes) override { return inner_.size(h, bytes); }
    int set_size(platform::Handle h, std::uint64_t bytes) override {
        return writable(h) ? inner_.set_size(h, bytes) : refuse();
    }
    int remove(const std::string& path) override;
    bool exists(const std::string& path) override { return inner_.exists(path); }
    std::string current_directory() override { return inner_.current_directory(); }
    std::string canonical(const std::string& path) override { return inner_.canonical(path); }
    int lock_changes(platform::Handle h, platform::ChangeLock kind) override { return inner_.lock_changes(h, kind); }
    int unlock_changes(platform::Handle h) override { return inner_.unlock_changes(h); }
    int last_error() const override { return refused_ ? platform::dos::kAccessDenied : inner_.last_error(); }
    std::string last_error_text() const override;
    int extended_error() const override { return refused_ ? platform::dos::kAccessDenied : inner_.extended_error(); }
    std::string last_error_path() const override { return refused_ ? "" : inner_.last_error_path(); }

private:
    int refuse();
    bool writable(const std::string& path) const {
        return !writable_.empty() && path.rfind(writable_, 0) == 0 && path.find("/../") == std::string::npos;
    }
    bool writable(platform::Handle h) const;

    platform::FileSystem& inner_;
    bool refused_ = false;  // the last failure was a refusal of ours
    std::string writable_;
    std::vector<platform::Handle> writable_handles_;
};

}  // namespace velmora::app::tool
