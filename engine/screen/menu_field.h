#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "engine/screen/choice_context.h"
#include "engine/screen/neighbour_map.h"

namespace velmora::screen {

// Menu field entry: a highlight moved over items placed anywhere on the
// screen, by the neighbour map, Tab and Shift-Tab, Home and End, or by an
// item's selection letter; Enter chooses.

// One item as entry sees it (item records carry the place; the rest is read
// from the item's element when entry starts).
struct MenuEntryItem {
    PlacedItem place;
    std::string text;                       // the item's text (its value)
    std::uint8_t colour = 0x70;             // computed selected colour
    KeyCode letter = 0;                     // selection letter, upper case
    frame::SymbolId help_topic = frame::kNoSymbol;  // kNoSymbol: the menu field's
};

struct MenuEntryRequest {
    int field = 1;                          // the field's own number
    std::span<const MenuEntryItem> items;
    std::span<const Neighbours> map;        // neighbour_map of the items' places
    std::string value;                      // the use variable's value as a string
    bool wrap = false;                      // option 0x0100
    bool choose_on_letter = false;          // option 0x1000
    frame::SymbolId field_help = frame::kNoSymbol;
    // Upper case of a typed character (the national table).
    std::function<std::uint8_t(std::uint8_t)> upper;
};

struct MenuEntryResult {
    int next_field = 0;      // own number + 1 forwards, own - 1 backwards
    int chosen = 0;          // CHOSEN_ITEM: the item's number, 0 without a choice or by an alert key
    int item = 0;            // the item chosen (1-based), 0: none; its text goes to the use variable
    bool passed_over = false;  // no items (or none visible): the field was not entered
};

MenuEntryResult run_menu_field(ChoiceContext& ctx, const MenuEntryRequest& request);

// The starting item: the first whose text equals the value over the item's
// length (the value padded with spaces), else the first; 0-based, -1 without items.
int menu_start_item(std::span<const MenuEntryItem> items, std::string_view value);

}  // namespace velmora::screen
