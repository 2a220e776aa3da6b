#include "platform/linux/terminal_renderer.h"

#include <algorithm>

#include "platform/linux/cp437.h"

namespace velmora::platform {

namespace {

// Unchanged cells between two changed ones that are cheaper to write again
// than to jump over.
constexpr int kMergeGap = 3;
// The farthest a scroll moves rows, and the share of a row's cells (in
// eighths) that must match the row it came from.
constexpr int kMaxShift = 4;
constexpr int kMatchEighths = 6;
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

void ScreenRenderer::set_view(const View& view) {
    if (view == view_) return;
    view_ = view;
    invalidate();
}

// A scroll region set or reset puts the terminal's cursor at its top left.
void ScreenRenderer::cursor_home() {
    row_ = view_.first - view_.top;
    column_ = view_.left == 0 ? 0 : -1;
}

void ScreenRenderer::move_to(std::string& out, int row, int column) {
    if (row == row_ && column == column_) return;
    if (row == row_ && column_ >= 0 && column > column_) {
        const int n = column - column_;
        out += "\x1b[";
        if (n > 1) number(out, n);
        out += 'C';
    } else {
        const int at_row = row - view_.first + view_.top, at_column = column + view_.left;
        out += "\x1b[";
        number(out, at_row + 1);
        if (at_column > 0) {
            out += ';';
            number(out, at_column + 1);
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

namespace {

bool rows_match(const Cell* a, const Cell* b) {
    int same = 0;
    for (int c = 0; c < kColumns; ++c) same += a[c] == b[c];
    return same * 8 >= kColumns * kMatchEighths;
}

bool rows_equal(const Cell* a, const Cell* b) {
    for (int c = 0; c < kColumns; ++c)
        if (!(a[c] == b[c])) return false;
    return true;
}

}  // namespace

std::optional<ScreenRenderer::Scroll> ScreenRenderer::find_scroll(const CellGrid& cells) const {
    std::optional<Scroll> best;
    int best_run = 1;  // a scroll must carry at least two rows
    auto back = [&](int r) { return &cells[r * kColumns]; };
    auto front = [&](int r) { return &front_[r * kColumns]; };
    for (int shift = 1; shift <= kMaxShift; ++shift) {
        for (int sign : {1, -1}) {
            const int k = shift * sign;
            // Rows whose new cells are the old ones k rows below (k > 0) or above.
            int run = 0;
            for (int r = view_.first; r <= view_.first + view_.rows; ++r) {
                const int from = r + k;
                const bool carried = shown(r) && shown(from) && !row_unknown_[from] &&
                                     !rows_equal(back(r), front(r)) && rows_match(back(r), front(from));
                if (carried) {
                    ++run;
                    continue;
                }
                if (run > best_run) {
                    const int first = r - run, last = r - 1;
                    best = k > 0 ? Scroll{first, last + k, k} : Scroll{first + k, last, k};
                    best_run = run;
                }
                run = 0;
            }
        }
    }
    return best;
}

void ScreenRenderer::scroll(std::string& out, const Scroll& s) {
    // Set the region (the cursor goes home), index the rows over its bottom
    // or reverse-index them over its top, and give the whole screen back.
    // Rows scrolled in take the colours in force: beside the screen they
    // must stay plain.
    if (view_.surround && attr_ != -1) {
        out += "\x1b[0m";
        attr_ = -1;
    }
    out += "\x1b[";
    number(out, s.top - view_.first + view_.top + 1);
    out += ';';
    number(out, s.bottom - view_.first + view_.top + 1);
    out += 'r';
    cursor_home();
    const int n = s.shift > 0 ? s.shift : -s.shift;
    move_to(out, s.shift > 0 ? s.bottom : s.top, 0);
    for (int i = 0; i < n; ++i) out += s.shift > 0 ? "\n" : "\x1bM";
    out += "\x1b[r";
    cursor_home();

    auto row = [&](int r) { return front_.begin() + r * kColumns; };
    if (s.shift > 0) {
        for (int r = s.top; r + n <= s.bottom; ++r) std::copy(row(r + n), row(r + n + 1), row(r));
        for (int r = s.bottom - n + 1; r <= s.bottom; ++r) row_unknown_[r] = true;
    } else {
        for (int r = s.bottom; r - n >= s.top; --r) std::copy(row(r - n), row(r - n + 1), row(r));
        for (int r = s.top; r < s.top + n; ++r) row_unknown_[r] = true;
    }
}

void ScreenRenderer::write_changes(std::string& out, const CellGrid& cells) {
    for (int r = view_.first; r < view_.first + view_.rows; ++r) {
        const Cell* back = &cells[r * kColumns];
        const Cell* front = &front_[r * kColumns];
        const bool whole = !valid_ || row_unknown_[r];
        int c = 0;
        while (c < kColumns) {
            if (!whole && back[c] == front[c]) {
                ++c;
                continue;
            }
            // A run: changed cells, with short unchanged gaps taken along.
            int end = c + 1;
            for (int next = end; next < kColumns; ++next) {
                if (whole || !(back[next] == front[next])) {
                    end = next + 1;
                } else if (next - end >= kMergeGap) {
                    break;
                }
            }
            for (int i = c; i < end; ++i) write_cell(out, back[i], r, i);
            c = end;
        }
    }
    row_unknown_.fill(false);
}

std::string ScreenRenderer::frame(const CellGrid& cells, int cursor_row, int cursor_column, CursorShape shape) {
    std::string out;
    if (!valid_) {
        out += "\x1b[0m\x1b[2J";
        attr_ = -1;
        row_ = column_ = -1;
        write_changes(out, cells);
    } else if (const auto s = settings_.scroll ? find_scroll(cells) : std::nullopt) {
        // Both ways, and the shorter one is kept.
        ScreenRenderer scrolled = *this;
        std::string via_scroll;
        scrolled.scroll(via_scroll, *s);
        scrolled.write_changes(via_scroll, cells);
        write_changes(out, cells);
        if (via_scroll.size() < out.size()) {
            *this = scrolled;
            out = std::move(via_scroll);
        }
    } else {
        write_changes(out, cells);
    }
    front_ = cells;
    valid_ = true;

    const CursorStyle style = shown(cursor_row) ? cursor_style(shape) : CursorStyle::Hidden;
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
        if (cursor_visible_ != true) out += "\x1b[?25h";
    } else if (cursor_visible_ != false) {
        out += "\x1b[?25l";
    }
    cursor_visible_ = visible;
    if (out.empty()) return out;
    if (settings_.synchronized && out.size() >= kSynchronizeFrom) out = "\x1b[?2026h" + out + "\x1b[?2026l";
    return out;
}

std::string ScreenRenderer::blank() {
    valid_ = false;
    attr_ = -1;
    cursor_visible_ = false;
    return "\x1b[0m\x1b[2J\x1b[?25l";
}

std::string ScreenRenderer::notice(std::string_view text) {
    std::string out = blank();
    out += "\x1b[H";
    out += text;
    row_ = column_ = -1;
    return out;
}

}  // namespace velmora::platform
