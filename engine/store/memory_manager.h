#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>

namespace velmora::store {

// The engine's memory budget. Every block of the movable store and every list
// node is charged here; when a charge does not fit, the failure handler may
// release memory (buffers and caches) before the charge is refused.
class MemoryManager {
public:
    explicit MemoryManager(std::size_t budget = std::numeric_limits<std::size_t>::max() / 2) : budget_(budget) {}

    bool charge(std::size_t bytes);
    void release(std::size_t bytes) { used_ = bytes > used_ ? 0 : used_ - bytes; }

    std::size_t free_memory() const { return used_ >= budget_ ? 0 : budget_ - used_; }
    std::size_t used() const { return used_; }
    void set_budget(std::size_t budget) { budget_ = budget; }
    std::size_t budget() const { return budget_; }

    // Called before a refusal with the size wanted; returns true when it freed something.
    void set_failure_handler(std::function<bool(std::size_t)> handler) { handler_ = std::move(handler); }

private:
    std::size_t budget_;
    std::size_t used_ = 0;
    std::function<bool(std::size_t)> handler_;
    bool in_handler_ = false;
};

}  // namespace velmora::store
