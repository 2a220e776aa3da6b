/*
 * Converts values between the value classes. The classes are template parameters, so each pair of
 * source and destination gets its own route function, and tables indexed by class number pick the
 * right one at run time. A route reads the source in the form the destination needs, then stores,
 * pushes or shows the result. The as_ functions use the same readers without a destination, and
 * the value_as_ functions first build the operand from a symbol. Reading a stack class pops it, so
 * a source must be read once only.
 */
#include "engine/frame/conversion_matrix.h"

#include "engine/frame/error_table.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/frame/picture_format.h"
#include "engine/frame/runtime.h"

namespace velmora::frame {

namespace convert {

namespace {
// The truncated value modulo 2^bits, as an unsigned number (two's complement).
std::uint32_t low_bits(double v, double modulus) {
    // NaN and infinities become 0, as they have no integer part to reduce.
    if (!std::isfinite(v)) return 0;
    double m = std::fmod(std::trunc(v), modulus);
    // fmod keeps the sign of v, so negatives are moved up: -1 with modulus 65536 becomes 65535.
    // The result has to lie below the modulus for the cast.
    if (m < 0) m += modulus;
    if (m >= modulus) m = 0;
    return static_cast<std::uint32_t>(m);
}
}  // namespace

// Keeps the low 31 bits and takes the sign from v: 3000000000 becomes 3000000000 - 2147483648 =
// 852516352, not a negative number.
std::int32_t real_to_long(double v) {
    std::uint32_t u = low_bits(v, 4294967296.0);
    // Zero is left alone; otherwise -0.5, which truncates to 0, would get the sign bit and become
    // -2147483648.
    if (u != 0) u = (u & 0x7FFFFFFFu) | (std::signbit(v) ? 0x80000000u : 0u);
    return static_cast<std::int32_t>(u);
}

// The same rule with 15 bits: 40000 becomes 40000 - 32768 = 7232.
std::int16_t real_to_short(double v) {
    std::uint32_t u = low_bits(v, 65536.0);
    if (u != 0) u = (u & 0x7FFFu) | (std::signbit(v) ? 0x8000u : 0u);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(u));
}

// No sign is kept: 300 becomes 44 and -1 becomes 255.
std::uint8_t real_to_byte(double v) { return static_cast<std::uint8_t>(low_bits(v, 256.0)); }

std::int16_t long_to_short(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    // Low 15 bits with the long's own sign bit moved down: 40000 gives 7232. There is no exception
    // for zero bits here, so -65536 gives -32768.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((u & 0x7FFFu) | ((u >> 16) & 0x8000u)));
}

std::string real_text(double v) {
    if (v == 0) return "0";  // no "-0"
    // As printf's %.14g.
    char buffer[40];
    // Large values come out with an exponent: 1e20 is "1e+20".
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 14);
    return std::string(buffer, r.ptr);
}

std::string picture_text(double v) {
    // Whole numbers below 1e15 are written out in full for the picture. real_text would give the
    // 15-digit 123456789012345 an exponent and lose its last digit.
    if (v == 0 || v != std::floor(v) || std::fabs(v) >= 1e15) return real_text(v);
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 0);
    return std::string(buffer, r.ptr);
}

