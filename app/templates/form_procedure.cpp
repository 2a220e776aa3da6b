#include "app/templates/form_procedure.h"

namespace velmora::app {

namespace {
constexpr const char* kAdded = "Record will be Added";
constexpr const char* kChanged = "Record will be Changed";
constexpr const char* kDelete = "Press Enter to Delete";
constexpr std::size_t kMessageWidth = 30;

std::string centred(const std::string& t) {
    const std::size_t left = t.size() < kMessageWidth ? (kMessageWidth - t.size()) / 2 : 0;
    return (std::string(left, ' ') + t).substr(0, kMessageWidth);
}
}  // namespace

FormProcedure::FormProcedure(AppContext& app, FormSection section)
    : Procedure(app, section.name), s_(std::move(section)) {}

void FormProcedure::declare_locals(frame::TableBuilder& local) {
    f_ = &dict().file(s_.file);
    for (int n : {1, 30, s_.action_field, s_.pause_field}) number(static_cast<std::int16_t>(n));
    for (const char* t : {kAdded, kChanged, kDelete}) text(t);
    for (const auto& note : s_.notes) notes_[note.field] = text(centred(note.text));
    Pictures pictures(local);
    screen_ = s_.declare_window(local, pictures, dict());
}

void FormProcedure::body() {
    auto& v = e_.values;
    const SymbolId action = dict().G_ACTION;
    const SymbolId message = dict().G_MESSAGE;
    open_screen(screen_.header);
    hide_cursor();
    display_fields();
    for (;;) {
        v.CENTRED_TEXT(message, number(30));
        v.POP_STRING(message);
        const std::int32_t current = current_field();
        const bool passing_through = current > 1 && last_key() == 0 && field_position() > current;
        if (!passing_through) {
            const auto note = notes_.find(field_position());
            v.ASSIGN(note != notes_.end() ? note->second : message, screen_.message);
        }

        const Pass pass = accept_pass();
        if (pass == Pass::Return) return;
        if (pass == Pass::Next) continue;
        set_message();
        const std::int32_t field = current_field();
        const std::int32_t key = last_key();
        if (field == 1) {
            if (key == key::kEsc) return;
            if (long_value(action) == 3) select_field(number(static_cast<std::int16_t>(s_.pause_field)));
        } else if (field == s_.action_field) {
            if (!act()) return;
            v.ASSIGN_LITERAL(0, action);
            return;
        } else if (field == s_.pause_field) {
            if (key == key::kEnter || key == key::kCtrlEnter) select_field(number(static_cast<std::int16_t>(s_.action_field)));
            else e_.screen.text.SOUND_TONE(frame::kNoSymbol, frame::kNoSymbol);
        }
    }
}

void FormProcedure::set_message() {
    switch (long_value(dict().G_ACTION)) {
        case 1: e_.values.ASSIGN(text(kAdded), dict().G_MESSAGE); break;
        case 2: e_.values.ASSIGN(text(kChanged), dict().G_MESSAGE); break;
        case 3: e_.values.ASSIGN(text(kDelete), dict().G_MESSAGE); break;
        default: break;
    }
}

// A failure the file layer returns (a full disk or an I/O error ends the
// run on its own) stops in the halt dialog with its text. Going on from
// there leaves the form without the action: G_ACTION keeps its request, so
// the list does not count a change that was never written.
bool FormProcedure::act() {
    switch (long_value(dict().G_ACTION)) {
        case 1: e_.files.ADD(f_->file); break;
        case 2: e_.files.PUT(f_->file); break;
        case 3: e_.files.DELETE(f_->file); break;
        default: return false;
    }
    if (succeeded()) return true;
    frame::error_text_operation(e_.rt);
    e_.values.STOP_PROGRAM(frame::kStringTop);
    return false;
}

}  // namespace velmora::app
