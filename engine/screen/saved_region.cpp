/*
 * Copies a rectangle of the text screen, with the cursor's place and shape, into a block of bytes
 * and back. Windows are such blocks kept in movable memory: save_window stores one and returns its
 * handle, restore_kept puts it back and can be repeated, and restore_window puts it back and frees
 * it.
 */
#include <algorithm>

#include "engine/screen/text_screen.h"

namespace velmora::screen {

// Block layout: display flags, top row, left column, width, height (one
// byte each), the cursor position (row high, column low, 0-based) and the
// cursor shape (first line high, last line low) as little-endian words, then
// character and attribute of each cell, row after row.
std::vector<std::uint8_t> TextScreen::save_region(int row, int column, int height, int width) const {
    row = std::clamp(row, 1, kRows);
    column = std::clamp(column, 1, kColumns);
    // A size of zero or less, or one past the edge, means up to the edge: on 25 rows, row 20 with
    // height 10 saves 6 rows.
    if (height <= 0 || row + height - 1 > kRows) height = kRows - row + 1;
    if (width <= 0 || column + width - 1 > kColumns) width = kColumns - column + 1;
    std::vector<std::uint8_t> block(kRegionHeader + 2 * static_cast<std::size_t>(height) * width);
    block[0] = monochrome_ ? 0x01 : 0x00;
    block[1] = static_cast<std::uint8_t>(row);
    block[2] = static_cast<std::uint8_t>(column);
    block[3] = static_cast<std::uint8_t>(width);
    block[4] = static_cast<std::uint8_t>(height);
    block[5] = static_cast<std::uint8_t>(cursor_column_);
    block[6] = static_cast<std::uint8_t>(cursor_row_);
    block[7] = cursor_shape_.end;
    block[8] = cursor_shape_.start;
    std::uint8_t* p = block.data() + kRegionHeader;
    for (int r = row; r < row + height; ++r) {
        read_cells(r, column, width, p);
        p += 2 * width;
    }
    return block;
}

void TextScreen::restore_region(std::span<const std::uint8_t> block) {
    if (block.size() < kRegionHeader) return;
    const int row = block[1];
    const int column = block[2];
    const int width = block[3];
    const int height = block[4];
    if (row < 1 || row > kRows || column < 1 || column > kColumns) return;
    // A block shorter than its own sizes claim is ignored before anything on the screen changes.
    if (block.size() < kRegionHeader + 2 * static_cast<std::size_t>(height) * width) return;
    // Cells saved on a colour display are mapped when this one is monochrome.
    const bool map = monochrome_ && (block[0] & 0x01) == 0;
    touch();
    const std::uint8_t* p = block.data() + kRegionHeader;
    for (int r = row; r < row + height && r <= kRows; ++r) {
        for (int c = 0; c < width && column + c <= kColumns; ++c) {
            platform::Cell& cell = at(r, column + c);
            cell.ch = p[2 * c];
            cell.attr = map ? monochrome_attribute(p[2 * c + 1]) : p[2 * c + 1];
        }
        // Steps over the full saved width even when the row was clipped at the edge, or the
        // following rows would shift.
        p += 2 * width;
    }
    cursor_column_ = std::min<int>(block[5], kColumns - 1);
    cursor_row_ = std::min<int>(block[6], kRows - 1);
    cursor_shape_ = ScanLines{block[8], block[7]};
}

WindowHandle TextScreen::save_window(int row, int column, int height, int width) {
    const std::vector<std::uint8_t> block = save_region(row, column, height, width);
    const auto size = static_cast<std::uint32_t>(block.size());
    const std::uint32_t handle = rt_.movable.allocate(size);
    // An empty handle reports failure, and the restoring methods ignore it.
    if (handle == 0) return {};
    if (!rt_.movable.write(handle, 0, block.data(), size)) {
        // Nobody else knows this block yet, so it must be freed here.
        rt_.movable.free(handle);
        return {};
    }
    return WindowHandle{handle, size};
}

void TextScreen::restore_kept(WindowHandle handle) {
    if (!handle) return;
    std::vector<std::uint8_t> block(handle.size);
    if (rt_.movable.read(handle.block, 0, block.data(), handle.size)) restore_region(block);
}

void TextScreen::restore_window(WindowHandle handle) {
    if (!handle) return;
    restore_kept(handle);
    // Freed even when the read failed. The caller's copy of the handle is stale from here on and
    // must not be used again.
    rt_.movable.free(handle.block);
}

}  // namespace velmora::screen
