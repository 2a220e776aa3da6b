/*
 * Carries an input field's value between the program's variable and the FieldValue held in its
 * record, and turns that value into the text on the screen. load_value decides whether the value
 * is text or a number and fills it; store_value converts it back into the variable. show_field
 * draws from the held value alone, so a variable changed afterwards appears only after another
 * load_value.
 */
#include <algorithm>

#include "engine/frame/conversion_matrix.h"
#include "engine/frame/picture_record.h"
#include "engine/screen/screen_elements.h"
#include "engine/screen/screen_stack.h"

namespace velmora::screen {

namespace e = element;
using frame::SymbolId;

namespace {

bool takes_picture(std::uint8_t k) { return k == e::kEntryField || k == e::kMenuField || k == e::kPauseField; }

}  // namespace

std::string format_number(frame::Runtime& rt, const std::uint8_t* picture, double value) {
    frame::Operand source = frame::inline_real(value);
    return format_through(rt, picture, source);
}

std::string format_through(frame::Runtime& rt, const std::uint8_t* picture, frame::Operand& source) {
    frame::Operand target;
    target.cls = frame::value_class::kPictured;
    target.picture = picture;
    target.length = picture[0];
    std::string cells(picture[0], ' ');
    // assign writes into the string's own buffer, so cells must already have its full length and
    // must not be resized before the call.
    target.data = reinterpret_cast<std::uint8_t*>(cells.data());
    frame::assign(rt, source, target);
    return cells;
}

FieldValue& ScreenStack::value_of(FieldRecord& field, int copy) {
    if (field.values.empty()) field.values.resize(1);
    // Copies count from 1 and are forced into range: with 3 values, copy 0 gives the first and
    // copy 9 the third.
    const auto i = static_cast<std::size_t>(std::clamp(copy, 1, static_cast<int>(field.values.size())) - 1);
    return field.values[i];
}

void ScreenStack::load_value(ScreenState& s, FieldRecord& field, int copy) {
    FieldValue& v = value_of(field, copy);
    const std::uint8_t* picture = takes_picture(field.kind()) ? picture_of(s, field.element, e::input::kPicture) : nullptr;
    // Only a picture of a non-string type makes the value a number; a field without a picture
    // holds text.
    const bool number = picture != nullptr && frame::PictureRecord(picture).type() != frame::picture::kTypeString;
    v.is_text = !number;
    // Reset before the variable is looked for, so a field without one ends up with empty text or
    // 0.
    v.text.clear();
    v.number = 0;
    const SymbolId use = id_at(field.element.bytes, e::input::kUseVariable);
    if (use == frame::kNoSymbol) return;
    frame::Operand op = operand_in(s, use, frame::Access::Read);
    if (number) {
        v.number = frame::as_real(rt_, op);
        return;
    }
    const bool text_source = frame::is_text_class(op.cls);
    v.text = frame::as_text(rt_, op);
    // The text takes the length of its variable, at most 255: Ann from a 20-character variable
    // gets 17 blanks behind it. Values of other classes are padded or cut to the picture.
    if (text_source) v.text.resize(std::min<std::size_t>(op.length, 255), ' ');
    else if (picture != nullptr) v.text.resize(picture[0], ' ');
}

void ScreenStack::store_value(ScreenState& s, FieldRecord& field, int copy) {
    const SymbolId use = id_at(field.element.bytes, e::input::kUseVariable);
    if (use == frame::kNoSymbol) return;
    const FieldValue& v = value_of(field, copy);
    frame::Operand source = v.is_text ? frame::inline_text(v.text) : frame::inline_real(v.number);
    frame::Operand target = operand_in(s, use, frame::Access::Write);
    frame::assign(rt_, source, target);
}

int ScreenStack::display_width(const ScreenState& s, const FieldRecord& field) {
    const std::uint8_t* b = field.element.bytes;
    if (field.kind() == e::kPointField) return b[e::kBarWidth];
    const FieldValue* v = field.values.empty() ? nullptr : &field.values.front();
    const int value_length = v != nullptr && v->is_text ? static_cast<int>(v->text.size()) : 0;
    const std::uint8_t* picture = takes_picture(field.kind()) ? picture_of(s, field.element, e::input::kPicture) : nullptr;
    if (picture == nullptr) return value_length;
    // A string field is no wider than its value: a picture of 30 over a 20-character value shows
    // 20. The first copy's length serves for all copies.
    if (frame::PictureRecord(picture).type() == frame::picture::kTypeString &&
        id_at(b, e::input::kUseVariable) != frame::kNoSymbol)
        return std::min<int>(picture[0], value_length);
    return picture[0];
}

int ScreenStack::display_height(const ScreenState&, const FieldRecord& field) {
    if (field.kind() == e::kPointField || field.kind() == e::kMultiRowField) return field.element.bytes[e::kBarHeight];
    return 1;
}

std::string ScreenStack::shown_text(ScreenState& s, FieldRecord& field, int copy) {
    const FieldValue& v = value_of(field, copy);
    const int width = display_width(s, field);
    if (!v.is_text) {
        const std::uint8_t* picture = picture_of(s, field.element, e::input::kPicture);
        if (picture != nullptr) return format_number(rt_, picture, v.number);
    }
    // Cut or padded to the exact width, so a shorter value also blanks what a longer one left.
    std::string t = v.text.substr(0, static_cast<std::size_t>(std::max(0, width)));
    t.resize(static_cast<std::size_t>(std::max(0, width)), ' ');
    return t;
}

void ScreenStack::show_field(ScreenState& s, FieldRecord& field, int copy) {
    const std::string t = shown_text(s, field, copy);
    const Place p = place_of(s, field.element, copy);
    text_.write_text(p.row, p.column, t, 0, 0);
}

}  // namespace velmora::screen
