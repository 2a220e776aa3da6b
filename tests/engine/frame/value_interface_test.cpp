/*
 * Runs the value operations a program calls on real symbols and checks their results, including
 * overflow, blanks and limits. Operands come from constants and variables made by the fixture, or
 * from the runtime's separate stacks for longs, reals, strings and flags. Comparisons leave their
 * result in a register, flag operations turn it into flags, and jumps consume those. Because each
 * operation takes its operands off the stack, many steps depend on what the line before left
 * there.
 */
#include "engine/frame/value_interface.h"

#include "engine/frame/packed_decimal.h"
#include "engine/frame/picture_builder.h"
#include "engine/frame/picture_format.h"
#include "tests/engine/frame/values_fixture.h"

using namespace velmora::frame;
using velmora::frame::testing::ValuesEnv;
using velmora::frame::testing::ValuesTest;

// The source comes first and the destination second, and the destination's type decides how the
// work is done. Overflow wraps around silently.
TEST_F(ValuesTest, ArithmeticWorksInTheDestinationsType) {
    const SymbolId y = byte_var(255), s = short_var(32767), l = long_var(2147483647), r = real_var(1.5);
    vi.INCREMENT(y);  // 16-bit work, then the low 8 bits
    EXPECT_EQ(byte_of(y), 0);
    vi.INCREMENT(s);
    EXPECT_EQ(short_of(s), -32768);
    vi.ADD(long_const(1), l);
    EXPECT_EQ(long_of(l), -2147483647 - 1);
    vi.SUBTRACT(real_const(0.25), r);
    EXPECT_EQ(real_of(r), 1.25);
    // Starts from the 0 that the first increment left, so this shows the wrap in the other
    // direction.
    vi.DECREMENT(y);
    EXPECT_EQ(byte_of(y), 255);

    // Decimals work in reals and are rounded back to their places.
    const SymbolId d = decimal_var(5, 2);
    // The decimal has five integer digits and two places, so 1.25 is stored without rounding.
    vi.ASSIGN(real_const(1.25), d);
    vi.ADD(real_const(0.125), d);  // 1.375: the half away from zero
    EXPECT_EQ(decimal_text(data_of(d), DecimalShape{5, 2}), "00001.38");
    // A string destination receives the number's text.
    const SymbolId t = string_var(6, "40");
    // The string is read as the number 40, and the sum is written back as text and filled with
    // blanks to the width of 6.
    vi.ADD(long_const(2), t);
    EXPECT_EQ(string_of(t), "42    ");
    // A long into a long works in 32 bits, a real source truncated first.
    const SymbolId l2 = long_var(10);
    // 2.9 becomes 2 before the subtraction, giving 8. Work in reals would give 7.1 and store 7.
    vi.SUBTRACT(real_const(2.9), l2);
    EXPECT_EQ(long_of(l2), 8);
}

TEST_F(ValuesTest, DivisionByZeroGivesZero) {
    rt.push_real(7);
    // The quotient replaces the dividend on the real stack. A divisor of zero gives 0, not
    // infinity.
    vi.DIVIDE_REAL_TOP(real_const(0));
    EXPECT_EQ(rt.pop_real(), 0.0);
    rt.push_real(7);
    vi.DIVIDE_REAL_TOP(long_const(2));
    EXPECT_EQ(rt.pop_real(), 3.5);
}

