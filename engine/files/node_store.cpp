// The key file's life: create, open, the changing mark and the settling.
#include "engine/files/node_store.h"

#include <cstring>

#include "engine/files/control_blocks.h"
#include "engine/frame/error_table.h"

namespace velmora::files {

NodeStore::NodeStore(frame::Runtime& rt, FileIo& io, std::string path, std::uint16_t key_length)
    : rt_(rt), io_(io), path_(std::move(path)), key_length_(key_length) {}

int NodeStore::create(FileIo& io, const std::string& path, std::uint8_t flags, std::uint8_t components,
                      std::uint16_t key_length) {
    platform::Handle h = platform::kNoHandle;
    if (const int e = io.fs().create_own(path, h)) return e;
    std::vector<std::uint8_t> blocks(2 * kKeyNodeBytes, 0);
    const auto header = KeyHeader::fresh(flags, components, key_length).encode();
    std::memcpy(blocks.data(), header.data(), header.size());
    io.write_at(h, 0, blocks.data(), blocks.size(), path);
    io.flush(h, path);
    io.fs().close(h);
    return 0;
}

int NodeStore::open(bool read_only, std::uint8_t declared_flags) {
    using platform::OpenMode;
    platform::Handle h = platform::kNoHandle;
    const int e = io_.fs().open_own(path_, read_only ? OpenMode::ReadOnlyDenyWrite : OpenMode::ReadWriteDenyWrite, h);
    if (e != 0) {
        if (e != platform::dos::kFileNotFound) return rt_.dos_failure(e);
        rt_.last_dos_error = e;
        return frame::error::kKeyFileMustBeRebuilt;
    }
    handle_ = h;
    forget_view();
    read_only_ = read_only;
    read_through_writes();
    changing_ = false;
    if (!usable(declared_flags)) {
        close();
        return frame::error::kKeyFileMustBeRebuilt;
    }
    return 0;
}

// Whether the file holds a tree this key can work on. Anything else (cut
// short, a header of another key or of nothing, a file left in the middle of
// a change) is answered with a rebuild: the data file holds every entry.
bool NodeStore::usable(std::uint8_t declared_flags) {
    std::array<std::uint8_t, kKeyFileHeaderBytes> b{};
    if (io_.read_at(handle_, 0, b.data(), b.size(), path_) < b.size()) return false;
    header_ = KeyHeader::decode(b.data());
    constexpr std::uint8_t kCompared = key_flag::kDuplicates | key_flag::kUpperCase | key_flag::kIndexBlanks;
    if (header_.entry_size != key_length_ + 4 || ((header_.flags ^ declared_flags) & kCompared) != 0) return false;
    if (header_.changing != 0) return false;
    const bool sane = header_.capacity >= 2 && header_.capacity <= node_capacity(header_.entry_size) &&
                      header_.depth >= 1 && header_.root >= 1 && header_.root <= header_.nodes &&
                      header_.last_leaf >= 1 && header_.last_leaf <= header_.nodes;
    if (!sane) return false;
    if (io_.size(handle_, path_) < std::uint64_t{kKeyNodeBytes} * (std::uint64_t{header_.nodes} + 1)) return false;
    if (io_.read_at(handle_, std::uint64_t{kKeyNodeBytes} * header_.root, root_.bytes.data(), kKeyNodeBytes, path_) <
        kKeyNodeBytes)
        return false;
    if (root_.count() > header_.capacity || root_.parent() != 0) return false;
    // A lone leaf holds every entry; an upper root leads somewhere.
    return header_.depth == 1 ? static_cast<std::uint32_t>(root_.count()) == header_.entries : root_.count() > 0;
}

void NodeStore::set_flush(bool flush) {
    if (flush && !flush_) write_back_or_fail();
    flush_ = flush;
    forget_view();
    read_through_writes();
    if (recent_) recent_->set_protected_limit(recent_limit());
}

// A file not flushed after each change writes back the nodes it reads, so
// they may be read through the pages its writes go to.
void NodeStore::read_through_writes() {
    if (is_open() && !read_only_) io_.fs().read_through_writes(handle_, !flush_);
}

int NodeStore::close() {
    if (handle_ == platform::kNoHandle) {
        discard_held();
        return 0;
    }
    // After a fatal error the tree may be half changed: the mark stays, and
    // the next OPEN asks for a rebuild.
    const int settled = changing_ && !rt_.in_error && !left_for_rebuild_ ? settle() : 0;
    discard_held();
    const int e = io_.fs().close(handle_);
    handle_ = platform::kNoHandle;
    changing_ = false;
    return settled != 0 ? settled : e;
}

void NodeStore::begin_change() {
    if (changing_ || !is_open() || read_only_) return;
    header_.changing = kChangingMark;
    write_header();
    if (flush_) io_.flush(handle_, path_);
    changing_ = true;
}

int NodeStore::settle() {
    platform::FileSystem& fs = io_.fs();
    if (const int e = write_back()) return e;
    if (flush_)
        if (const int e = fs.flush(handle_)) return e;
    header_.changing = 0;
    const auto b = header_.encode();
    std::size_t written = 0;
    if (const int e = fs.write_at(handle_, 0, b.data(), b.size(), written)) return e;
    if (written != b.size()) return platform::dos::kDiskFull;
    if (flush_)
        if (const int e = fs.flush(handle_)) return e;
    changing_ = false;
    return 0;
}

void NodeStore::leave_for_rebuild() {
    begin_change();
    left_for_rebuild_ = true;
}

void NodeStore::make_durable() {
    if (!changing_ || !is_open() || left_for_rebuild_) return;
    if (const int e = settle()) {
        rt_.last_dos_error = e;
        io_.fail(e, path_);
    }
}

void NodeStore::damaged(int code, const std::string& context) {
    // Whatever the tree holds now, the next start rebuilds it.
    if (is_open() && !read_only_) {
        header_.changing = kChangingMark;
        const auto b = header_.encode();
        std::size_t written = 0;
        io_.fs().write_at(handle_, 0, b.data(), b.size(), written);
        changing_ = true;
    }
    rt_.fatal(code, context);
}

}  // namespace velmora::files
