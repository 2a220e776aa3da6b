// The built-in functions of the value interface.
#include <cstring>
#include <string>

#include "engine/frame/conversion_matrix.h"
#include "engine/frame/date_time.h"
#include "engine/frame/declaration_kinds.h"
#include "engine/frame/operand.h"
#include "engine/frame/packed_decimal.h"
#include "engine/frame/picture_format.h"
#include "engine/frame/runtime.h"
#include "engine/frame/value_interface.h"

namespace velmora::frame {

namespace {

namespace vc = value_class;

bool has_non_blank(std::string_view t) { return t.find_first_not_of(' ') != std::string_view::npos; }

}  // namespace

// Without a width the text is centred within its own length. The result is pushed on the string
// stack.
void ValueInterface::CENTRED_TEXT(SymbolId text, SymbolId width) {
    std::string t = value_as_text(rt_, text);
    std::size_t e = t.size();
    if (width != kNoSymbol) {
        int w = value_as_short(rt_, width);
        if (w > 255) w = 255;
        if (w < 0) w = 0;
        // Cut or padded to the width before the blanks are trimmed, so the core found below can't
        // be longer than e.
        t.resize(static_cast<std::size_t>(w), ' ');
        e = static_cast<std::size_t>(w);
    }
    // An all-blank text has no core to find and is returned as it is.
    if (has_non_blank(t)) {
        const std::size_t b = t.find_first_not_of(' ');
        const std::size_t last = t.find_last_not_of(' ');
        const std::string core = t.substr(b, last - b + 1);
        // An odd blank goes to the left: width 7 and "ab" give (7 - 2 + 1) / 2 = 3 blanks before
        // and 2 after.
        const std::size_t left = (e - core.size() + 1) / 2;
        t.assign(left, ' ');
        t += core;
        t.resize(e, ' ');
    }
    rt_.push_string(t);
}

void ValueInterface::TEXT_LENGTH(SymbolId text) {
    rt_.push_long(static_cast<std::int32_t>(value_as_text(rt_, text).size()));
}

void ValueInterface::SUBSTRING(SymbolId text, SymbolId start, SymbolId length) {
    const std::string t = value_as_text(rt_, text);
    // An omitted start means 1 and an omitted length means one character.
    const std::int32_t from = start == kNoSymbol ? 1 : value_as_long(rt_, start);
    std::int32_t count = length == kNoSymbol ? 1 : value_as_long(rt_, length);
    if (count < 0) count = 0;
    // Position 0 gives an empty text, even when a length would otherwise pad it.
    if (from == 0) {
        rt_.push_string("");
        return;
    }
    const auto n = static_cast<std::int64_t>(t.size());
    // A negative start counts from the end: -2 in "ABCDE" is 5 - 2 + 1 = 4, the "D". Starts before
    // the text are moved to 1.
    std::int64_t s = from < 0 ? n + from + 1 : from;
    if (s < 1) s = 1;
    // n + 1 is the furthest start substr accepts; it leaves nothing available.
    if (s > n + 1) s = n + 1;
    const std::int64_t available = n - s + 1;
    const std::int64_t taken = count < available ? count : available;
    std::string r = t.substr(static_cast<std::size_t>(s - 1), static_cast<std::size_t>(taken));
    // Only an explicit length below 256 is padded: "ABC" from 2 for 5 gives "BC" and three blanks.
    if (length != kNoSymbol && count < 256 && count > taken) r.resize(static_cast<std::size_t>(count), ' ');
    rt_.push_string(r);
}

void ValueInterface::CLIPPED_TEXT(SymbolId text) {
    const std::string t = value_as_text(rt_, text);
    const std::size_t last = t.find_last_not_of(' ');
    // Only trailing blanks go; an all-blank text becomes empty.
    rt_.push_string(std::string_view(t).substr(0, last == std::string::npos ? 0 : last + 1));
}

// Direction 0 clears to zero or blanks, a negative one sets the low end of the class and a
// positive one the high end. All classes but decimals go through assign, which converts the inline
// value to the target.
void ValueInterface::clear_operand(Operand& target, int direction) {
    const int c = target.cls;
    Operand v;
    if (is_decimal_class(c)) {
        std::uint8_t* p = c == vc::kDecimalInline ? target.value.data() : target.data;
        // Decimals are filled in place over their full size; this has to precede the digits, which
        // it would wipe.
        std::memset(p, 0, static_cast<std::size_t>(target.shape.bytes()));
        if (direction != 0) {
            // Nines in all positions give the largest magnitude of the shape, such as 999.99 for 3
            // digits and 2 places.
            for (int k = 0; k < target.shape.digits + target.shape.places; ++k) set_decimal_digit(p, k, 9);
            if (direction < 0) p[0] |= 0x80;
        }
        return;
    }
    if (is_text_class(c)) {
        const char fill = direction < 0 ? '\0' : direction > 0 ? '\xFF' : ' ';
        v = inline_text(std::string(255, fill));
    } else if (is_real_class(c)) {
        // The limits are cut to 14 digits, which keeps them finite.
        v = inline_real(direction < 0 ? -1.7976931348623e+308 : direction > 0 ? 1.7976931348623e+308 : 0.0);
    } else if (is_long_class(c)) {
        // The low end is -2147483647, symmetric to the high end; shorts likewise stop at -32767.
        v = inline_long(direction < 0 ? -2147483647 : direction > 0 ? 2147483647 : 0);
    } else if (is_short_class(c)) {
        v = inline_short(static_cast<std::int16_t>(direction < 0 ? -32767 : direction > 0 ? 32767 : 0));
    } else {
        // Bytes are unsigned, so the low end is the same 0 as a plain clear.
        v = inline_byte(direction > 0 ? 255 : 0);
    }
    assign(rt_, v, target);
}

// A group, record or memory table clears its members one by one; a member
// that is itself a group is passed over (its own members follow it).
void ValueInterface::clear_descriptor(const Descriptor& d, DescriptorTable* data_area, int direction) {
    const std::uint8_t k = d.kind();
    if (k == kind::kGroup || k == 29) {
        // The member count sits at a different place in the two kinds of declaration.
        const std::uint16_t count = get16(d.bytes + (k == kind::kGroup ? 6 : 9));
        for (const Descriptor& m : members(d, count)) {
            if (m.kind() == kind::kGroup || m.kind() == 29) continue;
            Operand op;
            // Each member gets its own operand, so it is cleared by its own class instead of with
            // one fill for the whole group.
            build_descriptor_operand(rt_, m, *data_area, Access::Write, op);
            clear_operand(op, direction);
        }
        return;
    }
    if (k == kind::kMemoryTable) {
        // The table's record buffer is the group that follows the declaration.
        const auto next = members(d, 1);
        // One level of recursion clears the buffer's members; if no group follows, nothing is
        // cleared.
        if (!next.empty() && next[0].kind() == kind::kGroup) clear_descriptor(next[0], data_area, direction);
        return;
    }
    Operand op;
    build_descriptor_operand(rt_, d, *data_area, Access::Write, op);
    clear_operand(op, direction);
}

void ValueInterface::CLEAR_VALUE(SymbolId variable, SymbolId direction) {
    int dir = 0;
    if (direction != kNoSymbol) {
        const std::int16_t v = value_as_short(rt_, direction);
        // Only the sign of the direction counts: -5 acts as -1.
        dir = v < 0 ? -1 : v > 0 ? 1 : 0;
    }
    Operand target;
    build_operand(rt_, variable, Access::Write, target);
    if (target.descriptor) {
        const std::uint8_t k = target.descriptor.kind();
        // These have no single value to assign, so their members are cleared through the
        // descriptor instead.
        if (k == kind::kGroup || k == 29 || k == kind::kMemoryTable) {
            clear_descriptor(target.descriptor, target.data_area, dir);
            return;
        }
    }
    clear_operand(target, dir);
}

// Strips the picture's formatting from a text. With no picture given, record stays null and is
// handed on like that.
void ValueInterface::UNFORMAT(SymbolId value, SymbolId picture) {
    const std::string text = value_as_text(rt_, value);
    const std::uint8_t* record = nullptr;
    if (picture != kNoSymbol) {
        Descriptor p = rt_.resolve(picture);
        if (p && p.kind() == kind::kPicture) {
            // The picture data starts after the first byte of the declaration.
            record = p.bytes + 1;
        } else {
            // A pictured variable or field stands for its own picture.
            Operand op;
            build_operand(rt_, picture, Access::Read, op);
            record = op.picture;
        }
    }
    // The current year goes along as context for reading the text.
    rt_.push_string(deformat_picture(record, text, rt_.national, rt_.platform.clock.now().year));
}

void ValueInterface::TODAYS_DATE() {
    // The day comes from the platform clock, the one UNFORMAT takes its year from.
    rt_.push_long(todays_date(rt_.platform.clock.now()));
}

}  // namespace velmora::frame
