#pragma once
// The formatting and deformatting routines of each picture type, and the
// helpers they share. Callers use picture_format.h.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/frame/national_texts.h"
#include "engine/frame/picture_record.h"

namespace velmora::frame::pictures {

// The value text without leading blanks and without trailing blanks, tabs,
// carriage returns, line feeds and backspaces.
std::string_view trim_value(std::string_view value);
// Each position's token character; digit and blank positions show a blank.
std::string template_text(const PictureRecord& r);
// The whole width in asterisks (overflow) or in blanks.
std::string stars(const PictureRecord& r);
std::string blanks(const PictureRecord& r);
// Places digits from the right into the digit positions of [0, end); returns
// the leftmost position used (end when none), or -1 when digits are left over.
int place_right(const PictureRecord& r, std::string& out, std::string_view digits, int end);
// Places a digit text from the right into the digit positions; the digit
// positions left of it show "0" from the `zeros_from`-th digit position on,
// so that with 1 the first keeps a blank for a leading zero.
void place_digit_text(const PictureRecord& r, std::string& out, std::string_view text, std::size_t zeros_from);
// The leading integer of a text (blanks and tabs skipped, optional sign,
// digits up to the first other character), kept within +-10^15.
std::int64_t leading_integer(std::string_view text);
bool is_space(char c);  // blank, tab, carriage return, line feed, backspace
// Strips trailing zeros after the point that starts at `point`, keeping one digit.
void strip_fraction_zeros(std::string& s, std::size_t point);

// A number read from a value text: digits with the integer part free of
// leading zeros, `integers` of them before the point.
struct Digits {
    bool zero = true;
    bool negative = false;
    std::string digits;
    int integers = 0;
};
Digits read_number(std::string_view value);
// Keeps n digits (zeros added as needed), rounding at the digit after them.
// Returns true when the carry put a new "1" in front (the string then holds
// n + 1 digits).
bool round_digits(std::string& digits, std::size_t n);

std::string format_numeric(const PictureRecord& r, std::string_view value);
std::string format_exponential(const PictureRecord& r, std::string_view value);
std::string format_date(const PictureRecord& r, std::string_view value, const NationalTexts& texts);
std::string format_time(const PictureRecord& r, std::string_view value, const NationalTexts& texts);
std::string format_pattern(const PictureRecord& r, std::string_view value);

// Numeric and exponential pictures; text already cut to the picture's width.
std::string deformat_numeric(const PictureRecord& r, std::string_view text);
// Without tokens: only the first "-", the first "." and the digits count.
std::string deformat_plain(std::string_view text);
std::string deformat_date(const PictureRecord& r, std::string_view text, const NationalTexts& texts, int this_year);
std::string deformat_time(const PictureRecord& r, std::string_view text, const NationalTexts& texts);
std::string deformat_pattern(const PictureRecord& r, std::string_view text);

}  // namespace velmora::frame::pictures
