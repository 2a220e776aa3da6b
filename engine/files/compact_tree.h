#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/file_system.h"

namespace velmora::files {

inline constexpr std::uint32_t kNodeBytes = 512;
inline constexpr std::uint32_t kKeyHeaderBytes = 35;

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

// What the header of a key file holds.
struct KeyFileHeader {
    std::uint32_t root = 1;
    std::uint32_t entries = 0;
    std::uint32_t nodes = 1;
    std::uint32_t last_leaf = 1;
    std::uint32_t last_record = 0;
    std::uint32_t first_record = 0;
    std::uint8_t flags = 0;
    std::uint8_t capacity = 0;
    std::uint8_t components = 0;
    std::uint16_t entry_size = 0;
    std::uint16_t depth = 1;

    void encode(std::uint8_t* block) const;  // 35 bytes
    static KeyFileHeader decode(const std::uint8_t* block);
};

// Writes a whole key file bottom-up from entries given in key order: full
// leaves, then each upper level, then the header. `next` yields the entries
// one by one (nullptr at the end) and may fail with a DOS error.
class CompactTreeWriter {
public:
    CompactTreeWriter(platform::FileSystem& files, platform::Handle key_file, KeyFileHeader header,
                      std::uint64_t entry_count);

    // 0 or a DOS error. On success header() holds what was written.
    int write(const std::function<int(const std::uint8_t*&)>& next);
    const KeyFileHeader& header() const { return header_; }

private:
    int write_node(std::uint32_t number, const std::vector<std::uint8_t>& node);

    platform::FileSystem& files_;
    platform::Handle file_;
    KeyFileHeader header_;
    std::uint64_t entry_count_;
};

}  // namespace velmora::files
