/*
 * Moves the user through the current screen's fields and keeps the screen's position, completed
 * field and selection flags. ACCEPT() enters the field at the position; while the result points
 * backwards, step_back() picks another field and the loop goes on. The first forward result lets
 * step_forward() set the position for the next call and ends this one. SELECT_FIELD() only changes
 * position and flags, and the next ACCEPT() acts on them.
 */
#include "engine/screen/field_entry.h"

#include <algorithm>

#include "engine/frame/conversion_matrix.h"
#include "engine/frame/error_table.h"
#include "engine/screen/screen_elements.h"

namespace velmora::screen {

namespace e = element;
using frame::Descriptor;
using frame::SymbolId;

namespace {

// The word is read as signed, so 0xFFFF gives -1, which the callers clamp to 1 before using it as
// a position.
int group_field(const Descriptor& g, int at) { return static_cast<std::int16_t>(frame::get16(g.bytes + at)); }

}  // namespace

FieldEntry::FieldEntry(frame::Runtime& rt, ScreenStack& screens, FieldKinds& kinds)
    : rt_(rt), screens_(screens), kinds_(kinds) {}

Keyboard& FieldEntry::keyboard() {
    if (keyboard_ == nullptr) rt_.end_run(255);  // no key reader: nobody to ask
    return *keyboard_;
}

bool FieldEntry::pass_through() const {
    const ScreenState* s = const_cast<ScreenStack&>(screens_).current();
    return s != nullptr && s->pass_through;
}

KeyCode FieldEntry::field_key() { return pass_through() ? key::kEnter : keyboard().engine_key(); }

// --- the loop

void FieldEntry::catch_up(ScreenState& s) {
    if (!s.moved_by_select) return;
    // Cleared first, so one selection is caught up with only once.
    s.moved_by_select = false;
    // Only the fields strictly between the two lose their mark: from completed field 2 to position
    // 6 these are 3, 4 and 5, and step_back() will pass over them. The selected number may be out
    // of range, hence the null check in the loop.
    const int a = std::min(s.position, s.completed), b = std::max(s.position, s.completed);
    if (b - a <= 1) return;
    for (int n = a + 1; n < b; ++n)
        if (FieldRecord* f = s.field(n)) f->entered = false;
}

int FieldEntry::enter_field(ScreenState& s, FieldRecord& f, int number) {
    const Descriptor g = screens_.group_of(s, f.element);
    // The group's index is raised here and not in step_forward(), so between two ACCEPT() calls
    // the program still sees the index of the copy just completed. It must happen before
    // current_copy() is asked below.
    if (g && s.repeat_advance) {
        s.repeat_advance = false;
        const SymbolId index = id_at(g.bytes, e::group::kIndex);
        if (index != frame::kNoSymbol) screens_.set_long_in(s, index, screens_.long_in(s, index) + 1);
    }
    // Marked before the routine runs, so that the routine can take the mark away again.
    f.entered = true;
    const SymbolId own = id_at(f.element.bytes, e::input::kHelpTopic);
    s.field_help = own != frame::kNoSymbol ? own : s.screen_help;
    screens_.make_help_current(s, s.field_help);
    const int copy = screens_.current_copy(s, f.element);
    screens_.load_value(s, f, copy);
    const Place p = screens_.place_of(s, f.element, copy);
    text().set_area(p.row, p.column, 1, screens_.display_width(s, f));
    // Set before the routine runs, so CURRENT_FIELD() already gives this field during the edit,
    // even if the user then goes back.
    s.completed = number;
    state_.pass_through = s.pass_through;
    // The changed and alert flags start clear, so afterwards they tell about this field alone.
    state_.changed = false;
    if (keyboard_ != nullptr) keyboard_->clear_alert_struck();

    const auto& routine = kinds_.get(f.kind()).enter;
    if (!routine) {
        f.entered = false;  // a kind nobody enters is passed over
        return number + 1;
    }
    return routine(*this, s, f, number);
}

void FieldEntry::step_back(ScreenState& s, FieldRecord& f, int number) {
    const SymbolId target = id_at(f.element.bytes, e::input::kBackTarget);
    // A back target set for the field replaces the walk, and its number is clamped to the screen's
    // fields.
    if (target != frame::kNoSymbol) {
        s.position = std::clamp(screens_.field_number(screens_.long_in(s, target)), 1, s.field_count());
        return;
    }
    int p = number;
    int steps = 0;
    for (;;) {
        FieldRecord& here = s.fields[static_cast<std::size_t>(p - 1)];
        const Descriptor g = here.kind() != e::kPointField ? screens_.group_of(s, here.element) : Descriptor{};
        const SymbolId index = g ? id_at(g.bytes, e::group::kIndex) : frame::kNoSymbol;
        std::int32_t copy = 0;
        // In a group of fields 3 to 5 at copy 2, going back from 3 lowers the index to 1 and lands
        // on 5; at copy 1 it goes on to field 2.
        if (index != frame::kNoSymbol && group_field(g, e::group::kFirstField) == p &&
            (copy = screens_.long_in(s, index)) > 1) {
            screens_.set_long_in(s, index, copy - 1);
            p = std::clamp(group_field(g, e::group::kLastField), 1, s.field_count());
        } else if (p > 1) {
            --p;
        } else {
            break;  // off the front: the first field
        }
        ++steps;
        // Fields that were not entered are walked through; if none before this one was, the walk
        // ends at field 1.
        if (s.fields[static_cast<std::size_t>(p - 1)].entered) break;
    }
    if (steps == 0) text().error_beep();
    s.position = p;
}

void FieldEntry::step_forward(ScreenState& s, FieldRecord& f, int number) {
    const Descriptor g = f.kind() != e::kPointField ? screens_.group_of(s, f.element) : Descriptor{};
    const SymbolId index = g ? id_at(g.bytes, e::group::kIndex) : frame::kNoSymbol;
    // With fields 3 to 5 and two copies, completing 5 at copy 1 leads to 3 again, and at copy 2 to
    // field 6.
    if (index != frame::kNoSymbol && group_field(g, e::group::kLastField) == number &&
        screens_.long_in(s, index) < screens_.copies_of(s, f.element)) {
        s.position = std::clamp(group_field(g, e::group::kFirstField), 1, s.field_count());
        s.repeat_advance = true;
        return;
    }
    // The position may come to stand one past the last field, which also ends pass-through.
    s.position = number + 1;
    if (s.position > s.field_count()) s.pass_through = false;
}

void FieldEntry::ACCEPT() {
    ScreenState* current = screens_.current();
    // The pointer is used right after this, so the code relies on fatal() not returning.
    if (current == nullptr) rt_.fatal(frame::error::kNoOpenScreen, "ACCEPT");
    ScreenState& s = *current;
    if (s.fields.empty()) return;
    catch_up(s);
    for (;;) {
        // Position 8 on a screen of 7 fields becomes 7, so an ACCEPT() after the end enters the
        // last field again. Out-of-range selections are caught here too.
        if (s.position > s.field_count()) s.position = s.field_count();
        if (s.position < 1) s.position = 1;
        const int number = s.position;
        FieldRecord& f = s.fields[static_cast<std::size_t>(number - 1)];
        const int result = enter_field(s, f, number);
        s.selected = number;
        // A result equal to the number also counts as forwards.
        if (result >= number) {
            step_forward(s, f, number);
            return;
        }
        step_back(s, f, number);
    }
}

// --- selection

void FieldEntry::SELECT_FIELD(SymbolId field) {
    ScreenState* s = screens_.current();
    if (s == nullptr) return;
    if (field == frame::kNoSymbol) {
        s->pass_through = true;
        if (keyboard_ != nullptr) keyboard_->clear_last_key();
        return;
    }
    const int n = screens_.field_number(frame::value_as_long(rt_, field));
    s->position = n;
    s->selected = n;
    // Drops a pending move to the next copy, so the selected field is entered without raising its
    // group's index.
    s->repeat_advance = false;
    s->moved_by_select = true;
    // Selecting the field just completed sends the user back to edit it, so pass-through must not
    // skip it.
    if (n == s->completed) s->pass_through = false;
}

void FieldEntry::CURRENT_FIELD() {
    const ScreenState* s = screens_.current();
    rt_.push_long(s != nullptr ? s->completed : 0);
}

void FieldEntry::FIELD_POSITION() {
    const ScreenState* s = screens_.current();
    // The position can be one past the end after the last field, so the count caps what is pushed.
    rt_.push_long(s != nullptr ? std::min(s->position, s->field_count()) : 0);
}

}  // namespace velmora::screen
