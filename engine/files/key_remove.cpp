// Removing an entry: a node that empties leaves the tree, a root over one child gives way to it.
#include "engine/files/key_file.h"

#include <algorithm>
#include <cstring>

#include "engine/frame/error_table.h"

namespace velmora::files {

using frame::get32;
using frame::put32;

// Takes out the entry with this value and record number; a tree that lacks it is reported as
// damaged. The header's first and last records are worked out before remove_from runs, while the
// leaf still has its links and entries.
void KeyFile::remove(const std::uint8_t* value, std::uint32_t record, KeyCursor* cursor) {
    if (!is_open()) rt_.fatal(frame::error::kFileNotOpen, path());
    const KeyPlace f = search(value, &record);
    if (f.code != Found::Exact) damaged(frame::error::kKeyFileMustBeRebuilt, path());
    const KeyNode leaf = read_node(f.node);
    const int i = f.index;
    const int count = leaf.count();
    --header_.entries;

    // Must be settled before last_leaf moves to the left neighbour below, or the test would
    // compare with the wrong leaf.
    const bool was_last = f.node == header_.last_leaf && i == count - 1;
    const bool was_first = leaf.left() == 0 && i == 0;
    if (f.node == header_.last_leaf && count == 1 && leaf.left() != 0) header_.last_leaf = leaf.left();
    // The entry before the removed one becomes the last. With records 7, 3, 9 in the last leaf,
    // removing 9 makes last_record 3, and a cursor on record 3 is now at the end. It is 0 when
    // nothing is left.
    if (was_last) {
        std::uint32_t r = 0;
        if (i > 0) r = leaf.number(i - 1, entry_size_);
        else if (leaf.left() != 0) {
            const KeyNode left = read_node(leaf.left());
            if (left.count() > 0) r = left.number(left.count() - 1, entry_size_);
        }
        header_.last_record = r;
        if (cursor != nullptr && r != 0 && cursor->record == r) cursor->at_end = true;
    }
    if (was_first) {
        std::uint32_t r = 0;
        if (i + 1 < count) r = leaf.number(i + 1, entry_size_);
        else if (leaf.right() != 0) {
            const KeyNode right = read_node(leaf.right());
            if (right.count() > 0) r = right.number(0, entry_size_);
        }
        header_.first_record = r;
        if (cursor != nullptr && r != 0 && cursor->record == r) cursor->at_start = true;
    }
    remove_from(f.node, i, 1, cursor);
    if (header_.entries == 0) header_.first_record = header_.last_record = 0;
    nodes_.change_done();
}

// Removes entry i of node n and climbs to the parent as long as nodes empty. The level rises by
// one on each call, so a damaged chain of parent links ends at the tree's depth instead of running
// on.
void KeyFile::remove_from(std::uint32_t n, int i, std::uint32_t level, KeyCursor* cursor) {
    if (level > header_.depth) damaged(frame::error::kKeyFileMustBeRebuilt, path());
    const bool leaf = level == 1;
    KeyNode node = read_node(n);
    const int count = node.count();
    const int es = entry_size_;

    if (count == 1 && n != header_.root) {
        // The node goes: its neighbours meet, then its parent loses its entry.
        const std::uint32_t left = node.left();
        const std::uint32_t right = node.right();
        if (left != 0) nodes_.write_link(left, node_link::kRight, right);
        if (right != 0) nodes_.write_link(right, node_link::kLeft, left);
        // The cursor's leaf is going: it moves to the first entry on the right, or failing that to
        // the last on the left. The flag tells which side of the removed entry it now stands on.
        if (leaf && cursor != nullptr && cursor->node == n) {
            if (right != 0) {
                cursor->node = right;
                cursor->index = 0;
                cursor->next_here = true;
                cursor->moved = true;
            } else if (left != 0) {
                cursor->node = left;
                cursor->index = read_node(left).count() - 1;
                cursor->previous_here = true;
                cursor->moved = true;
            }
        }
        const std::uint32_t parent = node.parent();
        write_zeros(n);
        if (parent == 0) damaged(frame::error::kKeyFileMustBeRebuilt, path());
        const int j = child_index(view_node(parent), n, frame::error::kKeyFileMustBeRebuilt, path().c_str());
        remove_from(parent, j, level + 1, cursor);
        return;
    }
    // An emptied root leaf stays as the root of an empty tree. A branch root with one entry should
    // already have given way to its child, so it counts as damage.
    if (count == 1) {  // the root's last entry
        if (!leaf) damaged(frame::error::kKeyFileMustBeRebuilt, path());
        write_zeros(n);
        header_.first_record = header_.last_record = 0;
        return;
    }
    if (n == header_.root && !leaf && count == 2) {
        // The other child becomes the root, and so on down single-entry roots.
        std::uint32_t other = node.number(1 - i, es);
        write_zeros(n);
        KeyNode top = nodes_.current(other);
        std::uint32_t steps = 0;
        while (true) {
            count_step(steps);
            top.set_left(0);
            top.set_right(0);
            top.set_parent(0);
            header_.root = other;
            --header_.depth;
            write_node(other, top);
            if (header_.depth < 2 || top.count() != 1) break;
            const std::uint32_t below = top.number(0, es);
            nodes_.check_node_number(below, kGetNodeContext);
            write_zeros(other);
            top = nodes_.current(below);
            other = below;
        }
        return;
    }

    // With 5 entries and i = 1, entries 2 to 4 move down one and the freed slot 4 is zeroed.
    std::memmove(node.entry(i, es), node.entry(i + 1, es), static_cast<std::size_t>((count - 1 - i) * es));
    std::memset(node.entry(count - 1, es), 0, static_cast<std::size_t>(es));
    node.set_count(count - 1);
    write_node(n, node);
    // On the removed entry the cursor steps back to the one before, or at index 0 stays and finds
    // the next one there. Beyond it the cursor follows its own entry: index 4 becomes 3 when entry
    // 1 goes.
    if (leaf && cursor != nullptr && cursor->node == n && cursor->index >= i) {
        if (cursor->index == i) {
            if (i > 0) {
                --cursor->index;
                cursor->previous_here = true;
            } else {
                cursor->next_here = true;
            }
        } else {
            --cursor->index;
        }
        cursor->moved = true;
    }
    // Losing its last entry lowers the node's highest value, which the ancestors' entries must
    // match. The key passed lies in the local copy, so it holds while other nodes are read and
    // written.
    if (i == count - 1 && node.count() > 0) update_parent_key(n, node.parent(), node.key(node.count() - 1, es));
}

}  // namespace velmora::files
