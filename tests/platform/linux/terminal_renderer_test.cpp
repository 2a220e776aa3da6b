/*
 * Drives ScreenRenderer with 80 x 25 cell grids and checks both what a terminal would show and how
 * many bytes that takes. The usual path is a CellGrid into frame(), its escape sequences into a
 * MiniTerminal, and expect_shows() to compare the result with the cells. A renderer writes only
 * the difference from its previous frame, so each output has to be fed in order, and repeating a
 * frame has to give an empty string. The remaining tests check the pure mappings for cursor
 * shapes, colours and colour depth without a terminal.
 */
#include "platform/linux/terminal_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/linux/cp437.h"
#include "tests/platform/linux/mini_terminal.h"

namespace velmora::platform {
namespace {

using testing::expect_shows;
using testing::MiniTerminal;
using testing::sgr_of;

// A list screen as the application shows it: a frame, 16 rows of 77 columns
// (records from `first` on) and a bar on one of them.
CellGrid list_screen(int bar_row, int first = 5) {
    // A bar_row outside 5 to 20, such as -1, gives a list without a bar. Raising `first` by one
    // moves each record up one row while the bar keeps its place, which is the change the scroll
    // tests need.
    CellGrid g;
    for (auto& c : g) c = Cell{' ', 0x1B};
    for (int c = 0; c < kColumns; ++c) g[c] = g[24 * kColumns + c] = Cell{0xCD, 0x1B};
    for (int r = 5; r < 21; ++r) {
        // Neighbouring records differ in nearly every column, as real ones do.
        const int record = r - 5 + first;
        std::string text;
        // From one record to the next the letter shifts by 7 + c, modulo 26, so two neighbours
        // agree only in columns 19, 45 and 71. Rows this different make rewriting them in place
        // expensive, and a scroll clearly shorter.
        for (int c = 0; c < 77; ++c) text += static_cast<char>('A' + (record * 7 + c * 13 + record * c) % 26);
        for (int c = 0; c < 77; ++c) {
            const char ch = c < static_cast<int>(text.size()) ? text[c] : ' ';
            g[r * kColumns + 2 + c] = Cell{static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(r == bar_row ? 0x70 : 0x1B)};
        }
    }
    return g;
}

// For tests that are about cells only: with the cursor hidden, its place and shape add nothing to
// a later frame's output.
constexpr CursorShape kHidden{0x2F, 0x0F, true};

// Random cells put all byte values, control codes included, through every depth. The generator has
// a fixed seed, so a failure repeats with the same screens.
TEST(ScreenRenderer, FramesReproduceTheCellsAndRepeatNothing) {
    for (ColourDepth depth : {ColourDepth::Sixteen, ColourDepth::TwoFiftySix, ColourDepth::TrueColour, ColourDepth::Monochrome}) {
        SCOPED_TRACE(static_cast<int>(depth));
        ColourSettings colours{depth, false};
        ScreenRenderer r({colours, CursorControl::Decscusr, true});
        MiniTerminal t;
        std::mt19937 random(7);
        CellGrid cells;
        for (auto& c : cells) c = Cell{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random())};
        t.feed(r.frame(cells, 0, 0, kHidden));
        expect_shows(t, cells, colours);
        for (int round = 0; round < 20; ++round) {
            const int edits = 1 + static_cast<int>(random() % 40);
            for (int e = 0; e < edits; ++e)
                cells[random() % cells.size()] = Cell{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random() % 4 == 0 ? random() : 0x1F)};
            t.feed(r.frame(cells, 3, 4, kHidden));
            expect_shows(t, cells, colours);
            // Checked in each round, because a stale record of what the terminal shows would make
            // the renderer send cells again here.
            EXPECT_EQ(r.frame(cells, 3, 4, kHidden), "");
        }
    }
}

