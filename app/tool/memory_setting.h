#pragma once
#include <cstdint>

#include "platform/environment.h"

namespace velmora::app::tool {

// The bytes of the memory stores QUEVM0..QUEVM4 name ("MEMORY,KILOBYTES"),
// as the program's start counts them; 0 when none is set. The tool takes
// them as its engine's memory budget; it reserves no swap file.
std::uint64_t memory_store_bytes(platform::Environment& environment);

}  // namespace velmora::app::tool
