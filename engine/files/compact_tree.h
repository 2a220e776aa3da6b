#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/files/key_node.h"
#include "platform/file_system.h"

namespace velmora::files {


// The shape of a compact tree: nodes per level from the leaves (level 0) up
// to the root. Nodes are numbered from the root down, level by level and
// left to right, so the leaves are the last nodes of the file.
struct CompactShape {
    std::vector<std::uint32_t> level_nodes;  // [0] leaves ... [depth-1] root (1 node)

    static CompactShape for_entries(std::uint64_t entries, std::uint32_t capacity);
    std::uint32_t depth() const { return static_cast<std::uint32_t>(level_nodes.size()); }
    std::uint32_t node_count() const;
    // Node number of the first node of a level.
    std::uint32_t first_node(std::uint32_t level) const;
};

// Writes a whole key file bottom-up from entries given in key order: full
// leaves, then each upper level, then the header. `fill` writes the next n
// entries back to back at out (a leaf's entry space) and may fail with a DOS
// error.
class CompactTreeWriter {
public:
    CompactTreeWriter(platform::FileSystem& files, platform::Handle key_file, KeyHeader header,
                      std::uint64_t entry_count);

    // 0 or a DOS error. On success header() holds what was written.
    int write(const std::function<int(std::uint8_t* out, std::uint32_t n)>& fill);
    const KeyHeader& header() const { return header_; }

private:
    // Nodes of consecutive numbers are made in place and go out together, in
    // writes of up to 64 KiB: node() hands out node `number`, zero-filled.
    std::uint8_t* node(std::uint32_t number, int& error);
    int write_batch();

    platform::FileSystem& files_;
    std::vector<std::uint8_t> batch_;
    std::size_t batch_used_ = 0;
    std::uint32_t batch_first_ = 0;
    platform::Handle file_;
    KeyHeader header_;
    std::uint64_t entry_count_;
};

}  // namespace velmora::files
