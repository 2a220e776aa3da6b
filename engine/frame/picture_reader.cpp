/*
 * Moves a cursor forward through a date or time text, picking out numbers and month names. Reading
 * and skipping never go back, so parts must be asked for in text order; month() only looks and
 * leaves the cursor where it is.
 */
#include "engine/frame/picture_reader.h"

#include <algorithm>

#include "engine/frame/picture_parts.h"

namespace velmora::frame::pictures {

namespace {
constexpr std::int64_t kNumberLimit = 1000000000000;  // far above any date or time part
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

bool is_letter(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Every byte from 0x80 up counts as a letter, so a name starting with a non-ASCII character is
    // not skipped.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || u >= 0x80;
}

void Reader::skip_spaces() {
    while (p_ < s_.size() && is_space(s_[p_])) ++p_;
}

std::int64_t Reader::number() {
    std::int64_t v = 0;
    // Capping after each digit keeps v * 10 from overflowing; digits beyond the cap are still
    // consumed.
    for (; p_ < s_.size() && is_digit(s_[p_]); ++p_) v = std::min(v * 10 + (s_[p_] - '0'), kNumberLimit);
    return v;
}

std::int64_t Reader::next_number() {
    while (p_ < s_.size() && !is_digit(s_[p_])) ++p_;
    return number();
}

void Reader::skip_to_letter() {
    while (p_ < s_.size() && !is_letter(s_[p_])) ++p_;
}

char Reader::first_letter() {
    skip_to_letter();
    return p_ < s_.size() ? s_[p_] : '\0';
}

int Reader::month(const NationalTexts& texts, bool full) const {
    const std::string_view rest = s_.substr(p_);
    for (int m = 1; m <= 12; ++m) {
        const std::string_view name = full ? texts.month_name(m) : texts.month_abbreviation(m);
        // An empty name would match any text.
        if (name.empty() || name.size() > rest.size()) continue;
        if (std::equal(name.begin(), name.end(), rest.begin(), [](char a, char b) { return upper(a) == upper(b); }))
            return m;
    }
    return 0;
}

}  // namespace velmora::frame::pictures
