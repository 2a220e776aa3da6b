/*
 * Closes screens, works out where their elements stand, and reads and writes screen fields
 * directly in the text cells. The top of the stack is the current screen; closing it puts back the
 * cells it covered, then the colour and help text of the screen below. Symbol ids found in
 * elements belong to the screen's module, so operand_in looks them up with that module's tables
 * pushed. For a repeated field, the group's index variable picks the copy in current_copy, and
 * place_of turns that copy into a cell.
 */
#include "engine/screen/screen_stack.h"

#include <algorithm>

#include "engine/frame/conversion_matrix.h"
#include "engine/frame/declaration_kinds.h"
#include "engine/screen/screen_elements.h"

namespace velmora::screen {

namespace e = element;
using frame::Descriptor;
using frame::SymbolId;

namespace {

// Symbol ids of a screen's elements resolve in the module that opened it.
class InModule {
public:
    InModule(frame::Runtime& rt, frame::DescriptorTable* table) : rt_(rt), pushed_(table != nullptr) {
        if (pushed_) rt_.push_tables(*table);
    }
    ~InModule() {
        if (pushed_) rt_.pop_tables();
    }
    // A copy would pop the tables a second time.
    InModule(const InModule&) = delete;
    InModule& operator=(const InModule&) = delete;

private:
    frame::Runtime& rt_;
    bool pushed_;
};

}  // namespace

ScreenStack::ScreenStack(frame::Runtime& rt, TextScreen& text, FieldKinds& kinds)
    : rt_(rt), text_(text), kinds_(kinds) {}

ScreenStack::~ScreenStack() {
    // The window handles are plain numbers that free nothing themselves, so the blocks are
    // released here, without redrawing.
    for (auto& s : stack_)
        if (s->background) rt_.movable.free(s->background.block);
    for (const KeptWindow& k : kept_) rt_.movable.free(k.under.block);
}

// --- closing

void ScreenStack::close(bool restore) {
    // The screen leaves the stack before anything is restored, so current() in put_back_below
    // already means the screen underneath.
    std::unique_ptr<ScreenState> s = std::move(stack_.back());
    stack_.pop_back();
    if (s->background) {
        if (restore) text_.restore_window(s->background);
        else rt_.movable.free(s->background.block);
    }
    if (restore) put_back_below();
    // With no screen below, put_back_below leaves current_colour alone, so the blanks take the
    // colour last in force.
    if (restore && stack_.empty() && s->full_screen) text_.blank_area(1, 1, kRows, kColumns, current_colour);
}

void ScreenStack::make_help_current(const ScreenState& s, SymbolId topic) {
    if (help_topic_ == nullptr) return;
    // Clearing first means that kNoSymbol leaves an empty topic, not the previous one.
    help_topic_->clear();
    if (topic == frame::kNoSymbol) return;
    frame::Operand op = operand_in(s, topic, frame::Access::Read);
    *help_topic_ = frame::as_text(rt_, op);
}

void ScreenStack::put_back_below() {
    ScreenState* below = current();
    if (below == nullptr) {
        if (help_topic_ != nullptr) help_topic_->clear();
        return;
    }
    current_colour = below->colour;
    make_help_current(*below, below->field_help != frame::kNoSymbol ? below->field_help : below->screen_help);
    // 0xFF marks a screen without a border of its own, and a border set by the program is left
    // standing.
    if (below->border != 0xFF && !text_.program_border) text_.set_border(below->border);
}

void ScreenStack::close_top() {
    if (!stack_.empty()) close(true);
}

// Stops at the first screen another module opened, so a screen of this module lying beneath that
// one stays open.
void ScreenStack::close_screens_of(const frame::DescriptorTable& module_table) {
    while (!stack_.empty() && stack_.back()->opener == &module_table) close(true);
    forget_kept(module_table);
}

// --- resolving in the screen's module

frame::Operand ScreenStack::operand_in(const ScreenState& s, SymbolId id, frame::Access access) {
    // The tables stay pushed for the lookup only; callers use the operand after they have been
    // popped.
    InModule in(rt_, s.module);
    return frame::operand(rt_, id, access);
}

std::int32_t ScreenStack::long_in(const ScreenState& s, SymbolId id) {
    frame::Operand op = operand_in(s, id, frame::Access::Read);
    return frame::as_long(rt_, op);
}

void ScreenStack::set_long_in(const ScreenState& s, SymbolId id, std::int32_t v) {
    frame::Operand source = frame::inline_long(v);
    frame::Operand target = operand_in(s, id, frame::Access::Write);
    frame::assign(rt_, source, target);
}

// --- elements

Descriptor ScreenStack::group_of(const ScreenState& s, const Descriptor& element) {
    // Groups and headers are never members of a group, so they count as a single copy at their own
    // position.
    if (element.kind() == e::kRepeatGroup || element.kind() == e::kHeader) return {};
    const SymbolId g = id_at(element.bytes, e::kGroup);
    if (g == frame::kNoSymbol || s.module == nullptr) return {};
    Descriptor d = frame::resolve_in(rt_, *s.module, g);
    return d && d.kind() == e::kRepeatGroup ? d : Descriptor{};
}

int ScreenStack::copies_of(const ScreenState& s, const Descriptor& element) {
    const Descriptor g = group_of(s, element);
    if (!g) return 1;
    // A group of 3 rows and 4 columns has 12 copies; a zero in either still gives one.
    return std::max(1, g.bytes[e::group::kRows] * g.bytes[e::group::kColumns]);
}

int ScreenStack::current_copy(const ScreenState& s, const Descriptor& element) {
    const Descriptor g = group_of(s, element);
    if (!g) return 1;
    const SymbolId index = id_at(g.bytes, e::group::kIndex);
    if (index == frame::kNoSymbol) return 1;
    const std::int32_t n = long_in(s, index);
    return n >= 1 && n <= copies_of(s, element) ? n : 1;
}

Place ScreenStack::place_of(const ScreenState& s, const Descriptor& element, int copy) {
    // Both positions are 1-based, hence the -1: row 3 in a window whose top is 5 lands on screen
    // row 7.
    Place p{s.top + element.bytes[e::kRow] - 1, s.left + element.bytes[e::kColumn] - 1};
    const Descriptor g = group_of(s, element);
    if (g && copy > 1) {
        // Copies run down a column before moving right. With 3 rows, copy 5 gives 4 % 3 = 1 row
        // step and 4 / 3 = 1 column step. The minimum of 1 also prevents a division by zero.
        const int rows = std::max<int>(1, g.bytes[e::group::kRows]);
        p.row += g.bytes[e::group::kRowStep] * ((copy - 1) % rows);
        p.column += g.bytes[e::group::kColumnStep] * ((copy - 1) / rows);
    }
    return p;
}

const std::uint8_t* ScreenStack::picture_of(const ScreenState& s, const Descriptor& element, int at) {
    const SymbolId id = id_at(element.bytes, at);
    if (id == frame::kNoSymbol || s.module == nullptr) return nullptr;
    const Descriptor p = frame::resolve_in(rt_, *s.module, id);
    return p && p.kind() == frame::kind::kPicture ? p.bytes + 1 : nullptr;
}

// --- the field-number rule

int ScreenStack::field_number(int n) {
    const ScreenState* s = current();
    if (s == nullptr) return 0;
    if (n > 0) return n;
    if (n == 0) return s->selected;
    // With field 5 selected, kPreviousField is -16385 and gives 5 - 16385 + 16384 = 4. The result
    // is not checked against the field count; ScreenState::field returns nullptr for a number
    // outside it.
    return s->selected + n - relative_field(0);
}

int ScreenStack::field_number_of(SymbolId id) {
    if (current() == nullptr) return 0;
    return field_number(id == frame::kNoSymbol ? 0 : long_in(*current(), id));
}

std::optional<std::pair<int, int>> ScreenStack::field_range(SymbolId first, SymbolId last) {
    if (current() == nullptr) return std::nullopt;
    const std::optional<std::int32_t> a = argument(first);
    const std::optional<std::int32_t> b = argument(last);
    int from = a ? field_number(*a) : 1;
    // Only a first number means that single field, only a last one means 1 up to it, and neither
    // means 1 to 30000. Reversed ends are swapped, so 5 and 2 become 2 to 5.
    int to = b ? field_number(*b) : (a ? from : 30000);
    if (from > to) std::swap(from, to);
    return std::pair{from, to};
}

std::optional<std::int32_t> ScreenStack::argument(SymbolId id) {
    if (id == frame::kNoSymbol) return std::nullopt;
    // Unlike long_in, this pushes no module tables: the id is read with those the runtime already
    // has in force.
    return frame::value_as_long(rt_, id);
}

// --- screen fields as values

bool ScreenStack::field_live(const Descriptor& field) {
    const ScreenState* s = current();
    return s != nullptr && s->holds(field);
}

std::string ScreenStack::read_field(const Descriptor& field, std::size_t width) {
    // Needs an open screen, which field_live confirms; current() is dereferenced unchecked. The
    // text comes from the cells, not from the field's value store.
    ScreenState& s = *current();
    const Place p = place_of(s, field, current_copy(s, field));
    std::string t(width, ' ');
    text_.read_characters(p.row, p.column, static_cast<int>(width), reinterpret_cast<std::uint8_t*>(t.data()));
    return t;
}

void ScreenStack::write_field(const Descriptor& field, std::string_view text) {
    ScreenState& s = *current();
    const Place p = place_of(s, field, current_copy(s, field));
    const std::uint8_t colour = text_.override_active() ? text_.override_attribute() : field.bytes[e::kComputedColour];
    // Zero characters in the text leave their cells as they were.
    text_.write_text(p.row, p.column, text, colour, mode::kAttribute | mode::kZeroSkips);
}

}  // namespace velmora::screen
