/*
 * Adds up the kilobytes of those of five environment settings that parse as memory stores; unset,
 * unparsable and other ones add nothing, so 2048 alone gives 2097152 bytes.
 */
#include "app/tool/memory_setting.h"

#include <string>

#include "engine/frame/swap_stores.h"

namespace velmora::app::tool {

std::uint64_t memory_store_bytes(platform::Environment& environment) {
    std::uint64_t bytes = 0;
    for (int i = 0; i < 5; ++i) {
        const auto value = environment.get("QUEVM" + std::to_string(i));
        if (!value) continue;
        const auto setting = frame::parse_swap_store(*value);
        if (setting && setting->memory) bytes += setting->kilobytes * 1024;
    }
    return bytes;
}

}  // namespace velmora::app::tool
