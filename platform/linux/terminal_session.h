#pragma once
#include <termios.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/display.h"
#include "platform/linux/key_decoder.h"
#include "platform/linux/terminal_colours.h"
#include "platform/linux/terminal_modes.h"

namespace velmora::platform {

// The controlling terminal shared by the console, the display and the
// keyboard: raw mode and the modes of terminal_modes, its size, and the
// events (resize, continue after a stop) that call for a full redraw.
class TerminalSession {
public:
    explicit TerminalSession(int input_fd = 0, int output_fd = 1);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    bool is_terminal() const { return is_tty_; }
    bool active() const { return active_; }
    // Raw mode, the alternate screen and the keyboard modes the terminal answers to.
    void start();
    // Everything start did, undone in reverse order. Safe to call more than once.
    void stop();

    // One write of all the bytes (retried on short writes).
    void write(std::string_view bytes) const;

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // The window cannot show the screen (the display asks for a larger
    // one): keys are not taken meanwhile. The display sets it with each draw.
    bool too_small() const { return too_small_; }
    void set_too_small(bool too_small) { too_small_ = too_small; }

    // Looks at the resize and continue flags; calls on_redraw when the screen
    // must be drawn again.
    void poll_events();
    std::function<void()> on_redraw;

    // Bytes typed while the start-up queries were answered.
    std::string take_early_input();
    int input_fd() const { return in_; }
    const DecoderSettings& decoder() const { return decoder_; }
    const TerminalFeatures& features() const { return features_; }
    // Modifiers held now, as the Linux console reports them (0 elsewhere).
    unsigned console_shift() const;

    ColourSettings colours;
    int esc_timeout_ms = 50;

private:
    void set_raw();
    void query_features();
    void read_size();

    int in_;
    int out_;
    bool is_tty_;
    bool active_ = false;
    termios saved_{};
    TerminalFeatures features_;
    DecoderSettings decoder_;
    std::string early_input_;
    std::string leave_;
    int rows_ = 25;
    int columns_ = 80;
    bool too_small_ = false;
};

}  // namespace velmora::platform
