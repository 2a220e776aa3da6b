/*
 * Carries out the program's screen operations on arguments already read, filling in defaults for
 * omitted ones and passing the work to TextScreen's drawing, border, cursor and sound methods.
 */
#include "engine/screen/text_screen.h"

namespace velmora::screen {

void TextScreen::set_colours(std::optional<std::int32_t> foreground, std::optional<std::int32_t> background,
                             std::optional<std::int32_t> border) {
    if (!foreground && !background && !border) {
        clear_override();
        program_border = false;
        return;
    }
    if (border) {
        // The mask keeps the colour within 0 to 15, so set_border can refuse it only on a
        // monochrome display.
        set_border(*border & 0x0F);
        program_border = true;
    }
    // A border alone leaves the override colour as it was.
    if (!foreground && !background) return;
    const std::int32_t fore = foreground.value_or(7);
    const std::int32_t back = background.value_or(0);
    std::uint8_t a = static_cast<std::uint8_t>(fore & 0x0F);
    // Bit 0x10 of the foreground becomes blink: foreground 30 with background 1 gives 0x9E.
    if (fore & 0x10) a |= 0x80;
    a |= static_cast<std::uint8_t>((back & 0x07) << 4);
    set_override(a);
}

void TextScreen::sound_tone(std::optional<std::int32_t> frequency, std::optional<std::int32_t> duration) {
    const std::int32_t f = frequency.value_or(150);
    const std::int32_t d = duration.value_or(16);
    // A negative frequency is a switch: duration 0 turns sound off, another or omitted one turns
    // it on.
    if (f < 0) {
        sound_on = d != 0;
        return;
    }
    tone(f, d);
}

int TextScreen::back_colour_at(std::optional<std::int32_t> row, std::optional<std::int32_t> column) {
    // The query also moves the current area to this one cell; set_area has clamped the position
    // before it is read.
    set_area(row.value_or(area_.row), column.value_or(area_.column), 1, 1);
    return (cell(area_.row, area_.column).attr >> 4) & 0x07;
}

void TextScreen::place_cursor_operation(std::optional<std::int32_t> row, std::optional<std::int32_t> column) {
    if (!row || !column) {
        cursor_hidden();
        return;
    }
    place_cursor(*row, *column);
    cursor_normal();
}

}  // namespace velmora::screen
