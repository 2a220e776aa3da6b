/*
 * Connects menu and point fields to the field-entry loop: element descriptors, screen cells and
 * variables are gathered into a request, the choice is run, and its outcome goes back into the
 * field, its variable and the entry state. Both kinds pass through ChoiceFields::enter, which
 * keeps the chosen number for CHOSEN_ITEM. A menu's item list hangs on its field record, built at
 * screen opening or at first need, and later entries reuse it.
 */
#include "engine/screen/choice_fields.h"

#include <algorithm>
#include <string>

#include "engine/frame/conversion_matrix.h"
#include "engine/frame/national_texts.h"
#include "engine/screen/menu_field.h"
#include "engine/screen/point_field.h"
#include "engine/screen/screen_elements.h"

namespace velmora::screen {

namespace e = element;
using frame::SymbolId;

namespace {

std::string text_of(ScreenStack& screens, const ScreenState& s, SymbolId id) {
    frame::Operand op = screens.operand_in(s, id, frame::Access::Read);
    return frame::as_text(screens.runtime(), op);
}

// An item's text: its constant text, or for an item without one the
// characters on the screen at its place.
std::string item_text(const TextScreen& text, const frame::Descriptor& d, const PlacedItem& place) {
    // Sized to the item's width first, because both branches write exactly that many characters
    // into it; a constant text must hold at least as many bytes.
    std::string t(static_cast<std::size_t>(place.width), ' ');
    if (has_flag(d.bytes, e::flag::kHasText)) {
        const std::uint8_t* bytes = d.data_address(e::kItemData);
        std::copy(bytes, bytes + place.width, t.begin());
    } else {
        text.read_characters(place.row, place.column, place.width, reinterpret_cast<std::uint8_t*>(t.data()));
    }
    return t;
}

}  // namespace

void ChoiceFields::register_routines(FieldKinds& kinds) {
    // The lambdas keep a pointer to this object, so it must outlive the routines set here.
    kinds.set(e::kMenuField, {.enter = [this](FieldEntry& entry, ScreenState& s, FieldRecord& f,
                                              int n) { return enter(entry, s, f, n, true); },
                              .opened = open_menu_field});
    kinds.set(e::kPointField, {.enter = [this](FieldEntry& entry, ScreenState& s, FieldRecord& f,
                                               int n) { return enter(entry, s, f, n, false); },
                               .opened = nullptr});
}

void ChoiceFields::CHOSEN_ITEM() { rt_.push_long(chosen_item_); }

int ChoiceFields::enter(FieldEntry& entry, ScreenState& s, FieldRecord& field, int number, bool menu) {
    ChoiceContext ctx{entry.text(), entry.keyboard(), entry.pass_through(),
                      [&entry, &s](SymbolId topic) { entry.make_help_current(s, topic); }};
    ChoiceMade made;
    // Cleared before the entry runs, so the number from the previous field cannot be read while
    // this one is in progress.
    chosen_item_ = 0;
    const int next = menu ? enter_menu_field(ctx, entry.screens(), s, field, number, made)
                          : enter_point_field(ctx, entry.screens(), s, field, number, made);
    chosen_item_ = made.chosen_item;
    // Set but not cleared here, so a change made in an earlier field stays recorded.
    if (made.changed) entry.state().changed = true;
    return next;
}

void open_menu_field(ScreenStack& screens, ScreenState& s, FieldRecord& field) {
    auto list = std::make_unique<MenuItemList>();
    for (const frame::Descriptor& d : field.items) {
        // Skipping other kinds before either push keeps elements and places in step: one index
        // names the same item in both.
        if (d.kind() != e::kMenuItem) continue;
        const Place p = screens.place_of(s, d, 1);
        list->elements.push_back(d);
        list->places.push_back({p.row, p.column, d.bytes[e::kItemLength]});
    }
    // The map needs the places of all items, so it is made only after the loop.
    list->links = neighbour_map(list->places, has_flag(field.element.bytes, e::flag::kWrap));
    field.extra = std::move(list);
}

MenuItemList& menu_items(ScreenStack& screens, ScreenState& s, FieldRecord& field) {
    auto* list = dynamic_cast<MenuItemList*>(field.extra.get());
    // The cast gives null both for a field without extra data and for extra data of another type.
    // Either way open_menu_field replaces it with a MenuItemList, which makes the static_cast
    // below valid.
    if (list == nullptr) {
        open_menu_field(screens, s, field);
        list = static_cast<MenuItemList*>(field.extra.get());
    }
    return *list;
}

int enter_menu_field(ChoiceContext& ctx, ScreenStack& screens, ScreenState& s, FieldRecord& field, int number,
                     ChoiceMade& made) {
    made = {};
    frame::Runtime& rt = screens.runtime();
    const MenuItemList& list = menu_items(screens, s, field);
    auto upper = [&rt](std::uint8_t c) { return frame::national_upper(rt.national, c); };

    std::vector<MenuEntryItem> items;
    items.reserve(list.elements.size());
    for (std::size_t i = 0; i < list.elements.size(); ++i) {
        const frame::Descriptor& d = list.elements[i];
        MenuEntryItem it;
        it.place = list.places[i];
        // Read again at each entry rather than kept in the list, since an item without constant
        // text takes whatever characters stand on the screen now.
        it.text = item_text(ctx.screen, d, it.place);
        it.colour = d.bytes[e::input::kComputedSelected];
        const SymbolId letter = id_at(d.bytes, e::input::kUseVariable);
        // The selecting letter comes from the item's variable if it has one, else from its own
        // text. An item reading "Print" without a variable answers to P; an empty source gives a
        // blank.
        const std::string source = letter != frame::kNoSymbol ? text_of(screens, s, letter) : it.text;
        it.letter = upper(static_cast<std::uint8_t>(source.empty() ? ' ' : source[0]));
        it.help_topic = id_at(d.bytes, e::input::kHelpTopic);
        items.push_back(std::move(it));
    }

    const SymbolId use = id_at(field.element.bytes, e::input::kUseVariable);
    MenuEntryRequest request;
    request.field = number;
    request.items = items;
    request.map = list.links;
    request.value = use != frame::kNoSymbol ? text_of(screens, s, use) : std::string();
    request.wrap = has_flag(field.element.bytes, e::flag::kWrap);
    request.choose_on_letter = has_flag(field.element.bytes, e::flag::kChooseOnLetter);
    request.field_help = s.field_help;
    request.upper = upper;

    const MenuEntryResult r = run_menu_field(ctx, request);
    if (r.passed_over) field.entered = false;
    // Item numbers start at 1, so 3 reads items[2], and 0 means there is no text to take. The text
    // follows r.item but the report follows r.chosen: with r.item 3 and r.chosen 0 the field and
    // its variable still receive the text, while no choice or change is reported.
    if (r.item != 0) {
        const int copy = screens.current_copy(s, field.element);
        FieldValue& value = screens.value_of(field, copy);
        value.is_text = true;
        value.text = items[static_cast<std::size_t>(r.item - 1)].text;
        // Comes after the assignment of value.text, because the variable is filled from the
        // field's value.
        if (use != frame::kNoSymbol) screens.store_value(s, field, copy);
        made.chosen_item = r.chosen;
        made.changed = r.chosen != 0;
    }
    return r.next_field;
}

int enter_point_field(ChoiceContext& ctx, ScreenStack& screens, ScreenState& s, FieldRecord& field, int number,
                      ChoiceMade& made) {
    made = {};
    const frame::Descriptor& d = field.element;
    const frame::Descriptor g = screens.group_of(s, d);
    const Place first = screens.place_of(s, d, 1);

    PointEntryRequest request;
    request.field = number;
    request.row = first.row;
    request.column = first.column;
    request.bar_height = d.bytes[e::kBarHeight];
    request.bar_width = d.bytes[e::kBarWidth];
    request.wrap = has_flag(d.bytes, e::flag::kWrap);
    request.colour = d.bytes[e::input::kComputedSelected];
    // Outside a repeat group the request keeps its default grid and start. Inside one, a row or
    // column count of 0 is raised to 1, so the grid has at least one position.
    if (g) {
        request.rows = std::max<int>(1, g.bytes[e::group::kRows]);
        request.columns = std::max<int>(1, g.bytes[e::group::kColumns]);
        request.row_step = g.bytes[e::group::kRowStep];
        request.column_step = g.bytes[e::group::kColumnStep];
        const SymbolId index = id_at(g.bytes, e::group::kIndex);
        if (index != frame::kNoSymbol) request.start = screens.long_in(s, index);
    }

    const PointEntryResult r = run_point_field(ctx, request);
    if (r.passed_over) field.entered = false;
    const SymbolId use = id_at(d.bytes, e::input::kUseVariable);
    // Position 0 leaves the variable as it was. The test is on the position, not on r.chosen, so
    // the variable can be set without a choice being reported.
    if (r.position != 0 && use != frame::kNoSymbol) screens.set_long_in(s, use, r.position);
    made.chosen_item = r.chosen;
    made.changed = r.changed;
    return r.next_field;
}

}  // namespace velmora::screen
