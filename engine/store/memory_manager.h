#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>

namespace velmora::store {

// The engine's memory budget. Every block of the movable store and every list
// node is charged here; when a charge does not fit, the failure handler may
// release memory (buffers and caches) before the charge is refused.
//
// With no budget set a charge is refused only when the machine has nothing
// left, but buffers, caches and the sort are sized as if the budget were
// kDefaultSizingBudget (`sizing_free`): a size for them, never a cap. Charges
// beyond it leave them a quarter of it, since the machine still has memory.
class MemoryManager {
public:
    static constexpr std::size_t kDefaultSizingBudget = std::size_t{8} << 20;

    MemoryManager() = default;
    explicit MemoryManager(std::size_t budget) : budget_(budget), budget_set_(true) {}

    bool charge(std::size_t bytes);
    void release(std::size_t bytes) { used_ = bytes > used_ ? 0 : used_ - bytes; }

    std::size_t free_memory() const { return used_ >= budget_ ? 0 : budget_ - used_; }
    std::size_t used() const { return used_; }
    void set_budget(std::size_t budget) {
        budget_ = budget;
        budget_set_ = true;
    }
    // The free memory that sizes buffers, caches and the sort.
    std::size_t sizing_free() const {
        if (budget_set_) return free_memory();
        const std::size_t rest = used_ >= kDefaultSizingBudget ? 0 : kDefaultSizingBudget - used_;
        return rest > kDefaultSizingBudget / 4 ? rest : kDefaultSizingBudget / 4;
    }
    std::size_t budget() const { return budget_; }

    // Called before a refusal with the size wanted; returns true when it freed something.
    void set_failure_handler(std::function<bool(std::size_t)> handler) { handler_ = std::move(handler); }

private:
    std::size_t budget_ = std::numeric_limits<std::size_t>::max() / 2;
    bool budget_set_ = false;
    std::size_t used_ = 0;
    std::function<bool(std::size_t)> handler_;
    bool in_handler_ = false;
};

}  // namespace velmora::store
