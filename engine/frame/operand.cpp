/*
 * Turns a symbol id, a passed reference or a descriptor into an operand: a value class with its
 * length, picture and data address. The build functions first deal with stack tops and follow
 * reference parameters, and declared objects then end in describe(), which checks the access
 * against the kind table before it decodes the entry. An operand keeps the descriptor's table
 * apart from the data area, since a reference may name a declaration in one table and its data in
 * another. The inline and stack constructors at the end make operands that need no declaration.
 */
#include "engine/frame/operand.h"

#include <cstring>

#include "engine/frame/declaration_kinds.h"
#include "engine/frame/picture_builder.h"
#include "engine/frame/runtime.h"

namespace velmora::frame {

namespace {

namespace vc = value_class;

constexpr std::uint16_t R = kind_bits::kReadable;
constexpr std::uint16_t W = kind_bits::kWritable;

// Base types: 1 string with a word length, 2 byte, 3 short, 4 long, 5 real,
// 6 decimal, 7 string with a byte length, 8 pictured, 0 reference.
constexpr std::array<std::uint16_t, 57> kKindWords = [] {
    // Kinds not set below stay 0, without a readable or writable bit, so describe() refuses them
    // for every access.
    std::array<std::uint16_t, 57> t{};
    t[10] = R | W | 1;
    t[11] = R | W | 1;
    t[12] = R | W | 8;
    t[56] = R | W | 8;
    t[13] = R | 2;
    t[14] = R | 3;
    t[15] = R | 4;
    t[16] = R | 5;
    t[17] = R | 5;
    t[18] = R | 7;
    t[19] = R | 8;
    t[20] = R | W | 0;
    const std::uint16_t variables[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // A plain kind and its dimensioned form lie 8 apart and share a base type: for i = 6, kinds 27
    // and 35 both become type 7.
    for (int i = 0; i < 8; ++i) {
        t[21 + i] = static_cast<std::uint16_t>(R | W | variables[i]);
        t[29 + i] = static_cast<std::uint16_t>(R | W | variables[i]);
    }
    t[41] = R | W | 1;
    t[43] = R | W | 1;
    t[45] = R | W | 1;
    t[46] = R | W | 2;
    t[47] = R | W | 7;
    t[48] = R | W | 8;
    return t;
}();

// Declared as not returning, so callers carry on without a check of their own; this holds only
// because fatal() does not come back.
[[noreturn]] void not_a_value(Runtime& rt, Access access) {
    rt.fatal(access == Access::Read ? error::kNotReadable : error::kNotWritable, "");
}

bool allowed(std::uint8_t k, Access access) {
    const std::uint16_t w = kind_word(k);
    switch (access) {
        case Access::Read: return (w & R) != 0;
        case Access::Write: return (w & W) != 0;
        case Access::ReadWrite: return (w & R) && (w & W);
    }
    return false;
}

void set_picture(Runtime& rt, Operand& op, DescriptorTable& module_table, SymbolId picture_id, Access access,
                 std::uint8_t plain_class) {
    // The picture id belongs to the module that declared the value, so it is looked up in that
    // module's table and not in the one now running.
    Descriptor p = resolve_in(rt, module_table, picture_id);
    if (!p || p.kind() != kind::kPicture) not_a_value(rt, access);
    op.picture = p.bytes + 1;
    // The picture's first byte is its length and also becomes the value's length. It stays in
    // force when a string picture is dropped below.
    op.length = op.picture[0];
    // A pictured value whose picture is a string picture is a plain text.
    if ((op.picture[1] & 0x07) == picture::kTypeString) {
        op.cls = plain_class;
        op.picture = nullptr;
    }
}

// The descriptor's kind bits, then the value's class, shape, picture and data address.
void describe(Runtime& rt, Operand& op, Access access) {
    // Expects op.descriptor and op.data_area to be set already. The picture lookup uses the
    // descriptor's own table, while data offsets count from the data area.
    const Descriptor& d = op.descriptor;
    const std::uint8_t* b = d.bytes;
    const std::uint8_t k = b[0];
    if (!allowed(k, access)) not_a_value(rt, access);
    DescriptorTable& module_table = *d.table;
    auto data_at = [&](int at) { return op.data_area->data_at(get_offset24(b + at)); };
    switch (k) {
        case kind::kScreenTextField:
        case kind::kScreenTextFieldShort:
            op.cls = vc::kScreenField;
            op.length = k == kind::kScreenTextField ? b[19] : b[9];
            // The attribute goes into the high byte and leaves the low byte zero: 0x1F becomes
            // 0x1F00.
            op.attribute = static_cast<std::uint16_t>(b[4] << 8);
            op.row = b[5];
            op.column = b[6];
            return;
        case kind::kScreenPicturedField:
        case kind::kScreenPicturedFieldLong:
            op.cls = vc::kPicturedField;
            op.attribute = static_cast<std::uint16_t>(b[4] << 8);
            op.row = b[5];
            op.column = b[6];
            set_picture(rt, op, module_table, static_cast<SymbolId>(get16(b + (k == kind::kScreenPicturedField ? 9 : 13))),
                        access, vc::kScreenField);
            return;
        // A constant's value lies inside its own entry, so the data pointer leads into the
        // descriptor bytes. The const_cast depends on the kind table: constants have no writable
        // bit, so only Access::Read gets this far, and giving them one would let writes alter the
        // declarations.
        case kind::kByteConstant: op.cls = vc::kByte; op.length = 1; op.data = const_cast<std::uint8_t*>(b + 1); return;
        case kind::kShortConstant: op.cls = vc::kShort; op.length = 2; op.data = const_cast<std::uint8_t*>(b + 1); return;
        case kind::kLongConstant: op.cls = vc::kLong; op.length = 4; op.data = const_cast<std::uint8_t*>(b + 1); return;
        case kind::kRealConstant:
        case kind::kRealConstant2: op.cls = vc::kReal; op.length = 8; op.data = const_cast<std::uint8_t*>(b + 1); return;
        case kind::kStringConstant:
            op.cls = vc::kString;
            op.length = b[1];
            op.data = const_cast<std::uint8_t*>(b + 2);
            return;
        case kind::kPicture:
            op.cls = vc::kPictured;
            op.picture = b + 1;
            op.length = b[1];
            op.data = const_cast<std::uint8_t*>(b + 1);
            // The picture itself used as a value: the text starts at the length byte, and a string
            // picture is treated as a plain string.
            if ((b[2] & 0x07) == picture::kTypeString) {
                op.cls = vc::kString;
                op.picture = nullptr;
            }
            return;
        default: break;
    }
    // Variables and their dimensioned forms: the data offset at byte 1, the
    // kind-specific bytes at 4 (or three bytes further on when dimensioned).
    std::uint8_t base = k;
    int extra = 4;
    // Folds a dimensioned kind onto its plain one so that one switch serves both. Kind 34 becomes
    // 26, and its two shape bytes are read at 7 and 8 instead of 4 and 5. No subscript is applied
    // here; the address is that of the declared offset.
    if (k >= 29 && k <= 36) {
        base = static_cast<std::uint8_t>(k - 8);
        extra = 7;
    }
    switch (base) {
        case kind::kGroup: op.cls = vc::kString; op.length = get16(b + extra); break;
        case kind::kByteVariable:
        case kind::kByteReportItem: op.cls = vc::kByte; op.length = 1; break;
        case kind::kShortVariable: op.cls = vc::kShort; op.length = 2; break;
        case kind::kLongVariable: op.cls = vc::kLong; op.length = 4; break;
        case kind::kRealVariable: op.cls = vc::kReal; op.length = 8; break;
        case kind::kDecimalVariable:
            op.cls = vc::kDecimal;
            op.shape = DecimalShape{b[extra], b[extra + 1]};
            op.length = static_cast<std::uint32_t>(op.shape.bytes());
            break;
        case kind::kStringVariable: op.cls = vc::kString; op.length = b[extra]; break;
        case kind::kPicturedVariable:
            op.cls = vc::kPictured;
            set_picture(rt, op, module_table, static_cast<SymbolId>(get16(b + extra)), access, vc::kString);
            break;
        case kind::kMemoryTableAlt:
        case kind::kMemoryTable: op.cls = vc::kString; op.length = get16(b + 4); break;
        case kind::kReportItem: op.cls = vc::kString; op.length = get16(b + 10); break;
        case kind::kStringReportItem: op.cls = vc::kString; op.length = b[6]; break;
        case kind::kPicturedReportItem:
            op.cls = vc::kPictured;
            set_picture(rt, op, module_table, static_cast<SymbolId>(get16(b + 6)), access, vc::kString);
            break;
        default: not_a_value(rt, access);
    }
    // A declaration whose data would lie outside its data area is no value.
    const std::uint64_t end = static_cast<std::uint64_t>(get_offset24(b + 1)) + op.length;
    if (end > op.data_area->data.size()) not_a_value(rt, access);
    op.data = data_at(1);
}

}  // namespace

// A kind beyond the table, such as 57, gives 0 and so counts as neither readable nor writable.
std::uint16_t kind_word(std::uint8_t kind) { return kind < kKindWords.size() ? kKindWords[kind] : 0; }

// Global ids go to the global table whatever module is given. An offset past the end gives an
// empty descriptor, which the caller must test.
Descriptor resolve_in(Runtime& rt, DescriptorTable& module_table, SymbolId id) {
    DescriptorTable& t = is_global(id) ? rt.global_table() : module_table;
    const std::uint16_t at = id_offset(id);
    if (at >= t.entries.size()) return {};
    return Descriptor{t.entry(at), &t, at};
}

void build_referenced_operand(Runtime& rt, const VariableRef& ref, Access access, Operand& op) {
    if (!ref.passed()) rt.fatal(error::kParameterNotPassed, "");
    op.descriptor = {};
    op.picture = nullptr;
    // For a stack element, ref.descriptor holds a marker instead of an entry number and ref.data
    // is the element's index. The markers must be tested before the table checks, which would take
    // them for entry numbers.
    switch (ref.descriptor) {
        case VariableRef::kLongElement:
            if (ref.data >= rt.longs.size()) rt.fatal(error::kLongStackEmpty, "");
            op.cls = vc::kLong;
            op.length = 4;
            op.data = reinterpret_cast<std::uint8_t*>(&rt.longs.at(ref.data));
            return;
        case VariableRef::kRealElement:
            if (ref.data >= rt.reals.size()) rt.fatal(error::kRealStackEmpty, "");
            op.cls = vc::kReal;
            op.length = 8;
            op.data = reinterpret_cast<std::uint8_t*>(&rt.reals.at(ref.data));
            return;
        case VariableRef::kStringElement: {
            if (ref.data >= rt.strings.size()) rt.fatal(error::kStringStackEmpty, "");
            StringElement& e = rt.strings.at(ref.data);
            op.cls = vc::kString;
            // A string element keeps its length in byte 0 and its characters from byte 1 on.
            op.length = e[0];
            op.data = e.data() + 1;
            return;
        }
        default: break;
    }
    auto& tables = rt.program().tables;
    // Both table numbers are checked, since the declaration comes from one and the data from the
    // other.
    if (ref.table >= tables.size() || ref.data_table >= tables.size()) rt.fatal(error::kInvalidSymbol, "");
    DescriptorTable& table = *tables[ref.table];
    if (ref.descriptor >= table.entries.size()) rt.fatal(error::kInvalidSymbol, "");
    const auto at = static_cast<std::uint16_t>(ref.descriptor);
    op.descriptor = Descriptor{table.entry(at), &table, at};
    op.data_area = tables[ref.data_table].get();
    // A reference always names its final target; a bound reference parameter
    // met here is followed once more.
    if (op.descriptor.kind() == kind::kReferenceParameter) {
        // The next reference is stored in the data area, not in the declaration. A parameter that
        // refers to itself is stopped here, as following it would never end.
        const VariableRef next = VariableRef::load(op.data_area->data_at(op.descriptor.data_offset(1)));
        if (next.descriptor == ref.descriptor && next.table == ref.table) rt.fatal(error::kInvalidSymbol, "");
        build_referenced_operand(rt, next, access, op);
        return;
    }
    describe(rt, op, access);
}

void build_operand(Runtime& rt, SymbolId id, Access access, Operand& op) {
    op.picture = nullptr;
    op.data = nullptr;
    switch (id) {
        case kLongTop: op = stack_operand(vc::kLongTop); return;
        case kRealTop: op = stack_operand(vc::kRealTop); return;
        case kStringTop: op = stack_operand(vc::kStringTop); return;
        // Popping uses up the reference, so building an operand twice from this id takes two
        // references off the stack.
        case kReferenceTop: build_referenced_operand(rt, rt.pop_reference(), access, op); return;
        case kNoSymbol:
        case -6: rt.fatal(error::kInvalidSymbol, "");
        default: break;
    }
    Descriptor d = rt.resolve(id);
    if (!d) not_a_value(rt, access);
    // Must come before describe(), which has no case for a reference parameter and would report it
    // as no value.
    if (d.kind() == kind::kReferenceParameter) {
        build_referenced_operand(rt, VariableRef::load(d.data_address(1)), access, op);
        return;
    }
    op.descriptor = d;
    op.data_area = d.table;
    describe(rt, op, access);
}

// Works like build_operand() for a descriptor already found, but with the data area chosen by the
// caller; a reference parameter is read from that area too, not from the descriptor's table.
void build_descriptor_operand(Runtime& rt, const Descriptor& d, DescriptorTable& data_area, Access access,
                              Operand& op) {
    op.picture = nullptr;
    op.data = nullptr;
    if (d.kind() == kind::kReferenceParameter) {
        build_referenced_operand(rt, VariableRef::load(data_area.data_at(d.data_offset(1))), access, op);
        return;
    }
    op.descriptor = d;
    op.data_area = &data_area;
    describe(rt, op, access);
}

// The value is copied into the operand's own buffer and data is not set, so code that uses an
// inline class must look in value.
Operand inline_long(std::int32_t v) {
    Operand op;
    op.cls = vc::kLongInline;
    op.length = 4;
    std::memcpy(op.value.data(), &v, 4);
    return op;
}

Operand inline_short(std::int16_t v) {
    Operand op;
    op.cls = vc::kShortInline;
    op.length = 2;
    std::memcpy(op.value.data(), &v, 2);
    return op;
}

Operand inline_byte(std::uint8_t v) {
    Operand op;
    op.cls = vc::kByteInline;
    op.length = 1;
    op.value[0] = v;
    return op;
}

Operand inline_real(double v) {
    Operand op;
    op.cls = vc::kRealInline;
    op.length = 8;
    std::memcpy(op.value.data(), &v, 8);
    return op;
}

Operand inline_text(std::string_view text) {
    Operand op;
    op.cls = vc::kStringInline;
    // Text beyond 255 bytes is cut without an error, so 300 characters keep their first 255.
    op.length = static_cast<std::uint32_t>(text.size() > 255 ? 255 : text.size());
    std::memcpy(op.value.data(), text.data(), op.length);
    return op;
}

Operand inline_destination(std::uint8_t cls) {
    Operand op;
    op.cls = cls;
    // Length 0 marks that no value is held yet; only the class is fixed here.
    op.length = 0;
    return op;
}

Operand stack_operand(std::uint8_t cls) {
    Operand op;
    op.cls = cls;
    // A string's length varies from element to element, so it stays 0 here, while longs and reals
    // have fixed sizes.
    op.length = cls == vc::kLongTop ? 4 : cls == vc::kRealTop ? 8 : 0;
    return op;
}

}  // namespace velmora::frame
