/*
 * Checks which century a typed two-digit year falls in, given the clock's year. Texts go through
 * the date picture to a day number and from there back to a calendar year, so the tests compare
 * plain years. Pictures with four-digit years, the display of dates and standard_date itself are
 * checked to stay outside that rule.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/frame/conversion_matrix.h"
#include "engine/frame/date_time.h"
#include "tests/engine/frame/picture_test_support.h"

namespace velmora::frame {
namespace {

using testing::Pic;

// Reads the text as a day number and splits that into a calendar date. The result is 0 when the
// day number is not a valid date; no case expects 0, so such a text shows up as a mismatch.
int year_read(const char* text, int this_year) {
    const std::string day = Pic("date style 1").deformat(text, NationalTexts(), this_year);
    CalendarDate d;
    if (!split_date(convert::text_to_long(day), d)) return 0;
    return d.year;
}

TEST(TwoDigitYear, FallsInTheHundredYearsEndingTwentyYearsAhead) {
    struct Case {
        int this_year;
        const char* text;
        int year;
    };
    // The window runs from the clock's year minus 79 to that year plus 20. For 2090 this would end
    // at 2110, but the limit of 2099 makes 00 the year 2000. For 1850 it would start at 1771, but
    // 1800 lies below the limit, so 00 becomes 1900 while 01 can still be 1801.
    const Case cases[] = {
        // typed in 2026: 1947 to 2046
        {2026, "12/20/26", 2026},
        {2026, "12/20/46", 2046},
        {2026, "12/20/47", 1947},
        {2026, "12/20/99", 1999},
        {2026, "12/20/00", 2000},
        {2026, "12/20/19", 2019},
        // the same texts in 1990: 1911 to 2010
        {1990, "12/20/26", 1926},
        {1990, "12/20/46", 1946},
        {1990, "12/20/47", 1947},
        {1990, "12/20/99", 1999},
        {1990, "12/20/00", 2000},
        {1990, "12/20/19", 1919},
        // and in 2060: 1981 to 2080
        {2060, "12/20/26", 2026},
        {2060, "12/20/46", 2046},
        {2060, "12/20/99", 1999},
        {2060, "12/20/80", 2080},
        {2060, "12/20/81", 1981},
        // the window stays inside 1801..2099
        {2090, "12/20/99", 2099},
        {2090, "12/20/00", 2000},
        {1850, "12/20/00", 1900},
        {1850, "12/20/01", 1801},
    };
    for (const Case& c : cases)
        EXPECT_EQ(year_read(c.text, c.this_year), c.year) << c.text << " in " << c.this_year;
}

TEST(TwoDigitYear, FourDigitYearsAndShownDatesStayAsTheyWere) {
    const Pic long_year("date style 2");
    EXPECT_EQ(long_year.deformat("12/20/1926", NationalTexts(), 2026), std::to_string(standard_date(1926, 12, 20)));
    EXPECT_EQ(long_year.deformat("12/20/2046", NationalTexts(), 2026), std::to_string(standard_date(2046, 12, 20)));
    // A year past the last date is refused with "0"; it is not moved into the valid range.
    EXPECT_EQ(long_year.deformat("12/20/2100", NationalTexts(), 2026), "0");
    // display is unchanged: two digits of the year
    EXPECT_EQ(Pic("date style 1").format(std::to_string(standard_date(2026, 12, 20))), "12/20/26");
    // 1926 and 2026 are shown alike, so a date outside the window does not survive being shown and
    // read again with this style.
    EXPECT_EQ(Pic("date style 1").format(std::to_string(standard_date(1926, 12, 20))), "12/20/26");
    // year, month, day numbers of a program keep their own rule
    EXPECT_EQ(standard_date(26, 12, 20), standard_date(1926, 12, 20));
}

}  // namespace
}  // namespace velmora::frame
