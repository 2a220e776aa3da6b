#include "app/templates/pause_window.h"

namespace velmora::app {

void PauseWindow::declare_locals(frame::TableBuilder& local) {
    number(2);
    const SymbolId prompt = local.string_variable(local.data(std::vector<std::uint8_t>(s_.prompt.begin(), s_.prompt.end())),
                                                  static_cast<std::uint8_t>(s_.prompt.size()));
    screen::ScreenBuilder b(local);
    screen_ = s_.declare(b, prompt);
}

void PauseWindow::body() {
    open_screen(screen_);
    hide_cursor();
    display_fields();
    for (;;) {
        const Pass pass = accept_pass();
        if (pass == Pass::Return) return;
        if (pass == Pass::Next) continue;
        const std::int32_t key = last_key();
        switch (current_field()) {
            case 1:
                if (key == key::kEsc) return;
                break;
            case 2:
                if (key != key::kEnter && key != key::kCtrlEnter && key != 0) {
                    e_.screen.text.SOUND_TONE(frame::kNoSymbol, frame::kNoSymbol);
                    select_field(number(2));
                }
                break;
            case 3: e_.values.ASSIGN_LITERAL(0, dict().G_ACTION); return;
            default: break;
        }
    }
}

}  // namespace velmora::app
