/*
 * Follows the command tail from program arguments to run options. build_command_tail joins the
 * arguments into one string, parse_command_tail sorts that string into nine lettered slots or
 * gives no value when there are too many arguments, and options_from_slots reads the slot texts.
 * The tests use tables of tails with their expected slots or options, and then probe the limits on
 * argument count, slot length and tail length.
 */
#include "engine/frame/command_line.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/linux/linux_system.h"

using namespace velmora::frame;

namespace {

// count is the position of the last filled slot, not the number of filled ones: "/B" fills only
// the third slot and gives 3, and "/vs" fills the second and sixth and gives 6.
struct SlotCase {
    const char* tail;
    const char* expected[9];  // X V B E L S M C F
    int count;
};

}  // namespace

TEST(CommandLine, FillsTheNineSlots) {
    // A bare switch, or a letter with nothing after "=", leaves one blank in its slot, so it
    // differs from a slot that was not given. An empty positional value still uses up a slot: in
    // "a,,c" the c lands in the third. Values beyond the ninth slot are dropped.
    const SlotCase cases[] = {
        {"", {"", "", "", "", "", "", "", "", ""}, 0},
        {"/B", {"", "", " ", "", "", "", "", "", ""}, 3},
        {"B=Y", {"", "", "Y", "", "", "", "", "", ""}, 3},
        {"first", {"first", "", "", "", "", "", "", "", ""}, 1},
        {"/vs", {"", " ", "", "", "", " ", "", "", ""}, 6},
        {"V=100", {"", "100", "", "", "", "", "", "", ""}, 2},
        {"V=", {"", " ", "", "", "", "", "", "", ""}, 2},
        {"B=\"x, y z\"", {"", "", "x, y z", "", "", "", "", "", ""}, 3},
        {"a,,c", {"a", "", "c", "", "", "", "", "", ""}, 3},
        {",b", {"", "b", "", "", "", "", "", "", ""}, 2},
        // a switch anywhere takes its slot before positional values fill the rest
        {"one /X two", {" ", "one", "two", "", "", "", "", "", ""}, 3},
        // named values are taken before positional ones, whatever their place
        {"p1 V=5 p2", {"p1", "5", "p2", "", "", "", "", "", ""}, 3},
        // text after a slot letter without "=" is positional
        {"Bogus", {"Bogus", "", "", "", "", "", "", "", ""}, 1},
        {"/Q", {"", "", "", "", "", "", "", "", ""}, 0},
        // control characters are blanks
        {"a\tb", {"a", "b", "", "", "", "", "", "", ""}, 2},
        {"1 2 3 4 5 6 7 8 9 10 11", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, 9},
    };
    for (const auto& c : cases) {
        auto slots = parse_command_tail(c.tail);
        ASSERT_TRUE(slots.has_value()) << c.tail;
        for (int i = 0; i < 9; ++i) EXPECT_EQ(slots->text[i], c.expected[i]) << c.tail << " slot " << kSlotLetters[i];
        EXPECT_EQ(slots->count, c.count) << c.tail;
    }
}

TEST(CommandLine, AcceptsEighteenArgumentsAndRefusesNineteen) {
    std::string tail;
    for (int i = 0; i < 18; ++i) tail += "a ";
    EXPECT_TRUE(parse_command_tail(tail).has_value());
    EXPECT_FALSE(parse_command_tail(tail + "b").has_value());
    // empty arguments count
    EXPECT_FALSE(parse_command_tail(std::string(19, ',')).has_value());
    // A trailing comma does not open one more argument: eighteen commas count as eighteen.
    EXPECT_TRUE(parse_command_tail(std::string(18, ',')).has_value());
}

TEST(CommandLine, SlotTextIsCutTo78Characters) {
    // The tail is 102 characters long, below the limit of 127, so only the slot limit can do the
    // cutting here.
    auto slots = parse_command_tail("X=" + std::string(100, 'q'));
    ASSERT_TRUE(slots);
    EXPECT_EQ(slots->text[0], std::string(78, 'q'));
}

