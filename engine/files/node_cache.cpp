#include "engine/files/node_cache.h"

#include <algorithm>
#include <cstring>

namespace velmora::files {

const KeyNode* NodeCache::find(std::uint32_t n, bool inner) {
    const auto it = held_.find(n);
    if (it == held_.end()) return nullptr;
    touch(n, it->second, inner);
    return &it->second.node;
}

void NodeCache::touch(std::uint32_t, Held& h, bool inner) {
    std::list<std::uint32_t>& from = !h.protected_ ? probation_ : h.inner ? inner_ : protected_;
    if (inner) h.inner = true;
    std::list<std::uint32_t>& to = h.inner ? inner_ : protected_;
    if (!h.protected_ && protected_.size() + inner_.size() >= protected_limit_)
        evict_from(protected_.empty() ? inner_ : protected_);
    to.splice(to.begin(), from, h.at);
    h.protected_ = true;
    h.at = to.begin();
}

void NodeCache::evict_from(std::list<std::uint32_t>& list) {
    if (list.empty()) return;
    const auto it = held_.find(list.back());
    if (it->second.changed) {
        write_back_(it->first, it->second.node);
        --changed_;
    }
    held_.erase(it);
    list.pop_back();
}

NodeCache::Held* NodeCache::add(std::uint32_t n, const KeyNode& node) {
    if (probation_.size() >= kProbation) evict_from(probation_);
    if ((held_.size() + 1) * kChargePerNode > charged_) {
        // Growing: only while the memory manager has room (its handler may
        // clear this cache on the way).
        if (!memory_.charge(kChargePerNode)) return nullptr;
        charged_ += kChargePerNode;
    }
    probation_.push_front(n);
    Held& h = held_[n];
    h = Held{node, false, false, false, probation_.begin()};
    return &h;
}

void NodeCache::insert(std::uint32_t n, const KeyNode& node, bool inner) {
    if (held_.count(n) != 0) {
        update(n, node);
        return;
    }
    if (Held* h = add(n, node); h != nullptr && inner) touch(n, *h, true);
}

void NodeCache::update(std::uint32_t n, const KeyNode& node) {
    const auto it = held_.find(n);
    if (it == held_.end()) return;
    it->second.node = node;
    touch(n, it->second);
}

void NodeCache::patch(std::uint32_t n, int offset, const std::uint8_t* bytes, std::size_t size) {
    const auto it = held_.find(n);
    if (it != held_.end()) std::memcpy(it->second.node.bytes.data() + offset, bytes, size);
}

bool NodeCache::hold(std::uint32_t n, const KeyNode& node) {
    auto it = held_.find(n);
    Held* h = nullptr;
    if (it != held_.end()) {
        h = &it->second;
        touch(n, *h);
    } else {
        h = add(n, node);
    }
    if (h == nullptr) return false;
    h->node = node;
    if (!h->changed) ++changed_;
    h->changed = true;
    return true;
}

bool NodeCache::mark_changed(std::uint32_t n) {
    const auto it = held_.find(n);
    if (it == held_.end()) return false;
    if (!it->second.changed) ++changed_;
    it->second.changed = true;
    return true;
}

std::vector<std::uint32_t> NodeCache::changed() const {
    std::vector<std::uint32_t> out;
    if (changed_ == 0) return out;
    out.reserve(changed_);
    for (const auto& [n, h] : held_)
        if (h.changed) out.push_back(n);
    std::sort(out.begin(), out.end());
    return out;
}

const KeyNode* NodeCache::peek(std::uint32_t n) const {
    const auto it = held_.find(n);
    return it == held_.end() ? nullptr : &it->second.node;
}

void NodeCache::mark_clean() {
    if (changed_ == 0) return;
    for (auto& [n, h] : held_) h.changed = false;
    changed_ = 0;
}

void NodeCache::clear() {
    held_.clear();
    probation_.clear();
    protected_.clear();
    inner_.clear();
    changed_ = 0;
    memory_.release(charged_);
    charged_ = 0;
}

}  // namespace velmora::files
