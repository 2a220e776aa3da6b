#pragma once
#include <cstdint>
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

// The contexts a node failure is reported with.
inline constexpr const char* kGetNodeContext = "ERROR IN GETNODE";
inline constexpr const char* kPutNodeContext = "ERROR IN PUTNODE";

// The nodes of one key file on their way to and from the file: the header,
// the root's copy, CACHE's held nodes, the recent-node cache, changes held
// in memory and written back in runs, and the changing mark. The key tree
// above reaches nodes only through here.
//
// Of the durability rules at the top of data_file.h this store keeps the key
// files' part: the changing mark written (synced when flushed after each
// change) before the first change after OPEN or a settling (begin_change,
// rule 2); nodes written or held, the header left alone while the mark is
// on disk (write, write_link, change_done: rule 4); the settling, held
// nodes written back and synced, then the whole header without the mark,
// synced, never after a run ended in error nor while the entries are left
// to a BUILD (leave_for_rebuild), and the mark written on damage
// (make_durable, close, damaged: rule 6); an empty tree synced at CREATE
// (create: rule 8); and OPEN's answer 46 for the mark (rule 10) and for a
// key file missing, shorter than its header or its nodes, of another key, or
// with a header or root that cannot describe a tree (open). Held changes (a
// file not flushed after each change) reach the file when they leave a
// cache, when the memory is taken back, when flushing is turned on and at
// the settling, runs of consecutive nodes in one write each.
class NodeStore {
public:
    NodeStore(frame::Runtime& rt, FileIo& io, std::string path, std::uint16_t key_length);
    ~NodeStore() { close(); }
    NodeStore(const NodeStore&) = delete;
    NodeStore& operator=(const NodeStore&) = delete;

    // Writes a new key file: the header block and an empty root leaf.
    // Returns 0 or the DOS error of the create; a failed write is fatal.
    static int create(FileIo& io, const std::string& path, std::uint8_t flags, std::uint8_t components,
                      std::uint16_t key_length);
    // 0; "KEY FILE MUST BE REBUILT" for a file that cannot serve; or the
    // DOS error of the open.
    int open(bool read_only, std::uint8_t declared_flags);
    // Settles a changed file (unless the run ended in error) and closes the
    // handle; returns the DOS error of either.
    int close();
    void begin_change();
    // Settles the file (CLOSE, FLUSH); a failure is fatal.
    void make_durable();
    // Marks the file as changing for good: its entries are left to a BUILD,
    // and neither CLOSE nor FLUSH clears the mark, so OPEN asks for one.
    void leave_for_rebuild();
    bool changing() const { return changing_; }
    bool is_open() const { return handle_ != platform::kNoHandle; }
    platform::Handle handle() const { return handle_; }
    // Node reads from a read-only mapping of the file where the system can
    // make one (platform::FileSystem::map_reads); writes stay system calls.
    void map_reads(std::uint64_t resident_limit) { io_.fs().map_reads(handle_, resident_limit); }
    // Node n is to be read soon: where it is not in memory the system may
    // start reading it, and the nodes around it, now (FileSystem::read_soon).
    void read_soon(std::uint32_t n) {
        const std::uint64_t offset = std::uint64_t{kKeyNodeBytes} * n;
        io_.fs().read_soon(handle_, &offset, 1, kKeyNodeBytes);
    }
    const std::string& path() const { return path_; }
    // The tree's header: the tree changes it, the settling writes it.
    KeyHeader& header() { return header_; }
    const KeyHeader& header() const { return header_; }
    // Damage found in the tree: marked for a rebuild, then fatal.
    [[noreturn]] void damaged(int code, const std::string& context);
    void check_node_number(std::uint32_t n, const char* context);

    // Node n checked against the header; the root from its copy, else a
    // held copy, else the file. inner: n lies above the leaves.
    KeyNode read(std::uint32_t n, bool inner = false) { return view(n, inner); }
    // The same node without a copy: valid until the next node is read or
    // written. The node viewed last is kept in view until anything is
    // written or a cache changes, so a walk along a leaf looks nothing up.
    const KeyNode& view(std::uint32_t n, bool inner = false) { return view(n, inner, nullptr, 0); }
    // The same for node n named by entry index of parent, a node just viewed
    // (a descent's next step): a parent the recent nodes hold leads to the
    // child without a lookup.
    const KeyNode& view_child(const KeyNode& parent, int index, std::uint32_t n, bool inner) {
        return view(n, inner, &parent, index);
    }
    // The node as it stands, unchecked and uncounted: a held copy, else the file's.
    KeyNode current(std::uint32_t n);
    void write(std::uint32_t n, const KeyNode& node);
    // Node n's held copy, to change in place where a write would only be
    // held (not flushed after each change, neither the root nor one of
    // CACHE's nodes, held by the recent nodes): held as a written node is.
    // nullptr otherwise: the caller writes a changed copy. Valid until the
    // next node is read or written.
    KeyNode* held_for_change(std::uint32_t n);
    // One link field (node_link) of node n.
    void write_link(std::uint32_t n, int link, std::uint32_t value);
    void write_header();
    // The end of a change of the tree: the header only while unmarked.
    void change_done() {
        if (!changing_) write_header();
    }

    // CACHE: up to count nodes below the root, level by level from the
    // root, kept in memory; writes go to disk and to the cached copy.
    // False when the memory is not there (nothing is cached then).
    bool cache_nodes(std::uint32_t count);
    void release_cache();
    // The recent-node cache (on unless turned off): never a change of what
    // the tree answers, only of what reaches the file. protected_nodes 0:
    // NodeCache::kProtected, more while the file is not flushed after each
    // change and a quarter of the memory that sizes caches holds more.
    void use_recent_nodes(bool on, std::size_t protected_nodes = 0);
    void release_recent_nodes();
    std::size_t recent_nodes() const { return recent_ ? recent_->size() : 0; }
    std::size_t recent_node_limit() const { return recent_ ? recent_->protected_limit() : 0; }
    std::size_t cached_nodes() const { return cache_.size(); }
    // Whether each change is made durable at once (else changes are held).
    void set_flush(bool flush);
    // Nodes written back or waiting to be (changed while held).
    std::size_t held_changes() const;
    // Nodes read from the file (not from the root's copy or a cache).
    std::uint64_t node_reads() const { return node_reads_; }

private:
    const KeyNode& view(std::uint32_t n, bool inner, const KeyNode* parent, int index);
    bool usable(std::uint8_t declared_flags);
    std::size_t recent_limit() const;
    void forget_view() { viewed_ = 0; }
    void read_through_writes();
    int settle();
    void read_from_disk(std::uint32_t n, KeyNode& node);
    void hold_nodes(const std::vector<std::uint32_t>& wanted);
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

    frame::Runtime& rt_;
    FileIo& io_;
    std::string path_;
    std::uint16_t key_length_;
    platform::Handle handle_ = platform::kNoHandle;
    KeyHeader header_;
    KeyNode root_;
    KeyNode view_;  // the node view() read from the file last
    std::uint32_t viewed_ = 0;  // the node view() gave last, while it stands
    const KeyNode* viewed_node_ = nullptr;
    HeldNodes cache_;
    std::set<std::uint32_t> cache_changed_;  // nodes of cache_ changed since written
    std::unique_ptr<NodeCache> recent_;
    std::size_t cache_charge_ = 0;
    std::size_t recent_limit_ = 0;  // as asked; 0: recent_limit() decides
    std::uint64_t node_reads_ = 0;
    bool flush_ = true;
    bool read_only_ = false;
    bool changing_ = false;
    bool left_for_rebuild_ = false;
};

}  // namespace velmora::files
