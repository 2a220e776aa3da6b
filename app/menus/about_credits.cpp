// The credits window: what the program is and where it keeps its files.
#include "app/menus/credits.h"
#include "app/menus/menus.h"
#include "app/templates/pause_window.h"
#include "app/version.h"

namespace velmora::app {

namespace {

// Pads the text with spaces to exactly width characters; an odd space goes to the right. A text of
// 20 in a width of 25 gets 2 on the left and 3 on the right. The text must not be longer than
// width, because the sizes are unsigned and the difference would wrap.
std::string centred(const std::string& text, std::size_t width) {
    const std::size_t left = (width - text.size()) / 2;
    return std::string(left, ' ') + text + std::string(width - left - text.size(), ' ');
}

SymbolId declare_credits(screen::ScreenBuilder& b, SymbolId prompt) {
    const screen::Look base{0x1E};
    b.window(10, 64, {base});
    b.frame(1, 1, 10, 64, base, screen::Line::Double);
    // The 62 columns from column 2 fill the window's 64 between its two borders; the label is
    // centred to the same 62.
    b.paint(2, 2, 1, 62, {0x1F});
    b.label(2, 2, centred("Household VELMORA  Version " + std::string(kVersion), 62), {0x1F});
    b.label(4, 4, "Keeps a household's items, tapes, bills, cards and dates.", base);
    b.label(6, 4, "Its files (*.DAT and *.K01) live in the current directory.", base);
    b.hidden();
    screen::FieldSpec pause;
    pause.use = prompt;
    pause.look = {0x1F};
    b.pause(9, 22, pause);
    b.hidden();
    return b.end();
}

}  // namespace

std::string credits_line() { return centred("Household VELMORA " + std::string(kVersion), 25); }

std::unique_ptr<Procedure> make_about_credits(AppContext& app) {
    return std::make_unique<PauseWindow>(app, "ABOUT_CREDITS", PauseWindowScreen{declare_credits, "Press Enter to Return"});
}

}  // namespace velmora::app