TEST(ScreenRenderer, CursorShapesAndVisibility) {
    EXPECT_EQ(cursor_style({6, 7, false}), CursorStyle::Underline);
    EXPECT_EQ(cursor_style({4, 7, false}), CursorStyle::Half);
    EXPECT_EQ(cursor_style({1, 7, false}), CursorStyle::Block);
    // The style must also come out right for cursors whose second number is 13 or 11 rather than
    // 7: a start of 5 is still Half when the end is 13.
    EXPECT_EQ(cursor_style({11, 13, false}), CursorStyle::Underline);
    EXPECT_EQ(cursor_style({5, 13, false}), CursorStyle::Half);
    EXPECT_EQ(cursor_style({2, 11, false}), CursorStyle::Block);
    // These numbers alone mean a hidden cursor, even though the flag says false.
    EXPECT_EQ(cursor_style({0x2F, 0x0F, false}), CursorStyle::Hidden);

    ScreenRenderer r({{ColourDepth::Sixteen, false}, CursorControl::Decscusr, true});
    CellGrid cells;
    const std::string first = r.frame(cells, 4, 9, {6, 7, false});
    // Positions go in from zero and come out from one, so row 4, column 9 becomes 5;10.
    EXPECT_NE(first.find("\x1b[5;10H\x1b[3 q"), std::string::npos);
    EXPECT_EQ(r.frame(cells, 4, 9, {6, 7, false}), "");
    // From here each frame changes one aspect of the cursor, and the exact match proves that
    // nothing else is sent along.
    EXPECT_EQ(r.frame(cells, 4, 9, {1, 7, false}), "\x1b[1 q");
    EXPECT_EQ(r.frame(cells, 4, 9, kHidden), "\x1b[?25l");
    // Column 1 is left out of the move as the default. The block shape is not sent again, since
    // the renderer remembers it from before the cursor was hidden.
    EXPECT_EQ(r.frame(cells, 0, 0, {1, 7, false}), "\x1b[1H\x1b[?25h");

    ScreenRenderer console({{ColourDepth::Sixteen, false}, CursorControl::LinuxConsole, true});
    EXPECT_NE(console.frame(cells, 0, 0, {4, 7, false}).find("\x1b[?4c"), std::string::npos);
}

TEST(ScreenRenderer, ColourMapping) {
    const ColourSettings sixteen{ColourDepth::Sixteen, false};
    // 0x1E splits into foreground 14 and background 1. In ANSI order these are 11 and 4, hence 93
    // (90 + 3) and 44.
    EXPECT_EQ(sgr_of(0x1E, sixteen), "93;44");   // yellow on blue
    EXPECT_EQ(sgr_of(0x06, sixteen), "33;40");   // brown: the terminal's own dark yellow
    EXPECT_EQ(sgr_of(0x9F, sixteen), "5;97;44");  // blink, with the background not bright
    // With the second setting true, the attribute's top bit means a bright background instead of
    // blinking: background 9 becomes ANSI 12, written as 104.
    EXPECT_EQ(sgr_of(0x9F, {ColourDepth::Sixteen, true}), "97;104");
    EXPECT_EQ(sgr_of(0x06, {ColourDepth::TwoFiftySix, false}), "38;5;130;48;5;16");
    EXPECT_EQ(sgr_of(0x60, {ColourDepth::TrueColour, false}), "38;2;0;0;0;48;2;170;85;0");
    // Without colours the attribute is told by reverse, underline, bold, concealment or blinking,
    // and plain 0x07 needs no code at all.
    const ColourSettings mono{ColourDepth::Monochrome, false};
    EXPECT_EQ(sgr_of(0x07, mono), "");
    EXPECT_EQ(sgr_of(0x70, mono), "7");
    EXPECT_EQ(sgr_of(0x01, mono), "4");
    EXPECT_EQ(sgr_of(0x0F, mono), "1");
    EXPECT_EQ(sgr_of(0x00, mono), "8");
    EXPECT_EQ(sgr_of(0xF0, mono), "5;7");
    // Every attribute: the CGA colour order becomes the ANSI order.
    for (int cga = 0; cga < 16; ++cga) EXPECT_EQ(ansi_colour(ansi_colour(cga)), cga);
    EXPECT_EQ(ansi_colour(1), 4);
    EXPECT_EQ(ansi_colour(4), 1);
    // The order changes by swapping the lowest and the third bit, which is why applying it twice
    // restores the number: 14 is binary 1110 and becomes 1011, which is 11.
    EXPECT_EQ(ansi_colour(14), 11);
}

