/*
 * Checks how texts are ordered, how operands of different classes compare and how a single value
 * is tested for truth. compare_texts returns its result, while COMPARE and the truth tests leave
 * -1, 0 or 1 in rt.comparison. The truth tests also push a flag, which has to be popped to keep
 * the stack even.
 */
#include "engine/frame/comparison.h"

#include "tests/engine/frame/values_fixture.h"

using namespace velmora::frame;
using velmora::frame::testing::ValuesTest;

TEST(CompareTexts, TrailingBlanksAndTheRestOfTheLongerText) {
    const NationalTexts national;
    const struct {
        std::string a, b;
        int result;
    } cases[] = {
        {"ABC", "ABC   ", 0},
        {"ABC   ", "ABC", 0},
        {"abc", "ABC", 1},
        {"ABC", "ABD", -1},
        {"AB", "ABC", -1},
        {"ABC", "AB", 1},
        {"AB", std::string("AB\x80", 3), 1},   // codes 128 to 255 count as below a blank
        {"AB", std::string("AB  \x01", 5), 1},  // a control character is below a blank
        {std::string("\xE9", 1), "z", 1},      // within the common length by unsigned code
        {"", "", 0},
        {"", "   ", 0},
        {"10", "9", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(compare_texts(national, c.a, c.b), c.result) << c.a << " / " << c.b;
}

TEST(CompareTexts, CollatingSequenceOfTheOptionsFile) {
    NationalTexts national;
    // Gives each small letter the code of its capital. The capitals are not touched and must map
    // to themselves for "abc" to equal "ABC".
    for (int c = 'a'; c <= 'z'; ++c) national.bytes[NationalTexts::kCollating + c] = static_cast<std::uint8_t>(c - 32);
    national.loaded = true;
    EXPECT_EQ(compare_texts(national, "abc", "ABC"), 0);
    EXPECT_EQ(compare_texts(national, "abd", "ABC"), 1);
    // The table keeps its contents, so the flag alone decides whether it is used.
    national.loaded = false;  // without a loaded sequence: by code
    EXPECT_EQ(compare_texts(national, "abc", "ABC"), 1);
}

// The class of the first operand chooses how the two compare.
TEST_F(ValuesTest, CompareByClasses) {
    // Numbers compare at full width: -4464 is what 16 bits keep of -70000, so cutting the long
    // down would make the two equal. Bytes count as unsigned: 200 is above -1, where a signed byte
    // would be -56 and below it.
    const struct {
        const char* what;
        SymbolId a, b;
        int result;
    } cases[] = {
        {"text 10 with number 9: numeric", text_const("10"), long_const(9), 1},
        {"text 10 with text 9: textual", text_const("10"), text_const("9"), -1},
        {"number 9 with text 10", long_const(9), text_const("10"), -1},
        {"long with short", long_const(-70000), short_const(-4464), -1},
        {"short with long", short_const(-1), long_const(0), -1},
        {"byte with short", byte_var(200), short_const(-1), 1},
        {"byte with long", byte_var(255), long_const(255), 0},
        {"long with real", long_const(3), real_const(3.5), -1},
        {"real with long", real_const(3.0), long_const(3), 0},
        {"decimal through its real", [this] {
             const SymbolId d = decimal_var(3, 2);
             vi.ASSIGN(real_const(12.5), d);
             return d;
         }(), text_const("12.50"), 0},
        {"text with blanks equals", string_var(6, "ABC"), text_const("ABC"), 0},
        {"empty text as number", text_const(""), long_const(0), 0},
    };
    for (const auto& c : cases) {
        // No comparison gives 7, so a COMPARE that leaves the register alone fails.
        rt.comparison = 7;
        vi.COMPARE(c.a, c.b);
        EXPECT_EQ(rt.comparison, c.result) << c.what;
    }
}

TEST_F(ValuesTest, TruthTest) {
    // The register takes the sign of a number, but a text gives only 0 or 1. The flag drops the
    // sign: -0.5 leaves -1 in the register and 1 as the flag.
    const struct {
        SymbolId x;
        int register_value;
    } cases[] = {
        {text_const("   "), 0}, {text_const("  x"), 1}, {string_var(4), 0},    {real_const(-0.5), -1},
        {real_const(0.0), 0},   {long_const(-3), -1},   {short_const(2), 1},  {byte_var(0), 0},
        {real_const(-0.0), 0},
    };
    for (const auto& c : cases) {
        vi.TEST_VALUE(c.x);
        EXPECT_EQ(rt.comparison, c.register_value);
        EXPECT_EQ(rt.pop_flag(), c.register_value != 0 ? 1 : 0);
    }
    rt.push_long(0);
    vi.TEST_LONG_TOP();
    EXPECT_EQ(rt.pop_flag(), 0);
    rt.push_string(" a ");
    vi.TEST_STRING_TOP();
    EXPECT_EQ(rt.pop_flag(), 1);
}
