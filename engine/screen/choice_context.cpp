/*
 * Reads the key that drives a choice and colours or tests rectangles of screen cells row by row,
 * holding no state of its own.
 */
#include "engine/screen/choice_context.h"

#include <vector>

namespace velmora::screen {

ChoiceKey read_choice_key(ChoiceContext& ctx) {
    if (ctx.pass_through) return {key::kEnter, false};
    const KeyCode code = ctx.keyboard.engine_key();
    // The alert flag is asked for only after engine_key has returned, so that it belongs to the
    // key just read.
    return {code, ctx.keyboard.alert_struck()};
}

bool is_movement_key(KeyCode k) {
    switch (k) {
        case key::kTab:
        case key::kShiftTab:
        case key::kHome:
        case key::kEnd:
        case key::kUp:
        case key::kDown:
        case key::kLeft:
        case key::kRight: return true;
        default: return false;
    }
}

void paint_colour(TextScreen& screen, int row, int column, int height, int width, std::uint8_t colour) {
    // A negative width would become a huge size in the cast below.
    if (width <= 0) return;
    std::vector<std::uint8_t> characters(static_cast<std::size_t>(width));
    for (int r = 0; r < height; ++r) {
        screen.read_characters(row + r, column, width, characters.data());
        screen.write_text(row + r, column, width, characters.data(), colour, mode::kAttribute);
    }
}

bool area_blank(const TextScreen& screen, int row, int column, int height, int width) {
    // A height of zero or less tests no row and counts as blank.
    for (int r = 0; r < height; ++r) {
        if (screen.is_blank(row + r, column, width) != 0) return false;
    }
    return true;
}

}  // namespace velmora::screen
