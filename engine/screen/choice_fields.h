#pragma once
#include <vector>

#include "engine/frame/descriptor_table.h"
#include "engine/screen/choice_context.h"
#include "engine/screen/field_entry.h"
#include "engine/screen/field_kinds.h"
#include "engine/screen/neighbour_map.h"
#include "engine/screen/screen_stack.h"
#include "engine/screen/screen_state.h"

namespace velmora::screen {

// Point and menu fields as kinds of input field: the menu's item list built
// when its screen opens, and the entry routines the field-entry loop calls,
// which apply what entry chose to the field and its variables.

// A menu field's item records, in element order: each item's element, its
// place on the screen (the first copy of a repeat group's member) and its
// neighbours in the four directions.
struct MenuItemList final : FieldExtra {
    std::vector<frame::Descriptor> elements;
    std::vector<PlacedItem> places;
    std::vector<Neighbours> links;
};

// The routines of point and menu fields for the field-entry loop, and
// CHOSEN_ITEM: the number of the item (or position) chosen in the last menu
// or point field completed, 0 when it was left without a choice or an alert
// key ended it.
class ChoiceFields {
public:
    explicit ChoiceFields(frame::Runtime& rt) : rt_(rt) {}

    void register_routines(FieldKinds& kinds);

    int chosen_item() const { return chosen_item_; }
    // Pushes the chosen item's number on the long stack.
    void CHOSEN_ITEM();

private:
    int enter(FieldEntry& entry, ScreenState& s, FieldRecord& field, int number, bool menu);

    frame::Runtime& rt_;
    int chosen_item_ = 0;
};

// OPEN_SCREEN, after the menu field's last item: the item list and its neighbour map.
void open_menu_field(ScreenStack& screens, ScreenState& s, FieldRecord& field);
// The item list of a menu field (built on first use if the screen did not).
MenuItemList& menu_items(ScreenStack& screens, ScreenState& s, FieldRecord& field);

// What a choice leaves for the program.
struct ChoiceMade {
    int chosen_item = 0;  // CHOSEN_ITEM
    bool changed = false;
};

// Menu entry on the current screen; returns the next field number. The
// chosen item's text goes into the use variable and the field's value.
int enter_menu_field(ChoiceContext& ctx, ScreenStack& screens, ScreenState& s, FieldRecord& field, int number,
                     ChoiceMade& made);
// Point field entry; the position goes into the use variable.
int enter_point_field(ChoiceContext& ctx, ScreenStack& screens, ScreenState& s, FieldRecord& field, int number,
                      ChoiceMade& made);

}  // namespace velmora::screen
