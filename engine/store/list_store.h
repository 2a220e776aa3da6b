#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/store/memory_manager.h"

namespace velmora::store {

// Error codes the list store reports, as the engine's error table numbers them.
inline constexpr int kListOutOfMemory = 8;   // "INSUFFICIENT MEMORY"
inline constexpr int kListBadNode = 68;      // "VIRTUAL MEMORY ERROR"

// An ordered list of fixed-size records. Nodes are handles that stay valid
// while other nodes are inserted or deleted; 0 is no node.
class ListStore {
public:
    using Node = std::uint32_t;

    ListStore(MemoryManager& memory, std::size_t record_size);
    ~ListStore();
    ListStore(const ListStore&) = delete;
    ListStore& operator=(const ListStore&) = delete;

    std::size_t record_size() const { return record_size_; }
    std::uint32_t count() const { return count_; }

    // 1-based; 0 when the number is beyond the list.
    Node node_for_number(std::uint32_t number) const;
    // 1-based position of a node; 0 and error 68 for a node not in the list.
    std::uint32_t number_of(Node node) const;
    Node first() const { return head_; }
    Node last() const { return tail_; }
    Node next(Node node) const;
    Node previous(Node node) const;

    // Each returns the new node, or 0 with last_error() 8.
    Node append(const void* record);
    Node insert_before(Node before, const void* record);

    bool read(Node node, void* out) const;
    bool write(Node node, const void* in);
    // Direct access to a node's record.
    std::uint8_t* data(Node node);
    const std::uint8_t* data(Node node) const;
    bool remove(Node node);
    void free_all();

    int last_error() const { return last_error_; }

private:
    struct Slot {
        Node prev = 0;
        Node next = 0;
        bool live = false;
        std::vector<std::uint8_t> bytes;
    };
    bool valid(Node node) const { return node != 0 && node <= slots_.size() && slots_[node - 1].live; }
    Node make(const void* record);

    MemoryManager& memory_;
    std::size_t record_size_;
    std::vector<Slot> slots_;
    std::vector<Node> free_;
    Node head_ = 0;
    Node tail_ = 0;
    std::uint32_t count_ = 0;
    mutable int last_error_ = 0;
};

}  // namespace velmora::store
