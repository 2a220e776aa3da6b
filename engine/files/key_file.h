#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/files/file_io.h"
#include "engine/files/held_nodes.h"
#include "engine/files/key_node.h"
#include "engine/files/node_cache.h"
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

// One key file: a B+-tree of 512-byte nodes. All node traffic goes through
// read_node/write_node, where a node cache can slot in.
class KeyFile {
public:
    KeyFile(frame::Runtime& rt, FileIo& io, std::string path, std::uint16_t key_length);
    ~KeyFile() { close(); }
    KeyFile(const KeyFile&) = delete;
    KeyFile& operator=(const KeyFile&) = delete;

    // Writes a new key file: the header block and an empty root leaf.
    // Returns 0 or the DOS error of the create; a failed write is fatal.
    static int create(FileIo& io, const std::string& path, std::uint8_t flags, std::uint8_t components,
                      std::uint16_t key_length);

    // 0; "KEY FILE MUST BE REBUILT" when the file is missing or holds no tree this key can use
    // (cut short, a foreign or damaged header, left in the middle of a
    // change); or the DOS error of the open.
    int open(bool read_only, std::uint8_t declared_flags);
    // Settles a changed tree (unless the run ended in error) and closes the
    // handle; returns the DOS error of either.
    int close();
    // Before the first change after OPEN the file is marked as changing and
    // the mark made durable; the data file's change may follow.
    void begin_change();
    // Brings the tree to disk and clears the mark (CLOSE, FLUSH).
    void make_durable();
    bool changing() const { return changing_; }
    bool is_open() const { return handle_ != platform::kNoHandle; }
    platform::Handle handle() const { return handle_; }
    const std::string& path() const { return path_; }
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
    // The record number and value of the entry at a place; false when none.
    bool entry_at(std::uint32_t node, int index, std::uint32_t& record, std::uint8_t* value);

    void add(const std::uint8_t* value, std::uint32_t record, KeyCursor* cursor);
    void remove(const std::uint8_t* value, std::uint32_t record, KeyCursor* cursor);
    void write_header();

    KeyNode read_node(std::uint32_t n, bool inner = false);
    // The same node without a copy: valid until the next node is read or written.
    const KeyNode& view_node(std::uint32_t n, bool inner = false);
    std::uint32_t insertion_hint() const { return insertion_hint_; }

    // The node cache: up to count nodes below the root, level by level from
    // the root, kept in memory; writes go to disk and to the cached copy.
    // False when the memory is not there (nothing is cached then).
    bool cache_nodes(std::uint32_t count);
    void release_cache();
    // The engine's own cache of recently read nodes (on unless turned off):
    // never a change of what the tree answers, only of what reaches the file.
    void use_recent_nodes(bool on, std::size_t protected_nodes = NodeCache::kProtected);
    void release_recent_nodes();
    std::size_t recent_nodes() const { return recent_ ? recent_->size() : 0; }
    std::size_t cached_nodes() const { return cache_.size(); }
    // Whether each change is made durable at once (benchmarks and imports
    // turn it off). While it is off, changed nodes that the caches hold are
    // written back when they leave them, and at CLOSE and FLUSH.
    void set_flush(bool flush);
    // Nodes written back or waiting to be (changed while held).
    std::size_t held_changes() const;
    // Nodes read from the file (not from the root buffer or the cache).
    std::uint64_t node_reads() const { return node_reads_; }

private:
    using Entry = std::vector<std::uint8_t>;

    bool usable(std::uint8_t declared_flags);
    int settle();
    // Damage found in the tree: marked for a rebuild, then fatal.
    [[noreturn]] void damaged(int code, const std::string& context);
    void write_node(std::uint32_t n, const KeyNode& node);
    void write_link(std::uint32_t n, int link, std::uint32_t value);
    void write_zeros(std::uint32_t n);
    void check_node_number(std::uint32_t n, const char* context);
    void read_from_disk(std::uint32_t n, KeyNode& node);
    void hold_nodes(const std::vector<std::uint32_t>& wanted);
    // The node as it stands: a held copy, else the file's.
    KeyNode current(std::uint32_t n);
    // Holds a change in the caches instead of writing it (the file is not
    // flushed after each change); false when the caller writes it.
    bool hold(std::uint32_t n, const KeyNode& node);
    bool hold_link(std::uint32_t n);
    // The held changes to the file, runs of consecutive nodes in one write;
    // 0 or the DOS error.
    int write_back();
    void write_back_or_fail();
    // Forgets every held node, changed or not.
    void discard_held();
    void set_parent(std::uint32_t child, std::uint32_t parent) { write_link(child, node_link::kParent, parent); }
    int compare(const std::uint8_t* a, const std::uint8_t* b) const;
    // The first entry of a node at or above the value (and record number,
    // when given); the count when there is none.
    int first_not_below(const KeyNode& node, const std::uint8_t* value, const std::uint32_t* record) const;
    int first_above(const KeyNode& node, const std::uint8_t* value, std::uint32_t record) const;
    int child_index(const KeyNode& parent, std::uint32_t child, int code, const char* context);
    std::uint32_t leftmost_leaf();
    const KeyNode& neighbour(std::uint32_t from, std::uint32_t to, bool right);
    void count_step(std::uint32_t& steps);
    void flush_after_change();

    // The leaf and index where an entry goes, and the leaf's bytes.
    void locate_insert(const std::uint8_t* value, std::uint32_t record, std::uint32_t& n, int& index,
                       bool& append, KeyNode& node);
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
    void update_parent_key(std::uint32_t n, const KeyNode& node);
    void remove_from(std::uint32_t n, int i, std::uint32_t level, KeyCursor* cursor);

    frame::Runtime& rt_;
    FileIo& io_;
    std::string path_;
    std::uint16_t key_length_;
    int entry_size_;
    platform::Handle handle_ = platform::kNoHandle;
    KeyHeader header_;
    KeyNode root_;
    KeyNode view_;  // the node view_node read from the file last
    std::vector<std::uint8_t> added_;  // the entry add() inserts
    std::uint32_t insertion_hint_ = 0;
    std::uint32_t watched_ = 0;
    bool watched_written_ = false;
    HeldNodes cache_;
    std::set<std::uint32_t> cache_changed_;  // nodes of cache_ changed since written
    std::unique_ptr<NodeCache> recent_;
    std::size_t cache_charge_ = 0;
    std::uint64_t node_reads_ = 0;
    bool flush_ = true;
    bool read_only_ = false;
    bool changing_ = false;
};

}  // namespace velmora::files
