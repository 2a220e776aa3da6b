#include "app/templates/form_procedure.h"

#include "app/templates/form_fields.h"
#include "engine/frame/conversion_matrix.h"

namespace velmora::app {

namespace {
constexpr const char* kAdded = "Record will be Added";
constexpr const char* kChanged = "Record will be Changed";
constexpr const char* kDelete = "Press Enter to Delete";
constexpr std::size_t kMessageWidth = 30;

// "Record will be Added" has 20 characters and gets (30 - 20) / 2 = 5 blanks in front. The size
// test keeps the unsigned subtraction from wrapping; a longer text is cut to its first 30
// characters.
std::string centred(const std::string& t) {
    const std::size_t left = t.size() < kMessageWidth ? (kMessageWidth - t.size()) / 2 : 0;
    return (std::string(left, ' ') + t).substr(0, kMessageWidth);
}
}  // namespace

FormProcedure::FormProcedure(AppContext& app, FormSection section)
    : Procedure(app, section.name), s_(std::move(section)) {}

void FormProcedure::declare_locals(frame::TableBuilder& local) {
    f_ = &dict().file(s_.file);
    for (int n : {1, 30}) number(static_cast<std::int16_t>(n));
    for (const char* t : {kAdded, kChanged, kDelete}) text(t);
    for (const auto& note : s_.notes) notes_[note.field] = text(centred(note.text));
    declare_window(local);
    declare_key_check();
    for (std::size_t i = 0; i < s_.entries.size(); ++i)
        if (!s_.entries[i].items.empty()) number(static_cast<std::int16_t>(entry_field(i)));
    number(static_cast<std::int16_t>(action_field_));
    number(static_cast<std::int16_t>(pause_field_));
}

// Every picture and help topic the fields name is declared before the
// header, since the screen's elements follow each other in the table.
void FormProcedure::declare_window(frame::TableBuilder& local) {
    Pictures pictures(local);
    const std::uint8_t colour = s_.window.layout.look.colour;
    std::vector<screen::FieldSpec> entry_fields;
    for (const auto& e : s_.entries) {
        const FormFields fields(*f_, pictures, e.colour != 0 ? e.colour : colour);
        screen::FieldSpec field = fields(e.field, e.picture);
        if (!e.help.empty()) field.help = text(e.help);
        entry_fields.push_back(field);
    }
    const FormFields fields(*f_, pictures, colour);
    const screen::FieldSpec none = fields.none();

    screen::ScreenBuilder b(local);
    header_ = open_window(b, s_.window);
    if (s_.title.given()) draw_title(b, s_.title);
    message_ = b.field(s_.message.row, s_.message.column, static_cast<int>(kMessageWidth), s_.window.layout.look);
    if (s_.draw) s_.draw(b);
    b.hidden();
    for (std::size_t i = 0; i < s_.entries.size(); ++i) {
        const FormEntry& e = s_.entries[i];
        if (e.items.empty()) {
            b.entry(e.at.row, e.at.column, entry_fields[i]);
            continue;
        }
        b.menu(e.at.row, e.at.column, static_cast<std::uint16_t>(e.items.size()), entry_fields[i]);
        screen::FieldSpec item = none;
        item.look.colour = entry_fields[i].look.colour;
        for (const auto& [label, column] : e.items) b.menu_item(e.at.row, column, label, item);
    }
    b.hidden();
    action_field_ = b.fields();
    screen::FieldSpec pause = none;
    if (s_.pause_look) pause.look = *s_.pause_look;
    b.pause(s_.pause.row, s_.pause.column, pause);
    pause_field_ = b.fields();
    b.end();
}

void FormProcedure::body() {
    auto& v = e_.values;
    const SymbolId action = dict().G_ACTION;
    const SymbolId message = dict().G_MESSAGE;
    open_screen(header_);
    hide_cursor();
    display_fields();
    const auto before_pass = [&] {
        v.CENTRED_TEXT(message, number(30));
        v.POP_STRING(message);
        const std::int32_t current = current_field();
        const bool passing_through = current > 1 && last_key() == 0 && field_position() > current;
        if (passing_through) return;
        const auto note = notes_.find(field_position());
        v.ASSIGN(note != notes_.end() ? note->second : message, message_);
    };
    accept_loop(before_pass, [&](std::int32_t field, std::int32_t key) {
        set_message();
        if (field == 1) {
            if (key == key::kEsc) return false;
            if (long_value(action) == 3) select_field(number(static_cast<std::int16_t>(pause_field_)));
        } else if (field == action_field_) {
            if (!key_given()) {
                refuse_without_key();
                return true;
            }
            if (act()) v.ASSIGN_LITERAL(0, action);
            return false;
        } else if (field == pause_field_) {
            if (key == key::kEnter || key == key::kCtrlEnter)
                select_field(number(static_cast<std::int16_t>(action_field_)));
            else
                e_.screen.text.SOUND_TONE(frame::kNoSymbol, frame::kNoSymbol);
        } else if (const FormEntry* entry = entry_of(field); entry != nullptr && !entry->items.empty()) {
            // The item chosen shows at the menu's place, as the form's fields show it.
            const SymbolId n = number(static_cast<std::int16_t>(field));
            e_.screen.screens.DISPLAY_FIELDS(n, n);
        }
        return true;
    });
}

// The key fields a new or changed record must fill one of: the record's
// key entry names it, and a record with every key field blank or zero has
// none, so no list could show it again. The message names them, shortened
// to the first word of each where the whole names do not fit the line.
void FormProcedure::declare_key_check() {
    if (f_->declaration == nullptr || f_->declaration->keys.empty()) return;
    std::vector<std::string> names, words;
    for (const auto& c : f_->declaration->keys.front().components) {
        const auto& field = f_->declaration->fields.at(c.field_number - 1u);
        key_fields_.push_back({f_->fields.at(c.field_number - 1u), field.type == files::field_type::kString});
        std::string name = field.name.substr(field.name.find(':') + 1);
        for (char& ch : name)
            if (ch == '_') ch = ' ';
        words.push_back(name.substr(0, name.find(' ')));
        names.push_back(std::move(name));
        for (std::size_t i = 0; i < s_.entries.size() && first_key_entry_ == 0; ++i)
            if (s_.entries[i].field == field.name) first_key_entry_ = entry_field(i);
    }
    const auto listed = [](const std::vector<std::string>& parts) {
        std::string t = "Fill in ";
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i > 0) t += i + 1 == parts.size() ? " or " : ", ";
            t += parts[i];
        }
        return t;
    };
    std::string message = listed(names);
    if (message.size() > kMessageWidth) message = listed(words);
    fill_in_ = text(message.substr(0, kMessageWidth));
    if (first_key_entry_ != 0) number(static_cast<std::int16_t>(first_key_entry_));
}

