#include <vector>

#include "engine/screen/field_entry.h"
#include "engine/screen/screen_elements.h"

namespace velmora::screen {

namespace e = element;

// Shows the use variable's text at the field's place over the saved cells,
// waits for one key, and puts the cells back. Esc and Up go back.
int enter_pause_field(FieldEntry& entry, ScreenState& s, FieldRecord& f, int number) {
    ScreenStack& screens = entry.screens();
    TextScreen& text = entry.text();
    const int copy = screens.current_copy(s, f.element);
    const Place p = screens.place_of(s, f.element, copy);
    const std::string& shown = screens.value_of(f, copy).text;
    const int width = static_cast<int>(shown.size());
    const std::vector<std::uint8_t> saved = text.save_region(p.row, p.column, 1, width);
    text.write_text(p.row, p.column, shown, f.element.bytes[e::kComputedColour]);
    const KeyCode k = entry.field_key();
    if (width > 0) text.restore_region(saved);
    if (k == key::kEsc || k == key::kUp) return number - 1;
    entry.state().changed = true;
    return number + 1;
}

}  // namespace velmora::screen
