/*
 * Charges bytes against a budget, asking the failure handler to free memory before refusing.
 */
#include "engine/store/memory_manager.h"

namespace velmora::store {

bool MemoryManager::charge(std::size_t bytes) {
    while (bytes > free_memory()) {
        // A charge made from inside the handler is refused instead of calling it again.
        if (!handler_ || in_handler_) return false;
        in_handler_ = true;
        const std::size_t before = used_;
        const bool freed = handler_(bytes);
        in_handler_ = false;
        // used_ must fall on each round, whatever the handler reports, so the loop ends.
        if (!freed || used_ >= before) return false;
    }
    used_ += bytes;
    return true;
}

}  // namespace velmora::store
