/*
 * Carries out the display operations of the screen stack: blanking, showing a value, scrolling,
 * and moving values between fields and their use variables. The area operations resolve omitted
 * arguments first, then record the area they worked on with set_area; SHOW_VALUE falls back on
 * that area's corner when it gets no row or column. The field operations work on the current
 * screen and on the current copy of each field.
 */
#include <algorithm>

#include "engine/frame/conversion_matrix.h"
#include "engine/frame/declaration_kinds.h"
#include "engine/frame/picture_record.h"
#include "engine/screen/screen_elements.h"
#include "engine/screen/screen_stack.h"

namespace velmora::screen {

namespace e = element;
using frame::SymbolId;

namespace {

struct Rectangle {
    int row, column, height, width;
};

}  // namespace

void ScreenStack::BLANK_AREA(SymbolId row, SymbolId column, SymbolId height, SymbolId width) {
    const int r = std::clamp<int>(argument(row).value_or(1), 1, kRows);
    const int c = std::clamp<int>(argument(column).value_or(1), 1, kColumns);
    // An omitted height or width reaches to the screen's edge: from row 5 the height is kRows - 4.
    const int h = argument(height).value_or(kRows - r + 1);
    const int w = argument(width).value_or(kColumns - c + 1);
    text_.blank_area(r, c, h, w);
    text_.set_area(r, c, h, w);
}

void ScreenStack::SHOW_VALUE(SymbolId row, SymbolId column, SymbolId value, SymbolId picture) {
    const int r = argument(row).value_or(text_.area_row());
    const int c = argument(column).value_or(text_.area_column());
    const std::uint8_t* record = nullptr;
    if (picture != frame::kNoSymbol) {
        const frame::Descriptor p = rt_.resolve(picture);
        // A symbol that resolves to something other than a picture is ignored, and the value is
        // shown as plain text. The picture record begins one byte into the descriptor.
        if (p && p.kind() == frame::kind::kPicture) record = p.bytes + 1;
    }
    frame::Operand source = frame::operand(rt_, value, frame::Access::Read);
    std::string shown;
    // Only pictures that are not of string type go through the formatter. A string picture just
    // sets the length: the text is padded with spaces or cut to the record's first byte.
    if (record != nullptr && frame::PictureRecord(record).type() != frame::picture::kTypeString) {
        shown = format_through(rt_, record, source);
    } else {
        shown = frame::as_text(rt_, source);
        if (record != nullptr) shown.resize(record[0], ' ');
    }
    if (shown.size() > 255) shown.resize(255);
    // With an active override the text brings its colour along; otherwise mode 0 writes characters
    // only.
    if (text_.override_active()) text_.write_text(r, c, shown, text_.override_attribute(), mode::kAttribute);
    else text_.write_text(r, c, shown, 0, 0);
    text_.set_area(r, c, 1, static_cast<int>(shown.size()));
}

void ScreenStack::SCROLL_AREA(SymbolId row, SymbolId column, SymbolId height, SymbolId width, SymbolId lines) {
    Rectangle a;
    a.row = std::clamp<int>(argument(row).value_or(1), 1, kRows);
    a.column = std::clamp<int>(argument(column).value_or(1), 1, kColumns);
    a.height = std::clamp<int>(argument(height).value_or(kRows - a.row + 1), 0, kRows - a.row + 1);
    a.width = std::clamp<int>(argument(width).value_or(kColumns - a.column + 1), 0, kColumns - a.column + 1);
    int n = argument(lines).value_or(1);
    // Negative counts scroll down. Zero and counts beyond 25 either way become one line up.
    if (n == 0 || n < -25 || n > 25) n = 1;
    // The area is recorded even if it turns out empty and nothing is scrolled.
    text_.set_area(a.row, a.column, a.height, a.width);
    if (a.height <= 0 || a.width <= 0) return;
    const bool down = n < 0;
    // A count above the height is cut to it: 10 lines in an area of 4 moves nothing and blanks all
    // four rows.
    const int count = std::min(down ? -n : n, a.height);
    std::string chars(static_cast<std::size_t>(a.width), ' ');
    auto* buffer = reinterpret_cast<std::uint8_t*>(chars.data());
    // Characters move; every cell keeps its colour.
    for (int i = 0; i < a.height - count; ++i) {
        // Rows are copied starting at the edge the text moves towards, so none is overwritten
        // before it is read. For rows 5 to 8 and one line up, 6 goes to 5, 7 to 6 and 8 to 7, then
        // row 8 is blanked; downwards, 7 goes to 8 first and row 5 is blanked.
        const int to = down ? a.row + a.height - 1 - i : a.row + i;
        const int from = down ? to - count : to + count;
        text_.read_characters(from, a.column, a.width, buffer);
        for (auto& ch : chars)
            if (ch == '\0') ch = ' ';
        text_.write_text(to, a.column, chars, 0, 0);
    }
    const std::string blanks(static_cast<std::size_t>(a.width), ' ');
    const bool coloured = text_.override_active();
    for (int i = 0; i < count; ++i) {
        const int r = down ? a.row + i : a.row + a.height - 1 - i;
        text_.write_text(r, a.column, blanks, coloured ? text_.override_attribute() : 0, coloured ? mode::kAttribute : 0);
    }
}

namespace {
// Point and pause fields are left out even when they name a use variable.
bool shows_use_variable(const FieldRecord& f) {
    return f.kind() != e::kPointField && f.kind() != e::kPauseField &&
           id_at(f.element.bytes, e::input::kUseVariable) != frame::kNoSymbol;
}
}  // namespace

void ScreenStack::DISPLAY_FIELDS(SymbolId first, SymbolId last) {
    const auto range = field_range(first, last);
    if (!range) return;
    ScreenState& s = *current();
    // The range is cut to existing field numbers, so s.field(n) is asked only for 1 to
    // field_count.
    for (int n = std::max(1, range->first); n <= std::min(range->second, s.field_count()); ++n) {
        FieldRecord& f = *s.field(n);
        if (!shows_use_variable(f)) continue;
        const int copy = current_copy(s, f.element);
        // The value must be loaded before it is shown, or the screen would repeat the field's old
        // content.
        load_value(s, f, copy);
        show_field(s, f, copy);
    }
}

void ScreenStack::UPDATE_FIELDS(SymbolId first, SymbolId last) {
    const auto range = field_range(first, last);
    if (!range) return;
    ScreenState& s = *current();
    for (int n = std::max(1, range->first); n <= std::min(range->second, s.field_count()); ++n) {
        FieldRecord& f = *s.field(n);
        // The opposite direction to DISPLAY_FIELDS: field values go to their variables and nothing
        // is redrawn here.
        if (shows_use_variable(f)) store_value(s, f, current_copy(s, f.element));
    }
}

}  // namespace velmora::screen
