#pragma once
#include <span>
#include <string>
#include <string_view>

namespace velmora::platform {

// What the terminal is and what it answered to the start-up queries.
struct TerminalFeatures {
    bool linux_console = false;      // TERM=linux: no xterm modes, TIOCLINUX for the shift state
    bool tmux = false;               // inside tmux: ask for extended keys without an answer
    bool kitty_keyboard = false;     // answered the kitty keyboard query
    bool modify_other_keys = false;  // answered the modifyOtherKeys query
    bool device_answered = false;    // the primary device attributes arrived (the queries are done)
};

// Features known from the environment alone.
TerminalFeatures features_from_environment(std::string_view term, bool inside_tmux);

// The queries sent at start: kitty keyboard flags, modifyOtherKeys, then the
// device attributes, which every terminal answers, as the end mark.
inline constexpr std::string_view kStartQueries = "\x1b[?u\x1b[?4m\x1b[c";

// Reads the answers in the bytes into the features; returns the bytes that
// were not answers (keys typed meanwhile), in order.
std::string take_replies(std::span<const std::uint8_t> bytes, TerminalFeatures& features);

// The alternate screen with the keyboard modes the decoder reads, and the
// sequence that undoes all of it in reverse order.
std::string enter_sequence(const TerminalFeatures& features);
std::string keyboard_sequence(const TerminalFeatures& features);
std::string leave_sequence(const TerminalFeatures& features);

}  // namespace velmora::platform
