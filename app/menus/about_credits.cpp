// The credits window: what the program is and where it keeps its files.
#include "app/menus/credits.h"
#include "app/menus/menus.h"
#include "app/templates/pause_window.h"
#include "app/version.h"

namespace velmora::app {

namespace {

// An odd space left over goes to the right: 22 characters in 25 get 1 blank before and 2 after.
// The text must not be longer than the width, as the unsigned subtraction would wrap.
std::string centred(const std::string& text, std::size_t width) {
    const std::size_t left = (width - text.size()) / 2;
    return std::string(left, ' ') + text + std::string(width - left - text.size(), ' ');
}

PauseSection credits() {
    PauseSection s;
    s.name = "ABOUT_CREDITS";
    s.window = {10, 64, {.look = {0x1E}}, Line::Double};
    s.draw = [](screen::ScreenBuilder& b) {
        // The 62 columns from column 2 fill the 64-column window between its side lines.
        draw_title(b, {{2, 2}, centred("Household VELMORA  Version " + std::string(kVersion), 62), {0x1F}, 0});
        b.label(4, 4, "Keeps a household's items, tapes, bills, cards and dates.", {0x1E});
        b.label(6, 4, "Its files (*.DAT and *.K01) live in the current directory.", {0x1E});
    };
    s.pause = {9, 22};
    s.pause_look = {0x1F};
    s.prompt = "Press Enter to Return";
    return s;
}

}  // namespace

// The fixed words take 18 of the 25 characters, which leaves 7 for the version.
std::string credits_line() { return centred("Household VELMORA " + std::string(kVersion), 25); }

std::unique_ptr<Procedure> make_about_credits(AppContext& app) {
    return std::make_unique<PauseWindow>(app, credits());
}

}  // namespace velmora::app
