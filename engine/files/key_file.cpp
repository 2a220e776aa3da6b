// The key tree: its walks, search and stepping.
#include "engine/files/key_file.h"

#include <algorithm>
#include <cstring>

#include "engine/frame/error_table.h"

namespace velmora::files {

using frame::get32;
using frame::put32;

// Finds entries in a tree of key nodes by value, by value and record number, or by position, and
// steps from one entry to its neighbours. A search goes down from the header's root to a leaf and
// then follows right links, while stepping stays on the leaves. Results come back as a KeyPlace of
// code, record, node and index, and that node and index are what next() and previous() take to go
// on. Walks along links share one step counter per call, so a loop in the links ends as a damaged
// file.
KeyFile::KeyFile(frame::Runtime& rt, FileIo& io, std::string path, std::uint16_t key_length)
    : rt_(rt), nodes_(rt, io, std::move(path), key_length), header_(nodes_.header()), key_length_(key_length),
      entry_size_(key_length + 4) {}

// Eight bytes at a time as big-endian numbers, whose order is the bytes'
// order: most values differ in their first eight, without a library call.
int KeyFile::compare(const std::uint8_t* a, const std::uint8_t* b) const {
    // The byte swap gives the bytes' order on a little-endian host. memcpy is used because a key
    // may start at an address not aligned for a 64-bit load.
    const auto words = [](const std::uint8_t* p, const std::uint8_t* q, std::size_t at) {
        std::uint64_t x, y;
        std::memcpy(&x, p + at, 8);
        std::memcpy(&y, q + at, 8);
        return x == y ? 0 : __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
    };
    // With a key of 11 bytes, one word covers bytes 0 to 7 and the byte loop takes 8 to 10. A key
    // under 8 bytes goes straight to the byte loop, so nothing past its end is read.
    std::size_t at = 0;
    if (key_length_ >= 8) {
        if (const int c = words(a, b, 0)) return c;
        for (at = 8; at + 8 <= key_length_; at += 8)
            if (const int c = words(a, b, at)) return c;
    }
    for (; at < key_length_; ++at)
        if (a[at] != b[at]) return a[at] < b[at] ? -1 : 1;
    return 0;
}

namespace {
// Entries are in order of value, then record number: the first entry for
// which past(i) holds, by halving.
template <typename Past>
int first_past(int count, Past past) {
    // past() must be false up to some entry and true from there on. The answer lies in low..high
    // throughout, so count comes back when no entry qualifies, and 0 for an empty node.
    int low = 0, high = count;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (past(mid)) high = mid;
        else low = mid + 1;
    }
    return low;
}
}  // namespace

// Without a record this stops at the first of several equal values. With one it stops at the first
// pair of value and record not below the given pair. A result equal to count() means the whole
// node is below.
int KeyFile::first_not_below(const KeyNode& node, const std::uint8_t* value, const std::uint32_t* record) const {
    return first_past(node.count(), [&](int i) {
        const int c = compare(node.key(i, entry_size_), value);
        return c > 0 || (c == 0 && (record == nullptr || node.number(i, entry_size_) >= *record));
    });
}

// Unlike first_not_below, this steps over an entry equal in both value and record. With records 3,
// 7 and 9 under one value, record 7 gives the index of 9.
int KeyFile::first_above(const KeyNode& node, const std::uint8_t* value, std::uint32_t record) const {
    return first_past(node.count(), [&](int i) {
        const int c = compare(node.key(i, entry_size_), value);
        return c > 0 || (c == 0 && node.number(i, entry_size_) > record);
    });
}

int KeyFile::child_index(const KeyNode& parent, std::uint32_t child, int code, const char* context) {
    for (int i = 0; i < parent.count(); ++i)
        if (parent.number(i, entry_size_) == child) return i;
    // damaged() must not return, as there is no index to hand back here.
    damaged(code, context);
}

// Every walk visits a node at most once per level; more steps mean the
// links form a loop, which only a damaged file can hold.
void KeyFile::count_step(std::uint32_t& steps) {
    if (++steps > header_.nodes + header_.depth + 2) damaged(frame::error::kInvalidKeyFile, kGetNodeContext);
}

