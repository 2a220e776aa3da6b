#pragma once
#include <cstdint>

#include "platform/clock.h"

namespace velmora::files {

// The change stamp of a data file: a standard date and a standard time.
struct ChangeStamp {
    std::uint32_t time = 0;
    std::uint32_t date = 0;
};

// The stamp for a change made now, after the one held: the time of the
// change, one hundredth later only where it would equal the one held.
ChangeStamp next_change_stamp(const platform::DateTime& now, ChangeStamp held);

}  // namespace velmora::files
