#pragma once
#include <cstdint>
#include <string>

#include "engine/frame/runtime.h"
#include "engine/screen/field_editors.h"
#include "engine/screen/field_kinds.h"
#include "engine/screen/keyboard.h"
#include "engine/screen/screen_stack.h"

namespace velmora::screen {

// Field entry on the current screen: the loop that takes the user through
// the input fields (ACCEPT) and the selection of fields. Each kind of field
// is entered by its routine in the FieldKinds table; entry and pause fields
// are registered here, menus and point lists register theirs:
//
//   kinds.set(element::kPointField, {.enter = [](FieldEntry& e, ScreenState& s, FieldRecord& f, int n) {...}});
//
// A routine reads keys with keyboard().engine_key() (Enter at once while
// pass_through()), returns its own number + 1 to go forwards and less to go
// back, and may clear field.entered when it passes the field over.
class FieldEntry {
public:
    FieldEntry(frame::Runtime& rt, ScreenStack& screens, FieldKinds& kinds);
    FieldEntry(const FieldEntry&) = delete;
    FieldEntry& operator=(const FieldEntry&) = delete;

    void set_keyboard(Keyboard* keyboard) { keyboard_ = keyboard; }

    // --- program operations (symbol ids, -1 omitted); the functions push a long
    void ACCEPT();
    void SELECT_FIELD(frame::SymbolId field);
    void CURRENT_FIELD();
    void FIELD_POSITION();

    // --- what the field routines use
    frame::Runtime& runtime() { return rt_; }
    ScreenStack& screens() { return screens_; }
    TextScreen& text() { return screens_.text(); }
    Keyboard& keyboard();
    // The engine-wide entry state the editors share (insert mode, changed flag, Num Lock).
    EntryState& state() { return state_; }
    EditorContext editor() { return EditorContext{text(), keyboard(), state_}; }
    bool pass_through() const;
    // Makes a help topic current for F1: the topic's text, kNoSymbol for none.
    void make_help_current(const ScreenState& s, frame::SymbolId topic) { screens_.make_help_current(s, topic); }
    // The key a field waits for: Enter at once in pass-through mode.
    KeyCode field_key();

    // The changed and alert-struck flags of the field completed last.
    bool changed() const { return state_.changed; }
    bool alert_struck() const { return keyboard_ != nullptr && keyboard_->alert_struck(); }

private:
    int enter_field(ScreenState& s, FieldRecord& f, int number);
    void step_back(ScreenState& s, FieldRecord& f, int number);
    void step_forward(ScreenState& s, FieldRecord& f, int number);
    void catch_up(ScreenState& s);

    frame::Runtime& rt_;
    ScreenStack& screens_;
    FieldKinds& kinds_;
    Keyboard* keyboard_ = nullptr;
    EntryState state_;
};

// The routines of entry fields (text and pictured) and pause fields.
void register_entry_routines(FieldKinds& kinds);

}  // namespace velmora::screen
