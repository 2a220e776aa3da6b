/*
 * Gives the screen and print procedures their common base: registration, constants, small wrappers
 * around the engine's operations, and the accept loop. A procedure is declared once, which records
 * its id by name and builds its symbols; the engine later enters it through run. Many wrappers
 * follow one pattern, where an operation leaves its result on the value stack and the wrapper pops
 * it at once.
 */
#include "app/templates/procedure.h"

#include <stdexcept>

#include "engine/frame/error_table.h"

namespace velmora::app {

// Names are looked up when a call is made, so procedures may be declared in any order, as long as
// the target is declared before it is called.
SymbolId AppContext::procedure(std::string_view name) const {
    const auto it = procedures.find(name);
    if (it == procedures.end()) throw std::out_of_range("no procedure " + std::string(name));
    return it->second;
}

void Procedure::declare(ProgramBuilder& b) {
    // The callback holds this, so the object must stay at its address for as long as the program
    // can run it.
    const auto unit = b.add_procedure(name_, [this] { run(); });
    id_ = unit.procedure;
    app_.procedures[name_] = id_;
    frame::TableBuilder local(*unit.table);
    local_ = &local;
    number(key_constant(key::kCtrlEsc));
    number(key_constant(key::kCtrlEnter));
    declare_locals(local);
    // From here on number() and text() only find constants already declared and throw for new
    // ones.
    local_ = nullptr;
}

void Procedure::declare_main(ProgramBuilder& b) {
    id_ = b.add_main_procedure(name_, [this] { run(); });
    app_.procedures[name_] = id_;
    // The main procedure has no table of its own; its symbols go into the global one.
    local_ = &b.global();
    number(key_constant(key::kCtrlEsc));
    number(key_constant(key::kCtrlEnter));
    declare_locals(b.global());
    local_ = nullptr;
}

void Procedure::run() { body(); }

// Equal values share one symbol: a second number(1) returns the first one's id. A value first
// asked for while running throws, so it has to be registered in declare_locals.
SymbolId Procedure::number(std::int16_t v) {
    if (const auto it = numbers_.find(v); it != numbers_.end()) return it->second;
    if (local_ == nullptr) throw std::logic_error(name_ + ": constant " + std::to_string(v) + " not declared");
    return numbers_[v] = local_->short_constant(v);
}

SymbolId Procedure::text(std::string_view v) {
    if (const auto it = texts_.find(v); it != texts_.end()) return it->second;
    if (local_ == nullptr) throw std::logic_error(name_ + ": text \"" + std::string(v) + "\" not declared");
    return texts_[std::string(v)] = local_->string_constant(v);
}

std::int32_t Procedure::error_number() {
    frame::error_number_operation(e_.rt);
    return pop_long();
}

std::string Procedure::error_text() {
    frame::error_text_operation(e_.rt);
    return pop_string();
}

// A blank error text means no error. Ask right after the operation in question, before another one
// can change the error.
bool Procedure::succeeded() { return error_text().find_first_not_of(' ') == std::string::npos; }

bool Procedure::eof(SymbolId file) {
    e_.files.EOF_(file);
    return pop_long() != 0;
}

bool Procedure::bof(SymbolId file) {
    e_.files.BOF(file);
    return pop_long() != 0;
}

std::int32_t Procedure::pointer(SymbolId file_or_key) {
    e_.files.POINTER(file_or_key);
    return pop_long();
}

std::int32_t Procedure::last_key() {
    e_.keyboard.LAST_KEY();
    return pop_long();
}

std::int32_t Procedure::key_waiting() {
    e_.keyboard.KEY_WAITING();
    return pop_long();
}

std::int32_t Procedure::long_value(SymbolId variable) {
    e_.values.PUSH_LONG(variable);
    return pop_long();
}

std::string Procedure::text_value(SymbolId variable) {
    e_.values.PUSH_STRING(variable);
    return pop_string();
}

void Procedure::blank_area(SymbolId row, SymbolId column, SymbolId height, SymbolId width) {
    e_.screen.screens.BLANK_AREA(row, column, height, width);
}

void Procedure::show_value(SymbolId row, SymbolId column, SymbolId value, SymbolId picture) {
    e_.screen.screens.SHOW_VALUE(row, column, value, picture);
}

void Procedure::open_screen(SymbolId screen) { e_.screen.screens.OPEN_SCREEN(screen); }
void Procedure::reopen_screen(SymbolId screen) { e_.screen.screens.REOPEN_SCREEN(screen); }
void Procedure::hide_cursor() { e_.screen.text.PLACE_CURSOR(frame::kNoSymbol, frame::kNoSymbol); }
void Procedure::display_fields() { e_.screen.screens.DISPLAY_FIELDS(frame::kNoSymbol, frame::kNoSymbol); }
void Procedure::update_fields() { e_.screen.screens.UPDATE_FIELDS(frame::kNoSymbol, frame::kNoSymbol); }

std::int32_t Procedure::field_row(SymbolId element) {
    e_.screen.screens.FIELD_ROW(element);
    return pop_long();
}

std::int32_t Procedure::field_col(SymbolId element) {
    e_.screen.screens.FIELD_COL(element);
    return pop_long();
}

void Procedure::scroll_area(SymbolId row, SymbolId column, SymbolId height, SymbolId width, SymbolId lines) {
    e_.screen.screens.SCROLL_AREA(row, column, height, width, lines);
}


Procedure::Pass Procedure::accept_pass(const std::vector<std::int16_t>& keys,
                                       const std::function<bool(int)>& ctrl_enter_applies) {
    // The alerts are set anew on each pass, because a procedure called in between runs passes with
    // its own keys.
    e_.keyboard.ALERT_KEYS(frame::kNoSymbol, frame::kNoSymbol);
    e_.keyboard.ALERT_KEYS(number(key_constant(key::kCtrlEsc)), frame::kNoSymbol);
    e_.keyboard.ALERT_KEYS(number(key_constant(key::kCtrlEnter)), frame::kNoSymbol);
    // These keys go through number() as well, so a caller has to register them during declaration.
    for (std::int16_t k : keys) e_.keyboard.ALERT_KEYS(number(k), frame::kNoSymbol);
    accept();
    const std::int32_t key = last_key();
    if (key == key::kCtrlEsc) return Pass::Return;
    const int field = current_field();
    // An empty ctrl_enter_applies means that Ctrl-Enter is handled here on every field.
    if (key == key::kCtrlEnter && (!ctrl_enter_applies || ctrl_enter_applies(field))) {
        // What has been typed is taken over before the selection changes. Next then sends the loop
        // round again without calling on_field.
        update_fields();
        push_current_field();
        select_field(frame::kLongTop);
        select_field(frame::kNoSymbol);
        return Pass::Next;
    }
    return Pass::Branch;
}

// Repeats passes until Ctrl-Esc is pressed or on_field returns false. before runs ahead of each
// pass, including one that follows Next, so it suits values that must be fresh on the screen.
void Procedure::accept_loop(const std::function<void()>& before,
                            const std::function<bool(std::int32_t, std::int32_t)>& on_field,
                            const std::vector<std::int16_t>& keys, const std::function<bool(int)>& ctrl_enter_applies) {
    for (;;) {
        if (before) before();
        const Pass pass = accept_pass(keys, ctrl_enter_applies);
        if (pass == Pass::Return) return;
        if (pass == Pass::Next) continue;
        const std::int32_t key = last_key();
        if (!on_field(current_field(), key)) return;
    }
}

void Procedure::call(std::string_view procedure) {
    // An unknown name throws out_of_range before the engine is entered.
    e_.values.CALL_PROCEDURE(frame::FrameKind::Procedure, app_.procedure(procedure));
}

}  // namespace velmora::app