TEST(ScreenRenderer, ColourDepthFromTheEnvironment) {
    EXPECT_EQ(colour_depth_from("xterm", "", false, ""), ColourDepth::Sixteen);
    EXPECT_EQ(colour_depth_from("xterm-256color", "", false, ""), ColourDepth::TwoFiftySix);
    EXPECT_EQ(colour_depth_from("tmux-256color", "truecolor", false, ""), ColourDepth::TrueColour);
    // A true third argument wins over both a 256-colour terminal name and "truecolor".
    EXPECT_EQ(colour_depth_from("xterm-256color", "truecolor", true, ""), ColourDepth::Monochrome);
    EXPECT_EQ(colour_depth_from("vt100", "", false, ""), ColourDepth::Monochrome);
    EXPECT_EQ(colour_depth_from("dumb", "", false, ""), ColourDepth::Monochrome);
    EXPECT_EQ(colour_depth_from("", "", false, ""), ColourDepth::Monochrome);
    EXPECT_EQ(colour_depth_from("linux", "", false, ""), ColourDepth::Sixteen);
    // The fourth argument wins over everything else, here over a terminal without colours and a
    // true third argument.
    EXPECT_EQ(colour_depth_from("vt100", "", true, "256"), ColourDepth::TwoFiftySix);
}

// The renderer's byte budget: moving the bar of a list by one row.
TEST(ScreenRenderer, MovingTheBarWritesOnlyTheTwoRows) {
    struct Budget {
        ColourDepth depth;
        std::size_t limit;
    };
    for (const Budget& b : {Budget{ColourDepth::Sixteen, 200}, Budget{ColourDepth::TwoFiftySix, 200},
                            Budget{ColourDepth::TrueColour, 200}}) {
        ScreenRenderer r({{b.depth, false}, CursorControl::Decscusr, true});
        const std::size_t full = r.frame(list_screen(5), 0, 0, kHidden).size();
        // Must follow the full frame on the same renderer, as it is measured against it. The texts
        // stay the same and only two rows change colour: 154 characters, which leaves fewer than
        // 46 bytes for moves and colours.
        const std::size_t move = r.frame(list_screen(6), 0, 0, kHidden).size();
        RecordProperty("full_redraw_bytes_" + std::to_string(static_cast<int>(b.depth)), static_cast<int>(full));
        RecordProperty("bar_move_bytes_" + std::to_string(static_cast<int>(b.depth)), static_cast<int>(move));
        EXPECT_LT(move, b.limit) << "depth " << static_cast<int>(b.depth);
        EXPECT_GT(full, 2000u);
        EXPECT_LT(full, 4000u);
    }
}

// A list scrolled by one record, the bar staying on its screen row (Down on
// the last row, Up on the first, and a bar-less list), at every depth. The
// bar's row takes new cells in any case and stays out of the region.
TEST(ScreenRenderer, AListScrolledByARecordMovesItsRowsInAScrollRegion) {
    struct Case {
        int bar_before, first_before, bar_after, first_after;
        const char* scroll;
    };
    // In the first case rows 5 to 19 scroll up, 6;20 counted from one, and row 20 with the bar
    // stays outside. The second mirrors it with a reverse line feed at the region's top. The third
    // moves three records, so it needs three line feeds.
    const Case cases[] = {
        {20, 5, 20, 6, "\x1b[6;20r\x1b[20H\n\x1b[r"},
        {5, 6, 5, 5, "\x1b[7;21r\x1b[7H\x1bM\x1b[r"},
        {-1, 5, -1, 8, "\x1b[6;21r\x1b[21H\n\n\n\x1b[r"},
    };
    for (ColourDepth depth : {ColourDepth::Sixteen, ColourDepth::TwoFiftySix, ColourDepth::TrueColour, ColourDepth::Monochrome}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(static_cast<int>(depth)) + " " + c.scroll);
            const ColourSettings colours{depth, false};
            ScreenRenderer r({colours, CursorControl::Decscusr, true});
            // The last argument switches scrolling off, which gives the size of the same change
            // written cell by cell.
            ScreenRenderer plain({colours, CursorControl::Decscusr, true, false});
            MiniTerminal t;
            const CellGrid before = list_screen(c.bar_before, c.first_before);
            const CellGrid after = list_screen(c.bar_after, c.first_after);
            t.feed(r.frame(before, 0, 0, kHidden));
            // The output is not needed, but the call is: without it the later size would be that
            // of a full redraw.
            plain.frame(before, 0, 0, kHidden);
            const std::string out = r.frame(after, 0, 0, kHidden);
            t.feed(out);
            expect_shows(t, after, colours);
            EXPECT_NE(out.find(c.scroll), std::string::npos);
            EXPECT_LT(out.size(), plain.frame(after, 0, 0, kHidden).size());
            EXPECT_EQ(r.frame(after, 0, 0, kHidden), "");
        }
    }
    ScreenRenderer r({{ColourDepth::Sixteen, false}, CursorControl::Decscusr, true});
    r.frame(list_screen(-1, 5), 0, 0, kHidden);
    EXPECT_LT(r.frame(list_screen(-1, 6), 0, 0, kHidden).size(), 400u);
}