TEST_F(ValuesTest, LongTopOperations) {
    rt.push_long(5);
    vi.ADD_TO_TOP(long_const(3));
    // 5 + 3 - 10 leaves -2; taking -4 away from that in the next step gives 2.
    vi.ADD_LITERAL_TO_TOP(-10);
    EXPECT_EQ(rt.longs.top(), -2);
    vi.SUBTRACT_FROM_TOP(short_const(-4));
    EXPECT_EQ(rt.longs.top(), 2);
    vi.INCREMENT_TOP();
    vi.NEGATE_TOP();
    EXPECT_EQ(rt.longs.top(), -3);
    vi.DECREMENT_TOP();
    // Two pops of -4 show that the duplicate is a second entry on the stack.
    vi.DUPLICATE_LONG();
    EXPECT_EQ(vi.POP_LONG_VALUE(), -4);
    EXPECT_EQ(vi.POP_LONG_VALUE(), -4);
    rt.push_long(-2147483647 - 1);
    // The lowest long has no positive counterpart in 32 bits, so negating it gives the same value.
    vi.NEGATE_TOP();  // wraps
    EXPECT_EQ(vi.POP_LONG_VALUE(), -2147483647 - 1);
    rt.push_long(2147483647);
    vi.INCREMENT_TOP();
    EXPECT_EQ(vi.POP_LONG_VALUE(), -2147483647 - 1);
}

TEST_F(ValuesTest, PushesAndPops) {
    const SymbolId r = real_var(), s = string_var(4), l = long_var();
    // Each type has its own stack, so the pops below need not mirror the order of all pushes. Only
    // the two longs depend on each other: -5 comes off first, then -3, which is -3.99 with its
    // fraction cut off.
    vi.PUSH_LONG(real_const(-3.99));
    vi.PUSH_LONG_LITERAL(-5);
    vi.PUSH_REAL(text_const("2.5"));
    vi.PUSH_STRING(long_const(77));
    vi.POP_STRING(s);
    vi.POP_REAL(r);
    vi.POP_LONG(l);
    EXPECT_EQ(string_of(s), "77  ");
    EXPECT_EQ(real_of(r), 2.5);
    EXPECT_EQ(long_of(l), -5);
    EXPECT_EQ(vi.POP_LONG_VALUE(), -3);
    vi.ASSIGN_LITERAL(-300, l);
    EXPECT_EQ(long_of(l), -300);
}

TEST_F(ValuesTest, ComparesOfStackTops) {
    rt.push_long(4);
    // The register gets -1, 0 or 1 for the stack value against the operand: 4 against 9 is -1.
    vi.COMPARE_LONG_TOP(9);
    EXPECT_EQ(rt.comparison, -1);
    rt.push_long(10);  // second
    rt.push_long(3);   // top
    // The lower entry is compared with the top one, so 10 against 3 gives 1. The order of the two
    // pushes matters.
    vi.COMPARE_LONG_PAIR();
    EXPECT_EQ(rt.comparison, 1);
    rt.push_string("ABC  ");
    vi.COMPARE_STRING_TOP(text_const("ABD"));
    EXPECT_EQ(rt.comparison, -1);
    // Takes its value from a symbol and not from a stack. The text "12" is compared as a number.
    vi.COMPARE_LITERAL(text_const("12"), 12);
    EXPECT_EQ(rt.comparison, 0);
    // Every comparison above removed what it compared; a value left behind would shift later
    // operations.
    EXPECT_TRUE(rt.longs.empty());
    EXPECT_TRUE(rt.strings.empty());
}

TEST_F(ValuesTest, FlagsFromTheComparisonRegister) {
    const struct {
        std::int8_t reg;
        int equal, less, greater, not_equal, less_or_equal;
    } cases[] = {{-1, 0, 1, 0, 1, 1}, {0, 1, 0, 0, 0, 1}, {1, 0, 0, 1, 1, 0}};
    for (const auto& c : cases) {
        // The flag operations only read the register, so one setting serves all five. Their flags
        // are popped in the reverse order of the calls.
        rt.comparison = c.reg;
        vi.EQUAL();
        vi.LESS();
        vi.GREATER();
        vi.NOT_EQUAL();
        vi.LESS_OR_EQUAL();
        EXPECT_EQ(rt.pop_flag(), c.less_or_equal);
        EXPECT_EQ(rt.pop_flag(), c.not_equal);
        EXPECT_EQ(rt.pop_flag(), c.greater);
        EXPECT_EQ(rt.pop_flag(), c.less);
        EXPECT_EQ(rt.pop_flag(), c.equal);
    }
    rt.push_flag(6);
    rt.push_flag(3);
    // AND and OR work on bits: 6 and 3 give 2, then 2 or 4 gives 6. NOT works on truth: 6 becomes
    // 0, and 0 becomes 1.
    vi.AND();
    EXPECT_EQ(rt.flags.top(), 2);
    rt.push_flag(4);
    vi.OR();
    EXPECT_EQ(rt.flags.top(), 6);
    vi.NOT();
    EXPECT_EQ(rt.flags.top(), 0);
    vi.NOT();
    EXPECT_EQ(rt.pop_flag(), 1);
}

