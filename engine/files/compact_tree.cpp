/*
 * Lays out a key file as a tree of nodes as full as they can be and writes it. CompactShape works
 * out the nodes per level first, so each node's number, neighbours and parent are known before it
 * is written and no node is visited twice. write() fills the leaves, builds each upper level from
 * the highest values of the one below, and puts the header in block 0. The nodes come from node(),
 * which gathers neighbours into a batch that write_batch() sends out.
 */
#include "engine/files/compact_tree.h"

#include <algorithm>
#include <cstring>

#include "engine/frame/bytes.h"

namespace velmora::files {

using frame::get32;
using frame::put32;

// Each division rounds up: 250 entries at capacity 10 give 25 leaves, 3 nodes above them and 1
// root. No entries still give one leaf, which is the root. The capacity must be at least 2, since
// with 1 the levels would not shrink and the loop would not end.
CompactShape CompactShape::for_entries(std::uint64_t entries, std::uint32_t capacity) {
    CompactShape s;
    std::uint64_t n = entries == 0 ? 1 : (entries + capacity - 1) / capacity;
    s.level_nodes.push_back(static_cast<std::uint32_t>(n));
    while (n > 1) {
        n = (n + capacity - 1) / capacity;
        s.level_nodes.push_back(static_cast<std::uint32_t>(n));
    }
    return s;
}

std::uint32_t CompactShape::node_count() const {
    std::uint32_t total = 0;
    for (auto n : level_nodes) total += n;
    return total;
}

// Adds up the levels above. With 25, 3 and 1 nodes the root is 1, the middle level starts at 2 and
// the leaves at 5.
std::uint32_t CompactShape::first_node(std::uint32_t level) const {
    std::uint32_t number = 1;
    for (std::uint32_t l = depth() - 1; l > level; --l) number += level_nodes[l];
    return number;
}

namespace {
constexpr std::size_t kBatchBytes = 64 * 1024;
}  // namespace

CompactTreeWriter::CompactTreeWriter(platform::FileSystem& files, platform::Handle key_file, KeyHeader header,
                                     std::uint64_t entry_count)
    : files_(files), batch_(kBatchBytes), file_(key_file), header_(header), entry_count_(entry_count) {}

int CompactTreeWriter::write_batch() {
    if (batch_used_ == 0) return 0;
    std::size_t written = 0;
    int error = files_.write_at(file_, std::uint64_t{batch_first_} * kKeyNodeBytes, batch_.data(), batch_used_, written);
    if (!error && written != batch_used_) error = platform::dos::kDiskFull;
    batch_used_ = 0;
    return error;
}

// The pointer is good until the next call, which may write the batch out and use its space again.
// A number that does not follow the last one forces a write, as a batch covers one unbroken range
// of the file.
std::uint8_t* CompactTreeWriter::node(std::uint32_t number, int& error) {
    error = 0;
    const bool follows = batch_used_ > 0 && number == batch_first_ + batch_used_ / kKeyNodeBytes;
    if (!follows || batch_used_ + kKeyNodeBytes > batch_.size())
        if ((error = write_batch()) != 0) return nullptr;
    if (batch_used_ == 0) batch_first_ = number;
    std::uint8_t* at = batch_.data() + batch_used_;
    std::memset(at, 0, kKeyNodeBytes);
    batch_used_ += kKeyNodeBytes;
    return at;
}

int CompactTreeWriter::write(const std::function<int(std::uint8_t* out, std::uint32_t n)>& fill) {
    const std::uint32_t cap = header_.capacity;
    const std::uint32_t es = header_.entry_size;
    const CompactShape shape = CompactShape::for_entries(entry_count_, cap);
    const std::uint32_t depth = shape.depth();
    const std::uint32_t total = shape.node_count();

    // The links of node i of a level.
    auto set_links = [&](std::uint8_t* node, std::uint32_t level, std::uint32_t i) {
        const std::uint32_t first = shape.first_node(level);
        const std::uint32_t n = shape.level_nodes[level];
        // Zero means no neighbour or parent, and is free for this as block 0 is the header. With
        // levels of 25, 3 and 1, leaf i = 12 is node 17, with next 18, previous 16 and parent 2 +
        // 12 / 10 = 3.
        put32(node + 1, i + 1 < n ? first + i + 1 : 0);
        put32(node + 5, i > 0 ? first + i - 1 : 0);
        put32(node + 9, level + 1 < depth ? shape.first_node(level + 1) + i / cap : 0);
    };

    int error = 0;
    // Highest value of each node of the level just written, for its parents.
    std::vector<std::uint8_t> highest;
    std::uint32_t first_record = 0, last_record = 0;
    if (entry_count_ == 0) {
        if (node(1, error) == nullptr) return error;
    } else {
        const std::uint32_t leaves = shape.level_nodes[0];
        const std::uint32_t first_leaf = shape.first_node(0);
        // An entry is four bytes of record or node number and then the value, so es - 4 is the
        // value's size.
        highest.resize(static_cast<std::size_t>(leaves) * (es - 4));
        std::uint64_t taken = 0;
        for (std::uint32_t i = 0; i < leaves; ++i) {
            std::uint8_t* leaf = node(first_leaf + i, error);
            if (leaf == nullptr) return error;
            const std::uint32_t in_leaf = static_cast<std::uint32_t>(std::min<std::uint64_t>(cap, entry_count_ - taken));
            leaf[0] = static_cast<std::uint8_t>(in_leaf);
            std::uint8_t* entries = leaf + kNodeHeaderBytes;
            // Nothing is sorted here: the last entry of the leaf is taken as its highest value, so
            // fill must keep key order.
            if ((error = fill(entries, in_leaf)) != 0) return error;
            if (taken == 0) first_record = get32(entries);
            taken += in_leaf;
            const std::uint8_t* last = entries + (in_leaf - 1) * es;
            last_record = get32(last);
            std::memcpy(highest.data() + static_cast<std::size_t>(i) * (es - 4), last + 4, es - 4);
            set_links(leaf, 0, i);
        }
        for (std::uint32_t level = 1; level < depth; ++level) {
            const std::uint32_t n = shape.level_nodes[level];
            const std::uint32_t children = shape.level_nodes[level - 1];
            const std::uint32_t child_first = shape.first_node(level - 1);
            std::vector<std::uint8_t> above(static_cast<std::size_t>(n) * (es - 4));
            for (std::uint32_t i = 0; i < n; ++i) {
                std::uint8_t* inner = node(shape.first_node(level) + i, error);
                if (inner == nullptr) return error;
                const std::uint32_t from = i * cap;
                const std::uint32_t count = std::min(cap, children - from);
                inner[0] = static_cast<std::uint8_t>(count);
                for (std::uint32_t k = 0; k < count; ++k) {
                    std::uint8_t* entry = inner + kNodeHeaderBytes + k * es;
                    put32(entry, child_first + from + k);
                    std::memcpy(entry + 4, highest.data() + static_cast<std::size_t>(from + k) * (es - 4), es - 4);
                }
                const std::uint8_t* last = inner + kNodeHeaderBytes + (count - 1) * es + 4;
                std::memcpy(above.data() + static_cast<std::size_t>(i) * (es - 4), last, es - 4);
                set_links(inner, level, i);
            }
            highest.swap(above);
        }
    }

    header_.root = 1;
    header_.entries = static_cast<std::uint32_t>(entry_count_);
    header_.nodes = total;
    // The leaves are numbered last, so the last node is also the last leaf.
    header_.last_leaf = total;
    header_.first_record = first_record;
    header_.last_record = last_record;
    header_.depth = static_cast<std::uint16_t>(depth);
    // The nodes reach the disk before the header that makes them a tree: a
    // stop before then leaves a file that OPEN refuses, never a wrong tree.
    if (const int e = write_batch()) return e;
    if (const int e = files_.flush(file_)) return e;
    // The batch is empty here, so block 0 goes out alone, with zeros after the encoded header.
    std::uint8_t* block = node(0, error);
    if (block == nullptr) return error;
    const auto head = header_.encode();
    std::copy(head.begin(), head.end(), block);
    if (const int e = write_batch()) return e;
    return files_.flush(file_);
}

}  // namespace velmora::files
