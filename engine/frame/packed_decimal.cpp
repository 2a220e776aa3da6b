#include "engine/frame/packed_decimal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace velmora::frame {

namespace {

// The same in integer arithmetic: |value| = m / 2^k exactly, so value x 10^p
// is (m x 10^p) / 2^k, rounded up when the remainder is half of 2^k or more.
// False when the numbers do not fit 128 bits.
bool round_digits_exactly(double value, int places, std::string& integer, std::string& fraction) {
    if (places > 18) return false;
    int exponent = 0;
    const double mantissa = std::frexp(std::fabs(value), &exponent);  // [0.5, 1) x 2^exponent
    const auto m = static_cast<unsigned __int128>(std::ldexp(mantissa, 53));  // exact: 53 bits
    const int k = 53 - exponent;  // |value| = m / 2^k
    if (k < 0 || k > 120) return false;
    unsigned __int128 scale = 1;
    for (int i = 0; i < places; ++i) scale *= 10;
    const unsigned __int128 n = m * scale;  // < 2^53 x 10^18 < 2^113
    unsigned __int128 q = k == 0 ? n : n >> k;
    if (k > 0) {
        const unsigned __int128 r = n - (q << k);
        if (r >= (static_cast<unsigned __int128>(1) << (k - 1))) ++q;
    }
    char digits[48];
    int len = 0;
    do {
        digits[len++] = static_cast<char>('0' + static_cast<int>(q % 10));
        q /= 10;
    } while (q != 0);
    while (len < places + 1) digits[len++] = '0';
    std::string all(digits, static_cast<std::size_t>(len));
    std::reverse(all.begin(), all.end());
    integer = all.substr(0, all.size() - static_cast<std::size_t>(places));
    fraction = all.substr(all.size() - static_cast<std::size_t>(places));
    return true;
}

}  // namespace

// The integer and fraction digits of |value|, exact, rounded half away from
// zero at `places` places.
void round_decimal_digits(double value, int places, std::string& integer, std::string& fraction) {
    if (round_digits_exactly(value, places, integer, fraction)) return;
    // %f prints the exact binary value. A value near a tie at `places` is at
    // least 2^-53 of itself away from it unless it is the tie: 2p + 32 digits
    // tell the two apart.
    const int precision = 2 * places + 32;
    std::vector<char> buffer(static_cast<std::size_t>(340 + precision));
    std::snprintf(buffer.data(), buffer.size(), "%.*f", precision, std::fabs(value));
    std::string text = buffer.data();
    const auto point = text.find('.');
    integer = text.substr(0, point);
    std::string rest = text.substr(point + 1);
    fraction = rest.substr(0, places);
    const bool up = rest[places] >= '5';
    if (!up) return;
    std::string all = integer + fraction;
    int i = static_cast<int>(all.size()) - 1;
    while (i >= 0) {
        if (all[i] == '9') {
            all[i] = '0';
            --i;
        } else {
            ++all[i];
            break;
        }
    }
    if (i < 0) all.insert(all.begin(), '1');
    integer = all.substr(0, all.size() - places);
    fraction = all.substr(all.size() - places);
}

namespace {

// The digit characters of a byte's two halves, high first (a half above 9
// as its value less 10, as the digit text reads it).
constexpr std::array<std::array<char, 2>, 256> kDigitCharPairs = [] {
    std::array<std::array<char, 2>, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[static_cast<std::size_t>(b)] = {static_cast<char>('0' + (b >> 4) % 10), static_cast<char>('0' + (b & 15) % 10)};
    return t;
}();

// Digits k to k + count - 1 as characters at out; returns the end.
char* put_digits(const std::uint8_t* p, int k, int count, char* out) {
    if (count > 0 && k == 0) {
        *out++ = kDigitCharPairs[p[0]][1];
        ++k;
        --count;
    }
    if (count > 0 && k % 2 == 0) {  // the low half of its byte
        *out++ = kDigitCharPairs[p[k / 2]][1];
        ++k;
        --count;
    }
    for (; count >= 2; k += 2, count -= 2) {  // digit k odd: both halves of byte (k + 1) / 2
        std::memcpy(out, kDigitCharPairs[p[(k + 1) / 2]].data(), 2);
        out += 2;
    }
    if (count == 1) *out++ = kDigitCharPairs[p[(k + 1) / 2]][0];
    return out;
}

// Digit k's value (a half above 9 as its value less 10).
int digit_at(const std::uint8_t* p, int k) {
    if (k == 0) return kDigitCharPairs[p[0]][1] - '0';
    return kDigitCharPairs[p[(k + 1) / 2]][k % 2 == 1 ? 0 : 1] - '0';
}

}  // namespace

