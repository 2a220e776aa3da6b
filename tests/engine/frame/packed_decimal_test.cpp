/*
 * Checks the packing of doubles into signed decimals of a given shape, and the reading of those
 * bytes as text and as a double. A shape gives the digits before and after the point. Fixed
 * examples pin down the layout and rounding; the larger runs compare with results reached another
 * way, namely printf's digits, strtod and simple text trimming. The random generators have fixed
 * seeds, so a failing value comes up again.
 */
#include "engine/frame/packed_decimal.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using velmora::frame::decimal_from_real;
using velmora::frame::decimal_text;
using velmora::frame::DecimalShape;

namespace {

// The bytes do not carry their shape, so a caller must read them back with the same d and p.
std::vector<std::uint8_t> pack(double v, int d, int p) {
    DecimalShape s{static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(p)};
    std::vector<std::uint8_t> out(static_cast<std::size_t>(s.bytes()));
    decimal_from_real(out.data(), s, v);
    return out;
}

}  // namespace

// One half-byte for the sign, then one per digit: -12.34 at 2.2 is 8, 1, 2, 3, 4 and an unused 0.
// At 3.2 the sign and five digits fill three bytes exactly.
TEST(PackedDecimal, ByteLayoutOfTheExamples) {
    EXPECT_EQ(pack(-12.34, 2, 2), (std::vector<std::uint8_t>{0x81, 0x23, 0x40}));
    EXPECT_EQ(pack(12.34, 3, 2), (std::vector<std::uint8_t>{0x00, 0x12, 0x34}));
}

// 2.125 is an exact binary tie and goes up, but the double nearest 0.285 lies just below it and
// goes down. -0.001 rounds to zero and loses its sign.
TEST(PackedDecimal, RoundsHalvesAwayFromZero) {
    struct Case {
        double value;
        int d, p;
        const char* text;
    } cases[] = {
        {2.125, 5, 2, "00002.13"}, {-2.125, 5, 2, "-00002.13"}, {0.285, 3, 2, "000.28"},
        {9.999, 1, 2, "1.00"},  // 10.00 overflows one integer digit: the leading digit is kept
        {1234.5, 3, 0, "123"},  {-0.001, 3, 2, "000.00"},     {115000, 9, 0, "000115000"},
    };
    for (const auto& c : cases) {
        const auto bytes = pack(c.value, c.d, c.p);
        DecimalShape s{static_cast<std::uint8_t>(c.d), static_cast<std::uint8_t>(c.p)};
        EXPECT_EQ(decimal_text(bytes.data(), s), c.text) << c.value;
    }
}

namespace {

// Reference: the exact decimal expansion (glibc prints it in full), rounded
// half up on its digits.
std::string reference_rounding(double v, int places) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.*f", 200, std::fabs(v));
    std::string text = buffer;
    const auto point = text.find('.');
    std::string all = text.substr(0, point) + text.substr(point + 1, static_cast<std::size_t>(places));
    // The digits are exact, so the first one dropped settles it: 2.125 at two places keeps 212,
    // sees a 5 and becomes 213.
    if (text[point + 1 + static_cast<std::size_t>(places)] >= '5') {
        int i = static_cast<int>(all.size()) - 1;
        for (; i >= 0 && all[static_cast<std::size_t>(i)] == '9'; --i) all[static_cast<std::size_t>(i)] = '0';
        // All digits were nines: 9.999 at two places has become 000, and the new 1 in front gives
        // 10.00.
        if (i < 0) all.insert(all.begin(), '1');
        else ++all[static_cast<std::size_t>(i)];
    }
    while (all.size() > static_cast<std::size_t>(places) + 1 && all[0] == '0') all.erase(0, 1);
    return all.substr(0, all.size() - static_cast<std::size_t>(places)) + "." +
           all.substr(all.size() - static_cast<std::size_t>(places));
}

}  // namespace

