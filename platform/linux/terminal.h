#pragma once
#include <deque>
#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/display.h"
#include "platform/key_input.h"
#include "platform/linux/terminal_picture.h"
#include "platform/linux/terminal_session.h"

namespace velmora::platform {

// The terminal as the console: raw mode in, everything put back on restore.
// Text written while the terminal is in raw mode (on the alternate screen)
// is kept and written after the terminal is restored.
class TerminalConsole final : public Console {
public:
    explicit TerminalConsole(TerminalSession& session) : session_(session) {}
    ~TerminalConsole() override { restore(); }
    void enter_raw() override { session_.start(); }
    void restore() override;
    void write_stdout(std::string_view text) override;
    void write_stderr(std::string_view text) override;

private:
    TerminalSession& session_;
    std::string held_out_;
    std::string held_err_;
};

// The engine's cells on the terminal: 80 x 25 at the top left, drawn by diff.
class TerminalDisplay final : public Display {
public:
    explicit TerminalDisplay(TerminalSession& session);
    void present(const CellGrid& cells, int cursor_row, int cursor_column, CursorShape shape) override;
    void tone(int frequency_hz, int milliseconds) override;
    void set_blanked(bool blanked) override;
    void set_border(std::uint8_t) override {}  // a terminal has no border
    ColourDepth colour_depth() const override { return session_.colours.depth; }

    // Draws everything again (after a resize or a stop).
    void redraw();

private:
    void draw();

    TerminalSession& session_;
    TerminalPicture picture_;
};

// Key presses from the terminal's bytes, through the key decoder.
class TerminalKeyboard final : public KeyInput {
public:
    explicit TerminalKeyboard(TerminalSession& session) : session_(session) {}
    std::optional<KeyEvent> read(int timeout_ms) override;
    std::optional<KeyEvent> peek() override;
    std::uint16_t shift_state() override { return shift_; }
    void set_shift_state(std::uint16_t state) override { shift_ = state; }
    bool take_refused() override;

private:
    // Waits up to timeout_ms for bytes; false when none came.
    bool fill(int timeout_ms);
    std::optional<KeyEvent> next(int timeout_ms);

    TerminalSession& session_;
    std::string bytes_;
    std::uint16_t shift_ = shift::kNumLock;
    std::optional<KeyEvent> pending_;
    bool refused_ = false;
    bool early_taken_ = false;
};

}  // namespace velmora::platform
