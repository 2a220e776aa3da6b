#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/files/compact_tree.h"
#include "platform/file_system.h"

namespace velmora::files {

// The duplicates report of a build (the ".BLD" file): created at the first
// duplicate of a run (an older report is replaced), CR LF line ends.
class DuplicatesReport {
public:
    DuplicatesReport(platform::FileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}
    ~DuplicatesReport() { close(); }
    DuplicatesReport(const DuplicatesReport&) = delete;
    DuplicatesReport& operator=(const DuplicatesReport&) = delete;

    // A duplicate of an earlier entry's value on the key whose file is key_path.
    // first_of_value: the earlier record's number is written before it.
    int duplicate(const std::string& key_path, bool first_of_value, std::uint32_t earlier, std::uint32_t record);
    void close();
    const std::string& path() const { return path_; }
    bool written() const { return opened_; }

private:
    int line(const std::string& text);

    platform::FileSystem& files_;
    std::string path_;
    platform::Handle handle_ = platform::kNoHandle;
    bool opened_ = false;
    std::string last_key_;
};

// What the build of one key file needs from the record file.
struct KeyBuildSource {
    std::string key_path;  // the key file to write
    std::string run_path;  // the ".KTP" run file
    std::string data_path;  // named when its scan fails
    std::uint8_t flags = 0;       // declared key flags (index bit included)
    std::uint8_t components = 0;
    std::uint16_t key_length = 0;
    std::uint64_t expected_entries = 0;  // at most this many (the slot count), 0 unknown
    // Visits every slot in record order: (record number, live, record data).
    // The data is read in place: encode must not keep it.
    // Returns 0 or a DOS error.
    std::function<int(const std::function<int(std::uint32_t, bool, const std::uint8_t*)>&)> scan;
    // Encodes the key value of a record's data into out; returns false when
    // the value is blank.
    std::function<bool(const std::uint8_t* data, std::uint8_t* out)> encode;
    // Called before each leaf of entries is written (may be empty).
    std::function<void()> progress;
};

struct KeyBuildResult {
    int error = 0;  // 0 or a DOS error
    std::string failed_path;  // the file whose call failed
    bool duplicates = false;
    bool spilled = false;
    KeyHeader header;
};

// Writes the key file anew (over an existing one in place, its header
// voided and synced first): scan, sort (spilling runs beyond sort_ceiling
// bytes), a compact tree written bottom-up, the header last. The run file
// is always deleted.
KeyBuildResult build_key_file(platform::FileSystem& files, const KeyBuildSource& source, DuplicatesReport& report,
                              std::size_t sort_ceiling);

}  // namespace velmora::files