TEST(CommandLine, TailIsCutTo127Characters) {
    // 200 characters of one argument: only the first 127 of the tail are read
    auto slots = parse_command_tail(std::string(200, 'z'));
    ASSERT_TRUE(slots);
    EXPECT_EQ(slots->text[0].size(), 78u);
    // The 78 characters above would come out of a longer tail too. Here A is character 127 and B
    // is 128, so losing only B shows the exact cut.
    auto s2 = parse_command_tail(std::string(126, ' ') + "AB");
    ASSERT_TRUE(s2);
    EXPECT_EQ(s2->text[0], "A");
}

TEST(CommandLine, OptionsFromSlots) {
    // Ticks are 1092 for each unit of V: 2 gives 2184, and the default matches 10 units. Values
    // above 60 count as 60, since 60 gives 65520 and 61 would give 66612, too much for 16 bits. A
    // bare /B or /L turns its option off, while a bare E, M, C or F turns one on.
    struct Case {
        const char* tail;
        std::uint16_t ticks;
        bool beep, enhanced, numlock, pause, fatal_float, no_stop, fast;
    } cases[] = {
        {"", 10920, true, false, true, true, false, false, false},
        {"/B", 10920, false, false, true, true, false, false, false},
        {"B=Y", 10920, true, false, true, true, false, false, false},
        {"B=n", 10920, false, false, true, true, false, false, false},
        {"/VS", 0, true, false, true, false, false, false, false},
        {"V=100", 65520, true, false, true, true, false, false, false},
        {"V=61", 65520, true, false, true, true, false, false, false},
        {"V=60", 65520, true, false, true, true, false, false, false},
        {"V=0", 0, true, false, true, true, false, false, false},
        {"V=2", 2184, true, false, true, true, false, false, false},
        {"/EMCF", 10920, true, true, true, true, true, true, true},
        {"E=y M=Y C=y F=Y", 10920, true, true, true, true, true, true, true},
        {"E=N", 10920, true, false, true, true, false, false, false},
        {"L=N S=n", 10920, true, false, false, false, false, false, false},
        {"/L S=x", 10920, true, false, false, true, false, false, false},
    };
    for (const auto& c : cases) {
        auto slots = parse_command_tail(c.tail);
        ASSERT_TRUE(slots);
        const RunOptions o = options_from_slots(*slots);
        EXPECT_EQ(o.blank_delay_ticks, c.ticks) << c.tail;
        EXPECT_EQ(o.beep, c.beep) << c.tail;
        EXPECT_EQ(o.enhanced_keyboard, c.enhanced) << c.tail;
        EXPECT_EQ(o.numlock_control, c.numlock) << c.tail;
        EXPECT_EQ(o.report_pause, c.pause) << c.tail;
        EXPECT_EQ(o.float_errors_fatal, c.fatal_float) << c.tail;
        EXPECT_EQ(o.no_stop_dialog, c.no_stop) << c.tail;
        EXPECT_EQ(o.fast_screen, c.fast) << c.tail;
    }
}

TEST(CommandLine, TailFromProgramArgumentsKeepsTheShellsGrouping) {
    using velmora::platform::build_command_tail;
    // Arguments are joined by one blank, and one that holds a blank or a comma is put in quotes,
    // because the parser would split it there.
    EXPECT_EQ(build_command_tail({"/B", "V=5"}), "/B V=5");
    EXPECT_EQ(build_command_tail({"B=x y", "a,b"}), "\"B=x y\" \"a,b\"");
    EXPECT_EQ(build_command_tail({std::string(200, 'a')}).size(), 127u);
    // what the shell grouped arrives as one slot
    auto slots = parse_command_tail(build_command_tail({"X=two words, and a comma"}));
    ASSERT_TRUE(slots);
    // The quotes enclose the whole argument, "X=" included, and the parser still finds the slot
    // letter and drops the quotes.
    EXPECT_EQ(slots->text[0], "two words, and a comma");
}