bool FormProcedure::key_given() {
    const std::int32_t action = long_value(dict().G_ACTION);
    if (key_fields_.empty() || (action != 1 && action != 2)) return true;
    for (const KeyField& k : key_fields_) {
        if (k.text ? text_value(k.field).find_first_not_of(' ') != std::string::npos
                   : frame::value_as_real(e_.rt, k.field) != 0)
            return true;
    }
    return false;
}

// A beep, the message, and the cursor to the first key field (out of a
// pass through the form first, which naming the field just completed ends).
void FormProcedure::refuse_without_key() {
    e_.screen.text.SOUND_TONE(frame::kNoSymbol, frame::kNoSymbol);
    e_.values.ASSIGN(fill_in_, dict().G_MESSAGE);
    select_field(number(static_cast<std::int16_t>(action_field_)));
    if (first_key_entry_ != 0) select_field(number(static_cast<std::int16_t>(first_key_entry_)));
}

// Field 1 is hidden; the entries follow it in their order.
int FormProcedure::entry_field(std::size_t index) const { return static_cast<int>(index) + 2; }

const FormEntry* FormProcedure::entry_of(std::int32_t field) const {
    const std::int32_t index = field - 2;
    if (index < 0 || index >= static_cast<std::int32_t>(s_.entries.size())) return nullptr;
    return &s_.entries[static_cast<std::size_t>(index)];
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
