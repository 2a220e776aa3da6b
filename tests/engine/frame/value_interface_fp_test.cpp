#include <gtest/gtest.h>

#include "tests/engine/frame/values_fixture.h"

using namespace velmora::frame;
using FloatingPoint = velmora::frame::testing::ValuesTest;

TEST_F(FloatingPoint, OverflowGivesZeroUnlessOptionMMakesItFatal) {
    // a real overflowing to infinity through arithmetic
    const SymbolId big = real_var(1e308);
    vi.ADD(real_const(1e308), big);
    EXPECT_EQ(real_of(big), 0.0);
    // a text beyond the range of a real
    const SymbolId huge = text_const("1e999");
    EXPECT_EQ(value_as_real(rt, huge), 0.0);
    rt.options.float_errors_fatal = true;
    EXPECT_EQ(fatal_code([&] { value_as_real(rt, huge); }), 26);
    EXPECT_EQ(fatal_code([&] { vi.ADD(real_const(1e308), big); }), 0);  // 0 + 1e308 is finite
    EXPECT_EQ(fatal_code([&] { vi.ADD(real_const(1e308), big); }), 26);
}
