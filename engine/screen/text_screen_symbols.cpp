/*
 * Joins the program's symbol ids to the screen operations: argument turns an id into an optional
 * long, and the typed operation then applies its own defaults. A result goes back over the
 * runtime's long stack.
 */
#include "engine/frame/conversion_matrix.h"
#include "engine/screen/text_screen.h"

namespace velmora::screen {

std::optional<std::int32_t> TextScreen::argument(frame::SymbolId id) { return frame::optional_long(rt_, id); }

void TextScreen::SET_COLOURS(frame::SymbolId foreground, frame::SymbolId background, frame::SymbolId border) {
    // C++ does not fix the order in which these arguments are read, so no read may depend on
    // another.
    set_colours(argument(foreground), argument(background), argument(border));
}

void TextScreen::SOUND_TONE(frame::SymbolId frequency, frame::SymbolId duration) {
    sound_tone(argument(frequency), argument(duration));
}

void TextScreen::BACK_COLOUR_AT(frame::SymbolId row, frame::SymbolId column) {
    rt_.push_long(back_colour_at(argument(row), argument(column)));
}

void TextScreen::PLACE_CURSOR(frame::SymbolId row, frame::SymbolId column) {
    place_cursor_operation(argument(row), argument(column));
}

// An omitted value falls back to the current area, so these follow the latest set_area. A value
// that is given comes back unclamped.
int TextScreen::row_of(frame::SymbolId id) { return argument(id).value_or(area_.row); }
int TextScreen::column_of(frame::SymbolId id) { return argument(id).value_or(area_.column); }
int TextScreen::height_of(frame::SymbolId id) { return argument(id).value_or(area_.height); }
int TextScreen::width_of(frame::SymbolId id) { return argument(id).value_or(area_.width); }

}  // namespace velmora::screen
