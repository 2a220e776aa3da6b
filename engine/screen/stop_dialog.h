#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace velmora::screen {

// What the stop dialog shows of a text: at most 46 characters, without
// leading or trailing blanks.
std::string stop_dialog_text(std::string_view text);

inline constexpr std::string_view kStopPrompt = "Press Esc to quit program, Enter to continue";

}  // namespace velmora::screen
