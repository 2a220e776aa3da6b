/*
 * Turns the current clock into a stamp that sorts after the one held, date first.
 */
#include "engine/files/change_stamp.h"

#include "engine/frame/date_time.h"

namespace velmora::files {

ChangeStamp next_change_stamp(const platform::DateTime& now, ChangeStamp held) {
    const std::int32_t date = frame::todays_date(now);
    const std::int32_t time = frame::time_now(now);
    ChangeStamp s{static_cast<std::uint32_t>(time < 0 ? 0 : time), static_cast<std::uint32_t>(date < 0 ? 0 : date)};
    if (s.date < held.date || (s.date == held.date && s.time <= held.time)) {
        s.date = held.date;
        // Held time 500 on the same date with the clock at 480 gives 501.
        s.time = held.time + 1;
    }
    return s;
}

}  // namespace velmora::files
