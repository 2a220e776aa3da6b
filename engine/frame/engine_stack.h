#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora::frame {

inline constexpr std::size_t kStackByteLimit = 65'519;

// A growable stack with the engine's growth rule: when full, the capacity
// grows by half of itself; its storage may never pass 65,519 bytes. push()
// and pop() report failure; the runtime turns them into fatal errors.
template <typename T, std::size_t ElementBytes = sizeof(T)>
class EngineStack {
public:
    explicit EngineStack(std::size_t initial_capacity) : capacity_(initial_capacity) { items_.reserve(capacity_); }

    bool push(const T& value) {
        if (items_.size() == capacity_ && !grow()) return false;
        items_.push_back(value);
        return true;
    }
    bool pop(T& out) {
        if (items_.empty()) return false;
        out = items_.back();
        items_.pop_back();
        return true;
    }
    bool drop(std::size_t n = 1) {
        if (items_.size() < n) return false;
        items_.resize(items_.size() - n);
        return true;
    }
    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }
    std::size_t capacity() const { return capacity_; }
    T& top() { return items_.back(); }
    const T& top() const { return items_.back(); }
    // Element counted from the bottom (0-based); stable while not popped.
    T& at(std::size_t index) { return items_[index]; }
    const T& at(std::size_t index) const { return items_[index]; }
    void clear() { items_.clear(); }

private:
    bool grow() {
        const std::size_t next = capacity_ + capacity_ / 2;
        if (next == capacity_ || next * ElementBytes > kStackByteLimit) return false;
        capacity_ = next;
        items_.reserve(capacity_);
        return true;
    }

    std::size_t capacity_;
    std::vector<T> items_;
};

}  // namespace velmora::frame
