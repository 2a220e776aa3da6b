#pragma once
// A terminal in a test: what it shows after the bytes the renderer writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/linux/cp437.h"
#include "platform/linux/terminal_colours.h"
#include "platform/linux/terminal_renderer.h"

namespace velmora::platform::testing {

// A small terminal that understands what the renderer writes: cursor
// positioning and forward moves, SGR (kept as the parameter state), clearing,
// the scroll region with line feed and reverse index, and UTF-8 text, with
// autowrap off, and the cursor's visibility and shape. Rows scrolled in are
// blank in the current colours. 80 x 25 unless made another size.
struct MiniTerminal {
    struct Shown {
        std::string glyph = " ";
        std::string sgr;
        bool operator==(const Shown&) const = default;
    };
    MiniTerminal() = default;
    MiniTerminal(int rows, int columns) : rows(rows), columns(columns), bottom(rows - 1) {}

    int rows = kRows, columns = kColumns;
    std::vector<Shown> cells = std::vector<Shown>(static_cast<std::size_t>(rows * columns));
    int row = 0, column = 0;
    int top = 0, bottom = kRows - 1;  // the scroll region
    std::string sgr;  // the current SGR parameters, from the last reset
    bool cursor_visible = true;
    std::string cursor_style;  // the parameters of the last DECSCUSR ("1 ") or console shape ("?6")

    // Rows top..bottom move up (n > 0) or down by |n|.
    void scroll_region(int n) {
        auto at = [&](int r) { return cells.begin() + r * columns; };
        if (n > 0) {
            std::copy(at(top + 1), at(bottom + 1), at(top));
            std::fill(at(bottom), at(bottom + 1), Shown{" ", sgr});
        } else {
            std::copy_backward(at(top), at(bottom), at(bottom + 1));
            std::fill(at(top), at(top + 1), Shown{" ", sgr});
        }
    }
    void feed(const std::string& s) {
        for (std::size_t i = 0; i < s.size();) {
            if (s[i] == '\n') {
                if (row == bottom) scroll_region(1);
                else if (row < rows - 1) ++row;
                ++i;
                continue;
            }
            if (s[i] == '\x1b' && s[i + 1] == 'M') {
                if (row == top) scroll_region(-1);
                else if (row > 0) --row;
                i += 2;
                continue;
            }
            if (s[i] == '\x1b' && s[i + 1] != '[') {  // a two-byte escape (keypad modes): no effect here
                i += 2;
                continue;
            }
            if (s[i] == '\x1b') {
                std::size_t j = i + 2;
                while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7E)) ++j;
                ASSERT_LT(j, s.size());
                const std::string params = s.substr(i + 2, j - i - 2);
                control(params, s[j]);
                i = j + 1;
                continue;
            }
            std::size_t n = 1;
            const auto lead = static_cast<unsigned char>(s[i]);
            if (lead >= 0xF0) n = 4;
            else if (lead >= 0xE0) n = 3;
            else if (lead >= 0xC0) n = 2;
            ASSERT_TRUE(row >= 0 && row < rows && column >= 0 && column < columns) << row << ", " << column;
            cells[static_cast<std::size_t>(row * columns + column)] = {s.substr(i, n), sgr};
            if (column < columns - 1) ++column;
            i += n;
        }
    }
    void control(const std::string& p, char final) {
        switch (final) {
            case 'H': {
                const auto semi = p.find(';');
                row = p.empty() ? 0 : std::stoi(p.substr(0, semi)) - 1;
                column = semi == std::string::npos ? 0 : std::stoi(p.substr(semi + 1)) - 1;
                break;
            }
            case 'C': column += p.empty() ? 1 : std::stoi(p); break;
            case 'm':
                if (p.starts_with('>')) break;  // a keyboard mode, not colours
                if (p.rfind("0", 0) == 0) sgr = p.substr(p.size() > 1 ? 2 : 1);
                else sgr = p;  // colours only: replaces the colours of a plain state
                break;
            case 'J': cells.assign(static_cast<std::size_t>(rows * columns), Shown{}); break;
            case 'r': {
                if (p.starts_with('?')) break;  // a private mode put back, not a region
                const auto semi = p.find(';');
                top = p.empty() ? 0 : std::stoi(p.substr(0, semi)) - 1;
                bottom = semi == std::string::npos ? rows - 1 : std::stoi(p.substr(semi + 1)) - 1;
                row = column = 0;
                break;
            }
            case 'h': if (p == "?25") cursor_visible = true; break;
            case 'l': if (p == "?25") cursor_visible = false; break;
            case 'q': cursor_style = p; break;
            case 'c': if (p.starts_with('?')) cursor_style = p; break;
            default: break;
        }
    }
};

inline std::string sgr_of(std::uint8_t attr, const ColourSettings& s) {
    std::string out;
    append_sgr(out, attr, s);
    return out.substr(4, out.size() - 5);  // the parameters after "0;"
}

// The terminal shows the rows of the view at its place and nothing around them.
inline void expect_shows(const MiniTerminal& t, const CellGrid& cells, const ColourSettings& s,
                         const ScreenRenderer::View& view = {}) {
    for (int r = 0; r < t.rows; ++r) {
        for (int c = 0; c < t.columns; ++c) {
            const MiniTerminal::Shown& shown = t.cells[static_cast<std::size_t>(r * t.columns + c)];
            const int row = r - view.top + view.first, column = c - view.left;
            if (row < view.first || row >= view.first + view.rows || column < 0 || column >= kColumns) {
                ASSERT_EQ(shown, MiniTerminal::Shown{}) << "surround at row " << r << ", column " << c;
                continue;
            }
            const Cell& cell = cells[static_cast<std::size_t>(row * kColumns + column)];
            ASSERT_EQ(shown.glyph, cp437_to_utf8(cell.ch)) << "row " << r << ", column " << c;
            ASSERT_EQ(shown.sgr, sgr_of(cell.attr, s)) << "row " << r << ", column " << c;
        }
    }
}

// The text of a row, as UTF-8.
inline std::string row_text(const MiniTerminal& t, int row) {
    std::string s;
    for (int c = 0; c < t.columns; ++c) s += t.cells[static_cast<std::size_t>(row * t.columns + c)].glyph;
    return s;
}

}  // namespace velmora::platform::testing