std::string long_text(std::int32_t v) {
    char buffer[16];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

namespace {
std::string_view trimmed_head(std::string_view text) {
    // Cut to 32 characters before trimming, so leading blanks use up part of them: 30 blanks and
    // "1234" leave "12". The limit also bounds the buffers in text_to_real.
    if (text.size() > 32) text = text.substr(0, 32);
    std::size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    return text.substr(b, e - b);
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

double text_to_real(std::string_view text) {
    text = trimmed_head(text);
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // The longest prefix of the form [sign] digits [. digits] [e [sign] digits].
    char number[40];
    std::size_t n = 0;
    // Characters are copied only while they fit the form, so strtod never sees what follows, nor
    // forms such as "inf" or hex.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number[n++] = text[i++];
    std::size_t digits = 0;
    while (i < text.size() && is_digit(text[i])) number[n++] = text[i++], ++digits;
    if (i < text.size() && text[i] == '.') {
        number[n++] = text[i++];
        while (i < text.size() && is_digit(text[i])) number[n++] = text[i++], ++digits;
    }
    // A lone sign or point, or text that starts with a letter, is 0.
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent is collected aside and joined only if it has digits: "12e+" is read as 12.
        std::size_t j = i + 1;
        std::size_t m = n;
        char exponent[36];
        std::size_t k = 0;
        exponent[k++] = 'e';
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent[k++] = text[j++];
        std::size_t exponent_digits = 0;
        while (j < text.size() && is_digit(text[j])) exponent[k++] = text[j++], ++exponent_digits;
        if (exponent_digits > 0) {
            std::memcpy(number + m, exponent, k);
            n = m + k;
        }
    }
    number[n] = 0;
    // At most 32 characters and the terminator are in the buffer. A text such as "1e999" gives
    // infinity here, which read_real catches.
    return std::strtod(number, nullptr);
}

std::int32_t text_to_long(std::string_view text) {
    text = trimmed_head(text);
    const auto point = text.find('.');
    // The fraction is dropped, not rounded: "12.9" is 12. Exponents aren't known here, so "1e3" is
    // 1, while text_to_real gives 1000.
    if (point != std::string_view::npos) text = text.substr(0, point);
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Unsigned, so too many digits wrap modulo 2^32 instead of being undefined: "4294967297" gives
    // 1.
    std::uint32_t v = 0;
    while (i < text.size() && is_digit(text[i])) v = v * 10u + static_cast<std::uint32_t>(text[i++] - '0');
    if (negative) v = 0u - v;
    return static_cast<std::int32_t>(v);
}

}  // namespace convert

namespace {

namespace vc = value_class;
using convert::long_to_short;
using convert::real_to_byte;
using convert::real_to_long;
using convert::real_to_short;

// --- what a source class is

enum class Source { Decimal, Real, Long, Short, Byte, Text, Field, PicturedField, Pictured };

// Groups the classes so the readers can branch at compile time. What matches no test counts as
// text, the inline and stack strings included.
constexpr Source source_of(int c) {
    if (is_decimal_class(c)) return Source::Decimal;
    if (is_real_class(c)) return Source::Real;
    if (is_long_class(c)) return Source::Long;
    if (is_short_class(c)) return Source::Short;
    if (is_byte_class(c)) return Source::Byte;
    if (c == vc::kScreenField) return Source::Field;
    if (c == vc::kPicturedField) return Source::PicturedField;
    if (c == vc::kPictured) return Source::Pictured;
    return Source::Text;
}

// Copied bytewise, since record data need not be aligned for T.
template <typename T>
T load(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename T>
void store(std::uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// Inline classes keep their value in the operand itself, the others behind its data pointer. Stack
// tops have neither and must be handled before this is called.
template <int S>
std::uint8_t* where(Operand& s) {
    if constexpr (S == vc::kDecimalInline || S == vc::kRealInline || S == vc::kLongInline || S == vc::kShortInline ||
                  S == vc::kByteInline || S == vc::kStringInline)
        return s.value.data();
    else
        return s.data;
}

// --- screen fields

bool field_live(Runtime& rt, const Operand& f) {
    // A field can be read or written only with a screen present, a descriptor and a field that is
    // live now.
    return rt.screen_fields != nullptr && f.descriptor && rt.screen_fields->field_live(f.descriptor);
}

std::string field_text(Runtime& rt, const Operand& f) {
    // A field that isn't live reads as blanks of its full length, so callers get the same width
    // either way.
    if (!field_live(rt, f)) return std::string(f.length, ' ');
    std::string t = rt.screen_fields->read_field(f.descriptor, f.length);
    t.resize(f.length, ' ');
    return t;
}

void show_in_field(Runtime& rt, const Operand& f, std::string_view text) {
    if (!field_live(rt, f)) return;
    if (text.size() > 255) text = text.substr(0, 255);
    std::string cells(text.substr(0, f.length));
    // Padded to the whole field, so a shorter text leaves no old characters behind.
    cells.resize(f.length, ' ');
    rt.screen_fields->write_field(f.descriptor, cells);
}

// A view of the operand's own bytes, not a copy: it changes when they do.
std::string_view stored(const Operand& s) { return {reinterpret_cast<const char*>(s.data), s.length}; }

// --- reading a source

template <int S>
double read_real(Runtime& rt, Operand& s);
// Declared ahead because the two call each other: read_real takes longs through read_long, and
// read_long takes decimals and reals through read_real.
template <int S>
std::int32_t read_long(Runtime& rt, Operand& s);

// The text a text source yields when a number is wanted: the text the
// number is then read from.
template <int S>
std::string_view numeric_text(Runtime& rt, Operand& s, std::string& scratch) {
    constexpr Source k = source_of(S);
    if constexpr (S == vc::kStringInline) {
        return s.inline_text();
    } else if constexpr (S == vc::kStringTop) {
        if (rt.strings.empty()) rt.fatal(error::kStringStackEmpty, "");
        const StringElement& e = rt.strings.top();
        // Copied before the drop, which gives the element up. Its first byte is the length.
        scratch.assign(reinterpret_cast<const char*>(e.data() + 1), e[0]);
        rt.strings.drop();
        return scratch;
    } else if constexpr (k == Source::Text) {
        return stored(s);
    } else if constexpr (k == Source::Field) {
        scratch = field_text(rt, s);
        return scratch;
    } else if constexpr (k == Source::PicturedField) {
        // Counts as the number 0 without passing blanks through the picture.
        if (!field_live(rt, s)) return "0";
        scratch = deformat_picture(s.picture, field_text(rt, s), rt.national, rt.platform.clock.now().year);
        return scratch;
    } else {
        // Number classes never get here; their readers handle them first.
        static_assert(k == Source::Pictured);
        scratch = deformat_picture(s.picture, stored(s), rt.national, rt.platform.clock.now().year);
        return scratch;
    }
}

template <int S>
double read_real(Runtime& rt, Operand& s) {
    constexpr Source k = source_of(S);
    // The stack test comes before the general one, since a value on the stack has no address to
    // load from.
    if constexpr (k == Source::Decimal) return decimal_to_real(where<S>(s), s.shape);
    else if constexpr (S == vc::kRealTop) return rt.pop_real();
    else if constexpr (k == Source::Real) return load<double>(where<S>(s));
    else if constexpr (k == Source::Long) return static_cast<double>(read_long<S>(rt, s));
    else if constexpr (k == Source::Short) return load<std::int16_t>(where<S>(s));
    else if constexpr (k == Source::Byte) return *where<S>(s);
    else {
        std::string scratch;
        const double r = convert::text_to_real(numeric_text<S>(rt, s, scratch));
        // A text beyond the range of a real ("1e999") is a floating-point failure.
        return std::isfinite(r) ? r : floating_point_failure(rt);
    }
}

template <int S>
std::int32_t read_long(Runtime& rt, Operand& s) {
    constexpr Source k = source_of(S);
    // Decimals go through a real as well, so 2.7 becomes 2 and large values follow real_to_long.
    if constexpr (k == Source::Decimal || k == Source::Real) return real_to_long(read_real<S>(rt, s));
    else if constexpr (S == vc::kLongTop) return rt.pop_long();
    else if constexpr (k == Source::Long) return load<std::int32_t>(where<S>(s));
    else if constexpr (k == Source::Short) return load<std::int16_t>(where<S>(s));
    else if constexpr (k == Source::Byte) return *where<S>(s);
    else {
        std::string scratch;
        return convert::text_to_long(numeric_text<S>(rt, s, scratch));
    }
}

template <int S>
std::int16_t read_short(Runtime& rt, Operand& s) {
    constexpr Source k = source_of(S);
    // Straight from the real to 15 bits and sign, without a long in between.
    if constexpr (k == Source::Decimal || k == Source::Real) return real_to_short(read_real<S>(rt, s));
    else if constexpr (k == Source::Short) return load<std::int16_t>(where<S>(s));
    else if constexpr (k == Source::Byte) return *where<S>(s);
    else return long_to_short(read_long<S>(rt, s));  // longs and texts
}

template <int S>
std::uint8_t read_byte(Runtime& rt, Operand& s) {
    constexpr Source k = source_of(S);
    // Bytes take the low 8 bits from each source without keeping a sign, so the short -1 becomes
    // 255.
    if constexpr (k == Source::Decimal || k == Source::Real) return real_to_byte(read_real<S>(rt, s));
    else if constexpr (k == Source::Byte) return *where<S>(s);
    else if constexpr (k == Source::Short) return static_cast<std::uint8_t>(load<std::int16_t>(where<S>(s)));
    else return static_cast<std::uint8_t>(read_long<S>(rt, s));
}

// The text a source yields for a text destination: numbers as their digits,
// texts as they are, fields their cells, pictured values their formatted text.
template <int S>
std::string_view read_text(Runtime& rt, Operand& s, std::string& scratch) {
    constexpr Source k = source_of(S);
    // The view returned may point into scratch or into the operand, so both must outlive it.
    if constexpr (k == Source::Decimal || k == Source::Real) {
        scratch = convert::real_text(read_real<S>(rt, s));
        return scratch;
    } else if constexpr (k == Source::Long || k == Source::Short || k == Source::Byte) {
        scratch = convert::long_text(read_long<S>(rt, s));
        return scratch;
    } else if constexpr (k == Source::Field || k == Source::PicturedField) {
        // The cells as shown, even for a pictured field; numeric_text strips the formatting
        // instead.
        scratch = field_text(rt, s);
        return scratch;
    } else if constexpr (k == Source::Pictured) {
        return stored(s);
    } else {
        return numeric_text<S>(rt, s, scratch);
    }
}

// --- writing a destination

void put_fixed(std::uint8_t* out, std::uint32_t width, std::string_view text) {
    const std::size_t n = text.size() < width ? text.size() : width;
    // memmove, because the text may be a view of the destination or overlap it. The padding comes
    // after the move so it can't overwrite text still to be copied.
    std::memmove(out, text.data(), n);
    if (n < width) std::memset(out + n, ' ', width - n);
}

template <int D>
void put_real(Runtime& rt, Operand& d, double v) {
    // A stack destination has no storage to fill; the value is pushed.
    if constexpr (D == vc::kRealTop) rt.push_real(v);
    else store(where<D>(d), v);
}

template <int D>
void put_long(Runtime& rt, Operand& d, std::int32_t v) {
    if constexpr (D == vc::kLongTop) rt.push_long(v);
    else store(where<D>(d), v);
}

template <int D>
void put_text(Runtime& rt, Operand& d, std::string_view text) {
    if constexpr (D == vc::kStringInline) {
        // An inline text takes the length of what it gets, up to 255, while the fixed destinations
        // below are padded.
        d.length = static_cast<std::uint32_t>(text.size() > 255 ? 255 : text.size());
        std::memmove(d.value.data(), text.data(), d.length);
    } else if constexpr (D == vc::kStringTop) {
        rt.push_string(text);
    } else if constexpr (D == vc::kScreenField || D == vc::kPicturedField) {
        show_in_field(rt, d, text);
    } else {
        put_fixed(d.data, d.length, text);
    }
}

// The text a pictured destination receives from the source.
template <int S>
std::string pictured_text(Runtime& rt, Operand& s, const Operand& d) {
    constexpr Source k = source_of(S);
    std::string scratch;
    // Relies on the string classes being numbered in one run from kStringInline to kString.
    if constexpr (S >= vc::kStringInline && S <= vc::kString) {
        return std::string(read_text<S>(rt, s, scratch));  // copied, not formatted
    } else if constexpr (k == Source::PicturedField || k == Source::Pictured) {
        // Stripped by the source's picture first, then formatted by the destination's, so the two
        // pictures may differ.
        const std::string plain(numeric_text<S>(rt, s, scratch));
        return format_picture(d.picture, plain, rt.national);
    } else if constexpr (k == Source::Decimal || k == Source::Real) {
        // Uses picture_text, as the exponent real_text gives 15-digit whole numbers would not be
        // plain digits.
        return format_picture(d.picture, convert::picture_text(read_real<S>(rt, s)), rt.national);
    } else {
        return format_picture(d.picture, read_text<S>(rt, s, scratch), rt.national);
    }
}

template <int S, int D>
void route(Runtime& rt, Operand& s, Operand& d) {
    // Popping and pushing back would change nothing, so the stack isn't touched.
    if constexpr ((S == vc::kRealTop && D == vc::kRealTop) || (S == vc::kLongTop && D == vc::kLongTop) ||
                  (S == vc::kStringTop && D == vc::kStringTop)) {
        // A stack value assigned to its own stack stays where it is.
    } else if constexpr (is_decimal_class(D)) {
        // Decimal to decimal works on both shapes directly, without the rounding a real in between
        // could bring.
        if constexpr (is_decimal_class(S)) decimal_assign(where<D>(d), d.shape, where<S>(s), s.shape);
        else decimal_from_real(where<D>(d), d.shape, read_real<S>(rt, s));
    } else if constexpr (is_real_class(D)) {
        put_real<D>(rt, d, read_real<S>(rt, s));
    } else if constexpr (is_long_class(D)) {
        put_long<D>(rt, d, read_long<S>(rt, s));
    } else if constexpr (is_short_class(D)) {
        store(where<D>(d), read_short<S>(rt, s));
    } else if constexpr (is_byte_class(D)) {
        *where<D>(d) = read_byte<S>(rt, s);
    } else if constexpr (D == vc::kPictured || D == vc::kPicturedField) {
        // Held in a string of its own until written, since the source may share memory with the
        // destination.
        const std::string text = pictured_text<S>(rt, s, d);
        put_text<D>(rt, d, text);
    } else {
        std::string scratch;
        put_text<D>(rt, d, read_text<S>(rt, s, scratch));
    }
}

// One table row: a fixed source with all destinations in class order.
template <int S, std::size_t... D>
constexpr std::array<Route, vc::kCount> row(std::index_sequence<D...>) {
    return {&route<S, static_cast<int>(D)>...};
}

// Rows follow the source number and columns the destination number, so the table is tied to the
// numbering in value_class.
template <std::size_t... S>
constexpr ConversionMatrix matrix(std::index_sequence<S...>) {
    return {row<static_cast<int>(S)>(std::make_index_sequence<vc::kCount>{})...};
}

// One reader per source class at the index of its number; the three tables after it are built
// alike.
template <std::size_t... S>
constexpr std::array<double (*)(Runtime&, Operand&), vc::kCount> real_readers(std::index_sequence<S...>) {
    return {&read_real<static_cast<int>(S)>...};
}
template <std::size_t... S>
constexpr std::array<std::int32_t (*)(Runtime&, Operand&), vc::kCount> long_readers(std::index_sequence<S...>) {
    return {&read_long<static_cast<int>(S)>...};
}
template <std::size_t... S>
constexpr std::array<std::int16_t (*)(Runtime&, Operand&), vc::kCount> short_readers(std::index_sequence<S...>) {
    return {&read_short<static_cast<int>(S)>...};
}
template <std::size_t... S>
constexpr std::array<std::string_view (*)(Runtime&, Operand&, std::string&), vc::kCount> text_readers(
    std::index_sequence<S...>) {
    return {&read_text<static_cast<int>(S)>...};
}

// Looked up by cls without a range test, so an operand must have its class set, below kCount,
// before it is read.
constexpr auto kRealReaders = real_readers(std::make_index_sequence<vc::kCount>{});
constexpr auto kLongReaders = long_readers(std::make_index_sequence<vc::kCount>{});
constexpr auto kShortReaders = short_readers(std::make_index_sequence<vc::kCount>{});
constexpr auto kTextReaders = text_readers(std::make_index_sequence<vc::kCount>{});

}  // namespace

// The first index is the source class, the second the destination.
const ConversionMatrix kConversionMatrix = matrix(std::make_index_sequence<value_class::kCount>{});

double as_real(Runtime& rt, Operand& s) { return kRealReaders[s.cls](rt, s); }
std::int32_t as_long(Runtime& rt, Operand& s) { return kLongReaders[s.cls](rt, s); }
std::int16_t as_short(Runtime& rt, Operand& s) { return kShortReaders[s.cls](rt, s); }
// Returns a copy, because the view may point into the local scratch.
std::string as_text(Runtime& rt, Operand& s) {
    std::string scratch;
    return std::string(kTextReaders[s.cls](rt, s, scratch));
}

// Avoids that copy: the caller owns scratch and must keep it and the operand unchanged while using
// the view.
std::string_view text_view(Runtime& rt, Operand& s, std::string& scratch) {
    return kTextReaders[s.cls](rt, s, scratch);
}

// Builds the operand for reading on each call, so the value is the symbol's current one.
double value_as_real(Runtime& rt, SymbolId id) {
    Operand op;
    build_operand(rt, id, Access::Read, op);
    return as_real(rt, op);
}
std::int32_t value_as_long(Runtime& rt, SymbolId id) {
    Operand op;
    build_operand(rt, id, Access::Read, op);
    return as_long(rt, op);
}
std::int16_t value_as_short(Runtime& rt, SymbolId id) {
    Operand op;
    build_operand(rt, id, Access::Read, op);
    return as_short(rt, op);
}
std::string value_as_text(Runtime& rt, SymbolId id) {
    Operand op;
    build_operand(rt, id, Access::Read, op);
    return as_text(rt, op);
}

std::optional<std::int32_t> optional_long(Runtime& rt, SymbolId id) {
    // Lets a caller tell an omitted argument from one whose value is 0.
    if (id == kNoSymbol) return std::nullopt;
    return value_as_long(rt, id);
}

}  // namespace velmora::frame