TEST_F(ValuesTest, JumpsAndTheComputedJump) {
    // The two jumps are not exact opposites. JUMP_IF_TRUE jumps on any flag but 0,
    // JUMP_UNLESS_TRUE on any flag but 1, so 2 and 0xFF make both of them jump.
    const struct {
        std::uint8_t flag;
        bool if_true, unless_true;
    } cases[] = {{0, false, true}, {1, true, false}, {2, true, true}, {0xFF, true, true}};
    for (const auto& c : cases) {
        rt.push_flag(c.flag);
        EXPECT_EQ(vi.JUMP_IF_TRUE(), c.if_true);
        rt.push_flag(c.flag);
        EXPECT_EQ(vi.JUMP_UNLESS_TRUE(), c.unless_true);
    }
    // With three entries, values 1 to 3 select entries 0 to 2. Anything else, negative numbers
    // included, gives 3, the position after the last entry.
    const struct {
        std::int16_t v;
        int entry;
    } jumps[] = {{0, 3}, {1, 0}, {3, 2}, {4, 3}, {-1, 3}};
    for (const auto& j : jumps) EXPECT_EQ(vi.COMPUTED_JUMP(short_const(j.v), 3), j.entry) << j.v;
    // The selector is cut to 2, which is entry 1.
    EXPECT_EQ(vi.COMPUTED_JUMP(real_const(2.7), 3), 1);
}

TEST_F(ValuesTest, JumpsPollTheBreakFlag) {
    rt.options.no_stop_dialog = true;  // the poll clears the flag and continues
    rt.break_flag = true;
    rt.push_flag(1);
    EXPECT_TRUE(vi.JUMP_IF_TRUE());
    EXPECT_FALSE(rt.break_flag);
    // The first jump cleared the break flag, so it is set again. This time the jump is not taken,
    // which shows that the poll happens either way.
    rt.break_flag = true;
    rt.push_flag(1);
    EXPECT_FALSE(vi.JUMP_UNLESS_TRUE());
    EXPECT_FALSE(rt.break_flag);
}

