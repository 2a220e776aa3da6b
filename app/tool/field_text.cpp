#include "app/tool/field_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/frame/date_time.h"
#include "engine/frame/packed_decimal.h"
#include "platform/linux/cp437.h"

namespace velmora::app::tool {

namespace ft = files::field_type;

namespace {

frame::DecimalShape shape_of(const files::FieldDeclaration& f) { return {f.digits, f.places}; }

std::string to_utf8(const std::uint8_t* p, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += platform::cp437_to_utf8(p[i]);
    return out;
}

// UTF-8 to CP437; false when a character has no CP437 form or the bytes are no UTF-8.
bool to_cp437(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        char32_t cp;
        int len;
        if (c < 0x80) cp = c, len = 1;
        else if ((c & 0xE0) == 0xC0) cp = c & 0x1F, len = 2;
        else if ((c & 0xF0) == 0xE0) cp = c & 0x0F, len = 3;
        else if ((c & 0xF8) == 0xF0) cp = c & 0x07, len = 4;
        else return false;
        if (i + len > text.size()) return false;
        for (int k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        i += static_cast<std::size_t>(len);
        const auto b = platform::unicode_to_cp437(cp);
        if (!b || *b < 32) return false;
        out += static_cast<char>(*b);
    }
    return true;
}

// A plain number: optional sign, digits, optional point and digits.
bool parse_number(std::string_view s, bool& negative, std::string& integer, std::string& fraction) {
    negative = false;
    integer.clear();
    fraction.clear();
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) integer += s[i++];
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) fraction += s[i++];
    }
    return i == s.size() && !(integer.empty() && fraction.empty());
}

std::string trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return std::string(s.substr(b, e - b));
}

}  // namespace

bool is_date_field(const files::FieldDeclaration& f) { return f.type == ft::kDecimal && f.digits == 9 && f.places == 0; }

std::string field_to_text(const files::FieldDeclaration& f, const std::uint8_t* record) {
    const std::uint8_t* p = record + f.offset;
    if (f.type != ft::kDecimal) {
        std::size_t n = f.length;
        while (n > 0 && p[n - 1] == ' ') --n;
        return to_utf8(p, n);
    }
    const std::string digits = frame::decimal_text(p, shape_of(f));
    if (is_date_field(f)) {
        const auto day = static_cast<std::int32_t>(std::strtol(digits.c_str(), nullptr, 10));
        frame::CalendarDate d;
        if (day == 0 || !frame::split_date(day, d)) return day == 0 ? "" : digits;
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
        return text;
    }
    // Leading zeros dropped, the places kept.
    std::string out;
    std::size_t i = 0;
    if (digits[0] == '-') out += '-', i = 1;
    std::size_t first = i;
    while (first + 1 < digits.size() && digits[first] == '0' && digits[first + 1] != '.') ++first;
    out += digits.substr(first);
    return out;
}

std::string field_from_text(const files::FieldDeclaration& f, std::string_view text, std::uint8_t* record) {
    std::uint8_t* p = record + f.offset;
    if (f.type != ft::kDecimal) {
        std::string bytes;
        if (!to_cp437(text, bytes)) return "holds a character the files cannot store";
        if (bytes.size() > f.length)
            return "is too long for the field (" + std::to_string(bytes.size()) + " characters, at most " +
                   std::to_string(f.length) + ")";
        std::memset(p, ' ', f.length);
        std::memcpy(p, bytes.data(), bytes.size());
        return "";
    }
    const std::string value = trim(text);
    const frame::DecimalShape shape = shape_of(f);
    if (is_date_field(f)) {
        if (value.empty()) {
            frame::decimal_from_real(p, shape, 0);
            return "";
        }
        int y = 0, m = 0, d = 0;
        char tail = 0;
        if (std::sscanf(value.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 || value.size() != 10)
            return "is not a date of the form 2026-12-20";
        const std::int32_t day = frame::standard_date(y, m, d);
        if (y < 1801 || day < 0) return "is not a date between 1801-01-01 and 2099-12-31";
        frame::decimal_from_real(p, shape, day);
        return "";
    }
    if (value.empty()) {
        frame::decimal_from_real(p, shape, 0);
        return "";
    }
    bool negative;
    std::string integer, fraction;
    if (!parse_number(value, negative, integer, fraction)) return "is not a number";
    while (integer.size() > 1 && integer[0] == '0') integer.erase(0, 1);
    if (integer.size() > f.digits && !(integer == "0" && f.digits == 0))
        return "is too large for the field (at most " + std::to_string(f.digits) + " digits before the point)";
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (fraction.size() > f.places)
        return "has more places than the field (at most " + std::to_string(f.places) + ")";
    frame::decimal_from_real(p, shape, std::strtod(value.c_str(), nullptr));
    return "";
}

}  // namespace velmora::app::tool
