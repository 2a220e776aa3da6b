// Pattern pictures: digits into the digit positions, literals kept.
#include <algorithm>

#include "engine/frame/picture_parts.h"

namespace velmora::frame::pictures {

namespace {

namespace pc = picture::code;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The digits of the value's integer part (other characters skipped), with
// an exponent applied: e+n moves n more digits of the fraction in (zeros
// when it runs out), e-n leaves none. Leading zeros dropped.
std::string integer_digits(std::string_view v) {
    std::size_t end = v.size();
    long exponent = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != 'e' && v[i] != 'E') continue;
        std::size_t j = i + 1;
        bool negative = false;
        if (j < v.size() && (v[j] == '+' || v[j] == '-')) negative = v[j++] == '-';
        if (j >= v.size() || !is_digit(v[j])) continue;
        for (; j < v.size() && is_digit(v[j]); ++j) exponent = std::min(exponent * 10 + (v[j] - '0'), 1000L);
        if (negative) exponent = -exponent;
        end = i;
        break;
    }
    const std::string_view mantissa = v.substr(0, end);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    std::string digits;
    if (exponent < 0) return digits;
    for (char c : mantissa.substr(0, point))
        if (is_digit(c)) digits += c;
    if (exponent > 0) {
        long moved = 0;
        for (std::size_t i = point + 1; i < mantissa.size() && moved < exponent; ++i)
            if (is_digit(mantissa[i])) digits += mantissa[i], ++moved;
        digits.append(static_cast<std::size_t>(exponent - moved), '0');
    }
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? std::string() : digits.substr(first);
}

// In each run of adjacent digit positions, the places before its first
// significant digit show "0", or a blank where the token asks for it.
void show_leading_zeros(const PictureRecord& r, std::string& out) {
    for (int pos = 0; pos < r.width();) {
        if (r.code(pos) != pc::kDigit) {
            ++pos;
            continue;
        }
        bool leading = true;
        for (; pos < r.width() && r.code(pos) == pc::kDigit; ++pos) {
            char& c = out[static_cast<std::size_t>(pos)];
            if (c >= '1' && c <= '9') leading = false;
            if (leading) c = r.zero_as_blank(pos) ? ' ' : '0';
        }
    }
}

}  // namespace

std::string format_pattern(const PictureRecord& r, std::string_view value) {
    const std::string digits = integer_digits(value);
    int positions = 0;
    for (int i = 0; i < r.width(); ++i) positions += r.code(i) == pc::kDigit;
    if (static_cast<int>(digits.size()) > positions) return stars(r);
    if (r.blank_when_zero() && digits.empty()) return blanks(r);
    std::string out = template_text(r);
    place_right(r, out, digits, r.width());
    show_leading_zeros(r, out);
    return out;
}

std::string deformat_pattern(const PictureRecord& r, std::string_view text) {
    std::string s;
    bool significant = false;
    const int n = std::min<int>(r.width(), static_cast<int>(text.size()));
    for (int pos = 0; pos < n; ++pos) {
        if (r.code(pos) != pc::kDigit) continue;
        char c = text[static_cast<std::size_t>(pos)];
        if (!is_digit(c)) c = '0';
        if (c != '0') significant = true;
        s += !significant && r.zero_as_blank(pos) ? ' ' : c;
    }
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "0";
    const std::size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

}  // namespace velmora::frame::pictures
