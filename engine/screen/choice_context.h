#pragma once
#include <cstdint>
#include <functional>

#include "engine/frame/descriptor_table.h"
#include "engine/screen/keyboard.h"
#include "engine/screen/text_screen.h"

namespace velmora::screen {

// What point and menu field entry need of the screen layer: the cells, the
// key reader, pass-through mode, and a way to make a help topic current.
struct ChoiceContext {
    TextScreen& screen;
    Keyboard& keyboard;
    bool pass_through = false;
    // Makes the topic current for F1 (kNoSymbol: the field's own).
    std::function<void(frame::SymbolId)> set_help_topic;
};

// The key that drives a choice: Enter at once in pass-through mode, else the
// engine key. `alert` tells whether an alert key stood in for Enter.
struct ChoiceKey {
    KeyCode code = 0;
    bool alert = false;
};
ChoiceKey read_choice_key(ChoiceContext& ctx);

// Tab, Shift-Tab, Home, End and the four arrows.
bool is_movement_key(KeyCode k);

// Colours the cells of a rectangle, characters unchanged.
void paint_colour(TextScreen& screen, int row, int column, int height, int width, std::uint8_t colour);

// Every cell of the rectangle holds a space.
bool area_blank(const TextScreen& screen, int row, int column, int height, int width);

}  // namespace velmora::screen
