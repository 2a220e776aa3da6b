#pragma once
#include <cstdint>

namespace velmora::platform {

struct DateTime {
    int year = 1980;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int hundredths = 0;
};

inline constexpr double kTicksPerSecond = 1193180.0 / 65536.0;  // 18.2065 ticks a second

class Clock {
public:
    virtual ~Clock() = default;
    // Local date and time of day.
    virtual DateTime now() = 0;
    // Timer ticks (18.2 a second) of a monotonic clock since the run began.
    virtual std::uint32_t ticks() = 0;
    // Milliseconds of the same monotonic clock since the run began.
    virtual std::int64_t milliseconds() = 0;
    // Let time pass (used by waits that have nothing else to do).
    virtual void sleep_ms(int milliseconds) = 0;
};

}  // namespace velmora::platform
