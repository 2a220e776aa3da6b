#include "platform/linux/terminal_picture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/linux/terminal_modes.h"
#include "tests/platform/linux/mini_terminal.h"

namespace velmora::platform {
namespace {

using testing::MiniTerminal;
using testing::row_text;

constexpr ColourSettings kColours{ColourDepth::TwoFiftySix, false};

// A text as a row of the terminal shows it.
std::string row(std::string text) {
    text.resize(kColumns, ' ');
    return text;
}

CellGrid form_screen() {
    CellGrid g;
    for (auto& c : g) c = Cell{'.', 0x1E};
    const std::string label = "Manufacturer: ACME";
    for (std::size_t i = 0; i < label.size(); ++i) g[4 * kColumns + 2 + i] = Cell{static_cast<std::uint8_t>(label[i]), 0x70};
    return g;
}

// Each way the terminal's screen is taken from the engine and given back:
// afterwards the cells are all there and the cursor is as the engine has it,
// shown with its shape at its place or hidden.
TEST(TerminalPicture, TheCursorComesBackAfterTheScreenIsGivenBack) {
    struct Interruption {
        const char* what;
        // Takes the screen away; the terminal then shows `dark_row` on row 1
        // with the cursor hidden.
        std::function<void(TerminalPicture&, MiniTerminal&)> take;
        std::string dark_row;
        std::function<void(TerminalPicture&, MiniTerminal&)> give_back;
    };
    TerminalFeatures xterm;
    xterm.kitty_keyboard = true;
    TerminalFeatures console;
    console.linux_console = true;
    const Interruption interruptions[] = {
        {"the blanker", [](TerminalPicture& p, MiniTerminal& t) { p.set_blanked(true); t.feed(p.draw()); },
         row(""), [](TerminalPicture& p, MiniTerminal& t) { p.set_blanked(false); t.feed(p.draw()); }},
        {"a window too small", [](TerminalPicture& p, MiniTerminal& t) { p.set_size(20, 60); t.feed(p.draw()); },
         row("Please make the window at least 80 x 25 (it is 60 x 20)."),
         [](TerminalPicture& p, MiniTerminal& t) { p.set_size(25, 80); t.feed(p.draw()); }},
        {"two sizes too small", [](TerminalPicture& p, MiniTerminal& t) {
             p.set_size(20, 60); t.feed(p.draw());
             p.set_size(24, 80); t.feed(p.draw());
         },
         row("Please make the window at least 80 x 25 (it is 80 x 24)."),
         [](TerminalPicture& p, MiniTerminal& t) { p.set_size(30, 100); t.feed(p.draw()); }},
        {"the blanker in a window too small", [](TerminalPicture& p, MiniTerminal& t) {
             p.set_size(20, 60); t.feed(p.draw());
             p.set_blanked(true); t.feed(p.draw());
             p.set_size(25, 80); t.feed(p.draw());
         },
         row(""), [](TerminalPicture& p, MiniTerminal& t) { p.set_blanked(false); t.feed(p.draw()); }},
        // A stop writes the way out (the cursor shown, its shape reset), a
        // continue the way in again (the cursor hidden), then all is redrawn.
        {"a stop and continue", [&](TerminalPicture&, MiniTerminal& t) {
             t.feed(leave_sequence(xterm));
             t.feed(enter_sequence(xterm));
         },
         row(""), [](TerminalPicture& p, MiniTerminal& t) { p.invalidate(); t.feed(p.draw()); }},
    };
    struct Cursor {
        CursorShape shape;
        const char* style;  // DECSCUSR's parameters; none for a hidden cursor
    };
    const Cursor cursors[] = {{{6, 7, false}, "3 "}, {{1, 7, false}, "1 "}, {{4, 7, false}, "2 "}, {{0x2F, 0x0F, true}, ""}};
    const CellGrid cells = form_screen();
    for (const Interruption& i : interruptions) {
        for (const Cursor& c : cursors) {
            SCOPED_TRACE(std::string(i.what) + ", cursor style '" + c.style + "'");
            TerminalPicture p({kColours, CursorControl::Decscusr, true});
            MiniTerminal t;
            t.feed(enter_sequence(xterm));
            p.set_cells(cells, 4, 17, c.shape);
            t.feed(p.draw());
            EXPECT_EQ(t.cursor_visible, !c.shape.hidden);

            i.take(p, t);
            EXPECT_EQ(row_text(t, 0), i.dark_row);
            EXPECT_FALSE(t.cursor_visible);
            i.give_back(p, t);
            testing::expect_shows(t, cells, kColours);
            EXPECT_EQ(t.cursor_visible, !c.shape.hidden);
            if (!c.shape.hidden) {
                EXPECT_EQ(t.row, 4);
                EXPECT_EQ(t.column, 17);
                EXPECT_EQ(t.cursor_style, c.style);
            }
            // The engine's next frame (its flush after the wake) finds nothing to do.
            p.set_cells(cells, 4, 17, c.shape);
            EXPECT_EQ(p.draw(), "");
        }
    }

    // The Linux console sets the shape its own way, reset by its way out.
    TerminalPicture p({kColours, CursorControl::LinuxConsole, false});
    MiniTerminal t;
    p.set_cells(cells, 4, 17, {1, 7, false});
    t.feed(p.draw());
    EXPECT_EQ(t.cursor_style, "?6");
    t.feed(leave_sequence(console));
    t.feed(enter_sequence(console));
    p.invalidate();
    t.feed(p.draw());
    EXPECT_TRUE(t.cursor_visible);
    EXPECT_EQ(t.cursor_style, "?6");
}

// Changes that arrive while the screen is dark or too small wait for it.
TEST(TerminalPicture, NothingIsDrawnWhileDarkOrTooSmall) {
    TerminalPicture p({kColours, CursorControl::Decscusr, true});
    MiniTerminal t;
    CellGrid cells = form_screen();
    p.set_cells(cells, 0, 0, {6, 7, false});
    t.feed(p.draw());
    p.set_blanked(true);
    t.feed(p.draw());
    cells[0] = Cell{'X', 0x4F};
    p.set_cells(cells, 0, 0, {6, 7, false});
    EXPECT_EQ(p.draw(), "");
    p.set_size(20, 60);
    EXPECT_EQ(p.draw(), "");  // still dark: the blanker does not show the request
    p.set_blanked(false);
    t.feed(p.draw());
    EXPECT_EQ(row_text(t, 0).substr(0, 12), "Please make ");
    p.set_cells(cells, 1, 1, {1, 7, false});
    EXPECT_EQ(p.draw(), "");
    p.set_size(25, 80);
    t.feed(p.draw());
    testing::expect_shows(t, cells, kColours);
    EXPECT_TRUE(t.cursor_visible);
}

}  // namespace
}  // namespace velmora::platform
