/*
 * Answers where an element, the current screen or the current area lies and how large it is, and
 * pushes the figure on the runtime as a long. The four FIELD_ routines differ only in a flag
 * handed to push_position or push_size; both first let target_of turn the argument into one of
 * four targets. An argument that names nothing on the current screen falls back to the area
 * instead of failing.
 */
#include "engine/frame/conversion_matrix.h"
#include "engine/screen/screen_elements.h"
#include "engine/screen/screen_stack.h"

namespace velmora::screen {

namespace e = element;
using frame::Descriptor;
using frame::SymbolId;

namespace {

bool is_screen_field(std::uint8_t k) {
    return k == e::kMenuItem || k == e::kText || k == e::kPicturedField || k == e::kPicturedFieldLong;
}

// What an element argument names on the current screen.
struct Target {
    enum class What { Area, Screen, ScreenField, InputField } what = What::Area;
    Descriptor element;
    FieldRecord* field = nullptr;
};

// Tries the descriptor first and the symbol's value, taken as a field number, last. A result other
// than Area implies that stack.current() is not null, which the callers rely on when they
// dereference it.
Target target_of(frame::Runtime& rt, ScreenStack& stack, SymbolId id) {
    ScreenState* s = stack.current();
    if (s == nullptr || id == frame::kNoSymbol) return {};
    const Descriptor d = rt.resolve(id);
    if (d && d.kind() == e::kHeader) return {Target::What::Screen, d, nullptr};
    if (d && is_screen_field(d.kind()))
        return {Target::What::ScreenField, d, nullptr};
    if (d && e::is_input_field(d.kind())) {
        // Matched by the address of the descriptor bytes, so an input field that has no record on
        // this screen gives Area.
        for (FieldRecord& f : s->fields)
            if (f.element.bytes == d.bytes) return {Target::What::InputField, d, &f};
        return {};
    }
    FieldRecord* f = s->field(stack.field_number(frame::value_as_long(rt, id)));
    if (f == nullptr) return {};
    return {Target::What::InputField, f->element, f};
}

int screen_field_width(ScreenStack& stack, const ScreenState& s, const Descriptor& d) {
    switch (d.kind()) {
        case e::kMenuItem: return d.bytes[e::kItemLength];
        case e::kText: return d.bytes[e::kTextLength];
        default: {
            const std::uint8_t* p =
                stack.picture_of(s, d, d.kind() == e::kPicturedField ? e::kFieldPicture : e::kFieldPictureLong);
            // The first picture byte is its length; without a picture the width is 0.
            return p != nullptr ? p[0] : 0;
        }
    }
}

}  // namespace

void ScreenStack::push_position(SymbolId element, bool row_wanted) {
    const Target t = target_of(rt_, *this, element);
    int v = row_wanted ? text_.area_row() : text_.area_column();
    if (t.what == Target::What::Screen) {
        v = row_wanted ? current()->top : current()->left;
    } else if (t.what != Target::What::Area) {
        const Place p = place_of(*current(), t.element, current_copy(*current(), t.element));
        v = row_wanted ? p.row : p.column;
    }
    rt_.push_long(v);
}

void ScreenStack::push_size(SymbolId element, bool height_wanted) {
    const Target t = target_of(rt_, *this, element);
    int v = height_wanted ? text_.area_height() : text_.area_width();
    switch (t.what) {
        case Target::What::Area: break;
        case Target::What::Screen: {
            const int h = t.element.bytes[e::header::kHeight], w = t.element.bytes[e::header::kWidth];
            // A stored 0 stands for the full screen in that direction: height 0 with width 40
            // pushes kRows or 40.
            v = height_wanted ? (h == 0 ? kRows : h) : (w == 0 ? kColumns : w);
            break;
        }
        case Target::What::ScreenField: v = height_wanted ? 1 : screen_field_width(*this, *current(), t.element); break;
        case Target::What::InputField:
            v = height_wanted ? display_height(*current(), *t.field) : display_width(*current(), *t.field);
            break;
    }
    rt_.push_long(v);
}

void ScreenStack::FIELD_ROW(SymbolId element) { push_position(element, true); }
void ScreenStack::FIELD_COL(SymbolId element) { push_position(element, false); }
void ScreenStack::FIELD_HEIGHT(SymbolId element) { push_size(element, true); }
void ScreenStack::FIELD_WIDTH(SymbolId element) { push_size(element, false); }

}  // namespace velmora::screen
