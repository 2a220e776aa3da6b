#include "engine/frame/packed_decimal.h"

#include <gtest/gtest.h>

#include <vector>

using velmora::frame::decimal_from_real;
using velmora::frame::decimal_text;
using velmora::frame::DecimalShape;

namespace {

std::vector<std::uint8_t> pack(double v, int d, int p) {
    DecimalShape s{static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(p)};
    std::vector<std::uint8_t> out(static_cast<std::size_t>(s.bytes()));
    decimal_from_real(out.data(), s, v);
    return out;
}

}  // namespace

TEST(PackedDecimal, ByteLayoutOfTheExamples) {
    EXPECT_EQ(pack(-12.34, 2, 2), (std::vector<std::uint8_t>{0x81, 0x23, 0x40}));
    EXPECT_EQ(pack(12.34, 3, 2), (std::vector<std::uint8_t>{0x00, 0x12, 0x34}));
}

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
