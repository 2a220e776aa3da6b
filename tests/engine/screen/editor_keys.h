#pragma once
// Key scripts for the field editors: plain characters stand for themselves,
// named keys are written in angle brackets ("12<Left>3<Enter>").
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/screen/field_editors.h"
#include "engine/screen/key_codes.h"
#include "tests/engine/screen/screen_fixture.h"

namespace velmora::screen::testing {

struct NamedKey {
    const char* name;
    std::uint16_t word;  // scan code and character, as the keyboard gives it
    KeyCode code;        // what the engine makes of it
};

inline constexpr NamedKey kNamedKeys[] = {
    {"Enter", 0x1C0D, key::kEnter},        {"Esc", 0x011B, key::kEsc},
    {"BS", 0x0E08, key::kBackspace},       {"Tab", 0x0F09, key::kTab},
    {"S-Tab", 0x0F00, key::kShiftTab},     {"Up", 0x4800, key::kUp},
    {"Down", 0x5000, key::kDown},          {"Left", 0x4B00, key::kLeft},
    {"Right", 0x4D00, key::kRight},        {"Home", 0x4700, key::kHome},
    {"End", 0x4F00, key::kEnd},            {"PgUp", 0x4900, key::kPgUp},
    {"PgDn", 0x5100, key::kPgDn},          {"Ins", 0x5200, key::kIns},
    {"Del", 0x5300, key::kDel},            {"C-Home", 0x7700, key::kCtrlHome},
    {"C-End", 0x7500, key::kCtrlEnd},      {"C-Left", 0x7300, key::kCtrlLeft},
    {"C-Right", 0x7400, key::kCtrlRight},  {"Pad*", 0x372A, key::kPadStar},
    {"Pad-", 0x4A2D, key::kPadMinus},      {"Pad+", 0x4E2B, key::kPadPlus},
    {"C-\\", 0x2B1C, key::ctrl('\\')},     {"F1", 0x3B00, key::kF1},
    {"F2", 0x3C00, key::f(2)},
};

inline std::uint16_t key_word(std::string_view name) {
    for (const NamedKey& k : kNamedKeys)
        if (name == k.name) return k.word;
    throw std::invalid_argument("no key named " + std::string(name));
}

inline void push_keys(platform::ScriptedKeyboard& keyboard, std::string_view script) {
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (script[i] == '<' && i + 1 < script.size() && script[i + 1] != '>') {
            const std::size_t close = script.find('>', i + 2);
            if (close == std::string_view::npos) throw std::invalid_argument("open key name");
            keyboard.push(key_word(script.substr(i + 1, close - i - 1)));
            i = close;
        } else {
            keyboard.push(static_cast<std::uint8_t>(script[i]));
        }
    }
}

// The editors on a started headless engine, with their own entry state.
struct EditorFixture : ScreenFixture {
    EntryState state;
    EditorContext ctx{ts, engine.keyboard, state};

    void keys(std::string_view script) { push_keys(hp.keyboard, script); }
    int beeps() const { return static_cast<int>(hp.display.tones.size()); }

    // Stops on the way: each time the editor waits with the script used up,
    // the next check runs on what the display shows, then its keys are typed.
    struct Stop {
        std::function<void()> check;
        std::string keys;
    };
    std::deque<Stop> stops;
    void SetUp() override {
        ScreenFixture::SetUp();
        on_wait = [this] {
            if (stops.empty()) return;
            Stop s = std::move(stops.front());
            stops.pop_front();
            s.check();
            keys(s.keys);
        };
    }
    // The display's cursor: 1-based column, and its shape.
    int cursor_column() const { return hp.display.cursor_column + 1; }
    int cursor_row() const { return hp.display.cursor_row + 1; }
    ScanLines cursor_shape() const {
        const auto& c = hp.display.cursor_shape;
        return c.hidden ? ScanLines{0x2F, 0x0F} : ScanLines{c.start, c.end};
    }
};

inline constexpr ScanLines kNormal{6, 7};
inline constexpr ScanLines kBlock{1, 7};
inline constexpr ScanLines kHalf{4, 7};

}  // namespace velmora::screen::testing
