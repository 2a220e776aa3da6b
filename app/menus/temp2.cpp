// The future-additions window.
#include "app/menus/menus.h"
#include "app/templates/pause_window.h"

namespace velmora::app {

namespace {

// Describes a 6 by 38 window with one label and a prompt as a PauseSection, which make_temp2 hands
// to a PauseWindow, so changes to text or colours belong here.
PauseSection future() {
    PauseSection s;
    s.name = "TEMP2";
    s.window = {6, 38, {.look = {0x4E}}, Line::Single};
    s.draw = [](screen::ScreenBuilder& b) { b.label(2, 4, "This Window for Future Additions", {0x4E}); };
    s.pause = {5, 10};
    s.pause_look = {0x41};
    s.prompt = "Press ENTER to Return";
    return s;
}

}  // namespace

std::unique_ptr<Procedure> make_temp2(AppContext& app) {
    return std::make_unique<PauseWindow>(app, future());
}

}  // namespace velmora::app
