/*
 * Keeps fixed-size records in a doubly linked list whose links are slot numbers instead of
 * pointers. A node is its index in slots_ plus one, so it survives growth of the vector, and 0 can
 * mean none. New records pass through make, which charges the memory budget before taking a slot;
 * append and insert_before then link them in. Removal returns the charge and keeps the slot for
 * reuse.
 */
#include "engine/store/list_store.h"

#include <cstring>

namespace velmora::store {

ListStore::ListStore(MemoryManager& memory, std::size_t record_size) : memory_(memory), record_size_(record_size) {}

ListStore::~ListStore() { free_all(); }

ListStore::Node ListStore::node_for_number(std::uint32_t number) const {
    if (number == 0 || number > count_) return 0;
    Node n = head_;
    for (std::uint32_t i = 1; i < number && n; ++i) n = slots_[n - 1].next;
    return n;
}

// Walks from the head, so the cost grows with the position.
std::uint32_t ListStore::number_of(Node node) const {
    last_error_ = 0;
    if (!valid(node)) {
        last_error_ = kListBadNode;
        return 0;
    }
    std::uint32_t number = 1;
    for (Node n = head_; n; n = slots_[n - 1].next, ++number)
        if (n == node) return number;
    last_error_ = kListBadNode;
    return 0;
}

ListStore::Node ListStore::next(Node node) const { return valid(node) ? slots_[node - 1].next : 0; }
ListStore::Node ListStore::previous(Node node) const { return valid(node) ? slots_[node - 1].prev : 0; }

ListStore::Node ListStore::make(const void* record) {
    last_error_ = 0;
    // Charged before a slot is taken, so a refusal leaves the list unchanged.
    if (!memory_.charge(record_size_)) {
        last_error_ = kListOutOfMemory;
        return 0;
    }
    Node node;
    if (!free_.empty()) {
        // The slot freed last is used first, so a handle kept after remove can come to name a
        // different record.
        node = free_.back();
        free_.pop_back();
    } else {
        slots_.emplace_back();
        node = static_cast<Node>(slots_.size());
    }
    Slot& s = slots_[node - 1];
    // Without a source record the new one is filled with zeros.
    s.bytes.assign(record_size_, 0);
    if (record) std::memcpy(s.bytes.data(), record, record_size_);
    s.live = true;
    s.prev = s.next = 0;
    ++count_;
    return node;
}

ListStore::Node ListStore::append(const void* record) {
    const Node node = make(record);
    if (!node) return 0;
    slots_[node - 1].prev = tail_;
    if (tail_) slots_[tail_ - 1].next = node;
    else head_ = node;
    tail_ = node;
    return node;
}

ListStore::Node ListStore::insert_before(Node before, const void* record) {
    // Inserting before no node means adding at the end.
    if (before == 0) return append(record);
    if (!valid(before)) {
        last_error_ = kListBadNode;
        return 0;
    }
    const Node node = make(record);
    if (!node) return 0;
    // These references are taken after make, because its emplace_back can move the slots.
    Slot& s = slots_[node - 1];
    Slot& b = slots_[before - 1];
    s.next = before;
    // b.prev is still the old neighbour here; it must be read before it is set to the new node
    // below.
    s.prev = b.prev;
    if (b.prev) slots_[b.prev - 1].next = node;
    else head_ = node;
    b.prev = node;
    return node;
}

// On success last_error_ is left alone, as in write and remove, so the return value tells the
// outcome.
bool ListStore::read(Node node, void* out) const {
    if (!valid(node)) {
        last_error_ = kListBadNode;
        return false;
    }
    std::memcpy(out, slots_[node - 1].bytes.data(), record_size_);
    return true;
}

bool ListStore::write(Node node, const void* in) {
    if (!valid(node)) {
        last_error_ = kListBadNode;
        return false;
    }
    std::memcpy(slots_[node - 1].bytes.data(), in, record_size_);
    return true;
}

std::uint8_t* ListStore::data(Node node) { return valid(node) ? slots_[node - 1].bytes.data() : nullptr; }
const std::uint8_t* ListStore::data(Node node) const { return valid(node) ? slots_[node - 1].bytes.data() : nullptr; }

bool ListStore::remove(Node node) {
    if (!valid(node)) {
        last_error_ = kListBadNode;
        return false;
    }
    Slot& s = slots_[node - 1];
    // A missing neighbour means the node was an end, so head_ or tail_ moves instead; removing the
    // sole node sets both to 0.
    if (s.prev) slots_[s.prev - 1].next = s.next;
    else head_ = s.next;
    if (s.next) slots_[s.next - 1].prev = s.prev;
    else tail_ = s.prev;
    // From here valid refuses the handle and next returns 0 for it, so a caller walking the list
    // must fetch the next node before removing this one.
    s.live = false;
    s.bytes.clear();
    s.bytes.shrink_to_fit();
    free_.push_back(node);
    --count_;
    memory_.release(record_size_);
    return true;
}

void ListStore::free_all() {
    // The sum needs count_, so it is released before the count is cleared.
    memory_.release(record_size_ * count_);
    slots_.clear();
    free_.clear();
    head_ = tail_ = 0;
    count_ = 0;
}

}  // namespace velmora::store
