#pragma once
#include <cstdint>
#include <vector>

#include "engine/files/key_node.h"

namespace velmora::files {

// The nodes CACHE keeps of a key: a fixed set chosen when the cache is
// made, found by node number in one step. Writes follow the file.
class HeldNodes {
public:
    // Room for count nodes numbered up to highest.
    void reserve(std::size_t count, std::uint32_t highest) {
        nodes_.reserve(count);
        if (slot_of_.size() <= highest) slot_of_.resize(std::size_t{highest} + 1, 0);
    }
    KeyNode* find(std::uint32_t n) {
        if (n >= slot_of_.size() || slot_of_[n] == 0) return nullptr;
        return &nodes_[slot_of_[n] - 1];
    }
    // A new held node (all zero) for number n, which must not be held yet.
    KeyNode& add(std::uint32_t n) {
        if (slot_of_.size() <= n) slot_of_.resize(std::size_t{n} + 1, 0);
        nodes_.emplace_back();
        slot_of_[n] = static_cast<std::uint32_t>(nodes_.size());
        return nodes_.back();
    }
    std::size_t size() const { return nodes_.size(); }
    void clear() {
        std::vector<KeyNode>().swap(nodes_);
        std::vector<std::uint32_t>().swap(slot_of_);
    }

private:
    std::vector<KeyNode> nodes_;
    std::vector<std::uint32_t> slot_of_;  // node number -> position in nodes_ + 1; 0 not held
};

}  // namespace velmora::files
