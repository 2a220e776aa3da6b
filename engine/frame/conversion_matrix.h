#pragma once
#include <optional>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/frame/operand.h"

namespace velmora::frame {

class Runtime;

// One routine per (source class, destination class). Reading a stack class
// pops it; writing one pushes.
using Route = void (*)(Runtime&, Operand& source, Operand& destination);
using ConversionMatrix = std::array<std::array<Route, value_class::kCount>, value_class::kCount>;
extern const ConversionMatrix kConversionMatrix;

inline void assign(Runtime& rt, Operand& source, Operand& destination) {
    kConversionMatrix[source.cls][destination.cls](rt, source, destination);
}

// A source read into one type by the same rules (tables by source class).
double as_real(Runtime& rt, Operand& source);
std::int32_t as_long(Runtime& rt, Operand& source);
std::int16_t as_short(Runtime& rt, Operand& source);
// The value as text, whole (a class-15 source gives its declared length,
// however long); numbers by the number-to-text rule.
std::string as_text(Runtime& rt, Operand& source);
// The same without a copy where the text lies in memory or in the operand;
// otherwise it is built in scratch.
std::string_view text_view(Runtime& rt, Operand& source, std::string& scratch);

// The value of a symbol id read through the matrix.
double value_as_real(Runtime& rt, SymbolId id);
std::int32_t value_as_long(Runtime& rt, SymbolId id);
// The same for an argument that may be omitted (kNoSymbol: nullopt).
std::optional<std::int32_t> optional_long(Runtime& rt, SymbolId id);
std::int16_t value_as_short(Runtime& rt, SymbolId id);
std::string value_as_text(Runtime& rt, SymbolId id);

// The single rules the routines are made of.
namespace convert {
// Truncate toward zero, keep the low 32 (16, 8) bits; a non-zero long or
// short gets its top bit from the real's sign.
std::int32_t real_to_long(double v);
std::int16_t real_to_short(double v);
std::uint8_t real_to_byte(double v);
// The low 15 bits with the long's sign bit.
std::int16_t long_to_short(std::int32_t v);
// At most 14 significant digits, shortest form, exponent below -4 or from 14.
std::string real_text(double v);
// The text a real is formatted through a picture from: a whole number below
// 10^15 with all its digits (a 15-digit pattern keeps its last one), any
// other real as real_text writes it.
std::string picture_text(double v);
std::string long_text(std::int32_t v);
// Text to number: the first 32 characters, blanks trimmed.
double text_to_real(std::string_view text);
std::int32_t text_to_long(std::string_view text);
}  // namespace convert

}  // namespace velmora::frame
