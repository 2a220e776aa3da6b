#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/posix_file_system.h"
#include "platform/platform.h"

namespace velmora::platform {

// A virtual 25 x 80 screen: keeps the last cells presented.
class VirtualDisplay final : public Display {
public:
    void present(const CellGrid& cells, int cursor_row, int cursor_column, CursorShape shape) override;
    void tone(int frequency_hz, int milliseconds) override;
    void set_blanked(bool blanked) override {
        blanked_ = blanked;
        if (on_blanked) on_blanked(blanked);
    }
    void set_border(std::uint8_t colour) override { border_ = colour; }
    ColourDepth colour_depth() const override { return depth_; }

    // The text of one row (1-based), as CP437 bytes.
    std::string row_text(int row) const;
    const Cell& cell(int row, int column) const { return cells_[(row - 1) * kColumns + (column - 1)]; }
    const CellGrid& cells() const { return cells_; }

    CellGrid cells_{};
    int cursor_row = 0;
    int cursor_column = 0;
    CursorShape cursor_shape{};
    bool blanked_ = false;
    std::uint8_t border_ = 0;
    ColourDepth depth_ = ColourDepth::Sixteen;
    int presents = 0;
    std::vector<std::pair<int, int>> tones;
    // Called after each present and each change of blanking (a test may
    // render the screen as a terminal would).
    std::function<void()> on_present;
    std::function<void(bool blanked)> on_blanked;
};

// Keys from a script. When the script runs dry the keyboard reports no key,
// and the engine's key wait treats that as the end of the test: it calls the
// exhausted hook (by default nothing) and keeps waiting on the fixed clock.
class ScriptedKeyboard final : public KeyInput {
public:
    std::optional<KeyEvent> read(int timeout_ms) override;
    std::optional<KeyEvent> peek() override;
    std::uint16_t shift_state() override { return shift_; }
    void set_shift_state(std::uint16_t state) override { shift_ = state; }

    void push(std::uint16_t word, std::uint16_t shift_state = 0) { keys_.push_back({word, shift_state}); }
    // Plain characters, each as the key word a PC keyboard gives for it.
    void type(const std::string& text);
    bool empty() const { return keys_.empty(); }

    std::uint16_t shift_ = 0;
    int dry_reads = 0;

private:
    std::deque<KeyEvent> keys_;
};

// A clock that stands still unless a test moves it (or a wait sleeps). With
// a step, each reading of milliseconds() first moves it on by the step, so
// that a test can let time pass while the engine works.
class FixedClock final : public Clock {
public:
    DateTime now() override { return now_; }
    std::uint32_t ticks() override;
    std::int64_t milliseconds() override { return elapsed_ms_ += step_ms; }
    void sleep_ms(int milliseconds) override { elapsed_ms_ += milliseconds; }
    void advance_ms(std::int64_t milliseconds) { elapsed_ms_ += milliseconds; }

    DateTime now_{2026, 12, 20, 10, 30, 0, 0};
    std::int64_t elapsed_ms_ = 0;
    std::int64_t step_ms = 0;
};

class CapturedPrinter final : public Printer {
public:
    int write(std::span<const std::uint8_t> bytes) override;
    int flush() override { return 0; }
    std::string text() const { return std::string(bytes.begin(), bytes.end()); }

    std::vector<std::uint8_t> bytes;
    int fail_with = 0;  // a DOS error to return instead of printing
    int failures_left = 0;  // above 0: the printer comes back after that many failures
    int jobs_ended = 0;

private:
    void finish_job() override { ++jobs_ended; }
};

class HeadlessConsole final : public Console {
public:
    void enter_raw() override { raw = true; ++raw_entries; }
    void restore() override { raw = false; ++restores; }
    void write_stdout(std::string_view text) override { out += text; }
    void write_stderr(std::string_view text) override { err += text; }

    bool raw = false;
    int raw_entries = 0;
    int restores = 0;
    std::string out;
    std::string err;
};

class HeadlessSignals final : public Signals {
public:
    bool take_break() override {
        const bool b = pending_break;
        pending_break = false;
        return b;
    }
    bool terminate_requested() override { return terminate; }

    bool pending_break = false;
    bool terminate = false;
};

class FakeEnvironment final : public Environment {
public:
    std::optional<std::string> get(const std::string& name) override;
    std::string command_tail() override { return tail; }
    std::uint32_t random_seed() override { return seed; }
    std::string program_directory() override { return program_dir; }
    std::string data_directory() override { return data_dir; }

    std::map<std::string, std::string> variables;
    std::string program_dir;
    std::string data_dir;
    std::string tail;
    std::uint32_t seed = 12345;
};

// The whole headless machine. Files are real, in the directory given.
class HeadlessPlatform {
public:
    explicit HeadlessPlatform(std::string directory);

    Platform& platform() { return platform_; }

    VirtualDisplay display;
    ScriptedKeyboard keyboard;
    FixedClock clock;
    PosixFileSystem files;
    CapturedPrinter printer;
    HeadlessConsole console;
    HeadlessSignals signals;
    FakeEnvironment environment;

private:
    Platform platform_;
};

}  // namespace velmora::platform
