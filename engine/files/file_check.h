#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/files/compact_tree.h"
#include "engine/files/control_blocks.h"
#include "platform/file_system.h"

namespace velmora::files {

// What a check of a record file found, read-only.
struct FileCheckReport {
    std::vector<std::string> problems;  // in plain words; empty when all is well
    // The data file header.
    std::uint32_t records = 0;
    std::uint32_t deleted = 0;
    std::uint32_t live = 0;
    std::uint32_t change_time = 0;
    std::uint32_t change_date = 0;
    // Live records whose key is blank: no key entry, so no list shows them.
    std::vector<std::uint32_t> keyless;
    // The key file.
    bool key_present = false;
    // The key file carries the changing mark: a program has it open for
    // changes, or stopped in the middle of one (OPEN then asks for a rebuild).
    bool key_changing = false;
    // The key tree is whole but its entries are not those of the live
    // records: a key file of another data file, or an older copy (OPEN
    // then asks for a rebuild).
    bool key_mismatch = false;
    KeyHeader key;
    std::uint32_t nodes_in_tree = 0;
    bool ok() const { return problems.empty(); }
};

// Encodes a record's key value (key length bytes); false for a blank value.
using KeyEncoder = std::function<bool(const std::uint8_t* data, std::uint8_t* out)>;

// Verifies a data file against its declaration (header, descriptors, the
// deleted chain, last and first live) and its key file (every invariant of
// the tree, and exactly one entry for every live record with a non-blank
// key). Paths are as the file system resolves them.
FileCheckReport check_record_file(platform::FileSystem& files, const FileDeclaration& declaration,
                                  const std::string& data_path, const std::string& key_path,
                                  const KeyEncoder& encode);

}  // namespace velmora::files
