/*
 * Checks the conversions between calendar dates or clock times and the engine's single numbers, in
 * both directions, and the texts printed from a platform clock. Days count up from 4 for 1 January
 * 1801, times count hundredths of a second from 1 for midnight. Input outside the range gives -1
 * when packed and false when split.
 */
#include "engine/frame/date_time.h"

#include <gtest/gtest.h>

namespace velmora::frame {
namespace {

// Years below 100 are taken as 19xx: 89 gives the number of 1989, and year 0 gives 36163, one
// after 31 December 1899.
TEST(StandardDate, WorkedExamples) {
    struct Case {
        int y, m, d;
        std::int32_t date;
    } cases[] = {
        {1801, 1, 1, 4},       {1899, 12, 31, 36162}, {1900, 2, 28, 36221}, {1900, 3, 1, 36222},
        {1901, 1, 1, 36528},   {2000, 2, 29, 72746},  {2099, 12, 31, 109211}, {89, 1, 5, 68674},
        {1989, 1, 5, 68674},   {0, 1, 1, 36163},      {1804, 2, 29, 1158},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(standard_date(c.y, c.m, c.d), c.date) << c.y << "-" << c.m << "-" << c.d;
        CalendarDate back;
        ASSERT_TRUE(split_date(c.date, back));
        EXPECT_EQ(back.year, c.y < 100 ? 1900 + c.y : c.y);
        EXPECT_EQ(back.month, c.m);
        EXPECT_EQ(back.day, c.d);
    }
}

TEST(StandardDate, InvalidDates) {
    for (auto [y, m, d] : {std::tuple{1800, 12, 31}, {2100, 1, 1}, {1900, 2, 29}, {1989, 2, 29}, {1989, 13, 1},
                           {1989, 0, 1}, {1989, 4, 31}, {1989, 1, 0}, {100, 1, 1}, {1799, 1, 1}})
        EXPECT_EQ(standard_date(y, m, d), -1) << y << "-" << m << "-" << d;
    EXPECT_TRUE(is_leap_year(2000));
    EXPECT_TRUE(is_leap_year(1804));
    EXPECT_FALSE(is_leap_year(1900));
    EXPECT_FALSE(is_leap_year(1901));
    for (std::int32_t bad : {0, 3, 109212, -5}) {
        CalendarDate d{1, 2, 3};
        EXPECT_FALSE(split_date(bad, d));
        // A failed split has to overwrite the 1, 2, 3 put in above with zeros.
        EXPECT_EQ(d.year + d.month + d.day, 0);
    }
}

// Counts one up per calendar day, so a skipped or doubled number shows at the first date where it
// happens.
TEST(StandardDate, IsItsOwnInverseOverTheWholeRange) {
    std::int32_t expected = kFirstStandardDate;
    for (int y = 1801; y <= 2099; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= days_in_month(y, m); ++d) {
                ASSERT_EQ(standard_date(y, m, d), expected) << y << "-" << m << "-" << d;
                CalendarDate back;
                ASSERT_TRUE(split_date(expected, back));
                ASSERT_EQ(back.year * 10000 + back.month * 100 + back.day, y * 10000 + m * 100 + d);
                ++expected;
            }
    // The loop leaves expected one past the last day.
    EXPECT_EQ(expected - 1, kLastStandardDate);
}

TEST(StandardTime, ConversionsAndRanges) {
    EXPECT_EQ(standard_time(0, 0, 0, 0), 1);
    EXPECT_EQ(standard_time(23, 59, 59, 99), kLastStandardTime);
    // 3240000 + 30000 + 3000 + 12 + 1 = 3273013, the number split again below.
    EXPECT_EQ(standard_time(9, 5, 30, 12), 9 * 360000 + 5 * 6000 + 3000 + 12 + 1);
    for (auto [h, m, s, c] : {std::tuple{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 100}, {-1, 0, 0, 0}})
        EXPECT_EQ(standard_time(h, m, s, c), -1);
    TimeOfDay t;
    ASSERT_TRUE(split_time(3273013, t));
    EXPECT_EQ(t.hours, 9);
    EXPECT_EQ(t.minutes, 5);
    EXPECT_EQ(t.seconds, 30);
    EXPECT_EQ(t.hundredths, 12);
    EXPECT_FALSE(split_time(0, t));
    EXPECT_FALSE(split_time(kLastStandardTime + 1, t));
    // Both failed splits came after 9:05:30.12 was stored in t, so zeros here mean it was cleared.
    EXPECT_EQ(t.hours + t.minutes + t.seconds + t.hundredths, 0);
}

TEST(ClockTexts, TodayAndReportTexts) {
    platform::DateTime now;
    now.year = 1989;
    now.month = 1;
    now.day = 5;
    now.hour = 0;
    now.minute = 7;
    EXPECT_EQ(todays_date(now), 68674);
    EXPECT_EQ(time_now(now), 7 * 6000 + 1);
    EXPECT_EQ(report_date_text(now), " 1/05/89");
    // The hour after midnight prints as 0, not 12, while noon below prints as 12 PM; a one-digit
    // hour gets a leading blank.
    EXPECT_EQ(report_time_text(now), " 0:07 AM");
    now.hour = 12;
    EXPECT_EQ(report_time_text(now), "12:07 PM");
    now.hour = 21;
    now.minute = 35;
    EXPECT_EQ(report_time_text(now), " 9:35 PM");
    now.year = 2026;
    now.month = 12;
    now.day = 20;
    EXPECT_EQ(report_date_text(now), "12/20/26");  // two digits in this century too
    EXPECT_EQ(todays_date(now), standard_date(2026, 12, 20));
    now.year = 2100;
    EXPECT_EQ(todays_date(now), -1);
}

}  // namespace
}  // namespace velmora::frame
