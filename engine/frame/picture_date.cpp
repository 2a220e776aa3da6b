// Date pictures: twelve styles over the standard date.
#include <algorithm>

#include "engine/frame/date_time.h"
#include "engine/frame/picture_parts.h"
#include "engine/frame/picture_reader.h"

namespace velmora::frame::pictures {

namespace {

namespace pc = picture::code;

// Overwrites characters in place and stops at the end of out, so a name longer than the room left
// is clipped and the field keeps its width.
void put_text(std::string& out, std::size_t at, std::string_view text) {
    for (std::size_t k = 0; k < text.size() && at + k < out.size(); ++k) out[at + k] = text[k];
}

// Moves the blanks at the end of [from, to) to its front.
void right_align(std::string& s, std::size_t from, std::size_t to) {
    to = std::min(to, s.size());
    if (from >= to) return;
    std::size_t end = to;
    while (end > from && s[end - 1] == ' ') --end;
    const std::string text = s.substr(from, end - from);
    std::fill(s.begin() + static_cast<long>(from), s.begin() + static_cast<long>(to), ' ');
    // The text goes back in at its own length, so the string's size and everything from to onwards
    // stay put. An all-blank range gives an empty text and remains blank.
    s.replace(to - text.size(), text.size(), text);
}

// Moves the blanks at the front of [from, end) to the end.
void left_align(std::string& s, std::size_t from) {
    if (from >= s.size()) return;
    std::size_t start = from;
    while (start < s.size() && s[start] == ' ') ++start;
    const std::string text = s.substr(start);
    std::fill(s.begin() + static_cast<long>(from), s.end(), ' ');
    s.replace(from, text.size(), text);
}

// The digit text of a date by style, which styles 9 and 11 keep at 6 digits;
// styles 3, 4, 7 and 8 also put the month's name in its place. Empty for a
// style that is none of the twelve.
std::string date_digits(int style, const CalendarDate& d, std::string& out, const NationalTexts& texts) {
    const long yy = d.year % 100;
    long digits = 0;
    switch (style) {
        // The parts are packed into one number whose decimal digits fill the picture from the
        // right. 5 March 2024 gives 30000 + 500 + 24 = 30524, five digits, so the first of six
        // digit positions stays blank.
        case 1: digits = d.month * 10000L + d.day * 100L + yy; break;
        case 2: digits = d.month * 1000000L + d.day * 10000L + d.year; break;
        case 3:
            digits = d.day * 10000L + d.year;
            put_text(out, 0, texts.month_abbreviation(d.month));
            break;
        case 4:
            digits = d.day * 10000L + d.year;
            put_text(out, 0, texts.month_name(d.month));
            break;
        case 5: digits = d.day * 10000L + d.month * 100L + yy; break;
        case 6: digits = d.day * 1000000L + d.month * 10000L + d.year; break;
        case 7:
            digits = d.day * 100L + yy;
            put_text(out, 3, texts.month_abbreviation(d.month));
            break;
        case 8:
            digits = d.day * 10000L + d.year;
            put_text(out, 3, texts.month_abbreviation(d.month));
            break;
        case 9:
        case 11: digits = yy * 10000L + d.month * 100L + d.day; break;
        case 10:
        case 12: digits = d.year * 10000L + d.month * 100L + d.day; break;
        default: return {};
    }
    std::string text = std::to_string(digits);
    // to_string drops leading zeros, and format_date would leave the first position blank. With
    // the year first, 7 March 2005 gives 50307, which becomes "050307"; in 2000 the number is just
    // 307 and becomes "000307".
    if ((style == 9 || style == 11) && text.size() < 6) text.insert(0, 6 - text.size(), '0');
    return text;
}

// Style 4: the month's name right-aligned in the first 12 positions, then
// the day and the year closed up behind it.
void close_up_month_name(std::string& out, char separator) {
    // The order matters, because each left_align shifts all that follows its start. The year is
    // closed up first, then the day, and the whole text last; starting at 0 would move day and
    // year away from 16 and 13. "March" first lands on positions 7 to 11, and the final step
    // brings it back to 0 with the rest behind it.
    right_align(out, 0, 12);
    if (separator == ' ') left_align(out, 16);
    left_align(out, 13);
    left_align(out, 0);
}

}  // namespace

std::string format_date(const PictureRecord& r, std::string_view value, const NationalTexts& texts) {
    const std::int64_t v = leading_integer(value);
    // leading_integer also yields 0 for empty text or text without leading digits, so those show
    // as blanks here too.
    if (v == 0 && r.blank_when_zero()) return blanks(r);
    std::string out = template_text(r);
    CalendarDate d;
    // The bounds are tested before the cast, so split_date never sees a value outside them. A
    // value that is no date leaves the bare template: literals with blank digit positions.
    if (v < kFirstStandardDate || v > kLastStandardDate || !split_date(static_cast<std::int32_t>(v), d)) return out;
    const int style = r.byte(picture::date::kStyle);
    // Besides returning the digits, this call writes the month's name into out for styles 3, 4, 7
    // and 8, so out must already hold the template.
    const std::string text = date_digits(style, d, out, texts);
    if (text.empty()) return out;
    // Free digit positions show "0"; all styles but 2 keep a blank in the first.
    place_digit_text(r, out, text, style == 2 ? 0 : 1);
    if (style == 4) close_up_month_name(out, static_cast<char>(r.byte(picture::date::kSeparator)));
    return out;
}

// Reads the parts in the order the style shows them, then checks and converts them in one place.
// The result is the date number as text, or "0" for an unknown style or an impossible date, so a
// caller cannot tell failure from a zero value.
std::string deformat_date(const PictureRecord& r, std::string_view text, const NationalTexts& texts, int this_year) {
    Reader in(text);
    in.skip_spaces();
    std::int64_t year = 0, month = 0, day = 0;
    switch (r.byte(picture::date::kStyle)) {
        case 1:
        case 2:
            month = in.number();
            day = in.next_number();
            year = in.next_number();
            break;
        case 3:
        case 4: {
            const bool full = r.byte(picture::date::kStyle) == 4;
            month = in.month(texts, full);
            day = in.next_number();
            year = in.next_number();
            break;
        }
        case 5:
        case 6:
            day = in.number();
            month = in.next_number();
            year = in.next_number();
            break;
        case 7:
        case 8:
            day = in.number();
            in.skip_to_letter();
            month = in.month(texts, false);
            year = in.next_number();
            break;
        case 9:
        case 10:
            year = in.number();
            month = in.next_number();
            day = in.next_number();
            break;
        case 11:
        case 12: {
            // These styles are read as a single run of digits and split by division: 20240305
            // gives 2024, 3 and 5, and 240305 gives 24, 3 and 5.
            const std::int64_t n = in.number();
            year = n / 10000;
            month = n % 10000 / 100;
            day = n % 100;
            break;
        }
        default: return "0";
    }
    // Rejects oversized parts before they are narrowed to int below. Days are held only to 31
    // here; whether the month has that day is left to standard_date, whose negative result also
    // ends as "0".
    if (year > 9999 || month > 12 || day > 31) return "0";
    year = two_digit_year(static_cast<int>(year), this_year);
    const std::int32_t date = standard_date(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
    return date < 0 ? "0" : std::to_string(date);
}

}  // namespace velmora::frame::pictures
