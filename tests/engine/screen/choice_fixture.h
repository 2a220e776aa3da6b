#pragma once
#include <deque>
#include <string>
#include <vector>

#include "engine/screen/choice_context.h"
#include "tests/engine/screen/screen_fixture.h"

namespace velmora::screen::testing {

// Key words as the keyboard delivers them (scan code, character).
namespace word {
inline constexpr std::uint16_t kEsc = 0x011B;
inline constexpr std::uint16_t kEnter = 0x1C0D;
inline constexpr std::uint16_t kTab = 0x0F09;
inline constexpr std::uint16_t kShiftTab = 0x0F00;
inline constexpr std::uint16_t kBackspace = 0x0E08;
inline constexpr std::uint16_t kHome = 0x4700;
inline constexpr std::uint16_t kUp = 0x4800;
inline constexpr std::uint16_t kPgUp = 0x4900;
inline constexpr std::uint16_t kLeft = 0x4B00;
inline constexpr std::uint16_t kRight = 0x4D00;
inline constexpr std::uint16_t kEnd = 0x4F00;
inline constexpr std::uint16_t kDown = 0x5000;
inline constexpr std::uint16_t kPgDn = 0x5100;
inline constexpr std::uint16_t kIns = 0x5200;
inline constexpr std::uint16_t kDel = 0x5300;
inline constexpr std::uint16_t kF5 = 0x3F00;
inline constexpr std::uint16_t kCtrlPgDn = 0x7600;
// A letter key: the scan code of its key and the character typed.
std::uint16_t letter(char c);
}  // namespace word

inline std::uint16_t word::letter(char c) {
    static const std::string rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const int first_scan[] = {0x10, 0x1E, 0x2C};
    const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (int r = 0; r < 3; ++r) {
        const auto at = rows[r].find(lower);
        if (at != std::string::npos) {
            return static_cast<std::uint16_t>(((first_scan[r] + static_cast<int>(at)) << 8) |
                                              static_cast<std::uint8_t>(c));
        }
    }
    if (c >= '1' && c <= '9') return static_cast<std::uint16_t>(((0x02 + c - '1') << 8) | c);
    if (c == '0') return 0x0B30;
    return static_cast<std::uint16_t>(0x3900 | static_cast<std::uint8_t>(c));
}

// Keys given one at a time, each when the engine waits for it, so that the
// screen can be looked at while the key is awaited: `at_wait` runs before
// each key goes in.
struct ChoiceFixture : ScreenFixture {
    std::deque<std::uint16_t> script;
    std::function<void()> at_wait;
    ChoiceContext ctx{ts, engine.keyboard, false, {}};

    void SetUp() override {
        ScreenFixture::SetUp();
        on_wait = [this] {
            if (!hp.keyboard.empty() || script.empty()) return;
            if (at_wait) at_wait();
            hp.keyboard.push(script.front());
            script.pop_front();
        };
    }
    void keys(std::initializer_list<std::uint16_t> words) { script.insert(script.end(), words); }
    int beeps() const { return static_cast<int>(hp.display.tones.size()); }
};

}  // namespace velmora::screen::testing