TEST_F(ValuesTest, CountedLoops) {
    const struct {
        double start, limit;
        SymbolId step;
        bool real_variable;
        int passes;
    } cases[] = {
        {1, 3, kNoSymbol, false, 3},
        {1, 3, kNoSymbol, true, 3},
        {10, 1, short_const(-3), false, 4},  // 10 7 4 1
        {1, 0, kNoSymbol, false, 0},
        {0, 1, real_const(0.25), true, 5},
        {5, 5, long_const(0), false, 1},  // a step of 0 runs while the value is not below the limit: here once per test
    };
    for (const auto& c : cases) {
        const SymbolId v = c.real_variable ? real_var(c.start) : long_var(static_cast<std::int32_t>(c.start));
        const SymbolId lim = real_const(c.limit);
        // The marker makes the next LOOP_STEP test the start value without adding the step.
        // Without it the first pass would be lost: 1 to 3 would run only for 2 and 3.
        vi.LOOP_MARKER();
        int passes = 0;
        // The bound of 20 stops the test if a loop never reports its end.
        for (int guard = 0; guard < 20; ++guard) {
            vi.LOOP_STEP(lim, c.step, v);
            // LOOP_STEP pushes a true flag when the variable has passed the limit, and the jump
            // out of the loop takes it off again.
            if (vi.JUMP_IF_TRUE()) break;
            ++passes;
            // Recognises the case with step 0 by its step being a long constant; the other steps
            // are short or real constants.
            if (c.step != kNoSymbol && rt.resolve(c.step).kind() == kind::kLongConstant) break;  // step 0 never ends
        }
        EXPECT_EQ(passes, c.passes) << c.start << " to " << c.limit;
        EXPECT_TRUE(rt.flags.empty());
    }
    // From 1 to 3 by 1 the fourth test finds 4.
    const SymbolId v = long_var(1);
    vi.LOOP_MARKER();
    for (int i = 0; i < 4; ++i) {
        vi.LOOP_STEP(long_const(3), kNoSymbol, v);
        rt.pop_flag();
    }
    EXPECT_EQ(long_of(v), 4);
}

TEST_F(ValuesTest, Concatenations) {
    rt.push_string("AB");
    // The operand is turned into text and added to the end of the top string, so the stack still
    // holds one entry, "AB12".
    vi.CONCATENATE(long_const(12));
    EXPECT_EQ(rt.strings.size(), 1u);
    rt.push_string("cd");
    vi.CONCATENATE_PAIR();
    EXPECT_EQ(rt.pop_string(), "AB12cd");
    rt.push_string("s");
    rt.push_string("t");
    // The top string goes first here, while CONCATENATE_PAIR puts the lower one first.
    vi.CONCATENATE_PAIR_REVERSED();
    EXPECT_EQ(rt.pop_string(), "ts");
    rt.push_string(std::string(200, 'x'));
    vi.CONCATENATE(text_const(std::string(100, 'y')));
    // 200 + 100 characters are cut to 255, the longest string the result can have.
    EXPECT_EQ(rt.pop_string().size(), 255u);
}

TEST_F(ValuesTest, CentredText) {
    // The text's own blanks are removed, then it is placed in the given width, or in its own
    // length if none is given. A width of 300 is cut to 255: 253 spare blanks go 127 to the left
    // and 126 to the right. A text longer than the width loses its end, and a negative width gives
    // an empty string.
    const struct {
        std::string text;
        SymbolId width;
        std::string result;
    } cases[] = {
        {"AB", short_const(5), "  AB "},
        {"  AB", kNoSymbol, " AB "},
        {"ABC", short_const(2), "AB"},
        {"     ", short_const(3), "   "},
        {"X", short_const(4), "  X "},  // an odd spare blank goes to the left
        {"AB", short_const(300), std::string(127, ' ') + "AB" + std::string(126, ' ')},
        {"AB", short_const(-4), ""},
    };
    for (const auto& c : cases) {
        vi.CENTRED_TEXT(text_const(c.text), c.width);
        EXPECT_EQ(rt.pop_string(), c.result) << c.text;
    }
    // A string variable counts with its declared width of 8 and not with the two characters in
    // use, so the 6 spare blanks are split 3 and 3.
    vi.CENTRED_TEXT(string_var(8, "OK"));
    EXPECT_EQ(rt.pop_string(), "   OK   ");
}

