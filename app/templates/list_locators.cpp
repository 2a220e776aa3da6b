/*
 * Moves the list's bar to a record as the user types, either by key order or by scanning for
 * matching digits. TypedLocator::key() edits the shared text and its count, redraws the text and
 * calls the subclass's store(). Once no more typing waits, find() leaves the file at the wanted
 * record and position() puts the bar there. declare() has to run before declare_screen(), which
 * uses the picture it creates.
 */
#include <string>

#include "app/templates/list_parts.h"
#include "engine/screen/key_codes.h"

namespace velmora::app {

namespace {

bool typing(std::int32_t key) { return (key >= 32 && key <= 254) || key == screen::key::kBackspace; }

std::string digits_of(const std::string& text) {
    std::string d;
    for (char c : text)
        if (c >= '0' && c <= '9') d += c;
    return d;
}

}  // namespace

void TypedLocator::declare(frame::TableBuilder& local, Pictures& pictures, const ListParts& parts) {
    e_ = &parts.e;
    // The hooks are still called after this returns, so the locator keeps its own copy. The engine
    // and file that the copy refers to must outlive it.
    parts_copy_ = std::make_unique<ListParts>(parts);
    parts_ = parts_copy_.get();
    const auto width = static_cast<std::uint8_t>(length_);
    text_ = local.string_variable(local.data(std::vector<std::uint8_t>(width, ' ')), width);
    typed_ = local.long_variable(local.data(4));
    key_ = local.long_variable(local.data(4));
    column_ = local.long_variable(local.data(4));
    picture_ = pictures("text " + std::to_string(length_));
    row_ = parts.number(static_cast<std::int16_t>(at_.row));
    length_id_ = parts.number(static_cast<std::int16_t>(length_));
    for (int n : {0, 1}) parts.number(static_cast<std::int16_t>(n));
}

void TypedLocator::declare_screen(screen::ScreenBuilder& s) { shown_ = s.pictured(at_.row, at_.column, picture_, look_); }

void TypedLocator::entered(bool backwards) {
    auto& v = e_->values;
    if (backwards) {
        v.CLEAR_VALUE(text_);
        v.ASSIGN(text_, shown_);
        e_->screen.text.PLACE_CURSOR(frame::kNoSymbol, frame::kNoSymbol);
        return;
    }
    // Only the count is reset. The old text stays visible until the next character, which is
    // joined to the first typed_ characters, here none.
    v.ASSIGN_LITERAL(0, typed_);
    place_cursor();
}

void TypedLocator::place_cursor() {
    auto& v = e_->values;
    // With the text at column 10 and three characters typed, the cursor goes to column 13.
    v.PUSH_LONG(typed_);
    v.ADD_LITERAL_TO_TOP(static_cast<std::int16_t>(at_.column));
    v.POP_LONG(column_);
    e_->screen.text.PLACE_CURSOR(row_, column_);
}

void TypedLocator::show() {
    e_->values.ASSIGN(text_, shown_);
    place_cursor();
}

bool TypedLocator::key(std::int32_t key, const std::function<void()>& position) {
    auto& v = e_->values;
    const auto typed = [&] {
        v.PUSH_LONG(typed_);
        return e_->rt.pop_long();
    };
    if (!typing(key)) {
        v.ASSIGN_LITERAL(0, typed_);
        v.CLEAR_VALUE(text_);
        show();
        return false;
    }
    if (key == screen::key::kBackspace) {
        if (typed() > 0) {
            v.DECREMENT(typed_);
            v.SUBSTRING(text_, parts_->number(1), typed_);
            v.POP_STRING(text_);
        }
    } else if (typed() < length_) {
        // Cuts the text to its typed part first, since text_ starts out filled with blanks: AB and
        // then C gives ABC and a count of 3.
        v.SUBSTRING(text_, parts_->number(1), typed_);
        v.ASSIGN_LITERAL(static_cast<std::int16_t>(key), key_);
        e_->keyboard.CHARACTER_OF(key_);
        v.CONCATENATE_PAIR();
        v.POP_STRING(text_);
        v.INCREMENT(typed_);
    }
    show();
    store();
    // More typing waits: the list is placed once it has arrived.
    e_->keyboard.KEY_WAITING();
    if (typing(e_->rt.pop_long())) return true;
    // An emptied text or a failed find() leaves the bar where it is.
    if (typed() > 0 && find()) position();
    return true;
}

void KeyLocator::store() {
    e_->values.CLIPPED_TEXT(text_);
    e_->values.POP_STRING(parts_->file.field(field_));
}

bool KeyLocator::find() {
    store();
    const FileSymbols& f = parts_->file;
    e_->files.SET(f.key, f.key);
    if (e_->files.NEXT(f.file) != 0) {
        // Nothing lies at or after the typed text, so the key is read backwards from its end.
        e_->files.SET(f.key);
        e_->files.PREVIOUS(f.file);
    }
    return true;
}

bool DigitsLocator::matches() {
    e_->values.PUSH_STRING(parts_->file.field(field_));
    return digits_of(e_->rt.pop_string()).starts_with(digits_);
}

bool DigitsLocator::find() {
    e_->values.PUSH_STRING(text_);
    digits_ = digits_of(e_->rt.pop_string());
    // An empty prefix would match every record.
    if (digits_.empty()) return false;
    const FileSymbols& f = parts_->file;
    const auto pointer = [&] {
        e_->files.POINTER(f.file);
        return e_->rt.pop_long();
    };
    // The highlighted entry is tested first, so a bar already on a match stays there.
    parts_->set_at_highlighted();
    if (e_->files.NEXT(f.file) != 0) return false;
    const std::int32_t start = pointer();
    do {
        e_->rt.break_poll();
        if (matches()) return true;
    } while (e_->files.NEXT(f.file) == 0);
    e_->files.SET(f.key);
    // The second pass stops at the entry where the first began, so the scan does not circle
    // endlessly.
    while (e_->files.NEXT(f.file) == 0 && pointer() != start) {
        e_->rt.break_poll();
        if (matches()) return true;
    }
    return false;
}

}  // namespace velmora::app
