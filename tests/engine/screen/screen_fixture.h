#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "engine/engine.h"
#include "engine/frame/descriptor_table.h"
#include "engine/frame/value_interface.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/temp_dir.h"

namespace velmora::screen::testing {

// An engine started as far as the screen needs, on a fresh headless machine
// in a directory of its own. A key wait that finds the script empty for long
// fails the test instead of waiting for ever.
struct ScreenFixture : ::testing::Test {
    velmora::testing::TempDir temp;
    std::string dir = temp.string() + "/";
    platform::HeadlessPlatform hp{dir};
    Engine engine{hp.platform()};
    frame::Runtime& rt = engine.rt;
    ScreenEngine& screen = engine.screen;
    TextScreen& ts = engine.screen.text;
    std::function<void()> on_wait;
    int dry = 0;

    void SetUp() override {
        frame::Program p;
        auto& t = p.new_table("GLOBAL", true);
        p.new_module("MAIN", t);
        rt.load(std::move(p));
        screen.read_options_file();
        screen.start_display();
        engine.keyboard.start();
        screen.apply_options();
        rt.engine_initialised = true;
        engine.keyboard.wait_hook = [this] {
            if (on_wait) on_wait();
            if (hp.keyboard.empty() && ++dry > 200) throw std::runtime_error("the key script ran out");
        };
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    frame::SymbolId long_constant(std::int32_t v) { return frame::TableBuilder(rt.global_table()).long_constant(v); }
    frame::SymbolId text_constant(std::string_view v) {
        return frame::TableBuilder(rt.global_table()).string_constant(v);
    }
    // STOP_PROGRAM as a procedure calls it (nullopt: the argument omitted).
    void stop_program(const std::optional<std::string>& message) {
        frame::ValueInterface(rt).STOP_PROGRAM(message ? text_constant(*message) : frame::kNoSymbol);
    }

    std::string file(const std::string& name) {
        std::ifstream in(dir + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Runs f; returns the exit code when it ends the run, -1 when it returns.
    template <class F>
    int ends_with(F&& f) {
        try {
            f();
        } catch (const frame::RunEnded& ended) {
            return ended.exit_code;
        }
        return -1;
    }
    std::string screen_text(int row, int column, int count) {
        std::string s(static_cast<std::size_t>(count), '\0');
        ts.read_characters(row, column, count, reinterpret_cast<std::uint8_t*>(s.data()));
        return s;
    }
    std::string shown(int row, int column, int count) { return hp.display.row_text(row).substr(column - 1, count); }
};

inline constexpr std::uint16_t kEscWord = 0x011B;
inline constexpr std::uint16_t kEnterWord = 0x1C0D;

}  // namespace velmora::screen::testing
