/*
 * Keeps a copy of the latest screen and sends the terminal what the renderer says is needed to
 * show it. Since present stores everything before drawing, redraw can repaint without the caller.
 * Blanking, or a window that is too small, suspends drawing but not the storing, so the newest
 * cells appear afterwards.
 */
#include "platform/linux/terminal.h"

#include <string>

namespace velmora::platform {

namespace {

ScreenRenderer::Settings renderer_settings(const TerminalSession& session) {
    ScreenRenderer::Settings s;
    s.colours = session.colours;
    s.cursor = session.features().linux_console ? CursorControl::LinuxConsole : CursorControl::Decscusr;
    s.synchronized = !session.features().linux_console;
    return s;
}

}  // namespace

TerminalDisplay::TerminalDisplay(TerminalSession& session) : session_(session), renderer_(renderer_settings(session)) {
    session_.on_redraw = [this] { redraw(); };
}

void TerminalDisplay::present(const CellGrid& cells, int cursor_row, int cursor_column, CursorShape shape) {
    cells_ = cells;
    cursor_row_ = cursor_row;
    cursor_column_ = cursor_column;
    shape_ = shape;
    have_cells_ = true;
    // Polled after the new state is stored, so a redraw triggered from here shows the new cells.
    session_.poll_events();
    draw();
}

void TerminalDisplay::draw() {
    if (!session_.active() || blanked_ || !have_cells_) return;
    if (session_.too_small()) {
        // The message is written once, not on every present; redraw clears the flag, so the
        // message then appears again with the current size.
        if (small_message_shown_) return;
        std::string out = "\x1b[0m\x1b[2J\x1b[?25l\x1b[H";
        out += "Please make the window at least 80 x 25 (it is " + std::to_string(session_.columns()) + " x " +
               std::to_string(session_.rows()) + ").";
        session_.write(out);
        small_message_shown_ = true;
        // The screen no longer holds what the renderer last drew, so its next frame must not be a
        // difference against that.
        renderer_.invalidate();
        return;
    }
    small_message_shown_ = false;
    const std::string out = renderer_.frame(cells_, cursor_row_, cursor_column_, shape_);
    if (!out.empty()) session_.write(out);
}

void TerminalDisplay::redraw() {
    small_message_shown_ = false;
    renderer_.invalidate();
    draw();
}

void TerminalDisplay::tone(int frequency_hz, int) {
    // Tones below 100 Hz stay silent; the rest ring the bell, whatever their pitch or length.
    if (frequency_hz >= 100 && session_.active()) session_.write("\a");
}

void TerminalDisplay::set_blanked(bool blanked) {
    if (blanked == blanked_) return;
    blanked_ = blanked;
    if (blanked) {
        if (session_.active()) session_.write("\x1b[0m\x1b[2J\x1b[?25l");
        renderer_.invalidate();
    } else {
        redraw();
    }
}

}  // namespace velmora::platform