TEST_F(ValuesTest, SubstringAndLengthAndClipping) {
    // Positions count from 1, and a missing start or length means 1. A negative start counts from
    // the end, so -2 in HELLO is the second L; -9 lies before the text and is moved to its first
    // character. With a length given, a result that runs past the end is filled with blanks. A
    // start of 0 or a negative length gives an empty string.
    const struct {
        SymbolId start, length;
        std::string result;
    } cases[] = {
        {short_const(-2), short_const(5), "LO   "},
        {kNoSymbol, kNoSymbol, "H"},
        {short_const(2), kNoSymbol, "E"},
        {short_const(2), short_const(3), "ELL"},
        {short_const(0), short_const(3), ""},
        {short_const(9), short_const(2), "  "},
        {short_const(6), kNoSymbol, ""},
        {short_const(-9), short_const(2), "HE"},
        {short_const(3), short_const(-1), ""},
        {short_const(4), long_const(300), "LO"},  // 256 or more: no filling
    };
    for (const auto& c : cases) {
        vi.SUBSTRING(text_const("HELLO"), c.start, c.length);
        EXPECT_EQ(rt.pop_string(), c.result);
    }
    // The declared width counts, filling blanks included. A number is measured by its text:
    // "-12.5" has 5 characters.
    vi.TEXT_LENGTH(string_var(10, "AB"));
    EXPECT_EQ(rt.pop_long(), 10);
    vi.TEXT_LENGTH(real_const(-12.5));
    EXPECT_EQ(rt.pop_long(), 5);
    // Only blanks at the end are removed; leading and inner ones stay.
    vi.CLIPPED_TEXT(string_var(10, " AB C"));
    EXPECT_EQ(rt.pop_string(), " AB C");
    vi.CLIPPED_TEXT(string_var(4));
    EXPECT_EQ(rt.pop_string(), "");
}

TEST_F(ValuesTest, ClearValueOfEachTarget) {
    const SymbolId y = byte_var(7), s = short_var(7), l = long_var(7), r = real_var(7), d = decimal_var(2, 1),
                   t = string_var(3, "abc");
    // Only the sign of the second argument matters: negative asks for the lowest value, positive
    // for the highest. Zero or no argument clears the target.
    const SymbolId lowest = short_const(-1), highest = short_const(5);
    vi.CLEAR_VALUE(s, lowest);
    // The lowest value mirrors the highest, so it is -32767 and not -32768; the long follows the
    // same rule.
    EXPECT_EQ(short_of(s), -32767);
    vi.CLEAR_VALUE(s, highest);
    EXPECT_EQ(short_of(s), 32767);
    vi.CLEAR_VALUE(s);
    EXPECT_EQ(short_of(s), 0);
    vi.CLEAR_VALUE(y, highest);
    EXPECT_EQ(byte_of(y), 255);
    vi.CLEAR_VALUE(y, lowest);
    EXPECT_EQ(byte_of(y), 0);
    vi.CLEAR_VALUE(l, lowest);
    EXPECT_EQ(long_of(l), -2147483647);
    vi.CLEAR_VALUE(r, highest);
    EXPECT_EQ(real_of(r), 1.7976931348623e+308);
    vi.CLEAR_VALUE(d, lowest);
    // Three digits and a sign fill two bytes, one half-byte each. The leading 8 marks a negative
    // number, so 89 99 is -99.9 and 09 99 is 99.9.
    EXPECT_EQ(bytes_of(d, 2), (std::vector<std::uint8_t>{0x89, 0x99}));
    vi.CLEAR_VALUE(d, highest);
    EXPECT_EQ(bytes_of(d, 2), (std::vector<std::uint8_t>{0x09, 0x99}));
    vi.CLEAR_VALUE(d, short_const(0));
    EXPECT_EQ(bytes_of(d, 2), (std::vector<std::uint8_t>{0x00, 0x00}));
    vi.CLEAR_VALUE(t, highest);
    // A string's highest value is all 0xFF bytes and its lowest all zero bytes, while a plain
    // clear gives blanks.
    EXPECT_EQ(string_of(t), "\xFF\xFF\xFF");
    vi.CLEAR_VALUE(t, lowest);
    EXPECT_EQ(string_of(t), std::string(3, '\0'));
    vi.CLEAR_VALUE(t);
    EXPECT_EQ(string_of(t), "   ");
}

