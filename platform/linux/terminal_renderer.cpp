#include "platform/linux/terminal_renderer.h"

#include "platform/linux/cp437.h"

namespace velmora::platform {

namespace {

// Unchanged cells between two changed ones that are cheaper to write again
// than to jump over.
constexpr int kMergeGap = 3;
// Frames this small are written at once anyway; larger ones are wrapped in
// synchronized-output marks so that the terminal shows them whole.
constexpr std::size_t kSynchronizeFrom = 256;

void number(std::string& out, int n) { out += std::to_string(n); }

}  // namespace

CursorStyle cursor_style(CursorShape shape) {
    if (shape.hidden || shape.start >= 0x20 || shape.start > shape.end) return CursorStyle::Hidden;
    const int height = shape.end >= 8 ? 14 : 8;  // a monochrome cell has 14 lines
    const int lines = shape.end - shape.start + 1;
    if (lines * 10 < height * 4) return CursorStyle::Underline;
    if (lines * 100 < height * 68) return CursorStyle::Half;
    return CursorStyle::Block;
}

void ScreenRenderer::move_to(std::string& out, int row, int column) {
    if (row == row_ && column == column_) return;
    if (row == row_ && column_ >= 0 && column > column_) {
        const int n = column - column_;
        out += "\x1b[";
        if (n > 1) number(out, n);
        out += 'C';
    } else {
        out += "\x1b[";
        number(out, row + 1);
        if (column > 0) {
            out += ';';
            number(out, column + 1);
        }
        out += 'H';
    }
    row_ = row;
    column_ = column;
}

void ScreenRenderer::write_cell(std::string& out, const Cell& cell, int row, int column) {
    move_to(out, row, column);
    if (cell.attr != attr_) {
        append_sgr(out, cell.attr, settings_.colours,
                   attr_ >= 0 && sgr_replaceable(static_cast<std::uint8_t>(attr_), settings_.colours));
        attr_ = cell.attr;
    }
    out += cp437_to_utf8(cell.ch);
    // With autowrap off the cursor stays on the last column.
    column_ = column + 1 < kColumns ? column + 1 : -1;
}

std::string ScreenRenderer::frame(const CellGrid& cells, int cursor_row, int cursor_column, CursorShape shape) {
    std::string out;
    if (!valid_) {
        out += "\x1b[0m\x1b[2J";
        attr_ = -1;
        row_ = column_ = -1;
    }
    for (int r = 0; r < kRows; ++r) {
        const Cell* back = &cells[r * kColumns];
        const Cell* front = &front_[r * kColumns];
        int c = 0;
        while (c < kColumns) {
            if (valid_ && back[c] == front[c]) {
                ++c;
                continue;
            }
            // A run: changed cells, with short unchanged gaps taken along.
            int end = c + 1;
            for (int next = end; next < kColumns; ++next) {
                if (!valid_ || !(back[next] == front[next])) {
                    end = next + 1;
                } else if (next - end >= kMergeGap) {
                    break;
                }
            }
            for (int i = c; i < end; ++i) write_cell(out, back[i], r, i);
            c = end;
        }
    }
    front_ = cells;
    valid_ = true;

    const CursorStyle style = cursor_style(shape);
    const bool visible = style != CursorStyle::Hidden;
    if (visible) {
        move_to(out, cursor_row, cursor_column);
        if (!style_known_ || style != style_) {
            switch (settings_.cursor) {
                case CursorControl::Decscusr:
                    out += style == CursorStyle::Underline ? "\x1b[3 q" : style == CursorStyle::Half ? "\x1b[2 q" : "\x1b[1 q";
                    break;
                case CursorControl::LinuxConsole:
                    out += style == CursorStyle::Underline ? "\x1b[?2c" : style == CursorStyle::Half ? "\x1b[?4c" : "\x1b[?6c";
                    break;
                case CursorControl::None: break;
            }
            style_ = style;
            style_known_ = true;
        }
        if (!cursor_visible_) out += "\x1b[?25h";
    } else if (cursor_visible_) {
        out += "\x1b[?25l";
    }
    cursor_visible_ = visible;
    if (out.empty()) return out;
    if (settings_.synchronized && out.size() >= kSynchronizeFrom) out = "\x1b[?2026h" + out + "\x1b[?2026l";
    return out;
}

}  // namespace velmora::platform
