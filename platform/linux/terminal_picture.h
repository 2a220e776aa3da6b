#pragma once
#include <optional>
#include <string>

#include "platform/linux/terminal_renderer.h"

namespace velmora::platform {

// Where a window of rows x columns shows the 80 x 25 screen: centred in a
// larger one (the surround blank); in 24 rows without row 25 when that row
// holds only a frame's edge or blanks, else without row 1 when that row
// does; nullopt when the window cannot show it.
std::optional<ScreenRenderer::View> view_for(const CellGrid& cells, int rows, int columns);

// What the terminal is sent for the engine's screen: its frames, the dark
// screen of the blanker, and a request for a larger window while the window
// cannot show the screen. All of it goes through one renderer, so that the
// renderer always knows what the terminal shows, the cursor above all.
class TerminalPicture {
public:
    explicit TerminalPicture(ScreenRenderer::Settings settings) : renderer_(settings) {}

    // The engine's latest cells and cursor (row and column 0-based).
    void set_cells(const CellGrid& cells, int cursor_row, int cursor_column, CursorShape shape);
    // The window's size in cells; a new size repaints all.
    void set_size(int rows, int columns);
    void set_blanked(bool blanked);
    // The terminal's contents are unknown (after a stop): the next draw repaints all.
    void invalidate();

    // The bytes that bring the terminal up to date; empty when it is.
    std::string draw();
    // At the last draw the window could not show the screen (dark or not).
    bool too_small() const { return too_small_; }

private:
    ScreenRenderer renderer_;
    CellGrid cells_{};
    int cursor_row_ = 0;
    int cursor_column_ = 0;
    CursorShape shape_{};
    bool have_cells_ = false;
    int rows_ = kRows;
    int columns_ = kColumns;
    bool blanked_ = false;
    bool dark_ = false;          // the terminal shows the blanker's dark screen
    bool notice_shown_ = false;  // the terminal shows the request for a larger window
    bool too_small_ = false;
};

}  // namespace velmora::platform
