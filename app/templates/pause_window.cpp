/*
 * Shows a window with a prompt and waits until the user goes on or backs out. declare_locals lays
 * out hidden field 1, pause field 2 and hidden field 3, and body's loop decides by those numbers.
 */
#include "app/templates/pause_window.h"

namespace velmora::app {

void PauseWindow::declare_locals(frame::TableBuilder& local) {
    number(2);
    // The length is passed as one byte, so a prompt must not exceed 255 characters.
    const SymbolId prompt = local.string_variable(local.data(std::vector<std::uint8_t>(s_.prompt.begin(), s_.prompt.end())),
                                                  static_cast<std::uint8_t>(s_.prompt.size()));
    screen::ScreenBuilder b(local);
    screen_ = open_window(b, s_.window);
    if (s_.draw) s_.draw(b);
    b.hidden();
    screen::FieldSpec pause;
    pause.use = prompt;
    pause.look = s_.pause_look;
    b.pause(s_.pause.row, s_.pause.column, pause);
    b.hidden();
    b.end();
}

void PauseWindow::body() {
    open_screen(screen_);
    hide_cursor();
    display_fields();
    accept_loop({}, [this](std::int32_t field, std::int32_t key) {
        switch (field) {
            case 1: return key != key::kEsc;
            case 2:
                if (key != key::kEnter && key != key::kCtrlEnter && key != 0) {
                    e_.screen.text.SOUND_TONE(frame::kNoSymbol, frame::kNoSymbol);
                    select_field(number(2));
                }
                return true;
            // Only this way out sets G_ACTION; leaving from field 1 keeps the caller's value.
            case 3: e_.values.ASSIGN_LITERAL(0, dict().G_ACTION); return false;
            default: return true;
        }
    });
}

}  // namespace velmora::app
