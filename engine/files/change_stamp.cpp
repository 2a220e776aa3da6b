#include "engine/files/change_stamp.h"

namespace velmora::files {

namespace {
// Days since 1 March of year 0 in the proleptic Gregorian calendar.
std::int64_t days_from_civil(int y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}
}  // namespace

std::uint32_t standard_date(int year, int month, int day) {
    return static_cast<std::uint32_t>(days_from_civil(year, month, day) - days_from_civil(1801, 1, 1) + 4);
}

std::uint32_t standard_time(int hour, int minute, int second, int hundredths) {
    return static_cast<std::uint32_t>(((hour * 60 + minute) * 60 + second) * 100 + hundredths + 1);
}

ChangeStamp next_change_stamp(const platform::DateTime& now, ChangeStamp held) {
    ChangeStamp s{standard_time(now.hour, now.minute, now.second, now.hundredths),
                  standard_date(now.year, now.month, now.day)};
    if (s.date < held.date || (s.date == held.date && s.time <= held.time)) {
        s.date = held.date;
        s.time = held.time + 1;
    }
    return s;
}

}  // namespace velmora::files
