/*
 * Brings the terminal up to date with the engine's screen: the picture works out the bytes and the
 * session writes them. Presenting, blanking and the session's redraw event each change the
 * picture's state first and then go through draw, which sends nothing while the session is
 * inactive.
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

TerminalDisplay::TerminalDisplay(TerminalSession& session) : session_(session), picture_(renderer_settings(session)) {
    session_.on_redraw = [this] { redraw(); };
}

void TerminalDisplay::present(const CellGrid& cells, int cursor_row, int cursor_column, CursorShape shape) {
    // Stored before the poll, because poll_events may call redraw, which then already paints the
    // new cells.
    picture_.set_cells(cells, cursor_row, cursor_column, shape);
    session_.poll_events();
    draw();
}

void TerminalDisplay::draw() {
    if (!session_.active()) return;
    picture_.set_size(session_.rows(), session_.columns());
    const std::string out = picture_.draw();
    // Set after draw, which works the value out anew.
    session_.set_too_small(picture_.too_small());
    if (!out.empty()) session_.write(out);
}

void TerminalDisplay::redraw() {
    picture_.invalidate();
    draw();
}

void TerminalDisplay::tone(int frequency_hz, int) {
    if (frequency_hz >= 100 && session_.active()) session_.write("\a");
}

void TerminalDisplay::set_blanked(bool blanked) {
    picture_.set_blanked(blanked);
    draw();
}

}  // namespace velmora::platform
