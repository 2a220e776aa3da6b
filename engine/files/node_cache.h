#pragma once
#include <cstddef>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/files/key_node.h"
#include "engine/store/memory_manager.h"

namespace velmora::files {

// The nodes of an open key file that the engine keeps on its own, below
// CACHE: a segmented LRU. A node read once waits in a short probation list;
// read again (or changed, while the protected list has room) it moves to the
// protected list, where the upper levels, met on every descent, stay. A leaf
// changed right after its first read, with the protected list full, stays on
// probation and is written back from there. A hit moves a node to its list's
// front unless it is known to be in the front half already (an LRU order that
// costs no list work for the nodes met on every descent). Inner nodes, named
// so by the descent, enter the protected list at once and leave it only when
// no leaf is left there: a leaf is met once per change, an inner node on
// many. Write-through while the file is flushed after each change: the file
// gets every write, the copy follows. Otherwise a change may be held here
// instead (marked changed) and goes to the file when the node leaves the
// cache or when the owner writes the changed nodes back. Its memory is
// charged to the memory manager and given back when it runs short. Held nodes
// are found by node number in a flat table and kept in lists linked through
// their slots, so a hit costs no hashing or allocation. A held node also
// remembers where its first children were found in the cache, so a descent
// from a held parent goes straight to a held child: the guess is checked
// against the child's number, kept beside its bytes, and looked up in the
// table only where it fails.
class NodeCache {
public:
    static constexpr std::size_t kProbation = 32;
    static constexpr std::size_t kProtected = 8192;  // 5 MiB of nodes
    // A held copy with its number and child notes, and its place in the lists.
    static constexpr std::size_t kChargePerNode = kKeyNodeBytes + 128;

    // Writes a changed node to the file as it leaves the cache.
    using WriteBack = std::function<void(std::uint32_t n, const KeyNode& node)>;

    explicit NodeCache(store::MemoryManager& memory, WriteBack write_back = {},
                       std::size_t protected_nodes = kProtected)
        : memory_(memory), write_back_(std::move(write_back)), protected_limit_(protected_nodes) {}
    ~NodeCache() {
        clear();
        memory_.release(table_charged_);
    }
    NodeCache(const NodeCache&) = delete;
    NodeCache& operator=(const NodeCache&) = delete;

    // The held copy (moved up on a hit, as is a node written while held);
    // nullptr when not held. inner: the node lies above the leaves.
    const KeyNode* find(std::uint32_t n, bool inner = false);
    // The same for node n, found at entry index of parent (any node, held
    // here or not): a parent held here remembers where the child was found.
    const KeyNode* find_child(const KeyNode& parent, int index, std::uint32_t n, bool inner);
    // A node just read from the file; parent and index as for find_child.
    void insert(std::uint32_t n, const KeyNode& node, bool inner = false, const KeyNode* parent = nullptr,
                int index = 0);
    // A write of the whole node, or of bytes at an offset, reaching the file.
    void update(std::uint32_t n, const KeyNode& node);
    void patch(std::uint32_t n, int offset, const std::uint8_t* bytes, std::size_t size);
    // A change held instead of written, the node taken in when it is not
    // held yet; false when there is no memory for it, and the caller writes it.
    bool hold(std::uint32_t n, const KeyNode& node);
    // The held copy, for a change made in it and held as hold() holds one
    // (moved up, marked changed); nullptr when not held. Valid until the
    // next node is taken in or moved up.
    KeyNode* change(std::uint32_t n);
    // A held node changed in place (after patch); false when not held.
    bool mark_changed(std::uint32_t n);
    // The changed nodes in node order, and their copies.
    std::vector<std::uint32_t> changed() const;
    const KeyNode* peek(std::uint32_t n) const;
    // After the changed nodes were written back.
    void mark_clean();
    // Forgets every node, changed or not: the owner writes changes back first.
    void clear();
    std::size_t size() const { return held_count_; }
    std::size_t protected_limit() const { return protected_limit_; }
    // A new limit for the protected list: a smaller one takes effect as nodes
    // move up, a larger one makes room at once, which moves the held copies:
    // only between statements, while no caller holds one.
    void set_protected_limit(std::size_t limit);

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    // The children whose places a held node remembers (its first ones).
    static constexpr int kChildHints = 15;
    // A held node's bytes, its number (0 while the slot is free) and the
    // slot + 1 where each of its first children was found last (0: none),
    // together in the lines a read of the node fetches.
    struct alignas(64) Held {
        KeyNode node;
        std::uint32_t n = 0;
        std::array<std::uint32_t, kChildHints> child{};
    };
    enum Segment : std::uint8_t { kProbationList, kLeafList, kInnerList };
    // A held node's place in the lists, apart from its bytes so that moving
    // it touches a few small records only.
    struct Slot {
        std::uint32_t n = 0;
        std::uint32_t prev = kNone, next = kNone;  // towards the front, the back
        std::uint32_t moved = 0;                     // moves_ when last put at a front
        Segment segment = kProbationList;
        bool changed = false;
        bool inner = false;
    };
    struct List {
        std::uint32_t front = kNone, back = kNone;
        std::size_t size = 0;
    };
    // The slot holding node n, or kNone.
    std::uint32_t slot_for(std::uint32_t n) const;
    bool held(std::uint32_t n) const;
    // Node n now held in slot_plus_one - 1, or (0) no longer held.
    void set_held(std::uint32_t n, std::uint32_t slot_plus_one);
    void push_front(Segment segment, std::uint32_t s);
    void unlink(std::uint32_t s);
    void evict_from(Segment segment);
    // A second use (or an inner node): from probation to the protected
    // list, or to its front; a change (not read) of a leaf on probation
    // moves it there only while the protected list has room.
    // read: a read of it (not a change after the read that took it in).
    void touch(std::uint32_t s, bool inner = false, bool read = true);
    // Whether touch() would leave slot s where it is: a protected node in
    // its own list (an inner node's, once known as one) moved to the front
    // fewer times ago than half that list. Nodes on probation go to touch().
    bool stays(std::uint32_t s, bool inner) const {
        const Slot& slot = slots_[s];
        if (slot.segment == kProbationList || (inner && slot.segment != kInnerList)) return false;
        const List& list = lists_[slot.segment];
        return list.front == s || moves_ - slot.moved < list.size / 2;
    }
    // Takes in node n; its slot, kNone when there is no memory for it.
    std::uint32_t add(std::uint32_t n, const KeyNode& node);
    // Asks the processor for every line of slot s's node, number and hints at once.
    void fetch(std::uint32_t s) const;
    // The slot holding node, when it is one of the held copies; else kNone.
    std::uint32_t slot_of_copy(const KeyNode& node) const;
    bool room_for(std::uint32_t n);

    store::MemoryManager& memory_;
    WriteBack write_back_;
    std::size_t protected_limit_;
    std::vector<Slot> slots_;
    std::vector<Held> nodes_;              // by slot; never grows past its first reserve: held copies stay put
    std::vector<std::uint32_t> free_;      // slots given back
    std::vector<std::uint32_t> slot_of_;   // by node number: slot + 1 while its bit is set
    std::vector<std::uint64_t> held_bits_; // by node number: whether slot_of_ names its slot
    List lists_[3];                        // most recent first; protected: leaves and inner nodes
    std::size_t held_count_ = 0;
    std::size_t changed_ = 0;
    std::uint32_t moves_ = 0;  // puts at a list's front so far (wrapping)
    std::size_t charged_ = 0;
    std::size_t table_charged_ = 0;
};

}  // namespace velmora::files
