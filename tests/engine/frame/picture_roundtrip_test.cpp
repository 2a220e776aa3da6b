// Property: through every picture the application uses, a value the picture
// can hold comes back from deformat(format(v)); and formatting always gives
// exactly the picture's width.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "engine/frame/date_time.h"
#include "tests/engine/frame/picture_test_support.h"

namespace velmora::frame {
namespace {

using testing::application_pictures;
using testing::Pic;

// The mixed-value test picks its kind of value with i % 3, so 3000 gives 1000 values of each kind
// for every picture.
constexpr int kValuesPerPicture = 3000;

// The number-to-text rule: at most 14 significant digits, shortest form.
std::string number_text(double v) {
    // The longest text "%.14g" makes is 21 characters, such as -1.2345678901234e-308, so 40 bytes
    // never cut a number short.
    char s[40];
    std::snprintf(s, sizeof s, "%.14g", v);
    return s;
}

// Gives 1 for n of zero or less, which suits pictures without decimal places. A long long holds
// the result up to n = 18.
long long power10(int n) {
    long long p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// Walks the picture position by position and adds 1 wherever the record's code is kDigit, so fixed
// characters such as brackets and slashes do not count. The result bounds the values a pattern
// picture is tested with.
int digit_positions(const Pic& p) {
    int n = 0;
    for (int i = 0; i < p.width(); ++i) n += PictureRecord(p.record()).code(i) == picture::code::kDigit;
    return n;
}

TEST(PictureRoundTrip, EveryApplicationPictureGivesItsValuesBack) {
    // The fixed seed gives the same values on every run, so a failing case can be repeated.
    std::mt19937_64 random(20261220);
    const NationalTexts texts;
    for (const std::string& notation : application_pictures()) {
        const Pic p(notation);
        const PictureRecord r(p.record());
        for (int i = 0; i < kValuesPerPicture; ++i) {
            std::string value;
            std::string expected;  // the plain value deformat must give back, read as a number
            switch (r.type()) {
                case picture::kTypeNumeric: {
                    const int places = r.byte(picture::numeric::kPlaces);
                    const int integers = r.byte(picture::numeric::kIntegerDigits);
                    // The value is drawn as a whole number k of units of the last place, which
                    // keeps it exact. With 4 integer digits and 2 places the limit is 1000000, and
                    // k = 12345 becomes the text "123.45".
                    const long long limit = power10(integers + places);
                    const long long k = static_cast<long long>(random() % static_cast<unsigned long long>(limit));
                    value = number_text(static_cast<double>(k) / static_cast<double>(power10(places)));
                    expected = std::to_string(k);  // in units of the last place
                    const std::string back = p.deformat(p.format(value, texts), texts);
                    // The text that comes back may be written differently from the one sent, so
                    // the two are compared as numbers. Scaling by the places and rounding removes
                    // the binary error: 123.45 times 100 rounds to 12345 again.
                    ASSERT_EQ(std::llround(std::strtod(back.c_str(), nullptr) * static_cast<double>(power10(places))), k)
                        << notation << " " << value << " -> [" << p.format(value, texts) << "] -> " << back;
                    // Goes on to the next value and passes by the exact text comparison after the
                    // switch, which would reject an equal number in another form.
                    continue;
                }
                case picture::kTypeDate: {
                    // A two-digit year holds the hundred years that end 20 years
                    // after the clock's (2026: 1947 to 2046).
                    const std::int32_t first = standard_date(1947, 1, 1), last = standard_date(2046, 12, 31);
                    // The + 1 makes the last day reachable: the range holds 36525 days, and the
                    // remainder runs from 0 to 36524. Dates outside this range would come back in
                    // another century, since deformat is called here with its default year of
                    // 2026.
                    const auto d = first + static_cast<std::int32_t>(random() % static_cast<unsigned>(last - first + 1));
                    value = expected = std::to_string(d);
                    break;
                }
                case picture::kTypePattern: {
                    // At most 15 digits are drawn, so the limit stays well inside a long long. A
                    // telephone pattern with a five-digit extension has 3 + 3 + 4 + 5 = 15 of
                    // them.
                    const int digits = std::min(digit_positions(p), 15);
                    const long long v = static_cast<long long>(random() % static_cast<unsigned long long>(power10(digits)));
                    value = std::to_string(v);
                    const std::string back = p.deformat(p.format(value, texts), texts);
                    // The value is made without leading zeros, while a pattern may give them back,
                    // so both sides are compared as numbers. stoll throws if the text that comes
                    // back does not start with a number.
                    ASSERT_EQ(std::stoll(back), v) << notation << " " << value << " -> " << back;
                    continue;
                }
                default: {  // string pictures hold digit texts of their width
                    // Lengths run from 1 to the full width. Values shorter than the picture check
                    // that deformat drops the filling that format added.
                    const int length = 1 + static_cast<int>(random() % static_cast<unsigned>(r.width()));
                    // The first digit is 1 to 9, so the text never begins with a zero; the digits
                    // added after it can be 0 to 9.
                    value = std::to_string(1 + random() % 9);
                    while (static_cast<int>(value.size()) < length) value += static_cast<char>('0' + random() % 10);
                    expected = value;
                    break;
                }
            }
            const std::string shown = p.format(value, texts);
            // Only dates and string pictures reach this point. They must come back character for
            // character.
            ASSERT_EQ(p.deformat(shown, texts), expected) << notation << " " << value << " -> [" << shown << "]";
        }
    }
}

TEST(PictureRoundTrip, FormattingAlwaysFillsExactlyTheWidth) {
    std::mt19937_64 random(7);
    // Control characters, signs and letters are included on purpose: the width has to hold for
    // values that are not numbers at all.
    const char alphabet[] = "0123456789-+.eE ,$()/abcXYZ\t\r\n\b*";
    // This is a copy, so the styles added below do not change the shared list.
    std::vector<std::string> notations = application_pictures();
    for (int s = 1; s <= 12; ++s) notations.push_back("date style " + std::to_string(s));
    for (int s = 1; s <= 4; ++s) notations.push_back("time style " + std::to_string(s));
    for (const char* n : {"number 12.2 [-{EUR}#,###.##] float", "number 9.2 [(####.##)] pinned",
                          "exponential [ #.####E+##]", "number 7.3 [##.###-] fill=*"})
        notations.emplace_back(n);
    const NationalTexts texts;
    for (const std::string& notation : notations) {
        const Pic p(notation);
        for (int i = 0; i < kValuesPerPicture; ++i) {
            std::string value;
            switch (i % 3) {
                // The mantissa runs from -1000000 to 999999 and the power of two from -60 to 59.
                // That gives values far too large or too small for the pictures, many of them
                // written with an exponent.
                case 0: value = number_text(std::ldexp(static_cast<double>(random() % 2000000) - 1000000.0,
                                                        static_cast<int>(random() % 120) - 60));
                        break;
                case 1: value = std::to_string(static_cast<long long>(random() % 200000000) - 100000000); break;
                default:
                    // The length is 0 to 23, so the empty value is tried too. Taking 1 from sizeof
                    // leaves out the closing zero byte of the alphabet.
                    for (int k = static_cast<int>(random() % 24); k > 0; --k)
                        value += alphabet[random() % (sizeof alphabet - 1)];
            }
            const std::string shown = p.format(value, texts);
            ASSERT_EQ(shown.size(), static_cast<std::size_t>(p.width())) << notation << " <- " << value;
            const std::string back = p.deformat(shown, texts);
            // Many of these values do not fit their picture, so the original cannot be expected
            // back; deformat must still give some text.
            ASSERT_FALSE(back.empty()) << notation << " <- " << value;
        }
    }
}

TEST(PictureRoundTrip, FourDigitYearDatesOverTheWholeRange) {
    const NationalTexts texts;
    for (int style : {2, 3, 4, 6, 8, 10, 12}) {
        const Pic p("date style " + std::to_string(style));
        // Style 4 is tried on every day. The others take every seventh, which still meets each
        // full month at least four times.
        for (std::int32_t d = kFirstStandardDate; d <= kLastStandardDate; d += (style == 4 ? 1 : 7)) {
            const std::string v = std::to_string(d);
            ASSERT_EQ(p.deformat(p.format(v, texts), texts), v) << style << " " << p.format(v, texts);
        }
    }
}

TEST(PictureRoundTrip, TimesOfEveryMinuteAndSecond) {
    const NationalTexts texts;
    for (int style = 1; style <= 4; ++style) {
        const Pic p("time style " + std::to_string(style));
        const int step = style == 4 ? 1 : 100 * 60;
        // Times count hundredths of a second starting from 1. Steps of 6000 therefore land on
        // whole minutes (1, 6001, 12001), and style 4, which also keeps the seconds, moves by 100.
        // A time between these steps would lose its remainder in the picture and not come back
        // equal.
        for (std::int32_t t = 1; t <= kLastStandardTime; t += (style == 4 ? 100 : step)) {
            const std::string v = std::to_string(t);
            ASSERT_EQ(p.deformat(p.format(v, texts), texts), v) << style << " [" << p.format(v, texts) << "]";
        }
    }
}

}  // namespace
}  // namespace velmora::frame
