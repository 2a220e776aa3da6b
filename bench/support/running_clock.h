#pragma once
// A clock for figures taken on the headless machine: the date and time of day
// stand still, but ticks and milliseconds follow the real monotonic clock, so
// the engine reads time at the real cost and paces the screen as it would on
// a terminal. Waits return at once: the figures time the engine, not pauses.
#include <chrono>

#include "platform/clock.h"

namespace velmora::bench {

class RunningClock final : public platform::Clock {
public:
    platform::DateTime now() override { return {2026, 12, 20, 10, 30, 0, 0}; }
    std::uint32_t ticks() override {
        return static_cast<std::uint32_t>(static_cast<double>(milliseconds()) * platform::kTicksPerSecond / 1000.0);
    }
    std::int64_t milliseconds() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
    }
    void sleep_ms(int) override {}

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace velmora::bench