char* put_plain_decimal_text(const std::uint8_t* p, DecimalShape shape, char* out) {
    if (p[0] & 0x80) *out++ = '-';
    int first = 0;  // the first integer digit written: the last one at the latest
    while (first + 1 < shape.digits && digit_at(p, first) == 0) ++first;
    if (shape.digits == 0) *out++ = '0';
    else out = put_digits(p, first, shape.digits - first, out);
    if (shape.places > 0) {
        *out++ = '.';
        out = put_digits(p, shape.digits, shape.places, out);
    }
    return out;
}

char* put_decimal_text(const std::uint8_t* p, DecimalShape shape, char* out) {
    if (p[0] & 0x80) *out++ = '-';
    if (shape.digits == 0) *out++ = '0';
    else out = put_digits(p, 0, shape.digits, out);
    if (shape.places > 0) {
        *out++ = '.';
        out = put_digits(p, shape.digits, shape.places, out);
    }
    return out;
}

void append_decimal_text(const std::uint8_t* p, DecimalShape shape, std::string& text) {
    const std::size_t start = text.size();
    text.resize(start + decimal_text_room(shape));
    text.resize(static_cast<std::size_t>(put_decimal_text(p, shape, text.data() + start) - text.data()));
}

std::string decimal_text(const std::uint8_t* p, DecimalShape shape) {
    std::string text;
    append_decimal_text(p, shape, text);
    return text;
}

namespace {

// The two digits of a byte as a number (a nibble above 9 counts as its
// value less 10, as the digit text reads it).
constexpr std::array<std::uint8_t, 256> kDigitPairs = [] {
    std::array<std::uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) t[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>((b >> 4) % 10 * 10 + (b & 15) % 10);
    return t;
}();

}  // namespace

double decimal_to_real(const std::uint8_t* p, DecimalShape shape) {
    // Digits that make an integer below 2^53 and a power of ten that is a
    // real exactly: one division rounds the quotient as the text's reading
    // does (both give the nearest real to the decimal value).
    constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const int count = shape.digits + shape.places;
    if (count <= 15) {
        std::uint64_t n = 0;
        if (count > 0) {
            n = (p[0] & 0x0F) % 10;
            int left = count - 1, at = 1;
            for (; left >= 2; left -= 2) n = n * 100 + kDigitPairs[p[at++]];
            if (left == 1) n = n * 10 + (p[at] >> 4) % 10;
        }
        const double magnitude = static_cast<double>(n) / kPowers[shape.places];
        return (p[0] & 0x80) ? -magnitude : magnitude;
    }
    return std::strtod(decimal_text(p, shape).c_str(), nullptr);
}

void decimal_from_real(std::uint8_t* out, DecimalShape shape, double value) {
    std::memset(out, 0, static_cast<std::size_t>(shape.bytes()));
    if (!std::isfinite(value)) return;
    std::string integer, fraction;
    round_decimal_digits(value, shape.places, integer, fraction);
    const int d = shape.digits;
    // Leading zeros fill the integer digits; a longer integer keeps its leading d.
    if (static_cast<int>(integer.size()) < d) integer.insert(0, static_cast<std::size_t>(d) - integer.size(), '0');
    integer.resize(static_cast<std::size_t>(d));
    const std::string digits = integer + fraction;
    bool any = false;
    for (std::size_t k = 0; k < digits.size(); ++k) {
        const int v = digits[k] - '0';
        any = any || v != 0;
        set_decimal_digit(out, static_cast<int>(k), v);
    }
    // A value that rounds to zero carries no sign.
    if (value < 0 && any) out[0] |= 0x80;
}

void decimal_assign(std::uint8_t* out, DecimalShape to, const std::uint8_t* in, DecimalShape from) {
    if (to.digits == from.digits && to.places == from.places) {
        std::memmove(out, in, static_cast<std::size_t>(to.bytes()));
        return;
    }
    decimal_from_real(out, to, decimal_to_real(in, from));
}

void set_decimal_digit(std::uint8_t* p, int k, int v) {
    if (k == 0) {
        p[0] = static_cast<std::uint8_t>((p[0] & 0xF0) | v);
        return;
    }
    std::uint8_t& b = p[(k + 1) / 2];
    if (k % 2 == 1) b = static_cast<std::uint8_t>((b & 0x0F) | (v << 4));
    else b = static_cast<std::uint8_t>((b & 0xF0) | v);
}

}  // namespace velmora::frame