TEST_F(ValuesTest, ClearValueOfARecordClearsEveryMember) {
    // A record of 12 bytes: a long, a string of 4, a nested group holding a short and a byte, a decimal.
    auto tb = b();
    const auto at = tb.data(12);
    // The pattern 0x55 matches none of the results expected below, so a member that was skipped
    // would show.
    std::fill(g().data.begin() + at, g().data.begin() + at + 12, 0x55);
    // The count of 6 takes in every descriptor that follows: the nested group is one of them and
    // its two members are counted as well. The descriptors must therefore be added in exactly this
    // order.
    const SymbolId record = tb.group(at, 12, 6);
    tb.long_variable(at);
    tb.string_variable(at + 4, 4);
    tb.group(at + 8, 3, 2);  // passed over; its members follow
    tb.short_variable(at + 8);
    tb.byte_variable(at + 10);
    tb.decimal_variable(at + 11, 1, 0);
    // Its descriptor comes right after the sixth member, so it would be changed if the clearing
    // ran one too far.
    const SymbolId after = byte_var(0x55);  // not a member

    vi.CLEAR_VALUE(record, short_const(1));
    const std::uint8_t* p = g().data_at(at);
    EXPECT_EQ(get32(p), 2147483647u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 4), 4), "\xFF\xFF\xFF\xFF");
    EXPECT_EQ(get16(p + 8), 32767);
    EXPECT_EQ(p[10], 255);
    EXPECT_EQ(p[11], 0x09);
    EXPECT_EQ(byte_of(after), 0x55);
    vi.CLEAR_VALUE(record);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 4), 4), "    ");
    EXPECT_EQ(get32(p), 0u);
}

TEST_F(ValuesTest, ClearValueOfAMemoryTableClearsItsRecordBuffer) {
    auto tb = b();
    const auto at = tb.data(6);
    // The descriptor is put together by hand: its kind in byte 0, the buffer's offset from byte 1,
    // the record size of 6 from byte 4 and another data offset from byte 8.
    std::vector<std::uint8_t> table(11, 0);
    table[0] = kind::kMemoryTable;
    put_offset24(table.data() + 1, at);
    put16(table.data() + 4, 6);
    put_offset24(table.data() + 8, tb.data(16));
    const SymbolId memory_table = tb.add(table);
    // The group directly after the table describes its record buffer and shares its offset, so the
    // clearing can find the member types.
    tb.group(at, 6, 2);
    tb.long_variable(at);
    tb.string_variable(at + 4, 2);
    put32(g().data_at(at), 99);
    vi.CLEAR_VALUE(memory_table);
    EXPECT_EQ(get32(g().data_at(at)), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(g().data_at(at + 4)), 2), "  ");
}

TEST_F(ValuesTest, UnformatAndTodaysDate) {
    const SymbolId pattern = b().add(picture_descriptor("P##/##P"));
    vi.UNFORMAT(text_const("12/25"), pattern);
    // The expected text comes from deformat_picture with the same record and the clock's year, so
    // this checks the passing on of the arguments, not the reading of the picture.
    EXPECT_EQ(rt.pop_string(), deformat_picture(rt.resolve(pattern).bytes + 1, "12/25", rt.national, rt.platform.clock.now().year));
    vi.UNFORMAT(text_const(" $1,234.50-"));
    // Without a picture the record passed is null.
    EXPECT_EQ(rt.pop_string(), deformat_picture(nullptr, " $1,234.50-", rt.national, rt.platform.clock.now().year));

    // Day 4 is January 1, 1801. 1900 has no February 29, so 36221 is followed by 36222 on March 1.
    // A clock past 2099 gives -1.
    const struct {
        int y, m, d;
        std::int32_t date;
    } days[] = {{1801, 1, 1, 4},       {1899, 12, 31, 36162}, {1900, 2, 28, 36221}, {1900, 3, 1, 36222},
                {2000, 2, 29, 72746},  {2099, 12, 31, 109211}, {1989, 1, 5, 68674}, {2100, 1, 1, -1}};
    for (const auto& c : days) {
        hp.clock.now_ = velmora::platform::DateTime{c.y, c.m, c.d, 0, 0, 0, 0};
        vi.TODAYS_DATE();
        EXPECT_EQ(rt.pop_long(), c.date) << c.y << "-" << c.m << "-" << c.d;
    }
}

