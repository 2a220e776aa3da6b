#include "platform/linux/terminal_picture.h"

namespace velmora::platform {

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
    if (!blanked) dark_ = false;
}

void TerminalPicture::invalidate() {
    renderer_.invalidate();
    notice_shown_ = false;
}

std::string TerminalPicture::draw() {
    if (blanked_) {
        if (dark_) return {};
        dark_ = true;
        notice_shown_ = false;
        return renderer_.blank();
    }
    if (!have_cells_) return {};
    if (rows_ < kRows || columns_ < kColumns) {
        if (notice_shown_) return {};
        notice_shown_ = true;
        return renderer_.notice("Please make the window at least 80 x 25 (it is " + std::to_string(columns_) + " x " +
                                std::to_string(rows_) + ").");
    }
    notice_shown_ = false;
    return renderer_.frame(cells_, cursor_row_, cursor_column_, shape_);
}

}  // namespace velmora::platform
