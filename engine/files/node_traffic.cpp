// Nodes read and written: the root's copy, the held copies and the file.
#include <cstring>

#include "engine/files/node_store.h"
#include "engine/frame/error_table.h"

namespace velmora::files {

// Nodes are numbered from 1, since block 0 of the file is the header; with header_.nodes at 5,
// numbers 1 to 5 pass. A bad number does not return to the caller.
void NodeStore::check_node_number(std::uint32_t n, const char* context) {
    if (n < 1 || n > header_.nodes) damaged(frame::error::kInvalidKeyFile, context);
}

void NodeStore::read_from_disk(std::uint32_t n, KeyNode& node) {
    if (io_.read_at(handle_, std::uint64_t{kKeyNodeBytes} * n, node.bytes.data(), kKeyNodeBytes, path_) < kKeyNodeBytes)
        damaged(frame::error::kInvalidKeyFile, kGetNodeContext);
}

KeyNode NodeStore::current(std::uint32_t n) {
    if (const KeyNode* held = cache_.find(n)) return *held;
    if (const KeyNode* recent = recent_ ? recent_->peek(n) : nullptr) return *recent;
    KeyNode node;
    read_from_disk(n, node);
    return node;
}

const KeyNode& NodeStore::view(std::uint32_t n, bool inner, const KeyNode* parent, int index) {
    // A repeat view skips the checks and lookups below, so whatever writes a node or moves a held
    // copy must call forget_view() first, or this pointer goes stale. 0 means nothing is in view.
    if (n == viewed_ && n != 0) return *viewed_node_;
    check_node_number(n, kGetNodeContext);
    if (!is_open()) rt_.fatal(frame::error::kFileNotOpen, path_);
    const KeyNode* node = nullptr;
    if (n == header_.root) {
        node = &root_;
    } else if (const KeyNode* held = cache_.find(n)) {
        node = held;
        node->fetch_ahead();
    } else if (const KeyNode* recent = !recent_         ? nullptr
                                      : parent != nullptr ? recent_->find_child(*parent, index, n, inner)
                                                          : recent_->find(n, inner)) {
        node = recent;
    } else {
        ++node_reads_;
        read_from_disk(n, view_);
        if (recent_) recent_->insert(n, view_, inner, parent, index);
        // The answer is view_ itself, whether or not the recent nodes took the node in; the next
        // read from the file overwrites it.
        node = &view_;
    }
    if (node->count() > header_.capacity) damaged(frame::error::kInvalidKeyFile, kGetNodeContext);
    viewed_ = n;
    viewed_node_ = node;
    return *node;
}

void NodeStore::write(std::uint32_t n, const KeyNode& node) {
    forget_view();
    check_node_number(n, kPutNodeContext);
    // Set before hold() can return early, because view() takes the root from root_ ahead of either
    // cache.
    if (n == header_.root) root_ = node;
    if (hold(n, node)) return;
    if (KeyNode* held = cache_.find(n)) *held = node;
    if (recent_) recent_->update(n, node);
    io_.write_at(handle_, std::uint64_t{kKeyNodeBytes} * n, node.bytes.data(), kKeyNodeBytes, path_);
}

KeyNode* NodeStore::held_for_change(std::uint32_t n) {
    forget_view();
    check_node_number(n, kPutNodeContext);
    // The root and CACHE's nodes are refused because a change made in the recent copy alone would
    // leave root_ or the cache_ copy behind.
    if (flush_ || !recent_ || n == header_.root || cache_.find(n) != nullptr) return nullptr;
    return recent_->change(n);
}

void NodeStore::write_link(std::uint32_t n, int link, std::uint32_t value) {
    forget_view();
    check_node_number(n, kPutNodeContext);
    if (n == header_.root) frame::put32(root_.bytes.data() + link, value);
    if (KeyNode* held = cache_.find(n)) frame::put32(held->bytes.data() + link, value);
    std::uint8_t b[4];
    frame::put32(b, value);
    // The copies are patched before hold_link(), which only marks the node changed: a later
    // write-back sends the whole held node, the new link included.
    if (recent_) recent_->patch(n, link, b, sizeof b);
    if (hold_link(n)) return;
    io_.write_at(handle_, std::uint64_t{kKeyNodeBytes} * n + static_cast<std::uint64_t>(link), b, 4, path_);
}

// The changing mark goes out as header_ has it, so begin_change() sets it before calling here.
void NodeStore::write_header() {
    const auto h = header_.encode();
    io_.write_at(handle_, 0, h.data(), h.size(), path_);
}

}  // namespace velmora::files
