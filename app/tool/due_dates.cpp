/*
 * Turns the dates found in records, options and the system clock into whole days, and does the
 * month and year arithmetic on them. Text is checked for its digits first and for being a real
 * date second, so the number conversion can do without checks of its own. A day that a month lacks
 * is refused when read from text, but moved to the month's end when it results from arithmetic.
 */
#include "app/tool/due_dates.h"

#include <cctype>
#include <cstdio>

#include "engine/frame/date_time.h"
#include "platform/linux/linux_system.h"

namespace velmora::app::tool {

namespace chr = std::chrono;

namespace {

// The engine's calendar is the Gregorian one over its whole range (1801 is
// its first year, 2100 is past its end), so a standard date is a fixed
// offset from the system's day count.
const Day kFirstStandardDay = chr::year{1801} / chr::January / 1;

// Only the day may be out of range: 31 February 2027 becomes 28 February, but a month outside 1 to
// 12 would give no valid date either way.
Day clamped(chr::year y, chr::month m, chr::day d) {
    const chr::year_month_day ymd{y, m, d};
    if (ymd.ok()) return ymd;
    return chr::year_month_day_last{y, chr::month_day_last{m}};
}

// Empty text is no number. The cast is needed because isdigit() is undefined for negative char
// values.
bool digits_only(std::string_view s) {
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return !s.empty();
}

// Does no checking: callers pass text that digits_only() accepted and that is at most four
// characters long, so it cannot overflow.
unsigned number(std::string_view s) {
    unsigned n = 0;
    for (char c : s) n = n * 10 + static_cast<unsigned>(c - '0');
    return n;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<Day> day_of_standard_date(std::int32_t standard) {
    if (standard < frame::kFirstStandardDate || standard > frame::kLastStandardDate) return std::nullopt;
    // The first standard date lands on 1 January 1801 itself; a count 31 higher gives 1 February
    // 1801.
    return kFirstStandardDay + chr::days{standard - frame::kFirstStandardDate};
}

std::optional<Day> parse_iso_day(std::string_view text) {
    // The fixed length makes leading zeros compulsory: "2027-1-31" is refused here, while
    // "2027-02-30" gets as far as the calendar check below.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const std::string_view y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
    if (!digits_only(y) || !digits_only(m) || !digits_only(d)) return std::nullopt;
    const chr::year_month_day ymd{chr::year{static_cast<int>(number(y))}, chr::month{number(m)}, chr::day{number(d)}};
    if (!ymd.ok()) return std::nullopt;
    return Day{ymd};
}

std::string iso_text(Day day) {
    const chr::year_month_day ymd{day};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return text;
}

Day add_months(Day day, int months) {
    const chr::year_month_day ymd{day};
    // Adding to a year_month carries into the year and leaves the day aside: 30 November 2027 + 3
    // months is February 2028, and clamped() then makes the day 29.
    const chr::year_month ym = chr::year_month{ymd.year(), ymd.month()} + chr::months{months};
    return clamped(ym.year(), ym.month(), ymd.day());
}

SpecialText read_special_date(std::string_view text, MonthDay& out) {
    out = {};
    // Tested before the parts are looked at, so that an unfilled date such as "00/00/00" counts as
    // blank and not as unreadable.
    if (text.find_first_not_of(" 0/") == std::string_view::npos) return SpecialText::Blank;
    // Three parts separated by "/": month, day and the year (which may be missing).
    const std::size_t first = text.find('/');
    if (first == std::string_view::npos) return SpecialText::Unreadable;
    const std::size_t second = text.find('/', first + 1);
    const std::string_view m = trimmed(text.substr(0, first));
    const std::string_view d =
        trimmed(text.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1));
    const std::string_view y = second == std::string_view::npos ? std::string_view{} : trimmed(text.substr(second + 1));
    if (!digits_only(m) || !digits_only(d) || m.size() > 2 || d.size() > 2) return SpecialText::Unreadable;
    // These are set before the check, so out means something only when the result is MonthDay.
    out.month = number(m);
    out.day = number(d);
    // Any year's February: 29 days.
    const chr::year_month_day in_leap_year{chr::year{2000}, chr::month{out.month}, chr::day{out.day}};
    if (out.month < 1 || out.month > 12 || !in_leap_year.ok()) return SpecialText::Unreadable;
    // A missing or odd year does not spoil the date: "12/25" is still a MonthDay, with year left
    // at -1.
    if (digits_only(y) && y.size() <= 4) out.year = static_cast<int>(number(y));
    return SpecialText::MonthDay;
}

Day in_year(const MonthDay& md, int year) { return clamped(chr::year{year}, chr::month{md.month}, chr::day{md.day}); }

Day today() {
    platform::SystemClock clock;
    const platform::DateTime now = clock.now();
    return std::chrono::year_month_day{std::chrono::year{now.year}, std::chrono::month{static_cast<unsigned>(now.month)},
                                       std::chrono::day{static_cast<unsigned>(now.day)}};
}

}  // namespace velmora::app::tool
