#include "engine/files/change_stamp.h"

#include "engine/frame/date_time.h"

namespace velmora::files {

ChangeStamp next_change_stamp(const platform::DateTime& now, ChangeStamp held) {
    const std::int32_t date = frame::todays_date(now);
    const std::int32_t time = frame::time_now(now);
    ChangeStamp s{static_cast<std::uint32_t>(time < 0 ? 0 : time), static_cast<std::uint32_t>(date < 0 ? 0 : date)};
    // The time of the change, moved by one hundredth only where it would
    // repeat the stamp held (compared by the date's low byte, as the file
    // format does): a run of changes never pulls the stamp ahead of the clock.
    if ((s.date & 0xFF) == (held.date & 0xFF) && s.time == held.time) ++s.time;
    return s;
}

}  // namespace velmora::files
