#include "platform/linux/terminal_picture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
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
        ScreenRenderer::View view{};  // where the screen stands afterwards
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
         [](TerminalPicture& p, MiniTerminal& t) {
             t = MiniTerminal(30, 100);
             p.set_size(30, 100);
             t.feed(p.draw());
         },
         {0, kRows, 2, 10, true}},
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
            testing::expect_shows(t, cells, kColours, i.view);
            EXPECT_EQ(t.cursor_visible, !c.shape.hidden);
            if (!c.shape.hidden) {
                EXPECT_EQ(t.row, 4 + i.view.top);
                EXPECT_EQ(t.column, 17 + i.view.left);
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

// A menu's screen: a frame round the whole screen, its texts inside.
CellGrid framed_screen() {
    CellGrid g;
    for (auto& c : g) c = Cell{' ', 0x0E};
    for (int col = 0; col < kColumns - 1; ++col) {
        g[col] = Cell{0xCD, 0x0E};
        g[(kRows - 1) * kColumns + col] = Cell{0xCD, 0x0E};
    }
    g[0] = Cell{0xC9, 0x0E};
    g[kColumns - 2] = Cell{0xBB, 0x0E};
    g[(kRows - 1) * kColumns] = Cell{0xC8, 0x0E};
    g[(kRows - 1) * kColumns + kColumns - 2] = Cell{0xBC, 0x0E};
    for (int r = 1; r < kRows - 1; ++r) {
        g[r * kColumns] = Cell{0xBA, 0x0E};
        g[r * kColumns + kColumns - 2] = Cell{0xBA, 0x0E};
        g[r * kColumns + 10] = Cell{static_cast<std::uint8_t>('A' + r % 26), 0x1F};
    }
    return g;
}

void put_text(CellGrid& g, int row, const std::string& text, std::uint8_t attr) {
    for (int c = 0; c < kColumns; ++c) g[row * kColumns + c] = Cell{' ', attr};
    for (std::size_t i = 0; i < text.size(); ++i) g[row * kColumns + static_cast<int>(i)] = Cell{static_cast<std::uint8_t>(text[i]), attr};
}

// Which rows a window shows, and where.
TEST(TerminalPicture, AWindowOneRowShortLeavesOutTheRowThatHoldsLeast) {
    using View = ScreenRenderer::View;
    CellGrid blank_top = framed_screen();
    put_text(blank_top, 0, "", 0x07);
    CellGrid message_below = blank_top;
    put_text(message_below, kRows - 1, "                     OPENING FILE: INVENTOR", 0x07);
    CellGrid both = framed_screen();
    put_text(both, 0, " A title", 0x07);
    put_text(both, kRows - 1, "   Record will be Added", 0x07);
    const CellGrid framed = framed_screen();
    CellGrid shadowed = framed_screen();  // blocks are no frame
    put_text(shadowed, 0, " A title", 0x07);
    shadowed[(kRows - 1) * kColumns + 40] = Cell{0xDB, 0x08};
    struct Case {
        const char* what;
        const CellGrid* cells;
        int rows, columns;
        std::optional<View> view;
    } cases[] = {
        {"80 x 25", &both, 25, 80, View{}},
        {"a frame's edge in row 25", &blank_top, 24, 80, View{0, 24, 0, 0, false}},
        {"a frame all round", &framed, 24, 80, View{0, 24, 0, 0, false}},
        {"a message in row 25, row 1 blank", &message_below, 24, 80, View{1, 24, 0, 0, false}},
        {"content in both", &both, 24, 80, std::nullopt},
        {"a block in row 25", &shadowed, 24, 80, std::nullopt},
        {"wider and one row short", &message_below, 24, 101, View{1, 24, 0, 10, true}},
        {"23 rows", &blank_top, 23, 80, std::nullopt},
        {"79 columns", &blank_top, 25, 79, std::nullopt},
        {"centred", &both, 30, 100, View{0, 25, 2, 10, true}},
        {"one more row: the spare one below", &both, 26, 80, View{0, 25, 0, 0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(view_for(*c.cells, c.rows, c.columns), c.view);
    }
}

// In 24 rows the terminal follows what row 25 holds: the frame's edge is
// left out, a message in it moves the screen up a row, and only when both
// rows carry content is a larger window asked for.
TEST(TerminalPicture, TwentyFourRowsShowWhatMattersAndTheCursorWithIt) {
    TerminalPicture p({kColours, CursorControl::Decscusr, true});
    MiniTerminal t(24, 80);
    p.set_size(24, 80);
    CellGrid cells = framed_screen();
    put_text(cells, 0, "", 0x07);
    p.set_cells(cells, 5, 10, {6, 7, false});
    t.feed(p.draw());
    testing::expect_shows(t, cells, kColours, {0, 24, 0, 0, false});
    EXPECT_TRUE(t.cursor_visible);
    EXPECT_EQ(t.row, 5);

    put_text(cells, kRows - 1, "   OPENING FILE: INVENTOR", 0x70);
    p.set_cells(cells, 5, 10, {6, 7, false});
    t.feed(p.draw());
    testing::expect_shows(t, cells, kColours, {1, 24, 0, 0, false});
    EXPECT_EQ(row_text(t, 23).substr(0, 25), "   OPENING FILE: INVENTOR");
    EXPECT_EQ(t.row, 4);  // the cursor moves up with its row

    p.set_cells(cells, 0, 3, {6, 7, false});  // on row 1, which is not shown: no cursor
    t.feed(p.draw());
    EXPECT_FALSE(t.cursor_visible);

    put_text(cells, 0, "A title", 0x07);
    p.set_cells(cells, 5, 10, {6, 7, false});
    t.feed(p.draw());
    EXPECT_EQ(row_text(t, 0).substr(0, 40), "Please make the window at least 80 x 25 ");
    EXPECT_FALSE(t.cursor_visible);
    EXPECT_TRUE(p.too_small());  // keys wait for a larger window

    put_text(cells, kRows - 1, "", 0x07);
    p.set_cells(cells, 5, 10, {1, 7, false});
    t.feed(p.draw());
    testing::expect_shows(t, cells, kColours, {0, 24, 0, 0, false});
    EXPECT_FALSE(p.too_small());
    EXPECT_TRUE(t.cursor_visible);
    EXPECT_EQ(t.row, 5);
    EXPECT_EQ(t.column, 10);
}

// In a larger window the screen stands in the middle, the surround blank,
// also when rows of a coloured list scroll, and again after a resize.
TEST(TerminalPicture, ALargerWindowShowsTheScreenCentred) {
    TerminalPicture p({kColours, CursorControl::Decscusr, true});
    MiniTerminal t(30, 100);
    p.set_size(30, 100);
    CellGrid cells;
    for (int r = 0; r < kRows; ++r)
        put_text(cells, r, std::string(kColumns, static_cast<char>('A' + r)), 0x1E);
    p.set_cells(cells, 3, 4, {6, 7, false});
    t.feed(p.draw());
    const ScreenRenderer::View centred{0, 25, 2, 10, true};
    testing::expect_shows(t, cells, kColours, centred);
    EXPECT_EQ(t.row, 5);
    EXPECT_EQ(t.column, 14);

    // The list's rows 4-20 move up by one; the renderer scrolls them.
    CellGrid scrolled = cells;
    for (int r = 3; r < 20; ++r)
        for (int c = 0; c < kColumns; ++c) scrolled[r * kColumns + c] = cells[(r + 1) * kColumns + c];
    put_text(scrolled, 20, "a new record", 0x4F);
    p.set_cells(scrolled, 3, 4, {6, 7, false});
    const std::string out = p.draw();
    EXPECT_NE(out.find("\x1b[6;23r"), std::string::npos);  // the region in the window's rows
    t.feed(out);
    testing::expect_shows(t, scrolled, kColours, centred);

    t = MiniTerminal(27, 90);
    p.set_size(27, 90);
    t.feed(p.draw());
    testing::expect_shows(t, scrolled, kColours, {0, 25, 1, 5, true});
    EXPECT_EQ(t.row, 4);
    EXPECT_EQ(t.column, 9);
}

}  // namespace
}  // namespace velmora::platform
