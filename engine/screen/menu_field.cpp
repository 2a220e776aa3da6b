/*
 * Runs keyboard entry in a menu field until an item is chosen or the field is left. run_menu_field
 * picks a visible starting item, then loops: key_at highlights the item and reads a key, and the
 * key becomes an Outcome through move, find_letter or directly. The Outcome either changes the
 * current item or ends entry with the number of the next field. Item indexes are 0-based
 * throughout and become 1-based only in the result.
 */
#include "engine/screen/menu_field.h"

#include <algorithm>

namespace velmora::screen {

namespace {

enum class Act { kMove, kChoose, kLeaveForwards, kLeaveBackwards };

struct Outcome {
    Act act = Act::kMove;
    // 0-based item index, read for kMove and kChoose; the two leaving acts ignore it.
    int to = 0;
};

struct Menu {
    ChoiceContext& ctx;
    const MenuEntryRequest& request;
    int count() const { return static_cast<int>(request.items.size()); }
    const MenuEntryItem& item(int i) const { return request.items[static_cast<std::size_t>(i)]; }
    bool blank(int i) const {
        const PlacedItem& p = item(i).place;
        return ctx.screen.is_blank(p.row, p.column, p.width) == 0;
    }
    int link_of(int i, Direction d) const {
        // A map shorter than the item list counts as having no links, so the arrow keys fall back
        // to their cases without a neighbour.
        if (static_cast<std::size_t>(i) >= request.map.size()) return kNoNeighbour;
        return link(request.map[static_cast<std::size_t>(i)], d);
    }
    int chain(int i, Direction d) const { return chain_end(request.map, i, d); }

    // One move by a movement key from item i.
    Outcome move_once(int i, KeyCode k) const {
        const int last = count() - 1;
        switch (k) {
            case key::kTab:
                if (i < last) return {Act::kMove, i + 1};
                return request.wrap ? Outcome{Act::kMove, 0} : Outcome{Act::kLeaveForwards};
            case key::kShiftTab:
                if (i > 0) return {Act::kMove, i - 1};
                return request.wrap ? Outcome{Act::kMove, last} : Outcome{Act::kLeaveBackwards};
            case key::kUp: {
                const int to = link_of(i, Direction::kUp);
                // Up without a link leaves the field even when wrap is set; wrap matters here only
                // through the links already in the map.
                return to != kNoNeighbour ? Outcome{Act::kMove, to} : Outcome{Act::kLeaveBackwards};
            }
            case key::kDown: {
                const int to = link_of(i, Direction::kDown);
                if (to != kNoNeighbour) return {Act::kMove, to};
                // With wrap set, Down from an item with nothing to go to acts as a choice instead
                // of leaving.
                return request.wrap ? Outcome{Act::kChoose, i} : Outcome{Act::kLeaveForwards};
            }
            case key::kLeft: {
                const int to = link_of(i, Direction::kLeft);
                // Without a left link, goes to the far end of the right links; if there are none
                // either, chain returns i and the highlight stays.
                return {Act::kMove, to != kNoNeighbour ? to : chain(i, Direction::kRight)};
            }
            case key::kRight: {
                const int to = link_of(i, Direction::kRight);
                return {Act::kMove, to != kNoNeighbour ? to : chain(i, Direction::kLeft)};
            }
            default: return {Act::kMove, i};
        }
    }

    // A movement key from `old`, repeated over items whose cells are blank.
    // Home and End go to the first or last item and on as Tab or Shift-Tab.
    Outcome move(int old, KeyCode k) const {
        Outcome o;
        if (k == key::kHome || k == key::kEnd) {
            o = {Act::kMove, k == key::kHome ? 0 : count() - 1};
            // The end item itself may be blank, so the search goes on inwards: Home continues as
            // Tab, End as Shift-Tab.
            k = k == key::kHome ? key::kTab : key::kShiftTab;
        } else {
            o = move_once(old, k);
        }
        // Links can run in a circle through blank items, so the steps are capped, at 12 for 5
        // items; after that the highlight stays on old.
        for (int guard = 2 * count() + 2; guard > 0; --guard) {
            // Chooses the item the key was pressed on, not a blank one reached on the way.
            if (o.act == Act::kChoose) return {Act::kChoose, old};
            if (o.act != Act::kMove || !blank(o.to)) return o;
            o = move_once(o.to, k);
        }
        return {Act::kMove, old};
    }

