#include "engine/files/node_cache.h"

#include <algorithm>
#include <cstring>

namespace velmora::files {

bool NodeCache::held(std::uint32_t n) const {
    return n < slot_of_.size() && (held_bits_[n / 64] >> (n % 64) & 1) != 0;
}

std::uint32_t NodeCache::slot_for(std::uint32_t n) const {
    // The bit first: a node not held is told by a table small enough to
    // stay in the processor's caches.
    return held(n) ? slot_of_[n] - 1 : kNone;
}

void NodeCache::set_held(std::uint32_t n, std::uint32_t slot_plus_one) {
    // A node let go keeps its stale entry in the table: its bit says enough.
    const std::uint64_t bit = std::uint64_t{1} << (n % 64);
    if (slot_plus_one != 0) {
        slot_of_[n] = slot_plus_one;
        held_bits_[n / 64] |= bit;
    } else {
        held_bits_[n / 64] &= ~bit;
    }
}

void NodeCache::push_front(Segment segment, std::uint32_t s) {
    Slot& slot = slots_[s];
    List& list = lists_[segment];
    slot.segment = segment;
    slot.moved = ++moves_;
    slot.prev = kNone;
    slot.next = list.front;
    if (list.front != kNone) slots_[list.front].prev = s;
    else list.back = s;
    list.front = s;
    ++list.size;
}

// Uses the segment stored in the slot, so it must run before push_front() changes that. The slot's
// own links are left stale until it is pushed again.
void NodeCache::unlink(std::uint32_t s) {
    Slot& slot = slots_[s];
    List& list = lists_[slot.segment];
    if (slot.prev != kNone) slots_[slot.prev].next = slot.next;
    else list.front = slot.next;
    if (slot.next != kNone) slots_[slot.next].prev = slot.prev;
    else list.back = slot.prev;
    --list.size;
}

const KeyNode* NodeCache::find(std::uint32_t n, bool inner) {
    const std::uint32_t s = slot_for(n);
    if (s == kNone) return nullptr;
    fetch(s);
    if (!stays(s, inner)) touch(s, inner);
    return &nodes_[s].node;
}

void NodeCache::fetch(std::uint32_t s) const {
    const auto* at = reinterpret_cast<const char*>(&nodes_[s]);
    for (std::size_t line = 0; line < sizeof(Held); line += 64) __builtin_prefetch(at + line);
}

std::uint32_t NodeCache::slot_of_copy(const KeyNode& node) const {
    const auto at = reinterpret_cast<std::uintptr_t>(&node);
    const auto first = reinterpret_cast<std::uintptr_t>(nodes_.data());
    if (at < first || at >= first + nodes_.size() * sizeof(Held)) return kNone;
    const auto s = static_cast<std::uint32_t>((at - first) / sizeof(Held));
    return &nodes_[s].node == &node ? s : kNone;
}

const KeyNode* NodeCache::find_child(const KeyNode& parent, int index, std::uint32_t n, bool inner) {
    // A child not held (most leaves) is told before any note is looked at.
    if (!held(n)) return nullptr;
    std::uint32_t s = kNone;
    const std::uint32_t p = index >= 0 && index < kChildHints ? slot_of_copy(parent) : kNone;
    if (p != kNone) {
        const std::uint32_t guess = nodes_[p].child[static_cast<std::size_t>(index)];
        if (guess != 0 && guess <= nodes_.size()) {
            fetch(guess - 1);
            if (nodes_[guess - 1].n == n) s = guess - 1;
        }
    }
    if (s == kNone) {
        s = slot_of_[n] - 1;
        fetch(s);
        if (p != kNone) nodes_[p].child[static_cast<std::size_t>(index)] = s + 1;
    }
    if (!stays(s, inner)) touch(s, inner);
    return &nodes_[s].node;
}

void NodeCache::touch(std::uint32_t s, bool inner, bool read) {
    Slot& slot = slots_[s];
    if (inner) slot.inner = true;
    Segment to = slot.inner ? kInnerList : kLeafList;
    const bool full = lists_[kLeafList].size + lists_[kInnerList].size >= protected_limit_;
    // A leaf changed after the read that took it in is still at its first
    // use: with the protected list full it stays on probation, to be written
    // back from there while its bytes are still in the processor's caches.
    if (slot.segment == kProbationList && full && !read && !slot.inner) to = kProbationList;
    if (slot.segment == kProbationList && to != kProbationList && full)
        evict_from(lists_[kLeafList].size == 0 ? kInnerList : kLeafList);
    // Moved to the front fewer times ago than half its list: it is in the
    // front half, far from leaving, and stays where it is.
    if (slot.segment == to && (lists_[to].front == s || moves_ - slot.moved < lists_[to].size / 2)) return;
    unlink(s);
    push_front(to, s);
}

void NodeCache::evict_from(Segment segment) {
    const std::uint32_t s = lists_[segment].back;
    if (s == kNone) return;
    Slot& slot = slots_[s];
    if (slot.changed) {
        write_back_(slot.n, nodes_[s].node);
        --changed_;
    }
    unlink(s);
    slot.changed = false;
    set_held(slot.n, 0);
    nodes_[s].n = 0;
    free_.push_back(s);
    --held_count_;
}

// The table by node number grows with the file, charged like the nodes; it
// is kept when the nodes are given back (4 bytes and a bit a node).
bool NodeCache::room_for(std::uint32_t n) {
    if (n < slot_of_.size()) return true;
    const std::size_t size = std::max<std::size_t>(std::size_t{n} + 1, slot_of_.size() * 2);
    const std::size_t bytes = size * sizeof(std::uint32_t) + (size + 63) / 64 * sizeof(std::uint64_t);
    if (!memory_.charge(bytes - table_charged_)) return false;
    table_charged_ = bytes;
    slot_of_.resize(size, 0);
    held_bits_.resize((size + 63) / 64, 0);
    return true;
}

std::uint32_t NodeCache::add(std::uint32_t n, const KeyNode& node) {
    static_assert(sizeof(Held) + sizeof(Slot) <= kChargePerNode);
    if (lists_[kProbationList].size >= kProbation) evict_from(kProbationList);
    if ((held_count_ + 1) * kChargePerNode > charged_) {
        // Growing: only while the memory manager has room (its handler may
        // clear this cache on the way).
        if (!memory_.charge(kChargePerNode)) return kNone;
        charged_ += kChargePerNode;
    }
    if (!room_for(n)) return kNone;
    std::uint32_t s = 0;
    if (!free_.empty()) {
        s = free_.back();
        free_.pop_back();
    } else {
        if (slots_.capacity() == 0) {
            slots_.reserve(kProbation + protected_limit_ + 1);
            nodes_.reserve(kProbation + protected_limit_ + 1);
        }
        s = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
        nodes_.emplace_back();
    }
    Slot& slot = slots_[s];
    nodes_[s].node = node;
    nodes_[s].n = n;
    nodes_[s].child = {};
    slot.n = n;
    slot.changed = false;
    slot.inner = false;
    push_front(kProbationList, s);
    set_held(n, s + 1);
    ++held_count_;
    return s;
}

void NodeCache::insert(std::uint32_t n, const KeyNode& node, bool inner, const KeyNode* parent, int index) {
    if (slot_for(n) != kNone) {
        update(n, node);
        return;
    }
    // The parent's slot is found before the new node may push it out.
    const std::uint32_t p = parent != nullptr && index >= 0 && index < kChildHints ? slot_of_copy(*parent) : kNone;
    const std::uint32_t parent_n = p != kNone ? nodes_[p].n : 0;
    const std::uint32_t s = add(n, node);
    if (s == kNone) return;
    if (p != kNone && p != s && nodes_[p].n == parent_n) nodes_[p].child[static_cast<std::size_t>(index)] = s + 1;
    if (inner) touch(s, true);
}

void NodeCache::update(std::uint32_t n, const KeyNode& node) {
    const std::uint32_t s = slot_for(n);
    if (s == kNone) return;
    nodes_[s].node = node;
    touch(s);
}

void NodeCache::patch(std::uint32_t n, int offset, const std::uint8_t* bytes, std::size_t size) {
    if (const std::uint32_t s = slot_for(n); s != kNone) std::memcpy(nodes_[s].node.bytes.data() + offset, bytes, size);
}

bool NodeCache::hold(std::uint32_t n, const KeyNode& node) {
    if (KeyNode* held = change(n)) {
        *held = node;
        return true;
    }
    const std::uint32_t s = add(n, node);
    if (s == kNone) return false;
    slots_[s].changed = true;
    ++changed_;
    return true;
}

KeyNode* NodeCache::change(std::uint32_t n) {
    const std::uint32_t s = slot_for(n);
    if (s == kNone) return nullptr;
    if (!stays(s, false)) touch(s, false, false);
    Slot& slot = slots_[s];
    if (!slot.changed) ++changed_;
    slot.changed = true;
    return &nodes_[s].node;
}

bool NodeCache::mark_changed(std::uint32_t n) {
    const std::uint32_t s = slot_for(n);
    if (s == kNone) return false;
    if (!slots_[s].changed) ++changed_;
    slots_[s].changed = true;
    return true;
}

std::vector<std::uint32_t> NodeCache::changed() const {
    std::vector<std::uint32_t> out;
    if (changed_ == 0) return out;
    out.reserve(changed_);
    for (const Slot& slot : slots_)
        if (slot.changed) out.push_back(slot.n);  // a slot given back is never marked
    std::sort(out.begin(), out.end());
    return out;
}

const KeyNode* NodeCache::peek(std::uint32_t n) const {
    const std::uint32_t s = slot_for(n);
    return s == kNone ? nullptr : &nodes_[s].node;
}

void NodeCache::mark_clean() {
    if (changed_ == 0) return;
    for (Slot& slot : slots_) slot.changed = false;
    changed_ = 0;
}

void NodeCache::set_protected_limit(std::size_t limit) {
    protected_limit_ = limit;
    if (slots_.capacity() == 0 || slots_.capacity() >= kProbation + limit + 1) return;
    slots_.reserve(kProbation + limit + 1);
    nodes_.reserve(kProbation + limit + 1);
}

void NodeCache::clear() {
    for (const Slot& slot : slots_) set_held(slot.n, 0);
    std::vector<Slot>().swap(slots_);
    std::vector<Held>().swap(nodes_);
    std::vector<std::uint32_t>().swap(free_);
    for (List& list : lists_) list = {};
    held_count_ = 0;
    changed_ = 0;
    memory_.release(charged_);
    charged_ = 0;
}

}  // namespace velmora::files
