#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora::frame {

// The shape of a packed decimal: d integer digits and p places in
// (d + p + 2) / 2 bytes. The high bit of the first byte is the sign; the BCD
// digits start in the low half of the first byte.
struct DecimalShape {
    std::uint8_t digits = 0;
    std::uint8_t places = 0;
    int bytes() const { return (digits + places + 2) / 2; }
};

// The exact digit text: "-12.34", "0.50", "7" (no point when p is 0).
std::string decimal_text(const std::uint8_t* p, DecimalShape shape);
// The same text added to the end of text.
void append_decimal_text(const std::uint8_t* p, DecimalShape shape, std::string& text);
// The most bytes of that text: sign, digits (at least one), point, places.
inline std::size_t decimal_text_room(DecimalShape shape) { return std::size_t{shape.digits} + shape.places + 3u; }
// The same text written at out, which has decimal_text_room bytes; returns its end.
char* put_decimal_text(const std::uint8_t* p, DecimalShape shape, char* out);
// The same without the leading zeros of the integer digits but the last:
// "-12.34", "0.50", "7", "0".
char* put_plain_decimal_text(const std::uint8_t* p, DecimalShape shape, char* out);
// The value as a real, read through its digit text.
double decimal_to_real(const std::uint8_t* p, DecimalShape shape);
// Stores a real: the exact value rounded to p places, halves away from zero;
// a value with more integer digits than d keeps its leading d digits.
void decimal_from_real(std::uint8_t* out, DecimalShape shape, double value);
// The digits of |value| rounded at `places`, halves away from zero, from its
// exact binary value: integer digits (at least "0") and `places` fraction digits.
void round_decimal_digits(double value, int places, std::string& integer, std::string& fraction);
// Sets digit k (0: the one in the low half of the first byte) to v.
void set_decimal_digit(std::uint8_t* p, int k, int v);
// Copies a decimal of the same shape, or converts through the real value.
void decimal_assign(std::uint8_t* out, DecimalShape to, const std::uint8_t* in, DecimalShape from);

}  // namespace velmora::frame