    // The next item after i, cyclically, with this selection letter; i itself when none.
    int find_letter(int i, KeyCode typed) const {
        // Starts after i and leaves i out, so repeated presses walk through items sharing a
        // letter. With 4 items and i = 2 the order is 3, 0, 1.
        for (int step = 1; step < count(); ++step) {
            const int j = (i + step) % count();
            const MenuEntryItem& it = item(j);
            if (it.letter == typed && !it.text.empty() && it.text[0] != ' ' && !blank(j)) return j;
        }
        return i;
    }

    // Highlights item i while one key is read.
    ChoiceKey key_at(int i) {
        const MenuEntryItem& it = item(i);
        if (ctx.set_help_topic) {
            ctx.set_help_topic(it.help_topic != frame::kNoSymbol ? it.help_topic : request.field_help);
        }
        const PlacedItem& p = it.place;
        ctx.screen.set_area(p.row, p.column, 1, p.width);
        if (ctx.pass_through) return read_choice_key(ctx);
        // Only the first cell's attribute is saved, and it is painted back over the whole width,
        // so the item is taken to have one colour.
        const std::uint8_t before = ctx.screen.cell(p.row, p.column).attr;
        paint_colour(ctx.screen, p.row, p.column, 1, p.width, it.colour);
        const ChoiceKey k = read_choice_key(ctx);
        paint_colour(ctx.screen, p.row, p.column, 1, p.width, before);
        return k;
    }
};

}  // namespace

int menu_start_item(std::span<const MenuEntryItem> items, std::string_view value) {
    if (items.empty()) return -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string& text = items[i].text;
        // The value is cut or padded to the text's length: "AB" matches the text "AB  ", and
        // "ABCD" matches the text "AB". An empty text matches any value, so the order of items
        // counts.
        std::string padded(value.substr(0, std::min(value.size(), text.size())));
        padded.resize(text.size(), ' ');
        if (padded == text) return static_cast<int>(i);
    }
    return 0;
}

MenuEntryResult run_menu_field(ChoiceContext& ctx, const MenuEntryRequest& request) {
    Menu menu{ctx, request};
    MenuEntryResult result;
    auto leave = [&](int next) {
        result.next_field = next;
        return result;
    };
    // Ensures at least one visible item; without this check the search for a visible start below
    // would never end.
    bool any_shown = false;
    for (int i = 0; i < menu.count(); ++i) any_shown = any_shown || !menu.blank(i);
    if (!any_shown) {
        result.passed_over = true;
        return leave(request.field + 1);
    }

    int current = menu_start_item(request.items, request.value);
    // A blank start is passed over in the Tab direction, round the end if need be.
    while (menu.blank(current)) current = (current + 1) % menu.count();

    for (;;) {
        const ChoiceKey k = menu.key_at(current);
        Outcome o;
        if (k.code == key::kEnter) {
            o = {Act::kChoose, current};
        } else if (k.code == key::kEsc) {
            o = {Act::kLeaveBackwards};
        } else if (is_movement_key(k.code)) {
            o = menu.move(current, k.code);
        } else {
            // Only codes below 256 are characters to be put in upper case; others are compared as
            // they are, as are all codes when no upper function is set.
            const KeyCode typed =
                k.code < 256 && request.upper ? request.upper(static_cast<std::uint8_t>(k.code)) : k.code;
            const int found = menu.find_letter(current, typed);
            // find_letter gives back the current item when no other one matches, so the current
            // item's own letter beeps too unless another item shares it.
            if (found == current) {
                ctx.screen.error_beep();
                continue;
            }
            o = {request.choose_on_letter ? Act::kChoose : Act::kMove, found};
        }
        switch (o.act) {
            case Act::kMove: current = o.to; break;
            case Act::kChoose:
                result.item = o.to + 1;
                // An alert key still reports the item in result.item, but leaves chosen at 0.
                result.chosen = k.alert ? 0 : o.to + 1;
                return leave(request.field + 1);
            case Act::kLeaveForwards: return leave(request.field + 1);
            case Act::kLeaveBackwards: return leave(request.field - 1);
        }
    }
}

}  // namespace velmora::screen