// The neighbour on the same level, whose link back must name this node:
// anything else is a damaged file (and could make a walk go round).
const KeyNode& KeyFile::neighbour(std::uint32_t from, std::uint32_t to, bool right) {
    const KeyNode& node = view_node(to);
    if ((right ? node.left() : node.right()) != from) damaged(frame::error::kInvalidKeyFile, kGetNodeContext);
    return node;
}

// Takes entry 0 of each level, so a depth of 1 returns the root itself. The depth bounds the loop,
// which is why no step counter is needed.
std::uint32_t KeyFile::leftmost_leaf() {
    std::uint32_t n = header_.root;
    for (int level = 1; level < header_.depth; ++level) {
        const KeyNode& node = view_node(n);
        if (node.count() == 0) damaged(frame::error::kInvalidKeyFile, kGetNodeContext);
        n = node.number(0, entry_size_);
    }
    return n;
}

// --- search and stepping

bool KeyFile::descend(const std::uint8_t* value, int level, std::uint32_t& n, const KeyNode*& node,
                      std::uint32_t& steps) {
    // An inner entry's value serves as the upper bound of its child. Among values 10, 20, 20, 30 a
    // search for 20 takes index 1, the leftmost child that can hold it, and 25 takes index 3. When
    // all are below, the walk moves right on the same level, and false means the value is above
    // everything there.
    while (level < header_.depth) {
        count_step(steps);
        const int i = first_not_below(*node, value, nullptr);
        if (i < node->count()) {
            n = node->number(i, entry_size_);
            ++level;
            node = &view_child(*node, i, n, level < header_.depth);
        } else if (node->right() != 0) {
            n = node->right();
            node = &view_node(n, level < header_.depth);
        } else {
            return false;
        }
    }
    return true;
}

KeyPlace KeyFile::search(const std::uint8_t* value, const std::uint32_t* record) {
    if (header_.entries == 0) return {Found::PastEnd, 0, header_.root, 0};
    std::uint32_t n = header_.root;
    const KeyNode* node = &view_node(n);
    std::uint32_t steps = 0;
    if (!descend(value, 1, n, node, steps))
        return {Found::PastEnd, 0, header_.last_leaf, view_node(header_.last_leaf).count()};
    // Equal values can run over several leaves and the descent ignores the record number, so the
    // wanted pair may lie further right.
    while (true) {
        count_step(steps);
        if (const int i = first_not_below(*node, value, record); i < node->count()) {
            const int c = compare(node->key(i, entry_size_), value);
            const std::uint32_t r = node->number(i, entry_size_);
            const bool exact = c == 0 && (record == nullptr || r == *record);
            return {exact ? Found::Exact : Found::Greater, r, n, i};
        }
        if (node->right() == 0) break;
        const std::uint32_t right = node->right();
        node = &neighbour(n, right, true);
        n = right;
    }
    // Past the end, the index is one beyond the last entry of the last leaf, a place previous()
    // accepts.
    return {Found::PastEnd, 0, header_.last_leaf, view_node(header_.last_leaf).count()};
}

bool KeyFile::exact_lookup(const std::uint8_t* value) {
    const KeyPlace p = search(value, nullptr);
    if (p.code == Found::Exact) return true;
    // Keeps the leaf where the search ended. After a successful lookup the hint still holds its
    // former value.
    insertion_hint_ = p.node;
    return false;
}

KeyPlace KeyFile::first() {
    if (header_.entries == 0) return {Found::PastEnd, 0, header_.root, 0};
    const std::uint32_t n = leftmost_leaf();
    const KeyNode& node = view_node(n);
    if (node.count() == 0) return {Found::PastEnd, 0, n, 0};
    return {Found::Exact, node.number(0, entry_size_), n, 0};
}

KeyPlace KeyFile::last() {
    if (header_.entries == 0) return {Found::PastEnd, 0, header_.root, 0};
    const KeyNode& node = view_node(header_.last_leaf);
    if (node.count() == 0) return {Found::PastEnd, 0, header_.last_leaf, 0};
    return {Found::Exact, node.number(node.count() - 1, entry_size_), header_.last_leaf, node.count() - 1};
}

