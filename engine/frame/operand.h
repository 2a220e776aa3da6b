#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "engine/frame/descriptor_table.h"
#include "engine/frame/packed_decimal.h"

namespace velmora::frame {

class Runtime;
struct VariableRef;

// The eighteen value classes: where a value lives and what it is.
namespace value_class {
inline constexpr std::uint8_t kDecimalInline = 0;
inline constexpr std::uint8_t kDecimal = 1;
inline constexpr std::uint8_t kRealInline = 2;
inline constexpr std::uint8_t kRealTop = 3;
inline constexpr std::uint8_t kReal = 4;
inline constexpr std::uint8_t kLongInline = 5;
inline constexpr std::uint8_t kLongTop = 6;
inline constexpr std::uint8_t kLong = 7;
inline constexpr std::uint8_t kShortInline = 8;
inline constexpr std::uint8_t kShort = 9;
inline constexpr std::uint8_t kByteInline = 10;
inline constexpr std::uint8_t kByte = 11;
inline constexpr std::uint8_t kStringInline = 12;
inline constexpr std::uint8_t kStringTop = 13;
inline constexpr std::uint8_t kScreenField = 14;
inline constexpr std::uint8_t kString = 15;
inline constexpr std::uint8_t kPicturedField = 16;
inline constexpr std::uint8_t kPictured = 17;
inline constexpr int kCount = 18;
}  // namespace value_class

constexpr bool is_text_class(int c) { return c >= value_class::kStringInline; }
constexpr bool is_decimal_class(int c) { return c <= value_class::kDecimal; }
constexpr bool is_real_class(int c) { return c >= value_class::kRealInline && c <= value_class::kReal; }
constexpr bool is_long_class(int c) { return c >= value_class::kLongInline && c <= value_class::kLong; }
constexpr bool is_short_class(int c) { return c == value_class::kShortInline || c == value_class::kShort; }
constexpr bool is_byte_class(int c) { return c == value_class::kByteInline || c == value_class::kByte; }

// The engine's word per declaration kind: readable and writable bits in the
// high byte, the base type in the low byte.
namespace kind_bits {
inline constexpr std::uint16_t kReadable = 0x8000;
inline constexpr std::uint16_t kWritable = 0x4000;
}  // namespace kind_bits
std::uint16_t kind_word(std::uint8_t kind);
inline bool kind_readable(std::uint8_t k) { return (kind_word(k) & kind_bits::kReadable) != 0; }
inline bool kind_writable(std::uint8_t k) { return (kind_word(k) & kind_bits::kWritable) != 0; }

// One argument of one operation, built from a symbol id (or made inline).
// Inline classes keep the value in `value`; memory classes point at it.
struct Operand {
    std::uint8_t cls = value_class::kStringInline;
    Descriptor descriptor;                // the symbol's descriptor (empty for stacks and literals)
    DescriptorTable* data_area = nullptr;  // the table whose data area the descriptor uses
    std::uint32_t length = 0;             // bytes of a number, characters of a text
    const std::uint8_t* picture = nullptr;  // picture record (classes 16, 17)
    std::uint8_t row = 0, column = 0;
    std::uint16_t attribute = 0;
    DecimalShape shape;
    std::uint8_t* data = nullptr;  // memory classes
    std::array<std::uint8_t, 257> value;  // inline classes (left uninitialised until used)

    std::string_view inline_text() const { return {reinterpret_cast<const char*>(value.data()), length}; }
};

enum class Access { Read, Write, ReadWrite };

// Builds the operand a symbol id names: the reserved stack ids, reference
// parameters, the kind table's bits, the class, shape and data address.
// Fatal 1011 for ids -1 and -6, 1000/1001 for a kind that is not a value
// (or lacks the bit), 25 for a reference parameter that was not passed.
void build_operand(Runtime& rt, SymbolId id, Access access, Operand& out);
inline Operand operand(Runtime& rt, SymbolId id, Access access) {
    Operand op;
    build_operand(rt, id, access, op);
    return op;
}
// The operand of a descriptor found by walking a table (group members).
void build_descriptor_operand(Runtime& rt, const Descriptor& d, DescriptorTable& data_area, Access access,
                              Operand& out);
// The operand on a variable reference's target (a popped or bound reference).
void build_referenced_operand(Runtime& rt, const VariableRef& ref, Access access, Operand& out);

// Inline operands.
Operand inline_long(std::int32_t v);
Operand inline_short(std::int16_t v);
Operand inline_byte(std::uint8_t v);
Operand inline_real(double v);
Operand inline_text(std::string_view text);  // cut to 255
// An inline destination of the class (its value is set by the matrix).
Operand inline_destination(std::uint8_t cls);
// Stack operands (classes 3, 6, 13): read pops, write pushes.
Operand stack_operand(std::uint8_t cls);

// The descriptor an id names in the given module table (global ids in the global table).
Descriptor resolve_in(Runtime& rt, DescriptorTable& module_table, SymbolId id);

}  // namespace velmora::frame
