#pragma once
#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace velmora::frame {

// Standard date: a day count, 4 = 1 January 1801 .. 109,211 = 31 December 2099.
inline constexpr std::int32_t kFirstStandardDate = 4;
inline constexpr std::int32_t kLastStandardDate = 109211;
// Standard time: hours x 360,000 + minutes x 6,000 + seconds x 100 +
// hundredths + 1, so 1 is midnight and 0 means no time.
inline constexpr std::int32_t kLastStandardTime = 8640000;

struct CalendarDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

struct TimeOfDay {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int hundredths = 0;
};

// Years divisible by 4, except 1900.
bool is_leap_year(int year);
// Days in the month (1..12) of the year; 0 for another month.
int days_in_month(int year, int month);

// The standard date of year, month and day, or -1. A year below 100 means
// 1900 plus the year; otherwise it must lie in 1801..2099.
std::int32_t standard_date(int year, int month, int day);
// The year a two-digit year (0..99) of a date text stands for: the one in
// the hundred years that end 20 years after this year, the window kept
// inside the standard date range. Other years are returned as they are.
int two_digit_year(int year, int this_year);
// Year, month and day of a standard date; false (and zeros) outside 4..109,211.
bool split_date(std::int32_t date, CalendarDate& out);

// The standard time, or -1 when a part is out of range.
std::int32_t standard_time(int hours, int minutes, int seconds, int hundredths);
// The parts of a standard time; false (and zeros) outside 1..8,640,000.
bool split_time(std::int32_t time, TimeOfDay& out);

// Today's standard date from the clock's date (-1 outside the date range).
std::int32_t todays_date(const platform::DateTime& now);
// The standard time of the clock's time of day.
std::int32_t time_now(const platform::DateTime& now);

// Texts for reports and the error log: the date as "%2u/%02u/%02u" (month,
// day, two-digit year) and the time as "%2d:%02d %s" (hours 0 to 11 with
// "AM", then 12 and 1 to 11 with "PM", always these two texts).
std::string report_date_text(const platform::DateTime& now);
std::string report_time_text(const platform::DateTime& now);

}  // namespace velmora::frame
