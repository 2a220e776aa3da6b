#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>

#include "engine/files/key_node.h"
#include "engine/store/memory_manager.h"

namespace velmora::files {

// The nodes of an open key file that the engine keeps on its own, below
// CACHE: a segmented LRU. A node read once waits in a short probation list;
// read again it moves to the protected list, where the upper levels, met on
// every descent, stay. Write-through: the file gets every write, the copy
// follows. Its memory is charged to the memory manager and given back when
// it runs short.
class NodeCache {
public:
    static constexpr std::size_t kProbation = 32;
    static constexpr std::size_t kProtected = 4096;  // 2 MiB of nodes
    static constexpr std::size_t kChargePerNode = kKeyNodeBytes + 64;

    explicit NodeCache(store::MemoryManager& memory) : memory_(memory) {}
    ~NodeCache() { clear(); }
    NodeCache(const NodeCache&) = delete;
    NodeCache& operator=(const NodeCache&) = delete;

    // The held copy (moved up on a hit); nullptr when not held.
    const KeyNode* find(std::uint32_t n);
    // A node just read from the file.
    void insert(std::uint32_t n, const KeyNode& node);
    // A write of the whole node, or of bytes at an offset, reaching the file.
    void update(std::uint32_t n, const KeyNode& node);
    void patch(std::uint32_t n, int offset, const std::uint8_t* bytes, std::size_t size);
    void clear();
    std::size_t size() const { return held_.size(); }

private:
    struct Held {
        KeyNode node;
        bool protected_ = false;
        std::list<std::uint32_t>::iterator at;
    };
    void evict_from(std::list<std::uint32_t>& list);

    store::MemoryManager& memory_;
    std::unordered_map<std::uint32_t, Held> held_;
    std::list<std::uint32_t> probation_;  // most recent first
    std::list<std::uint32_t> protected_;
    std::size_t charged_ = 0;
};

}  // namespace velmora::files