KeyPlace KeyFile::next(std::uint32_t n, int index) {
    const KeyNode* node = &view_node(n);
    int i = index + 1;
    std::uint32_t steps = 0;
    // A loop, not a single test, so that empty leaves are passed over. An index of -1 gives the
    // node's first entry.
    while (i >= node->count()) {
        count_step(steps);
        if (node->right() == 0) return {Found::PastEnd, 0, n, index};
        const std::uint32_t right = node->right();
        node = &neighbour(n, right, true);
        n = right;
        i = 0;
    }
    return {Found::Exact, node->number(i, entry_size_), n, i};
}

KeyPlace KeyFile::previous(std::uint32_t n, int index) {
    const KeyNode* node = &view_node(n);
    // The index is clamped to the count: in a node of 5 entries, index 5 leads to entry 4. Index 0
    // gives -1 and sends the walk to the left leaf.
    int i = std::min(index, node->count()) - 1;
    std::uint32_t steps = 0;
    while (i < 0) {
        count_step(steps);
        if (node->left() == 0) return {Found::PastEnd, 0, n, index};
        const std::uint32_t left = node->left();
        node = &neighbour(n, left, false);
        n = left;
        i = node->count() - 1;
    }
    return {Found::Exact, node->number(i, entry_size_), n, i};
}

KeyPlace KeyFile::by_ordinal(std::uint32_t k) {
    if (header_.entries == 0 || k == 0) return {Found::PastEnd, 0, header_.root, 0};
    std::uint32_t n = leftmost_leaf();
    std::uint32_t steps = 0;
    while (true) {
        count_step(steps);
        // A copy, because node.right() is still read after neighbour() has viewed another node.
        const KeyNode node = read_node(n);
        if (k <= static_cast<std::uint32_t>(node.count())) {
            const int i = static_cast<int>(k) - 1;
            return {Found::Exact, node.number(i, entry_size_), n, i};
        }
        // k counts from 1 and is reduced by each leaf passed. With leaves of 10 entries, k = 13
        // becomes 3 in the second leaf, which is index 2.
        k -= static_cast<std::uint32_t>(node.count());
        if (node.right() == 0) return {Found::PastEnd, 0, n, node.count()};
        // Called for its check of the link back; the node it returns is not used.
        neighbour(n, node.right(), true);
        n = node.right();
    }
}

std::uint32_t KeyFile::ordinal_of(std::uint32_t record) {
    if (header_.entries == 0 || record == 0) return 0;
    std::uint32_t n = leftmost_leaf();
    std::uint32_t seen = 0;
    std::uint32_t steps = 0;
    // Entries are ordered by value, so a record number alone cannot be searched for and the leaves
    // are read one by one. The result counts from 1, and 0 means not found.
    while (n != 0) {
        count_step(steps);
        const KeyNode node = read_node(n);
        for (int i = 0; i < node.count(); ++i) {
            ++seen;
            if (node.number(i, entry_size_) == record) return seen;
        }
        if (node.right() != 0) neighbour(n, node.right(), true);
        n = node.right();
    }
    return 0;
}

void KeyFile::neighbour_soon(std::uint32_t n, bool right) {
    if (n < 1 || n > header_.nodes) return;
    const KeyNode& node = view_node(n);
    // A link of 0 or beyond the last node is passed over without reporting damage, since this is
    // just a read ahead.
    if (const std::uint32_t next = right ? node.right() : node.left(); next >= 1 && next <= header_.nodes)
        nodes_.read_soon(next);
}

std::size_t KeyFile::records_in(std::uint32_t n, std::uint32_t* out, std::size_t most) {
    if (n < 1 || n > header_.nodes) return 0;
    const KeyNode& node = view_node(n);
    const std::size_t count = std::min(static_cast<std::size_t>(node.count()), most);
    for (std::size_t i = 0; i < count; ++i) out[i] = node.number(static_cast<int>(i), entry_size_);
    return count;
}

bool KeyFile::entry_at(std::uint32_t n, int index, std::uint32_t& record, std::uint8_t* value) {
    // On false, record and value are left untouched. A non-null value needs room for key_length_
    // bytes.
    if (n < 1 || n > header_.nodes || index < 0) return false;
    const KeyNode& node = view_node(n);
    if (index >= node.count()) return false;
    record = node.number(index, entry_size_);
    if (value != nullptr) std::memcpy(value, node.key(index, entry_size_), key_length_);
    return true;
}

}  // namespace velmora::files
