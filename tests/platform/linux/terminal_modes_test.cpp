/*
 * Checks how terminal features are found and how the terminal's modes are switched on and off
 * again. Features come from the environment and from the replies that take_replies cuts out of the
 * input. They then decide what enter_sequence, keyboard_sequence and leave_sequence write. The
 * tests compare these strings by searching them for escape sequences, so no terminal is needed.
 */
#include "platform/linux/terminal_modes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::platform {
namespace {

// The span only borrows the string's bytes. A temporary argument lasts until the end of the full
// expression, which is enough for a direct call to take_replies.
std::span<const std::uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(TerminalModes, RepliesFromRealTerminals) {
    struct Case {
        const char* terminal;
        std::string replies;
        bool kitty, modify_keys;
    };
    // A value of 0 in a reply still counts as support: "\x1b[>4;0m" sets modify_other_keys and
    // "\x1b[?0u" sets kitty_keyboard.
    const Case cases[] = {
        {"xterm 379", "\x1b[>4;0m\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", false, true},
        {"kitty 0.26", "\x1b[?0u\x1b[?62;c", true, false},
        {"VTE 0.70", "\x1b[?65;1;9c", false, false},
        {"tmux 3.3a", "\x1b[?1;2c", false, false},
    };
    for (const auto& c : cases) {
        TerminalFeatures f;
        const std::string rest = take_replies(bytes_of(c.replies), f);
        EXPECT_EQ(f.kitty_keyboard, c.kitty) << c.terminal;
        EXPECT_EQ(f.modify_other_keys, c.modify_keys) << c.terminal;
        EXPECT_TRUE(f.device_answered) << c.terminal;
        EXPECT_EQ(rest, "") << c.terminal;
    }
    TerminalFeatures f;
    EXPECT_EQ(take_replies(bytes_of("a\x1b[?1u\x1b[A\x1b[?62;c"), f), "a\x1b[A");  // keys typed meanwhile are kept
}

TEST(TerminalModes, ExitUndoesEveryModeInReverseOrder) {
    struct Mode {
        const char* on;
        const char* off;
    };
    // Each mode the way in sets, with the sequence that undoes it.
    const std::vector<Mode> modes = {{"\x1b[?1049h", "\x1b[?1049l"}, {"\x1b[?1036h", "\x1b[?1036r"}, {"\x1b=", "\x1b>"},
                                     {"\x1b[?7l", "\x1b[?7h"},       {"\x1b[?25l", "\x1b[?25h"},   {"\x1b[>4;2m", "\x1b[>4m"},
                                     {"\x1b[>1u", "\x1b[<u"}};
    for (bool tmux : {false, true}) {
        TerminalFeatures f = features_from_environment(tmux ? "tmux-256color" : "xterm-256color", false);
        f.kitty_keyboard = true;
        // The tmux pass leaves this off, yet "\x1b[>4;2m" is still expected below, so that request
        // must not depend on a reply.
        f.modify_other_keys = !tmux;
        const std::string in = enter_sequence(f) + keyboard_sequence(f);
        const std::string out = leave_sequence(f);
        std::size_t last_on = 0, last_off = 0;
        bool first = true;
        for (const auto& m : modes) {
            const std::size_t on = in.find(m.on);
            ASSERT_NE(on, std::string::npos) << m.on;
            const std::size_t off = out.find(m.off);
            ASSERT_NE(off, std::string::npos) << m.off;
            // The first mode has nothing before it to compare with; against the initial zeros, no
            // offset in the way out could pass as smaller.
            if (!first) {
                EXPECT_GT(on, last_on) << m.on;
                EXPECT_LT(off, last_off) << m.off;  // undone in reverse order
            }
            first = false;
            last_on = on;
            last_off = off;
        }
        EXPECT_NE(out.find("\x1b[0 q"), std::string::npos);  // the cursor shape back to the terminal's own
        // The sequence is eight bytes long, counting the escape as one.
        EXPECT_EQ(out.substr(out.size() - 8), "\x1b[?1049l");  // the alternate screen left last
    }
}

TEST(TerminalModes, LinuxConsoleGetsNoXtermModes) {
    const TerminalFeatures f = features_from_environment("linux", false);
    EXPECT_TRUE(f.linux_console);
    const std::string in = enter_sequence(f) + keyboard_sequence(f);
    EXPECT_EQ(in.find("1036"), std::string::npos);
    // This prefix begins both keyboard requests, "\x1b[>4;2m" and "\x1b[>1u", so one search rules
    // out both.
    EXPECT_EQ(in.find("\x1b[>"), std::string::npos);
    EXPECT_EQ(in.find("\x1b="), std::string::npos);
    EXPECT_NE(leave_sequence(f).find("\x1b[?0c"), std::string::npos);
    // Inside tmux, extended keys are asked for without an answer.
    EXPECT_NE(keyboard_sequence(features_from_environment("screen", true)).find("\x1b[>4;2m"), std::string::npos);
    EXPECT_EQ(keyboard_sequence(features_from_environment("xterm", false)), "");
    EXPECT_EQ(keyboard_sequence(features_from_environment("screen", false)), "");  // GNU screen
}

}  // namespace
}  // namespace velmora::platform