// Rows that move but carry few characters are cheaper to rewrite in place.
TEST(ScreenRenderer, AScrollIsUsedOnlyWhereItWritesLess) {
    // Row r has its star in column r + offset, so the first three rows of sparse(1) equal rows 1
    // to 3 of sparse(0). In place that is two cells a row, eight in all, while a scroll would
    // leave a whole row of 80 to fill.
    auto sparse = [](int offset) {
        CellGrid g;
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < kColumns; ++c) g[r * kColumns + c] = Cell{'x', 0x07};
            g[r * kColumns + r + offset] = Cell{'*', 0x07};
        }
        return g;
    };
    ScreenRenderer r({{ColourDepth::Sixteen, false}, CursorControl::Decscusr, true});
    MiniTerminal t;
    t.feed(r.frame(sparse(0), 0, 0, kHidden));
    // Shows that the scroll is found, so its absence from the output below comes from the
    // comparison of costs.
    ASSERT_TRUE(r.find_scroll(sparse(1)).has_value());
    const std::string out = r.frame(sparse(1), 0, 0, kHidden);
    // None of the changed cells holds an "r", so the letter could only end a sequence that sets a
    // scroll region.
    EXPECT_EQ(out.find('r'), std::string::npos);
    t.feed(out);
    expect_shows(t, sparse(1), {ColourDepth::Sixteen, false});
}

// Random screens whose rows move by up to five rows inside random regions,
// with random edits besides: every frame reproduces the cells.
TEST(ScreenRenderer, MovedRowsReproduceTheCells) {
    const ColourSettings colours{ColourDepth::TwoFiftySix, false};
    ScreenRenderer r({colours, CursorControl::Decscusr, true});
    MiniTerminal t;
    std::mt19937 random(11);
    CellGrid cells;
    for (auto& c : cells) c = Cell{static_cast<std::uint8_t>('A' + random() % 26), static_cast<std::uint8_t>(random() % 3 + 0x1E)};
    t.feed(r.frame(cells, 0, 0, kHidden));
    int scrolled = 0;
    for (int round = 0; round < 200; ++round) {
        const int top = static_cast<int>(random() % 20);
        // The region has at least three rows and ends at row 24 at the latest: a top of 19 gives a
        // bottom from 21 to 24.
        const int bottom = top + 2 + static_cast<int>(random() % (kRows - top - 2));
        const int n = 1 + static_cast<int>(random() % 5);
        const bool up = random() % 2 == 0;
        auto row = [&](int rr) { return cells.begin() + rr * kColumns; };
        // A distance larger than the region would leave no row to move, and the copy's start would
        // lie past its end.
        if (n <= bottom - top) {
            if (up) std::copy(row(top + n), row(bottom + 1), row(top));
            else std::copy_backward(row(top), row(bottom + 1 - n), row(bottom + 1));
        }
        for (int e = 0; e < 30; ++e)
            cells[random() % cells.size()] = Cell{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random())};
        const std::string out = r.frame(cells, 2, 3, kHidden);
        scrolled += out.find("r\x1b[") != std::string::npos;
        t.feed(out);
        expect_shows(t, cells, colours);
        // The margins must span the whole screen again after each frame, or later line feeds would
        // scroll only part of it.
        ASSERT_EQ(t.top, 0);
        ASSERT_EQ(t.bottom, kRows - 1);
    }
    EXPECT_GT(scrolled, 50);
}

}  // namespace
}  // namespace velmora::platform