TEST(PackedDecimal, RoundingIsExactOverManyValues) {
    std::mt19937_64 random(7);
    std::vector<double> values = {0.0, 0.5, 1.5, 2.5, 2.125, 2.675, 0.285, 1e-7, 0.005, 0.015, 1.0 / 3, 9.995,
                                  4503599627370495.5, 9007199254740993.0, 1e20, 123456789.125, 1e-30};
    for (int i = 0; i < 4000; ++i) {
        const double mantissa = std::uniform_real_distribution<double>(0, 1)(random);
        const int exponent = std::uniform_int_distribution<int>(-12, 18)(random);
        values.push_back(mantissa * std::pow(10.0, exponent));
        // Exact ties: k / 2^n with few bits.
        values.push_back(std::ldexp(static_cast<double>(random() % 100000), -static_cast<int>(random() % 12)));
    }
    for (double v : values) {
        for (int places : {0, 1, 2, 3, 5, 9}) {
            std::string integer, fraction;
            velmora::frame::round_decimal_digits(v, places, integer, fraction);
            while (integer.size() > 1 && integer[0] == '0') integer.erase(0, 1);
            // The values are all zero or above, so taking the absolute value in the reference
            // loses nothing. At 0 places both sides end in a bare point.
            ASSERT_EQ(integer + "." + fraction, reference_rounding(v, places)) << v << " at " << places;
        }
    }
}

TEST(PackedDecimal, RealIsTheNearestToTheDigitText) {
    // Any bytes, for every shape: the real read from the digits is the one
    // the digit text reads as, bit for bit (a negative zero as well).
    std::mt19937 random(11);
    for (int d = 0; d <= 18; ++d) {
        for (int p = 0; p <= 6; ++p) {
            const DecimalShape s{static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(p)};
            std::array<std::uint8_t, 16> bytes{};
            for (int round = 0; round < 300; ++round) {
                // The first eight rounds alternate between all 0x00 and all 0x80 bytes, patterns
                // that random bytes would hardly ever give in the longer shapes.
                for (int i = 0; i < s.bytes(); ++i)
                    bytes[static_cast<std::size_t>(i)] =
                        static_cast<std::uint8_t>(round < 8 ? (round & 1 ? 0x80 : 0) : random());
                const double read = velmora::frame::decimal_to_real(bytes.data(), s);
                const double text = std::strtod(decimal_text(bytes.data(), s).c_str(), nullptr);
                // Compared apart because -0.0 == 0.0 holds.
                ASSERT_EQ(std::signbit(read), std::signbit(text)) << decimal_text(bytes.data(), s);
                ASSERT_EQ(read, text) << decimal_text(bytes.data(), s);
            }
        }
    }
}

// The plain text is the digit text without the integer part's leading
// zeros, for every byte in every place: signs, zeros, halves above 9.
TEST(PackedDecimal, PlainTextDropsOnlyLeadingZeros) {
    std::mt19937 twister(5);
    for (const DecimalShape shape : {DecimalShape{0, 0}, DecimalShape{0, 2}, DecimalShape{1, 0}, DecimalShape{3, 0},
                                     DecimalShape{7, 2}, DecimalShape{9, 0}, DecimalShape{4, 3}}) {
        for (int n = 0; n < 3000; ++n) {
            std::array<std::uint8_t, 8> p{};
            for (auto& b : p) b = static_cast<std::uint8_t>(n < 16 ? (n % 2 ? 0x80 : 0) : twister());
            // Clears up to three bytes from the front; the first keeps its top bit, so negative
            // values get leading zeros too.
            for (int i = 0; i < n % 4; ++i) p[static_cast<std::size_t>(i)] &= i == 0 ? 0x80 : 0;  // leading zeros
            std::string text = decimal_text(p.data(), shape);
            // Steps over the sign. Zeros then go only while a digit follows: 000.28 becomes 0.28,
            // and 000 becomes 0.
            const std::size_t from = text[0] == '-' ? 1 : 0;
            while (text.size() > from + 1 && text[from] == '0' && text[from + 1] != '.') text.erase(from, 1);
            char out[32];
            char* const end = velmora::frame::put_plain_decimal_text(p.data(), shape, out);
            EXPECT_EQ(std::string(out, end), text) << int(shape.digits) << "." << int(shape.places);
        }
    }
}
