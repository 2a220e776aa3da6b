/*
 * Edits entry fields for the field-entry loop, as text or through a picture. Both editors work on
 * a copy of the field's value inside a loop: a result below the field's own number returns at once
 * and drops the copy, a required field left blank or zero is flashed and edited again, and an
 * accepted value goes through complete into the variable and back to the screen. The text editor
 * sets Num Lock and insert mode through guard objects, while the pictured editor passes those
 * options in its request.
 */
#include <algorithm>

#include "engine/frame/national_texts.h"
#include "engine/frame/operand.h"
#include "engine/frame/picture_record.h"
#include "engine/screen/field_entry.h"
#include "engine/screen/screen_elements.h"

namespace velmora::screen {

namespace e = element;
using frame::SymbolId;

namespace {

// An empty text counts as blank too.
bool blank(const std::string& t) { return std::all_of(t.begin(), t.end(), [](char c) { return c == ' '; }); }

// Option 0x0800: Num Lock on while the field is edited (when control is allowed).
class NumLockOn {
public:
    NumLockOn(FieldEntry& entry, bool wanted) : entry_(entry) {
        if (!wanted) return;
        EditorContext ctx = entry.editor();
        // The result is remembered so that the destructor pops only what was really pushed.
        pushed_ = push_num_lock(ctx, true);
    }
    ~NumLockOn() {
        if (!pushed_) return;
        EditorContext ctx = entry_.editor();
        pop_num_lock(ctx);
    }
    NumLockOn(const NumLockOn&) = delete;
    NumLockOn& operator=(const NumLockOn&) = delete;

private:
    FieldEntry& entry_;
    bool pushed_ = false;
};

// Options 0x2000 and 0x4000 force the insert mode for one field.
class InsertForced {
public:
    InsertForced(EntryState& st, std::uint16_t flags) : st_(st), saved_(st.insert_mode) {
        forced_ = (flags & (e::flag::kOverwrite | e::flag::kInsert)) != 0;
        // Overwrite wins when both options are set.
        if (flags & e::flag::kOverwrite) st.insert_mode = false;
        else if (flags & e::flag::kInsert) st.insert_mode = true;
    }
    ~InsertForced() {
        // Without a forced mode nothing is restored, so an insert mode switched during editing
        // carries over to the next field.
        if (forced_) st_.insert_mode = saved_;
    }
    InsertForced(const InsertForced&) = delete;
    InsertForced& operator=(const InsertForced&) = delete;

private:
    EntryState& st_;
    bool saved_;
    bool forced_ = false;
};

struct FieldPlace {
    int copy;
    Place place;
    int width;
    std::uint8_t selected;
};

FieldPlace place_of(FieldEntry& entry, ScreenState& s, FieldRecord& f) {
    ScreenStack& screens = entry.screens();
    const int copy = screens.current_copy(s, f.element);
    return {copy, screens.place_of(s, f.element, copy), screens.display_width(s, f),
            f.element.bytes[e::input::kComputedSelected]};
}

void leave_pass_through(FieldEntry& entry, ScreenState& s) {
    // Both flags must go: the editing loops copy the screen's flag into the entry state at the
    // start of each round, so clearing only the entry's would be undone.
    s.pass_through = false;
    entry.state().pass_through = false;
}

// The text converted into the use variable and back, so the field shows the variable's form of it.
void complete(FieldEntry& entry, ScreenState& s, FieldRecord& f, int copy) {
    ScreenStack& screens = entry.screens();
    // The order matters: the variable must hold the new value before it is read back, and the
    // reload must precede the display. A field without a use variable skips the reload and shows
    // its value as entered.
    screens.store_value(s, f, copy);
    if (id_at(f.element.bytes, e::input::kUseVariable) != frame::kNoSymbol) screens.load_value(s, f, copy);
    screens.show_field(s, f, copy);
}

int edit_text_field(FieldEntry& entry, ScreenState& s, FieldRecord& f, int number) {
    ScreenStack& screens = entry.screens();
    const std::uint16_t flags = flags_of(f.element.bytes);
    const FieldPlace at = place_of(entry, s, f);
    FieldValue& value = screens.value_of(f, at.copy);
    // The text's length becomes the capacity below, so an empty value is given one blank to leave
    // room for a character.
    if (value.text.empty()) value.text = " ";

    bool numeric = false;
    const SymbolId use = id_at(f.element.bytes, e::input::kUseVariable);
    // Digits-only entry depends on the class of the use variable; a field without a variable
    // accepts any text.
    if (use != frame::kNoSymbol) numeric = !frame::is_text_class(screens.operand_in(s, use, frame::Access::Read).cls);

    TextEditRequest request;
    request.row = at.place.row;
    request.column = at.place.column;
    request.width = std::max(1, at.width);
    request.field = number;
    request.auto_advance = (flags & e::flag::kAutoAdvance) != 0;
    request.upper_case = (flags & e::flag::kUpperTyped) != 0;
    request.numeric_only = numeric;
    request.colour = at.selected;
    request.capacity = value.text.size();

    // Both guards stand outside the loop, so their modes last through repeated rounds and are
    // undone on every return.
    const NumLockOn num_lock(entry, (flags & e::flag::kNumLock) != 0);
    const InsertForced insert(entry.state(), flags);
    for (;;) {
        std::string text = value.text;
        entry.state().pass_through = s.pass_through;
        EditorContext ctx = entry.editor();
        const int result = edit_text(ctx, request, text);
        // Leaving towards an earlier field: in field 5 a result of 4 returns here, before
        // value.text is assigned, and the typed text is lost.
        if (result < number) return result;
        value.text = text;
        // An alert key keeps the text in the field's value but skips the required check, the
        // capitals and the store into the variable.
        if (entry.alert_struck()) return result;
        if ((flags & e::flag::kRequired) && blank(text)) {
            flash_field(ctx, request.row, request.column, request.width, at.selected);
            // Pass-through mode is ended before the retry, so that the next round waits in normal
            // editing for the user's correction.
            leave_pass_through(entry, s);
            continue;
        }
        // Done before complete, so the variable receives the capitals as well.
        if (flags & e::flag::kUpperOnCompletion) {
            for (char& c : value.text)
                c = static_cast<char>(frame::national_upper(entry.runtime().national, static_cast<std::uint8_t>(c)));
            screens.show_field(s, f, at.copy);
        }
        complete(entry, s, f, at.copy);
        return result;
    }
}

int edit_pictured_field(FieldEntry& entry, ScreenState& s, FieldRecord& f, int number, const std::uint8_t* picture) {
    ScreenStack& screens = entry.screens();
    const std::uint16_t flags = flags_of(f.element.bytes);
    const FieldPlace at = place_of(entry, s, f);
    FieldValue& value = screens.value_of(f, at.copy);
    const frame::PictureRecord record(picture);

    PicturedEditRequest request;
    request.row = at.place.row;
    request.column = at.place.column;
    request.field = number;
    request.picture = record;
    request.num_lock = (flags & e::flag::kNumLock) != 0;
    request.overwrite = (flags & e::flag::kOverwrite) != 0;
    request.insert = (flags & e::flag::kInsert) != 0;
    // Calculator entry: a number field without a mode of its own takes digits
    // from the right, and the engine-wide mode is left as it was.
    if (entry.state().calculator_numbers && record.type() == frame::picture::kTypeNumeric && !request.overwrite)
        request.insert = true;
    request.auto_advance = (flags & e::flag::kAutoAdvance) != 0;
    request.required = (flags & e::flag::kRequired) != 0;
    request.colour = at.selected;
    // Zero counts as missing only for these two picture types; for others this loop accepts a 0
    // even in a required field.
    const bool numeric = record.type() == frame::picture::kTypeNumeric || record.type() == frame::picture::kTypeExponential;
    for (;;) {
        double v = value.number;
        entry.state().pass_through = s.pass_through;
        EditorContext ctx = entry.editor();
        const int result = edit_pictured(ctx, request, v);
        if (result < number) return result;
        value.number = v;
        // After an alert key the check is passed over, so a zero goes on to complete.
        if (!entry.alert_struck() && request.required && numeric && v == 0) {
            flash_field(ctx, request.row, request.column, record.width(), at.selected);
            leave_pass_through(entry, s);
            continue;
        }
        complete(entry, s, f, at.copy);
        return result;
    }
}

int enter_entry_field(FieldEntry& entry, ScreenState& s, FieldRecord& f, int number) {
    // The picture decides whether the field can be entered at all: without one, field 5 returns 6
    // and is marked as not entered. With one, the current copy's value selects the text or the
    // pictured editor.
    const std::uint8_t* picture = entry.screens().picture_of(s, f.element, e::input::kPicture);
    if (picture == nullptr) {
        f.entered = false;  // not enterable: skipped at once
        return number + 1;
    }
    if (entry.screens().value_of(f, entry.screens().current_copy(s, f.element)).is_text)
        return edit_text_field(entry, s, f, number);
    return edit_pictured_field(entry, s, f, number, picture);
}

}  // namespace

int enter_pause_field(FieldEntry& entry, ScreenState& s, FieldRecord& f, int number);

void register_entry_routines(FieldKinds& kinds) {
    kinds.set(e::kEntryField, {.enter = enter_entry_field, .opened = nullptr});
    kinds.set(e::kPauseField, {.enter = enter_pause_field, .opened = nullptr});
}

}  // namespace velmora::screen
