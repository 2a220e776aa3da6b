/*
 * Copies a record file's data file, and its key file when that is settled, block by block into
 * another directory. copy_record_file opens both files, asks for the shared change lock on the
 * data file, copies, and then lets go of everything in reverse order. Snapshot builds on it: its
 * first take makes a temporary directory, later ones reuse it, and the destructor removes the
 * whole tree. held_for_writing stands apart and answers by trying an open that denies writing.
 * Failures travel as texts, with an empty one for success.
 */
#include "app/tool/file_snapshot.h"

#include <vector>

#include "app/tool/file_labels.h"
#include "platform/linux/directories.h"

namespace velmora::app::tool {

namespace {

constexpr std::size_t kCopyBytes = 1u << 20;
constexpr std::uint64_t kChangingMarkOffset = 24;  // of a key file's header

// Copies the open file h whole into a new file at to; "" or why not.
std::string copy_open_file(platform::PosixFileSystem& files, platform::Handle h, const std::string& from,
                           const std::string& to, std::uint64_t& bytes, Durability durability) {
    platform::Handle out = platform::kNoHandle;
    if (files.create(to, out) != 0) return "cannot make " + to + ": " + files.last_error_text();
    std::vector<std::uint8_t> buffer(kCopyBytes);
    std::string problem;
    bytes = 0;
    for (;;) {
        // A file of 2,621,440 bytes, read in full blocks, takes reads at 0, 1048576 and 2097152,
        // the last giving 524288 bytes; the read at 2621440 gives none and ends the loop.
        std::size_t got = 0, written = 0;
        if (files.read_at(h, bytes, buffer.data(), buffer.size(), got) != 0) {
            problem = "cannot read " + from + ": " + files.last_error_text();
            break;
        }
        if (got == 0) break;
        if (files.write_at(out, bytes, buffer.data(), got, written) != 0 || written != got) {
            problem = "cannot write " + to + ": " + files.last_error_text();
            break;
        }
        bytes += got;
    }
    if (problem.empty() && durability == Durability::Synced && files.flush(out) != 0)
        problem = "cannot write " + to + ": " + files.last_error_text();
    files.close(out);
    return problem;
}

// Whether the open key file's header carries no changing mark.
bool settled(platform::PosixFileSystem& files, platform::Handle key) {
    // Starts as ones so that a byte the read does not fill cannot pass for zero; a failed or short
    // read counts as not settled.
    std::uint8_t mark[4] = {1, 1, 1, 1};
    std::size_t got = 0;
    return files.read_at(key, kChangingMarkOffset, mark, sizeof mark, got) == 0 && got == sizeof mark &&
           mark[0] == 0 && mark[1] == 0 && mark[2] == 0 && mark[3] == 0;
}

}  // namespace

bool held_for_writing(platform::PosixFileSystem& files, const std::string& path) {
    platform::Handle h = platform::kNoHandle;
    if (files.open(path, platform::OpenMode::ReadOnlyDenyWrite, h) == 0) {
        files.close(h);
        return false;
    }
    // Only a sharing violation means held; an open that fails for another reason gives false.
    return files.extended_error() == platform::dos::kSharingViolation;
}

std::string copy_record_file(platform::PosixFileSystem& files, const std::string& from_directory,
                             const files::FileDeclaration& file, const std::string& to_directory, CopiedFile& out,
                             Durability durability) {
    const std::string data = from_directory + data_file_name(file), key = from_directory + key_file_name(file);
    out = {to_directory + data_file_name(file), false, 0};
    platform::Handle h = platform::kNoHandle;
    if (files.open(data, platform::OpenMode::ReadOnly, h) != 0) return "cannot open " + data + ": " + files.last_error_text();
    platform::Handle k = platform::kNoHandle;
    // A key file that cannot be opened is no error: key_copied just stays false.
    if (files.open(key, platform::OpenMode::ReadOnly, k) != 0) k = platform::kNoHandle;
    // Between the program's changes: it waits for the lock while the copy is made.
    const bool locked = files.lock_changes(h, platform::ChangeLock::Shared) == 0;
    // Both copies are made before the unlock, so that data and key file belong to the same state.
    std::string problem = copy_open_file(files, h, data, out.data_path, out.bytes, durability);
    if (problem.empty() && k != platform::kNoHandle && settled(files, k)) {
        std::uint64_t key_bytes = 0;
        problem = copy_open_file(files, k, key, to_directory + key_file_name(file), key_bytes, durability);
        out.key_copied = problem.empty();
    }
    if (locked) files.unlock_changes(h);
    if (k != platform::kNoHandle) files.close(k);
    files.close(h);
    return problem;
}

Snapshot::~Snapshot() {
    if (copies_.empty()) return;
    platform::remove_tree(copies_);
}

std::string Snapshot::take(const files::FileDeclaration& file, CopiedFile& out) {
    // A failed attempt leaves copies_ empty, so the next call tries again.
    if (copies_.empty()) {
        std::string why;
        copies_ = platform::make_temporary_directory("velmora-read-", why);
        if (copies_.empty()) return "cannot make a directory for the copies in " + why;
    }
    return copy_record_file(files_, directory_, file, copies_, out);
}

}  // namespace velmora::app::tool
