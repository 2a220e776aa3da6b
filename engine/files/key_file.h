#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/files/file_io.h"
#include "engine/files/key_node.h"
#include "engine/files/node_store.h"
#include "engine/frame/runtime.h"

namespace velmora::files {

// The record file's position in this key, when the file is processed in
// this key's order: the key tree moves it when entries move or vanish.
struct KeyCursor {
    std::uint32_t node = 0;
    int index = 0;
    std::uint32_t record = 0;  // the sequence position
    // What an add or a delete did to it.
    bool find_again = false;   // the leaf holding the position was rewritten
    bool moved = false;        // node/index changed; its record is to be read again
    bool next_here = false;
    bool previous_here = false;
    bool at_end = false;
    bool at_start = false;
};

// What a search of the key found (the numbers are the key search's codes).
enum class Found : std::uint8_t {
    Exact = 1,    // an entry of that value (and record number, when given)
    Greater = 2,  // placed at the first greater entry
    PastEnd = 4,  // past the last entry; the stepping routines give it at either end
};

// A place in the key and what the search found there.
struct KeyPlace {
    Found code = Found::PastEnd;
    std::uint32_t record = 0;
    std::uint32_t node = 0;
    int index = 0;
};

// One key file: a B+-tree of 512-byte nodes over its node store, which
// holds every node the tree reads or writes and the file's durability.
class KeyFile {
public:
    KeyFile(frame::Runtime& rt, FileIo& io, std::string path, std::uint16_t key_length);
    KeyFile(const KeyFile&) = delete;
    KeyFile& operator=(const KeyFile&) = delete;

    static int create(FileIo& io, const std::string& path, std::uint8_t flags, std::uint8_t components,
                      std::uint16_t key_length) {
        return NodeStore::create(io, path, flags, components, key_length);
    }
    // 0; "KEY FILE MUST BE REBUILT" when the file is missing or holds no tree this key can use
    // (cut short, a foreign or damaged header, left in the middle of a
    // change); or the DOS error of the open.
    int open(bool read_only, std::uint8_t declared_flags) {
        insertion_hint_ = 0;
        return nodes_.open(read_only, declared_flags);
    }
    // Settles a changed tree (unless the run ended in error) and closes the
    // handle; returns the DOS error of either.
    int close() { return nodes_.close(); }
    // Before the first change after OPEN the file is marked as changing and
    // the mark made durable; the data file's change may follow.
    void begin_change() { nodes_.begin_change(); }
    // Brings the tree to disk and clears the mark (CLOSE, FLUSH).
    void make_durable() { nodes_.make_durable(); }
    void leave_for_rebuild() { nodes_.leave_for_rebuild(); }
    bool changing() const { return nodes_.changing(); }
    bool is_open() const { return nodes_.is_open(); }
    platform::Handle handle() const { return nodes_.handle(); }
    // Node reads from a mapping of the file from now on (NodeStore::map_reads).
    void map_reads(std::uint64_t resident_limit) { nodes_.map_reads(resident_limit); }
    const std::string& path() const { return nodes_.path(); }
    const KeyHeader& header() const { return header_; }
    std::uint16_t key_length() const { return key_length_; }

    KeyPlace search(const std::uint8_t* value, const std::uint32_t* record);
    // Whether an entry of that value exists; sets the insertion hint when not.
    bool exact_lookup(const std::uint8_t* value);
    KeyPlace first();
    KeyPlace last();
    KeyPlace next(std::uint32_t node, int index);
    KeyPlace previous(std::uint32_t node, int index);
    KeyPlace by_ordinal(std::uint32_t n);
    std::uint32_t ordinal_of(std::uint32_t record);
    // The neighbour of node n on the right (else the left) is to be read
    // soon: the store may start reading it (NodeStore::read_soon).
    void neighbour_soon(std::uint32_t n, bool right);
    // The record numbers of node n's entries (at most most of them) into
    // out; how many.
    std::size_t records_in(std::uint32_t n, std::uint32_t* out, std::size_t most);
    // The record number and value of the entry at a place; false when none.
    bool entry_at(std::uint32_t node, int index, std::uint32_t& record, std::uint8_t* value);

    void add(const std::uint8_t* value, std::uint32_t record, KeyCursor* cursor);
    void remove(const std::uint8_t* value, std::uint32_t record, KeyCursor* cursor);

    KeyNode read_node(std::uint32_t n, bool inner = false) { return nodes_.read(n, inner); }
    std::uint32_t insertion_hint() const { return insertion_hint_; }

