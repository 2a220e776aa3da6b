#pragma once
// Copies of record files as they stood at one moment, taken while another
// program (velmora) may be changing them.
#include <string>

#include "engine/files/control_blocks.h"
#include "platform/linux/posix_file_system.h"

namespace velmora::app::tool {

// Whether a copy is synced to the disk before it is closed (a backup's).
enum class Durability : std::uint8_t { Cached, Synced };

// How a data file was copied.
struct CopiedFile {
    std::string data_path;  // the copy of the data file
    bool key_copied = false;  // the key file was settled and is copied beside it
    std::uint64_t bytes = 0;
};

// Copies a data file under its change lock, which the program takes around
// each change: the copy holds no half-applied change, and the program waits
// at most as long as the copy takes. The key file is copied with it only
// when it is settled (no changing mark): while the program runs, a changed
// key file's header says nothing and its nodes may be held in memory, so
// the copy's key file is then built from the copied data file.
// "" or what went wrong.
std::string copy_record_file(platform::PosixFileSystem& files, const std::string& from_directory,
                             const files::FileDeclaration& file, const std::string& to_directory, CopiedFile& out,
                             Durability durability = Durability::Cached);

// A private directory of such copies for the commands that only read, made
// when the first copy is wanted and removed with the object.
class Snapshot {
public:
    explicit Snapshot(std::string directory) : directory_(std::move(directory)), files_(directory_) {}
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    // Copies the file; "" or what went wrong.
    std::string take(const files::FileDeclaration& file, CopiedFile& out);
    // The directory of the copies, ending in '/' ("" before the first).
    const std::string& copies() const { return copies_; }

private:
    std::string directory_;
    std::string copies_;
    platform::PosixFileSystem files_;
};

// Whether another program holds the data file for writing (velmora runs).
bool held_for_writing(platform::PosixFileSystem& files, const std::string& path);

}  // namespace velmora::app::tool
