#pragma once
#include <termios.h>

#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/display.h"
#include "platform/keyboard.h"

namespace velmora::platform {

// The controlling terminal: raw mode and the alternate screen, left exactly
// as found by restore() on every path.
class TerminalConsole final : public Console {
public:
    explicit TerminalConsole(int input_fd = 0, int output_fd = 1);
    ~TerminalConsole() override;
    void enter_raw() override;
    void restore() override;
    void write_stdout(std::string_view text) override;
    void write_stderr(std::string_view text) override;
    bool is_terminal() const { return is_tty_; }

private:
    int in_;
    int out_;
    bool is_tty_;
    bool raw_ = false;
    termios saved_{};
};

class TerminalDisplay final : public Display {
public:
    explicit TerminalDisplay(int output_fd = 1);
    void present(const CellGrid& cells, int cursor_row, int cursor_column, CursorShape shape) override;
    void tone(int frequency_hz, int milliseconds) override;
    void set_blanked(bool blanked) override;
    void set_border(std::uint8_t) override {}
    ColourDepth colour_depth() const override { return depth_; }

private:
    int out_;
    ColourDepth depth_;
    bool blanked_ = false;
    CellGrid shown_{};
    bool valid_ = false;
};

class TerminalKeyboard final : public Keyboard {
public:
    explicit TerminalKeyboard(int input_fd = 0);
    std::optional<KeyEvent> read(int timeout_ms) override;
    std::optional<KeyEvent> peek() override;
    std::uint16_t shift_state() override { return shift_; }
    void set_shift_state(std::uint16_t state) override { shift_ = state; }

private:
    std::optional<KeyEvent> fetch(int timeout_ms);
    int in_;
    std::uint16_t shift_ = shift::kNumLock;
    std::optional<KeyEvent> pending_;
};

}  // namespace velmora::platform
