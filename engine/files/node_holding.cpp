// The nodes kept in memory: CACHE's held nodes, the recent-node cache, and
// the changes they hold until written back.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/files/node_store.h"
#include "engine/frame/error_table.h"

namespace velmora::files {

void NodeStore::use_recent_nodes(bool on, std::size_t protected_nodes) {
    forget_view();
    recent_limit_ = protected_nodes;
    if (!on) {
        if (recent_) write_back_or_fail();
        recent_.reset();
    } else if (!recent_) {
        recent_ = std::make_unique<NodeCache>(
            rt_.memory,
            [this](std::uint32_t n, const KeyNode& node) {
                io_.write_at(handle_, std::uint64_t{kKeyNodeBytes} * n, node.bytes.data(), kKeyNodeBytes, path_);
            },
            recent_limit());
    }
}

std::size_t NodeStore::recent_limit() const {
    if (recent_limit_ != 0) return recent_limit_;
    if (flush_) return NodeCache::kProtected;
    // Not flushed after each change, a change that finds its nodes held
    // writes nothing: the cache grows with the memory there is to size it.
    return std::max(NodeCache::kProtected, rt_.memory.sizing_free() / 4 / NodeCache::kChargePerNode);
}

bool NodeStore::cache_nodes(std::uint32_t count) {
    release_cache();
    if (count == 0 || header_.depth < 2) return true;
    const int es = key_length_ + 4;
    const std::size_t bytes = std::size_t{count} * 516;
    if (!rt_.memory.charge(bytes)) return false;
    cache_charge_ = bytes;
    cache_.reserve(count, header_.nodes);
    std::vector<std::uint8_t> picked(std::size_t{header_.nodes} + 1, 0);
    // Breadth first from the root: the upper levels first, leaves last.
    std::vector<std::uint32_t> level{header_.root};
    for (std::uint32_t depth = 1; depth < header_.depth && cache_.size() < count; ++depth) {
        std::vector<std::uint32_t> below;
        for (std::uint32_t n : level) {
            const KeyNode node = read(n);
            for (int i = 0; i < node.count(); ++i) below.push_back(node.number(i, es));
        }
        // The first of them that fit, read in order of their place in the file.
        std::vector<std::uint32_t> wanted;
        for (std::uint32_t n : below) {
            if (cache_.size() + wanted.size() >= count) break;
            check_node_number(n, kGetNodeContext);
            if (picked[n]) continue;
            picked[n] = 1;
            wanted.push_back(n);
        }
        std::sort(wanted.begin(), wanted.end());
        hold_nodes(wanted);
        level.swap(below);
    }
    forget_view();
    return true;
}

// Reads the nodes (ascending numbers) into the cache, those close together
// with one read of up to 64 KiB; a node the recent nodes hold (perhaps
// changed and not yet written) is taken from there.
void NodeStore::hold_nodes(const std::vector<std::uint32_t>& wanted) {
    constexpr std::uint32_t kSpan = 128;
    std::vector<std::uint8_t> run(std::size_t{kSpan} * kKeyNodeBytes);
    for (std::size_t i = 0; i < wanted.size();) {
        const std::uint32_t from = wanted[i];
        std::size_t j = i;
        while (j + 1 < wanted.size() && wanted[j + 1] - from < kSpan) ++j;
        const std::size_t want = std::size_t{wanted[j] - from + 1} * kKeyNodeBytes;
        const std::size_t got = io_.read_at(handle_, std::uint64_t{kKeyNodeBytes} * from, run.data(), want, path_);
        for (; i <= j; ++i) {
            const std::size_t at = std::size_t{wanted[i] - from} * kKeyNodeBytes;
            KeyNode& node = cache_.add(wanted[i]);
            if (const KeyNode* recent = recent_ ? recent_->peek(wanted[i]) : nullptr) {
                node = *recent;
            } else {
                if (got < at + kKeyNodeBytes) damaged(frame::error::kInvalidKeyFile, kGetNodeContext);
                ++node_reads_;
                std::memcpy(node.bytes.data(), run.data() + at, kKeyNodeBytes);
            }
            if (node.count() > header_.capacity) damaged(frame::error::kInvalidKeyFile, kGetNodeContext);
        }
    }
}

void NodeStore::release_cache() {
    forget_view();
    // The changed nodes go back to the file first; after a fatal error the
    // mark stays and the file is rebuilt, so they are dropped.
    if (!cache_changed_.empty() && !rt_.in_error && is_open()) write_back_or_fail();
    cache_.clear();
    cache_changed_.clear();
    rt_.memory.release(cache_charge_);
    cache_charge_ = 0;
}

void NodeStore::release_recent_nodes() {
    forget_view();
    if (!recent_) return;
    if (!rt_.in_error && is_open()) write_back_or_fail();
    recent_->clear();
}

void NodeStore::discard_held() {
    forget_view();
    cache_.clear();
    cache_changed_.clear();
    rt_.memory.release(cache_charge_);
    cache_charge_ = 0;
    if (recent_) recent_->clear();
}

std::size_t NodeStore::held_changes() const {
    return cache_changed_.size() + (recent_ ? recent_->changed().size() : 0);
}

// Every held copy follows the change; true when one of them keeps it.
bool NodeStore::hold(std::uint32_t n, const KeyNode& node) {
    if (flush_) return false;
    if (KeyNode* held = cache_.find(n)) {
        *held = node;
        cache_changed_.insert(n);
        if (recent_) recent_->update(n, node);
        return true;
    }
    return recent_ && recent_->hold(n, node);
}

bool NodeStore::hold_link(std::uint32_t n) {
    if (flush_) return false;
    if (cache_.find(n) != nullptr) {
        cache_changed_.insert(n);
        return true;
    }
    return recent_ && recent_->mark_changed(n);
}

int NodeStore::write_back() {
    std::vector<std::uint32_t> nodes(cache_changed_.begin(), cache_changed_.end());
    if (recent_) {
        const std::vector<std::uint32_t> more = recent_->changed();
        std::vector<std::uint32_t> both;
        std::set_union(nodes.begin(), nodes.end(), more.begin(), more.end(), std::back_inserter(both));
        nodes.swap(both);
    }
    std::vector<std::uint8_t> run;
    for (std::size_t i = 0; i < nodes.size();) {
        std::size_t j = i + 1;
        while (j < nodes.size() && nodes[j] == nodes[j - 1] + 1) ++j;
        run.resize((j - i) * kKeyNodeBytes);
        for (std::size_t k = i; k < j; ++k) {
            const KeyNode* held = cache_.find(nodes[k]);
            const KeyNode& node = held != nullptr ? *held : *recent_->peek(nodes[k]);
            std::memcpy(run.data() + (k - i) * kKeyNodeBytes, node.bytes.data(), kKeyNodeBytes);
        }
        std::size_t written = 0;
        if (const int e = io_.fs().write_at(handle_, std::uint64_t{kKeyNodeBytes} * nodes[i], run.data(), run.size(),
                                            written))
            return e;
        if (written != run.size()) return platform::dos::kDiskFull;
        i = j;
    }
    cache_changed_.clear();
    if (recent_) recent_->mark_clean();
    return 0;
}

void NodeStore::write_back_or_fail() {
    if (const int e = write_back()) {
        rt_.last_dos_error = e;
        io_.fail(e, path_);
    }
}

}  // namespace velmora::files
