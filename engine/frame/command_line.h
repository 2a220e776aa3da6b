#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::frame {

// The nine run-time option slots, named by the letters of "XVBELSMCF".
inline constexpr std::string_view kSlotLetters = "XVBELSMCF";
inline constexpr std::size_t kMaxArguments = 18;
inline constexpr std::size_t kSlotWidth = 78;

struct ParameterSlots {
    std::array<std::string, 9> text;
    int count = 0;  // number of the last non-empty slot, 0 to 9
    const std::string& operator[](char letter) const;
};

struct CommandLineResult {
    std::optional<ParameterSlots> slots;  // empty: too many arguments
};

// Parses a DOS command tail into the slots; nullopt when it holds more than
// 18 arguments.
std::optional<ParameterSlots> parse_command_tail(std::string_view tail);

// The settings the slots select.
struct RunOptions {
    std::uint16_t blank_delay_ticks = 10 * 1092;  // 0: blanking off
    bool beep = true;
    bool enhanced_keyboard = false;
    bool numlock_control = true;
    bool report_pause = true;
    bool float_errors_fatal = false;
    bool no_stop_dialog = false;
    bool fast_screen = false;
};

RunOptions options_from_slots(const ParameterSlots& slots);

}  // namespace velmora::frame