    // The store's caches (see NodeStore).
    bool cache_nodes(std::uint32_t count) { return nodes_.cache_nodes(count); }
    void release_cache() { nodes_.release_cache(); }
    void use_recent_nodes(bool on, std::size_t protected_nodes = 0) {
        nodes_.use_recent_nodes(on, protected_nodes);
    }
    void release_recent_nodes() { nodes_.release_recent_nodes(); }
    std::size_t recent_nodes() const { return nodes_.recent_nodes(); }
    std::size_t recent_node_limit() const { return nodes_.recent_node_limit(); }
    std::size_t cached_nodes() const { return nodes_.cached_nodes(); }
    // Whether each change is made durable at once (benchmarks and imports
    // turn it off). While it is off, changed nodes that the caches hold are
    // written back when they leave them, and at CLOSE and FLUSH.
    void set_flush(bool flush) { nodes_.set_flush(flush); }
    std::size_t held_changes() const { return nodes_.held_changes(); }
    // Nodes read from the file (not from the root's copy or a cache).
    std::uint64_t node_reads() const { return nodes_.node_reads(); }

private:
    using Entry = std::vector<std::uint8_t>;

    [[noreturn]] void damaged(int code, const std::string& context) { nodes_.damaged(code, context); }
    const KeyNode& view_node(std::uint32_t n, bool inner = false) { return nodes_.view(n, inner); }
    const KeyNode& view_child(const KeyNode& parent, int index, std::uint32_t n, bool inner) {
        return nodes_.view_child(parent, index, n, inner);
    }
    // Writes through the store, noting a write of the watched cursor's leaf.
    void write_node(std::uint32_t n, const KeyNode& node) {
        if (n == watched_) watched_written_ = true;
        nodes_.write(n, node);
    }
    void write_zeros(std::uint32_t n) { write_node(n, KeyNode{}); }
    // Changes node n, whose bytes seen holds, by change: in the store's held
    // copy where a write would only be held there, else on a copy then written.
    template <class Change>
    void change_node(std::uint32_t n, const KeyNode& seen, Change&& change) {
        if (KeyNode* held = nodes_.held_for_change(n)) {
            if (n == watched_) watched_written_ = true;
            change(*held);
            return;
        }
        KeyNode node = seen;
        change(node);
        write_node(n, node);
    }
    void set_parent(std::uint32_t child, std::uint32_t parent) {
        nodes_.write_link(child, node_link::kParent, parent);
    }
    int compare(const std::uint8_t* a, const std::uint8_t* b) const;
    // The first entry of a node at or above the value (and record number,
    // when given); the count when there is none.
    int first_not_below(const KeyNode& node, const std::uint8_t* value, const std::uint32_t* record) const;
    int first_above(const KeyNode& node, const std::uint8_t* value, std::uint32_t record) const;
    int child_index(const KeyNode& parent, std::uint32_t child, int code, const char* context);
    std::uint32_t leftmost_leaf();
    const KeyNode& neighbour(std::uint32_t from, std::uint32_t to, bool right);
    void count_step(std::uint32_t& steps);

    // The leaf and index where an entry goes, and the leaf in view.
    const KeyNode& locate_insert(const std::uint8_t* value, std::uint32_t record, std::uint32_t& n, int& index,
                                 bool& append);
    // level: 1 for a leaf, one more for each level above; known: node n
    // as just read, when the caller has it.
    void append_entry(std::uint32_t n, const Entry& e, std::uint32_t level, const KeyNode* known = nullptr);
    void insert_entry(std::uint32_t n, int d, const Entry& e, std::uint32_t level, const KeyNode* known = nullptr);
    // The steps of an insertion into a full node: a rotation into a left
    // neighbour with room, else a split (half of a leaf, one entry of a
    // branch) whose new left node goes into the parent.
    bool rotate_left(std::uint32_t n, KeyNode& node, int d, const Entry& e, bool leaf);
    void split(std::uint32_t n, KeyNode& node, int d, const Entry& e, std::uint32_t level);
    bool split_leaf(KeyNode& node, KeyNode& fresh, int d, const Entry& e);
    bool split_branch(KeyNode& node, KeyNode& fresh, int d, const Entry& e);
    // A new root r over two nodes; the tree grows a level.
    void grow_root(std::uint32_t r, std::uint32_t left, const std::uint8_t* left_highest, std::uint32_t right,
                   const std::uint8_t* right_highest);
    // From a node at `level` down to the leaf where a value belongs: in each
    // upper node the first entry at or above the value leads down, none
    // leads right. False when the value is above every entry.
    bool descend(const std::uint8_t* value, int level, std::uint32_t& n, const KeyNode*& node, std::uint32_t& steps);
    // The ancestors' entries for node n (whose parent is given) lead to its
    // new highest value: bytes that stay while nodes are read and written.
    void update_parent_key(std::uint32_t n, std::uint32_t parent, const std::uint8_t* highest);
    void remove_from(std::uint32_t n, int i, std::uint32_t level, KeyCursor* cursor);

    frame::Runtime& rt_;
    NodeStore nodes_;
    KeyHeader& header_;  // the store's
    std::uint16_t key_length_;
    int entry_size_;
    std::vector<std::uint8_t> added_;  // the entry add() inserts
    std::vector<std::uint8_t> highest_;  // a rotation's new highest value in the left node
    std::uint32_t insertion_hint_ = 0;
    std::uint32_t watched_ = 0;
    bool watched_written_ = false;
};

}  // namespace velmora::files
