#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace velmora::frame {

// One store of the memory manager, as a QUEVM0..QUEVM4 variable describes it.
struct SwapStoreSetting {
    std::string directory;      // with a trailing separator; "MEMORY" for a memory store
    std::uint64_t kilobytes = 0;
    char letter = 0;
    bool memory = false;
};

// "DIR,SIZE[,L]"; nullopt when there is no comma after the directory.
std::optional<SwapStoreSetting> parse_swap_store(const std::string& value);

// The stores 0 to 4. A memory store adds to the heap budget; a directory
// store reserves a swap file "VM" + random number, deleted at shutdown.
class SwapStores {
public:
    struct Store {
        SwapStoreSetting setting;
        std::string path;         // swap file, empty for memory stores or an unused store
        std::uint64_t bytes = 0;  // size reserved
        bool in_use = false;
    };

    // Reads QUEVM0..QUEVM4 and sets each store up. Returns the bytes of
    // memory stores (0 when none was configured).
    std::uint64_t set_up(platform::Environment& env, platform::FileSystem& files, std::uint32_t seed);
    void shut_down(platform::FileSystem& files);
    const std::array<Store, 5>& stores() const { return stores_; }

private:
    bool reserve(Store& store, platform::FileSystem& files, std::uint32_t& random);
    std::array<Store, 5> stores_{};
};

}  // namespace velmora::frame
