/*
 * Decides what the terminal should show for the stored cells and window size: a frame, the dark
 * screen or the request for a larger window. The setters only record state; draw then picks one,
 * with blanking ahead of the other two. The flags for the dark screen and the notice keep either
 * from being sent again while it still stands.
 */
#include "platform/linux/terminal_picture.h"

namespace velmora::platform {

namespace {

// A row that shows no more than a frame's edge: blanks and box-drawing characters.
bool frame_or_blank(const CellGrid& cells, int row) {
    for (int c = 0; c < kColumns; ++c) {
        const std::uint8_t ch = cells[row * kColumns + c].ch;
        if (!(ch == ' ' || ch == 0 || ch == 0xFF || (ch >= 0xB3 && ch <= 0xDA))) return false;
    }
    return true;
}

}  // namespace

std::optional<ScreenRenderer::View> view_for(const CellGrid& cells, int rows, int columns) {
    if (columns < kColumns || rows < kRows - 1) return std::nullopt;
    ScreenRenderer::View v;
    // A window of 100 columns and 30 rows gives left 10 and top 2; an odd remainder goes to the
    // right and bottom.
    v.left = (columns - kColumns) / 2;
    v.surround = columns > kColumns;
    if (rows >= kRows) {
        v.top = (rows - kRows) / 2;
        return v;
    }
    // One row short: the row that holds least is left out.
    v.rows = kRows - 1;
    if (frame_or_blank(cells, kRows - 1)) return v;
    if (frame_or_blank(cells, 0)) {
        v.first = 1;
        return v;
    }
    return std::nullopt;
}

void TerminalPicture::set_cells(const CellGrid& cells, int cursor_row, int cursor_column, CursorShape shape) {
    cells_ = cells;
    cursor_row_ = cursor_row;
    cursor_column_ = cursor_column;
    shape_ = shape;
    have_cells_ = true;
}

void TerminalPicture::set_size(int rows, int columns) {
    if (rows == rows_ && columns == columns_) return;
    rows_ = rows;
    columns_ = columns;
    invalidate();
}

void TerminalPicture::set_blanked(bool blanked) {
    blanked_ = blanked;
    // Lets the next blanking send the dark screen again.
    if (!blanked) dark_ = false;
}

void TerminalPicture::invalidate() {
    renderer_.invalidate();
    // The notice names the window's size, so a resize must send it anew.
    notice_shown_ = false;
}

std::string TerminalPicture::draw() {
    const std::optional<ScreenRenderer::View> view = view_for(cells_, rows_, columns_);
    too_small_ = !view;
    if (blanked_) {
        if (dark_) return {};
        dark_ = true;
        // The dark screen wipes the notice, so it must be sent again after unblanking if the
        // window is still too small.
        notice_shown_ = false;
        return renderer_.blank();
    }
    if (!have_cells_) return {};
    if (!view) {
        if (notice_shown_) return {};
        notice_shown_ = true;
        return renderer_.notice("Please make the window at least 80 x 25 (it is " + std::to_string(columns_) + " x " +
                                std::to_string(rows_) + ").");
    }
    notice_shown_ = false;
    renderer_.set_view(*view);
    return renderer_.frame(cells_, cursor_row_, cursor_column_, shape_);
}

}  // namespace velmora::platform
