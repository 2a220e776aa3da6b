#include "engine/files/node_cache.h"

#include <cstring>

namespace velmora::files {

const KeyNode* NodeCache::find(std::uint32_t n) {
    const auto it = held_.find(n);
    if (it == held_.end()) return nullptr;
    Held& h = it->second;
    if (!h.protected_) {
        probation_.erase(h.at);
        if (protected_.size() >= kProtected) evict_from(protected_);
        protected_.push_front(n);
        h.protected_ = true;
    } else {
        protected_.splice(protected_.begin(), protected_, h.at);
    }
    h.at = protected_.begin();
    return &h.node;
}

void NodeCache::evict_from(std::list<std::uint32_t>& list) {
    if (list.empty()) return;
    held_.erase(list.back());
    list.pop_back();
}

void NodeCache::insert(std::uint32_t n, const KeyNode& node) {
    if (held_.count(n) != 0) {
        update(n, node);
        return;
    }
    if (probation_.size() >= kProbation) evict_from(probation_);
    if ((held_.size() + 1) * kChargePerNode > charged_) {
        // Growing: only while the memory manager has room (its handler may
        // clear this cache on the way).
        if (!memory_.charge(kChargePerNode)) return;
        charged_ += kChargePerNode;
    }
    probation_.push_front(n);
    held_[n] = Held{node, false, probation_.begin()};
}

void NodeCache::update(std::uint32_t n, const KeyNode& node) {
    const auto it = held_.find(n);
    if (it != held_.end()) it->second.node = node;
}

void NodeCache::patch(std::uint32_t n, int offset, const std::uint8_t* bytes, std::size_t size) {
    const auto it = held_.find(n);
    if (it != held_.end()) std::memcpy(it->second.node.bytes.data() + offset, bytes, size);
}

void NodeCache::clear() {
    held_.clear();
    probation_.clear();
    protected_.clear();
    memory_.release(charged_);
    charged_ = 0;
}

}  // namespace velmora::files
