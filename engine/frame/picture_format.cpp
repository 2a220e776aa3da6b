/*
 * Turns stored values into picture text and picture text back into values, by dispatching on the
 * record's type to a formatter or reader for each kind. format_picture trims the value first,
 * while deformat_picture cuts the text to a fixed limit and then to the picture's width. Both
 * accept a null record and then work without a picture. The helpers in between are shared by the
 * kinds: formatters start from template_text, which fixes the field's width, and then overwrite
 * its digit positions from the right.
 */
#include "engine/frame/picture_format.h"

#include <algorithm>
#include <vector>

#include "engine/frame/picture_parts.h"
#include "engine/frame/picture_record.h"

namespace velmora::frame {

namespace pictures {

namespace {
constexpr std::size_t kDeformatLimit = 300;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\b'; }

// Only blanks are dropped in front, but tabs, line ends and backspaces go too at the end: "\t12
// \n" becomes "\t12". The result is a view into the caller's text and must not outlive it.
std::string_view trim_value(std::string_view value) {
    std::size_t b = 0;
    while (b < value.size() && value[b] == ' ') ++b;
    std::size_t e = value.size();
    while (e > b && is_space(value[e - 1])) --e;
    return value.substr(b, e - b);
}

std::string template_text(const PictureRecord& r) {
    std::string s(static_cast<std::size_t>(r.width()), ' ');
    for (int i = 0; i < r.width(); ++i) {
        const int c = r.code(i);
        if (c != picture::code::kDigit && c != picture::code::kBlank) s[static_cast<std::size_t>(i)] = r.token_char(i);
    }
    return s;
}

std::string stars(const PictureRecord& r) { return std::string(static_cast<std::size_t>(r.width()), '*'); }
std::string blanks(const PictureRecord& r) { return std::string(static_cast<std::size_t>(r.width()), ' '); }

// Returns the leftmost position filled, end itself when there are no digits, or -1 when they do
// not fit. On -1 out is already partly overwritten, so the caller has to discard it. end must not
// exceed the width.
int place_right(const PictureRecord& r, std::string& out, std::string_view digits, int end) {
    std::size_t left = digits.size();
    int leftmost = end;
    for (int pos = end - 1; pos >= 0 && left > 0; --pos)
        if (r.code(pos) == picture::code::kDigit) {
            out[static_cast<std::size_t>(pos)] = digits[--left];
            leftmost = pos;
        }
    return left > 0 ? -1 : leftmost;
}

void place_digit_text(const PictureRecord& r, std::string& out, std::string_view text, std::size_t zeros_from) {
    std::vector<int> positions;
    for (int i = 0; i < r.width(); ++i)
        if (r.code(i) == picture::code::kDigit) positions.push_back(i);
    // Surplus leading digits are dropped when the picture has too few positions. With "524", six
    // positions and zeros_from 1, the result is a blank followed by "00524".
    const std::size_t placed = std::min(text.size(), positions.size());
    for (std::size_t k = 0; k < placed; ++k)
        out[static_cast<std::size_t>(positions[positions.size() - 1 - k])] = text[text.size() - 1 - k];
    for (std::size_t k = zeros_from; k + placed < positions.size(); ++k) out[static_cast<std::size_t>(positions[k])] = '0';
}

std::int64_t leading_integer(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t v = 0;
    // The cap is applied after each digit, so the next multiplication by ten cannot overflow
    // however long the run is. Reading stops at the first other character: "12.7" gives 12.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = std::min<std::int64_t>(v * 10 + (text[i] - '0'), 1000000000000000);
    return negative ? -v : v;
}

// At least one character stays behind the point: with point at index 1, "2.500" becomes "2.5" and
// "2.000" becomes "2.0".
void strip_fraction_zeros(std::string& s, std::size_t point) {
    while (s.size() > point + 2 && s.back() == '0') s.pop_back();
}

}  // namespace pictures

std::string format_picture(const std::uint8_t* record, std::string_view value, const NationalTexts& texts) {
    const std::string_view v = pictures::trim_value(value);
    if (!record) return std::string(v);
    const PictureRecord r(record);
    switch (r.type()) {
        case picture::kTypeNumeric: return pictures::format_numeric(r, v);
        case picture::kTypeExponential: return pictures::format_exponential(r, v);
        case picture::kTypeDate: return pictures::format_date(r, v, texts);
        case picture::kTypeTime: return pictures::format_time(r, v, texts);
        case picture::kTypePattern: return pictures::format_pattern(r, v);
        // Other types are treated as plain text, padded with blanks or cut on the right to exactly
        // the width.
        default: {
            std::string s(v);
            s.resize(static_cast<std::size_t>(r.width()), ' ');
            return s;
        }
    }
}

std::string deformat_picture(const std::uint8_t* record, std::string_view text, const NationalTexts& texts,
                             int this_year) {
    text = text.substr(0, std::min(text.size(), pictures::kDeformatLimit));
    if (!record) return pictures::deformat_plain(text);
    const PictureRecord r(record);
    // Characters beyond the picture's width are ignored, whatever the type.
    text = text.substr(0, std::min(text.size(), static_cast<std::size_t>(r.width())));
    switch (r.type()) {
        case picture::kTypeNumeric:
        case picture::kTypeExponential: return pictures::deformat_numeric(r, text);
        case picture::kTypeDate: return pictures::deformat_date(r, text, texts, this_year);
        case picture::kTypeTime: return pictures::deformat_time(r, text, texts);
        case picture::kTypePattern: return pictures::deformat_pattern(r, text);
        default: return pictures::deformat_plain(text);
    }
}

}  // namespace velmora::frame