namespace {
// Stands in for the screen: it keeps the text of the last dialog and answers with resume. An
// answer of false ends the run.
class RecordingHooks final : public ScreenHooks {
public:
    void close_screens_of(const DescriptorTable&) override {}
    bool stop_dialog(std::string_view text) override {
        shown = std::string(text);
        return resume;
    }
    void report_fatal(int, std::string_view) override {}
    void engine_exit() override {}
    void machine_exit() override {}
    void unblank() override {}
    std::string shown;
    bool resume = true;
};
}  // namespace

TEST_F(ValuesTest, StopProgramMessages) {
    RecordingHooks hooks;
    rt.screen_hooks = &hooks;
    vi.STOP_PROGRAM();
    EXPECT_EQ(hooks.shown, "NO REASON GIVEN");
    vi.STOP_PROGRAM(text_const("DISK FULL"));
    EXPECT_EQ(hooks.shown, "'DISK FULL'");
    vi.STOP_PROGRAM(b().group(b().data(252), 252, 0));
    EXPECT_EQ(hooks.shown, std::string(252, '\0'));  // 252 characters or more: no quotes
    // Emptied so that the check below can tell that no dialog was shown at all.
    hooks.shown.clear();
    rt.options.no_stop_dialog = true;
    vi.STOP_PROGRAM(text_const("X"));
    EXPECT_EQ(hooks.shown, "");
    rt.options.no_stop_dialog = false;
    hooks.resume = false;
    try {
        // The refused dialog ends the run by an exception that carries exit code 0. Coming back
        // from the call is a failure.
        vi.STOP_PROGRAM(text_const("X"));
        ADD_FAILURE() << "the run goes on";
    } catch (const RunEnded& e) {
        EXPECT_EQ(e.exit_code, 0);
    }
}

// An operation that finds too few entries must end with the fatal code of the stack it reads. AND
// needs two flags, so one is not enough.
TEST(ValueInterfaceErrors, EmptyStacks) {
    const struct {
        const char* what;
        std::function<void(ValuesEnv&)> call;
        int code;
    } cases[] = {
        {"duplicate", [](ValuesEnv& e) { e.vi.DUPLICATE_LONG(); }, error::kLongStackEmpty},
        {"increment top", [](ValuesEnv& e) { e.vi.INCREMENT_TOP(); }, error::kLongStackEmpty},
        {"pair", [](ValuesEnv& e) { e.vi.COMPARE_LONG_PAIR(); }, error::kLongStackEmpty},
        {"concatenate", [](ValuesEnv& e) { e.vi.CONCATENATE(e.long_const(1)); }, error::kStringStackEmpty},
        {"divide", [](ValuesEnv& e) { e.vi.DIVIDE_REAL_TOP(e.long_const(1)); }, error::kRealStackEmpty},
        {"jump", [](ValuesEnv& e) { e.vi.JUMP_IF_TRUE(); }, error::kFlagStackEmpty},
        {"and with one flag", [](ValuesEnv& e) { e.rt.push_flag(1); e.vi.AND(); }, error::kFlagStackEmpty},
        {"not", [](ValuesEnv& e) { e.vi.NOT(); }, error::kFlagStackEmpty},
    };
    for (const auto& c : cases) {
        // Each case gets its own environment, because a fatal error or a flag pushed by one case
        // would otherwise reach the next.
        ValuesEnv env;
        EXPECT_EQ(env.fatal_code([&] { c.call(env); }), c.code) << c.what;
    }
}
