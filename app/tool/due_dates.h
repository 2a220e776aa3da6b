#pragma once
// Calendar arithmetic for what comes due: days as std::chrono::sys_days,
// months added with the day clamped, and the yearly return of a month and day.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::app::tool {

using Day = std::chrono::sys_days;

// The day of a standard date (a day count, 4 = 1 January 1801); nothing
// for 0 (no date) or a count outside the standard range.
std::optional<Day> day_of_standard_date(std::int32_t standard);

// Today, by the system's clock and time zone.
Day today();

// "2027-01-31" read as a day of the calendar; nothing for any other text.
std::optional<Day> parse_iso_day(std::string_view text);
// The day written 2027-01-31.
std::string iso_text(Day day);

// The day the months later: the same day of the month where that month has
// it, else the month's last day (31 January + 1 month = 28 or 29 February).
Day add_months(Day day, int months);

// A month and a day that some year has (29 February included).
struct MonthDay {
    unsigned month = 0;
    unsigned day = 0;
    int year = -1;  // the year as typed (two digits), -1 when it is not there
};

// How a special date's text reads.
enum class SpecialText : std::uint8_t { Blank, MonthDay, Unreadable };

// Reads a date kept as typed, month/day/year digits ("12/25/89", " 1/05/89");
// a text of nothing but blanks, zeros and slashes is Blank; one whose month is not 1 to 12
// or whose day that month cannot have (29 for February) is Unreadable.
SpecialText read_special_date(std::string_view text, MonthDay& out);

// The day on which the month and day falls in the year: 29 February falls
// on 28 February in a year that has none.
Day in_year(const MonthDay& md, int year);

}  // namespace velmora::app::tool
