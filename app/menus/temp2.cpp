// The future-additions window.
#include "app/menus/menus.h"
#include "app/templates/pause_window.h"

namespace velmora::app {

namespace {

SymbolId declare_future(screen::ScreenBuilder& b, SymbolId prompt) {
    const screen::Look base{0x4E};
    b.window(6, 38, {base});
    b.frame(1, 1, 6, 38, base, screen::Line::Single);
    b.label(2, 4, "This Window for Future Additions", base);
    // Fields are numbered in the order they are declared, so the pause is field 2, between two
    // hidden ones. The credits and help windows, which PauseWindow also runs, have the same
    // layout; keep the three alike.
    b.hidden();
    screen::FieldSpec pause;
    pause.use = prompt;
    pause.look = {0x41};
    b.pause(5, 10, pause);
    b.hidden();
    return b.end();
}

}  // namespace

std::unique_ptr<Procedure> make_temp2(AppContext& app) {
    return std::make_unique<PauseWindow>(app, "TEMP2", PauseWindowScreen{declare_future, "Press ENTER to Return"});
}

}  // namespace velmora::app
