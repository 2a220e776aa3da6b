/*
 * Converts between calendar dates or clock times and single integers that can be compared and
 * subtracted, and formats the clock for reports. The date functions share one day count built on
 * four-year blocks of 1461 days, with a correction of one day at 1900, and each direction must
 * apply the same correction. Failure is -1 when packing, and false with zeroed parts when
 * splitting.
 */
#include "engine/frame/date_time.h"

#include <algorithm>
#include <cstdio>

namespace velmora::frame {

namespace {

constexpr int kDaysPerMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
// 31 December 1900 is 36527. The count runs on without a gap here, although the four-year rule
// would give 1900 a 29 February.
constexpr std::int32_t kFirstOf1901 = 36528;

}  // namespace

bool is_leap_year(int year) { return year % 4 == 0 && year != 1900; }

int days_in_month(int year, int month) {
    if (month < 1 || month > 12) return 0;
    return month == 2 && is_leap_year(year) ? 29 : kDaysPerMonth[month - 1];
}

int two_digit_year(int year, int this_year) {
    if (year < 0 || year > 99) return year;
    const int last = std::clamp(this_year + 20, 1900, 2099);
    const int first = last - 99;
    // With this_year 2024 the window is 1945 to 2044, so 45 stays 1945 while 44 gives 1944, below
    // the window, and moves to 2044.
    int y = first - first % 100 + year;
    if (y < first) y += 100;
    return y;
}

std::int32_t standard_date(int year, int month, int day) {
    if (year >= 0 && year < 100) year += 1900;
    if (year < 1801 || year > 2099) return -1;
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return -1;
    // The integer division adds a leap day once each fourth year is complete. 1 March 2000 is 1 +
    // 59 + 72684 + 2 + 1 = 72747.
    return day + kDaysBefore[month - 1] + (year - 1801) * 1461 / 4 + (year <= 1900 ? 3 : 2) +
           (month > 2 && is_leap_year(year) ? 1 : 0);
}

bool split_date(std::int32_t date, CalendarDate& out) {
    out = {};
    if (date < kFirstStandardDate || date > kLastStandardDate) return false;
    const std::int32_t n = date - (date < kFirstOf1901 ? 4 : 3);
    int year = 1801 + 4 * (n / 1461);
    const int r = n % 1461;
    int day_of_year;
    // The last day of a leap year: 1460 / 365 would give a fifth year in the block.
    if (r == 1460) {
        year += 3;
        day_of_year = 365;
    } else {
        year += r / 365;
        day_of_year = r % 365;
    }
    int month = 1;
    while (month < 12 && day_of_year >= days_in_month(year, month)) day_of_year -= days_in_month(year, month++);
    out = {year, month, day_of_year + 1};
    return true;
}

std::int32_t standard_time(int hours, int minutes, int seconds, int hundredths) {
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59 || hundredths < 0 ||
        hundredths > 99)
        return -1;
    // The last hundredth of the day gives 8639999 + 1, which is kLastStandardTime.
    return hours * 360000 + minutes * 6000 + seconds * 100 + hundredths + 1;
}

bool split_time(std::int32_t time, TimeOfDay& out) {
    out = {};
    if (time < 1 || time > kLastStandardTime) return false;
    const std::int32_t v = time - 1;
    out = {v / 360000, v % 360000 / 6000, v % 6000 / 100, v % 100};
    return true;
}

std::int32_t todays_date(const platform::DateTime& now) {
    // A four-digit year: the two-digit shorthand is for typed dates only.
    if (now.year < 1801) return -1;
    return standard_date(now.year, now.month, now.day);
}

std::int32_t time_now(const platform::DateTime& now) {
    return standard_time(now.hour, now.minute, now.second, now.hundredths);
}

std::string report_date_text(const platform::DateTime& now) {
    char s[32];
    std::snprintf(s, sizeof s, "%2u/%02u/%02u", static_cast<unsigned>(now.month) % 100u,
                  static_cast<unsigned>(now.day) % 100u, static_cast<unsigned>(now.year) % 100u);
    return s;
}

std::string report_time_text(const platform::DateTime& now) {
    const int hour = (now.hour % 24 + 24) % 24;
    const int shown = hour > 12 ? hour - 12 : hour;  // 12 o'clock is PM, 0 o'clock 0 AM
    char s[32];
    std::snprintf(s, sizeof s, "%2d:%02d %s", shown, (now.minute % 60 + 60) % 60, hour < 12 ? "AM" : "PM");
    return s;
}

}  // namespace velmora::frame
