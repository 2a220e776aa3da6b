// Adding an entry: the place, then a rotation, a split or a new root where a node is full.
#include "engine/files/key_file.h"

#include <algorithm>
#include <cstring>

#include "engine/frame/error_table.h"

namespace velmora::files {

using frame::get32;
using frame::put32;

namespace {
constexpr const char* kAddKey = "ERROR IN ADDKEY ";
}  // namespace

// Finds the leaf and index for an entry, starting at the hinted leaf or at the root. With append
// set, n is the last leaf and index its count, one past its last entry. The node returned is a
// view, good only until other nodes are read or changed.
const KeyNode& KeyFile::locate_insert(const std::uint8_t* value, std::uint32_t record, std::uint32_t& n, int& index,
                                      bool& append) {
    append = false;
    // The hint is the leaf exact_lookup ended in; every entry left of it is
    // below the value. A removal since (PUT takes the old entry out between
    // the two) keeps that true: it moves no entry between leaves, and a leaf
    // it empties is zero-filled, its number never reused, so it fails here.
    const bool hinted = insertion_hint_ != 0 && insertion_hint_ != header_.root &&
                        insertion_hint_ <= header_.nodes && view_node(insertion_hint_).count() > 0;
    n = hinted ? insertion_hint_ : header_.root;
    const KeyNode* at = &view_node(n);
    std::uint32_t steps = 0;
    // Levels are counted from the root here: 1 is the root and header_.depth the leaves, so a
    // hinted start is already at the bottom. append_entry and insert_entry count the other way,
    // with leaves at 1.
    if (!descend(value, hinted ? header_.depth : 1, n, at, steps)) {
        append = true;  // above everything
        n = header_.last_leaf;
        const KeyNode& last = view_node(n);
        index = last.count();
        return last;
    }
    // Entries of equal value stand in record order and can run over several leaves, so the search
    // goes on to the right until one lies above the value and record together.
    while (true) {
        count_step(steps);
        if (const int i = first_above(*at, value, record); i < at->count()) {
            index = i;
            return *at;
        }
        if (at->right() == 0) break;
        n = at->right();
        at = &view_node(n);
    }
    append = true;
    n = header_.last_leaf;
    const KeyNode& last = view_node(n);
    index = last.count();
    return last;
}

// Adds one entry, the record number in four bytes and then the key value: a 10-byte key makes a
// 14-byte entry. The cursor's node is watched during the change; if it was written, the cursor's
// place may have shifted and has to be found again.
void KeyFile::add(const std::uint8_t* value, std::uint32_t record, KeyCursor* cursor) {
    if (!is_open()) rt_.fatal(frame::error::kFileNotOpen, path());
    watched_ = cursor != nullptr ? cursor->node : 0;
    watched_written_ = false;

    std::uint32_t n = 0;
    int d = 0;
    bool append = false;
    // In view until the insertion below copies it.
    const KeyNode& leaf = locate_insert(value, record, n, d, append);
    // The hint holds only for the value that was looked up, so it serves one insertion.
    insertion_hint_ = 0;
    // Index 0 with no left neighbour is the lowest place of the key. In an empty leaf that stands
    // alone the append below sets last_record too, so one entry is both first and last.
    if (d == 0 && leaf.left() == 0) header_.first_record = record;
    ++header_.entries;

    Entry& e = added_;  // kept: one allocation per file, not per entry
    e.resize(static_cast<std::size_t>(entry_size_));
    put32(e.data(), record);
    std::memcpy(e.data() + 4, value, key_length_);
    if (append) {
        append_entry(n, e, 1, &leaf);
        header_.last_record = record;
    } else {
        insert_entry(n, d, e, 1, &leaf);
    }
    if (cursor != nullptr && watched_written_) cursor->find_again = true;
    watched_ = 0;
    nodes_.change_done();
}

// Adds an entry above all others to the rightmost node of its level. A full node is left full and
// not halved, so values added in ascending order pack the leaves: with a capacity of 4, a fifth
// value gives leaves of 4 and 1.
void KeyFile::append_entry(std::uint32_t n, const Entry& e, std::uint32_t level, const KeyNode* known) {
    // Each call goes one level up: more levels than the tree has mean the
    // parent links go round.
    if (level > header_.depth) damaged(frame::error::kInvalidKeyFile, kAddKey);
    const bool leaf = level == 1;
    const KeyNode& seen = known != nullptr ? *known : view_node(n);
    const std::uint8_t* value = e.data() + 4;
    if (seen.count() < header_.capacity) {
        std::uint32_t p = 0;
        change_node(n, seen, [&](KeyNode& node) {
            std::memcpy(node.entry(node.count(), entry_size_), e.data(), e.size());
            node.set_count(node.count() + 1);
            p = node.parent();
        });
        if (!leaf) set_parent(get32(e.data()), n);
        // Every ancestor's last entry now leads to the new highest value.
        std::uint32_t steps = 0;
        // The loop runs up to the root, since a rightmost node is the last entry of its parent on
        // every level.
        while (p != 0) {
            count_step(steps);
            const KeyNode& parent = view_node(p);
            if (parent.count() == 0) damaged(frame::error::kInvalidKeyFile, kAddKey);
            const std::uint32_t at = p;
            change_node(at, parent, [&](KeyNode& node) {
                std::memcpy(node.entry(node.count() - 1, entry_size_) + 4, value, key_length_);
                p = node.parent();
            });
        }
        return;
    }
    // A copy, because its parent and last key are still needed after other nodes have been
    // written.
    const KeyNode node = seen;
    // Full: a new right neighbour with the one entry.
    const std::uint32_t m = ++header_.nodes;
    KeyNode fresh;
    std::memcpy(fresh.entry(0, entry_size_), e.data(), e.size());
    fresh.set_count(1);
    fresh.set_left(n);
    fresh.set_parent(node.parent());
    nodes_.write_link(n, node_link::kRight, m);
    if (leaf) header_.last_leaf = m;
    // n was the root, so a new root goes above both nodes. With one node so far, m is 2 and r is
    // 3.
    if (node.parent() == 0) {
        const std::uint32_t r = ++header_.nodes;
        fresh.set_parent(r);
        write_node(m, fresh);
        if (!leaf) set_parent(get32(e.data()), m);
        nodes_.write_link(n, node_link::kParent, r);
        grow_root(r, n, node.key(node.count() - 1, entry_size_), m, value);
        return;
    }
    // m is written with n's parent. If that parent is full too, the call below puts the entry into
    // a new branch and set_parent there corrects m's link.
    write_node(m, fresh);
    if (!leaf) set_parent(get32(e.data()), m);
    Entry up(static_cast<std::size_t>(entry_size_));
    put32(up.data(), m);
    std::memcpy(up.data() + 4, value, key_length_);
    append_entry(node.parent(), up, level + 1);
}

namespace {
// Puts an entry at index `at`, the ones from there on one place to the right.
void put_at(KeyNode& into, int at, const std::uint8_t* entry, int es) {
    // The ranges overlap, hence memmove. With at equal to the count nothing moves and the entry is
    // appended. The caller makes sure there is room for one more.
    std::memmove(into.entry(at + 1, es), into.entry(at, es), static_cast<std::size_t>((into.count() - at) * es));
    std::memcpy(into.entry(at, es), entry, static_cast<std::size_t>(es));
    into.set_count(into.count() + 1);
}
}  // namespace

// Writes root r over two children, each entry holding a child's number and its highest key. The
// callers set the children's parent links to r.
void KeyFile::grow_root(std::uint32_t r, std::uint32_t left, const std::uint8_t* left_highest, std::uint32_t right,
                        const std::uint8_t* right_highest) {
    KeyNode root;
    put32(root.entry(0, entry_size_), left);
    std::memcpy(root.entry(0, entry_size_) + 4, left_highest, key_length_);
    put32(root.entry(1, entry_size_), right);
    std::memcpy(root.entry(1, entry_size_) + 4, right_highest, key_length_);
    root.set_count(2);
    header_.root = r;
    write_node(r, root);
    ++header_.depth;
}

// Inserts an entry that has another above it in the node. The node's highest key therefore stays,
// and with room no ancestor needs a change. A full node first tries to pass an entry to its left
// neighbour and is split only if that fails.
void KeyFile::insert_entry(std::uint32_t n, int d, const Entry& e, std::uint32_t level, const KeyNode* known) {
    if (level > header_.depth) damaged(frame::error::kInvalidKeyFile, kAddKey);
    const bool leaf = level == 1;
    const KeyNode& seen = known != nullptr ? *known : view_node(n);
    if (seen.count() < header_.capacity) {
        change_node(n, seen, [&](KeyNode& node) { put_at(node, d, e.data(), entry_size_); });
        if (!leaf) set_parent(get32(e.data()), n);
        return;
    }
    // A working copy for both ways below. rotate_left refuses before it changes anything, so split
    // still gets the node as it was read.
    KeyNode node = seen;
    if (rotate_left(n, node, d, e, leaf)) return;
    split(n, node, d, e, level);
}

// Makes room by giving the lowest entry to a left neighbour that is not full. With 10 20 30 40 and
// 25 for index 2, 10 goes left and n becomes 20 25 30 40. At index 0 the new entry is itself the
// lowest, so it goes left and n stays untouched.
bool KeyFile::rotate_left(std::uint32_t n, KeyNode& node, int d, const Entry& e, bool leaf) {
    const int es = entry_size_;
    const std::uint32_t left_number = node.left();
    if (left_number == 0) return false;
    const KeyNode& seen = view_node(left_number);
    if (seen.count() >= header_.capacity) return false;
    // The left node's new last entry, and what update_parent_key needs of it
    // kept apart from the node: a held copy may move once other nodes are read.
    const std::uint8_t* moved = d == 0 ? e.data() : node.entry(0, es);
    std::uint32_t left_parent = 0;
    highest_.assign(moved + 4, moved + es);
    change_node(left_number, seen, [&](KeyNode& left) {
        put_at(left, left.count(), moved, es);
        left_parent = left.parent();
    });
    if (d == 0) {
        if (!leaf) set_parent(get32(e.data()), left_number);
    } else {
        const std::uint32_t first = node.number(0, es);
        // node: n's bytes as they stand, the caller's copy.
        change_node(n, node, [&](KeyNode& changed) {
            std::memmove(changed.entry(0, es), changed.entry(1, es), static_cast<std::size_t>((d - 1) * es));
            std::memcpy(changed.entry(d - 1, es), e.data(), static_cast<std::size_t>(es));
        });
        if (!leaf) {
            set_parent(first, left_number);
            set_parent(get32(e.data()), n);
        }
    }
    // Only the left node has a new highest key; n keeps its last entry. The left node may hang
    // under another parent, so its own link is used.
    update_parent_key(left_number, left_parent, highest_.data());
    return true;
}

// Moves the lower half to fresh, which stands to the left, and returns whether the new entry went
// into node. With a capacity of 5, fresh takes 2 entries and node keeps 3; index 2 then goes to
// the end of fresh, index 3 to index 1 of node.
bool KeyFile::split_leaf(KeyNode& node, KeyNode& fresh, int d, const Entry& e) {
    const int es = entry_size_;
    const int count = node.count();
    const int half = header_.capacity / 2;
    std::memcpy(fresh.entry(0, es), node.entry(0, es), static_cast<std::size_t>(half * es));
    fresh.set_count(half);
    std::memmove(node.entry(0, es), node.entry(half, es), static_cast<std::size_t>((count - half) * es));
    std::memset(node.entry(count - half, es), 0, static_cast<std::size_t>(half * es));
    node.set_count(count - half);
    if (d <= half) {
        put_at(fresh, d, e.data(), es);
        return false;
    }
    put_at(node, d - half, e.data(), es);
    return true;
}

// Splits unevenly: fresh gets just the lowest entry and node stays full. A B C D with X for index
// 2 becomes A and B X C D. For index 0 the new entry alone goes to fresh.
bool KeyFile::split_branch(KeyNode& node, KeyNode& fresh, int d, const Entry& e) {
    const int es = entry_size_;
    fresh.set_count(1);
    if (d == 0) {
        std::memcpy(fresh.entry(0, es), e.data(), static_cast<std::size_t>(es));
        return false;
    }
    std::memcpy(fresh.entry(0, es), node.entry(0, es), static_cast<std::size_t>(es));
    std::memmove(node.entry(0, es), node.entry(1, es), static_cast<std::size_t>((d - 1) * es));
    std::memcpy(node.entry(d - 1, es), e.data(), static_cast<std::size_t>(es));
    return true;
}

// The new node m goes to the left of n, so n keeps its number and highest key. The parent's entry
// for n stays right, as does header_.last_leaf, and the parent only gains an entry for m.
void KeyFile::split(std::uint32_t n, KeyNode& node, int d, const Entry& e, std::uint32_t level) {
    const bool leaf = level == 1;
    const int es = entry_size_;
    const std::uint32_t left_number = node.left();
    const std::uint32_t m = ++header_.nodes;
    KeyNode fresh;
    fresh.set_left(node.left());
    fresh.set_right(n);
    fresh.set_parent(node.parent());
    node.set_left(m);
    if (left_number != 0) nodes_.write_link(left_number, node_link::kRight, m);
    const bool new_in_n = leaf ? split_leaf(node, fresh, d, e) : split_branch(node, fresh, d, e);

    Entry up(static_cast<std::size_t>(es));
    put32(up.data(), m);
    // Taken after the new entry is placed, since that may be the highest in m.
    std::memcpy(up.data() + 4, fresh.key(fresh.count() - 1, es), key_length_);
    const std::uint32_t parent = node.parent();
    if (parent == 0) {
        const std::uint32_t r = ++header_.nodes;
        fresh.set_parent(r);
        node.set_parent(r);
        write_node(m, fresh);
        write_node(n, node);
        grow_root(r, m, up.data() + 4, n, node.key(node.count() - 1, es));
    } else {
        write_node(m, fresh);
        write_node(n, node);
    }
    // Children that moved to m must name it as their parent. A new child that stayed in n is not
    // among them and is linked separately.
    if (!leaf) {
        for (int i = 0; i < fresh.count(); ++i) set_parent(fresh.number(i, es), m);
        if (new_in_n) set_parent(get32(e.data()), n);
    }
    if (parent != 0) {
        // m's entry goes in at n's own index, just before it, which keeps the parent in key order.
        const int j = child_index(view_node(parent), n, frame::error::kInvalidKeyFile, kAddKey);
        insert_entry(parent, j, up, level + 1);
    }
}

// Carries a node's new highest key into its parent's entry. A branch is known above by its last
// key, so the change climbs further only while the entry rewritten is the last: for the second of
// five entries, one write is enough.
void KeyFile::update_parent_key(std::uint32_t n, std::uint32_t parent, const std::uint8_t* highest) {
    std::uint32_t child = n;
    std::uint32_t p = parent;
    std::uint32_t steps = 0;
    while (p != 0) {
        count_step(steps);
        const KeyNode& seen = view_node(p);
        const int j = child_index(seen, child, frame::error::kInvalidKeyFile, kAddKey);
        const bool last = j == seen.count() - 1;
        const std::uint32_t at = p;
        change_node(at, seen, [&](KeyNode& node) {
            std::memcpy(node.entry(j, entry_size_) + 4, highest, key_length_);
            p = node.parent();
        });
        if (!last) break;
        child = at;
    }
}

}  // namespace velmora::files
