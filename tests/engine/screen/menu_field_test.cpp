/*
 * Runs menu fields with scripted keys on a text screen and checks which item is highlighted,
 * chosen or left. menu() draws the items, works out their neighbours and builds a fresh request; a
 * test may then adjust it, and run() feeds the keys to run_menu_field. The result tells the chosen
 * number, the current item and the field to go to next. watch() records the highlight at the
 * moments when a key is awaited, so the path through the menu can be checked as well as its end.
 */
#include "engine/screen/menu_field.h"

#include <gtest/gtest.h>

#include "engine/files/key_value.h"
#include "tests/engine/screen/choice_fixture.h"

namespace velmora::screen::testing {
namespace {

// The two colours must differ, because watch() recognises the highlighted item by its attribute
// alone.
constexpr std::uint8_t kItemColour = 0x0B;
constexpr std::uint8_t kHighlight = 0x70;

// Rows and columns count from 1 on a screen of 25 by 80.
struct Placed {
    std::string text;
    int row;
    int column;
};

struct MenuFieldTest : ChoiceFixture {
    std::vector<MenuEntryItem> items;
    std::vector<Neighbours> map;
    MenuEntryRequest request;

    // Draws the items and builds the request as a menu field opened on them would.
    void menu(const std::vector<Placed>& placed, bool wrap = false) {
        // Clearing the screen matters when one test draws several menus: text left from an earlier
        // one would make a place look filled.
        ts.blank_area(1, 1, 25, 80, 0x07);
        items.clear();
        std::vector<PlacedItem> places;
        for (const Placed& p : placed) {
            ts.write_text(p.row, p.column, p.text, kItemColour);
            MenuEntryItem it;
            it.place = {p.row, p.column, static_cast<int>(p.text.size())};
            it.text = p.text;
            it.colour = kHighlight;
            // The selection letter is the first character of the text, or a blank for an empty
            // one; a test may replace it afterwards.
            it.letter = static_cast<std::uint8_t>(p.text.empty() ? ' ' : p.text[0]);
            items.push_back(it);
            places.push_back(it.place);
        }
        map = neighbour_map(places, wrap);
        request = MenuEntryRequest{};
        // Field 3 makes the direction visible: leaving backwards gives 2, going forwards gives 4.
        request.field = 3;
        request.items = items;
        request.map = map;
        // A blank value equals no item, so a menu starts on its first item unless the test sets
        // another value.
        request.value = std::string(32, ' ');
        request.wrap = wrap;
        request.upper = [this](std::uint8_t c) { return files::national_upper(rt.national, c); };
    }
    // The text of the item highlighted while each key was awaited.
    std::vector<std::string> highlighted;
    void watch() {
        // The hook runs before a key is delivered, so the list begins with the starting item and
        // has one entry per key. Were two items lit at once, their texts would run together and
        // the comparison would fail.
        at_wait = [this] {
            std::string lit;
            for (const MenuEntryItem& it : items) {
                if (ts.cell(it.place.row, it.place.column).attr == kHighlight) lit += it.text;
            }
            highlighted.push_back(lit);
        };
    }
    MenuEntryResult run(std::initializer_list<std::uint16_t> words) {
        script.assign(words);
        const MenuEntryResult r = run_menu_field(ctx, request);
        // Keys left in the script mean that the menu ended sooner than the test expected.
        EXPECT_TRUE(script.empty()) << "keys left over";
        return r;
    }
};

// Items 1 to 6 form the left column and 7 to 12 the right one, on the same rows 5 to 10.
std::vector<Placed> two_columns_of_six() {
    std::vector<Placed> p;
    for (int r = 0; r < 6; ++r) p.push_back({"Left " + std::to_string(r + 1), 5 + r, 10});
    for (int r = 0; r < 6; ++r) p.push_back({"Right " + std::to_string(r + 1), 5 + r, 40});
    return p;
}

TEST_F(MenuFieldTest, RightGoesAcrossTheRowAndWrapsBack) {
    menu(two_columns_of_six());
    watch();
    const MenuEntryResult r = run({word::kDown, word::kDown, word::kRight, word::kRight, word::kRight, word::kEnter});
    EXPECT_EQ(highlighted, (std::vector<std::string>{"Left 1", "Left 2", "Left 3", "Right 3", "Left 3", "Right 3"}));
    // Right 3 follows the six left items, so its number is 6 + 3 = 9.
    EXPECT_EQ(r.chosen, 9);
    EXPECT_EQ(r.item, 9);
    EXPECT_EQ(r.next_field, 4);
    // Every item is back in its own colour.
    for (const MenuEntryItem& it : items) EXPECT_EQ(ts.cell(it.place.row, it.place.column).attr, kItemColour);
}

TEST_F(MenuFieldTest, AnItemAloneOnItsRowGoesUpOnlyWithWrap) {
    const std::vector<Placed> placed = {{"Alone", 3, 10}, {"Below one", 6, 8}, {"Low", 9, 12}, {"Far right", 12, 40}};
    menu(placed, true);
    watch();
    MenuEntryResult r = run({word::kUp, word::kEnter});
    // Up wraps to Low, which stands under Alone, and not to Far right, although that is on a lower
    // row.
    EXPECT_EQ(highlighted, (std::vector<std::string>{"Alone", "Low"}));
    EXPECT_EQ(r.chosen, 3);

    menu(placed, false);
    r = run({word::kUp});
    // Without wrap the same key leaves the menu for the field before, with nothing chosen.
    EXPECT_EQ(r.next_field, 2);
    EXPECT_EQ(r.chosen, 0);
    EXPECT_EQ(r.item, 0);
}

TEST_F(MenuFieldTest, ALetterWithNoOtherMatchBeepsAndStays) {
    menu({{"Household", 9, 13}, {"Auto Repair", 9, 35}, {"Help Window", 21, 35}});
    watch();
    // 'h' from Household finds Help Window; from there, 'a' is Auto Repair's only
    // match; from Auto Repair 'a' matches nothing else and beeps.
    const MenuEntryResult r = run({word::letter('h'), word::letter('a'), word::letter('a'), word::kEnter});
    EXPECT_EQ(highlighted, (std::vector<std::string>{"Household", "Help Window", "Auto Repair", "Auto Repair"}));
    // The item already highlighted does not count as a match for its own letter.
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(r.chosen, 2);
}

TEST_F(MenuFieldTest, EntryStartsOnTheItemEqualToTheVariable) {
    struct Case {
        std::string value;
        int start;  // 1-based
    } cases[] = {
        {"Disc", 3}, {"Cabl    ", 4}, {"Othr and more", 5}, {"Cab", 1}, {"", 1}, {"TV", 1}, {"Tape", 2}};
    // The value must begin with the item's whole text: "Othr and more" finds Othr and trailing
    // blanks do no harm, but "Cab" is too short for Cabl and falls back to the first item.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        menu({{"TV", 11, 27}, {"Tape", 11, 30}, {"Disc", 11, 35}, {"Cabl", 11, 40}, {"Othr", 11, 45}});
        // This has to follow menu(), which replaces the whole request.
        request.value = c.value;
        highlighted.clear();
        watch();
        const MenuEntryResult r = run({word::kEnter});
        EXPECT_EQ(highlighted, std::vector<std::string>{items[static_cast<std::size_t>(c.start - 1)].text});
        EXPECT_EQ(r.chosen, c.start);
    }
}

// The main menu's twelve items, and what the keys of a menu do on it.
const std::string kCredits = "Velmora by the household";
// The order of this list gives the item numbers used in the cases below, from Household as 1 to
// the credits as 12. Tab follows this order, while the arrows go by the places on the screen.
std::vector<Placed> main_menu() {
    return {{"Household", 9, 13},       {"Auto Repair", 9, 35},    {"Future", 9, 61},
            {"VCR  Tapes", 12, 13},     {"Magazine Subs", 12, 34}, {"Phone List", 15, 13},
            {"Credit Cards", 15, 35},   {"Utilities", 18, 13},     {"Special Dates", 18, 34},
            {"Exit", 21, 15},           {"Help Window", 21, 35},   {kCredits, 24, 27}};
}

TEST_F(MenuFieldTest, KeysOfTheMenu) {
    enum End { kChosen, kForwards, kBackwards };
    // An empty start matches no item and so begins on Household. Cases that leave the menu keep
    // item at 0, meaning nothing chosen.
    struct Case {
        const char* name;
        bool wrap;
        std::string start;
        std::vector<std::uint16_t> keys;
        End end;
        int item = 0;  // the item chosen
        int beeps = 0;
    } cases[] = {
        {"Enter", false, "Household", {word::kEnter}, kChosen, 1},
        {"Esc", false, "Auto Repair", {word::kEsc}, kBackwards},
        {"Tab in list order", false, "Future", {word::kTab, word::kEnter}, kChosen, 4},
        {"Tab after the last leaves forwards", false, kCredits, {word::kTab}, kForwards},
        {"wrap: Tab after the last to the first", true, kCredits, {word::kTab, word::kEnter}, kChosen, 1},
        {"Shift-Tab", false, "VCR  Tapes", {word::kShiftTab, word::kEnter}, kChosen, 3},
        {"Shift-Tab before the first leaves backwards", false, "", {word::kShiftTab}, kBackwards},
        {"wrap: Shift-Tab before the first to the last", true, "", {word::kShiftTab, word::kEnter}, kChosen, 12},
        {"Home", false, "Exit", {word::kHome, word::kEnter}, kChosen, 1},
        {"End", false, "Exit", {word::kEnd, word::kEnter}, kChosen, 12},
        {"Up from the top row leaves backwards", false, "Future", {word::kUp}, kBackwards},
        {"Down from the credits leaves forwards", false, kCredits, {word::kDown}, kForwards},
        {"wrap: Down from the credits to the top", true, kCredits, {word::kDown, word::kEnter}, kChosen, 2},
        {"Down the left column", false, "", {word::kDown, word::kDown, word::kDown, word::kEnter}, kChosen, 8},
        {"Down from Future to the nearest item below", false, "Future", {word::kDown, word::kEnter}, kChosen, 5},
        {"Left wraps along the row", false, "", {word::kLeft, word::kEnter}, kChosen, 3},
        {"Right from the credits", false, kCredits, {word::kRight, word::kEnter}, kChosen, 11},
        {"a letter", false, "", {word::letter('s'), word::kEnter}, kChosen, 9},
        {"a lower-case letter finds the upper-case one", false, "", {word::letter('c'), word::kEnter}, kChosen, 7},
        {"letters go on cyclically", false, "Utilities", {word::letter('h'), word::letter('h'), word::kEnter},
         kChosen, 1},
        {"a key that is no letter beeps", false, "", {word::kF5, word::kIns, word::kEnter}, kChosen, 1, 2},
    };
    // Two cases traced: three times Down from Household passes items 4 and 6 and stops on 8,
    // Utilities. From Utilities the first 'h' finds Help Window, and the second goes round the end
    // of the list to Household, item 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu(main_menu(), c.wrap);
        request.value = c.start;
        // The beep count runs on through the cases of this test, so the difference is compared.
        const int before = beeps();
        script.assign(c.keys.begin(), c.keys.end());
        const MenuEntryResult r = run_menu_field(ctx, request);
        EXPECT_TRUE(script.empty());
        EXPECT_EQ(r.next_field, c.end == kBackwards ? 2 : 4);
        // Choosing an item and leaving forwards both lead to field 4; the item number tells them
        // apart.
        EXPECT_EQ(r.item, c.end == kChosen ? c.item : 0);
        EXPECT_EQ(r.chosen, r.item);
        EXPECT_EQ(beeps() - before, c.beeps);
    }
}

TEST_F(MenuFieldTest, OneRowFormMenus) {
    // With the letter option a letter chooses at once.
    menu({{"YES", 23, 59}, {"NO", 23, 63}});
    // No Enter follows in the script, so the letter alone must end the menu.
    request.choose_on_letter = true;
    EXPECT_EQ(run({word::letter('n')}).chosen, 2);
    // Nothing below: with wrap Down chooses the current item, without it leaves.
    menu({{"YES", 23, 59}, {"NO", 23, 63}}, true);
    EXPECT_EQ(run({word::kRight, word::kDown}).chosen, 2);
    menu({{"YES", 23, 59}, {"NO", 23, 63}}, false);
    const MenuEntryResult r = run({word::kRight, word::kDown});
    EXPECT_EQ(r.chosen, 0);
    EXPECT_EQ(r.next_field, 4);
}

TEST_F(MenuFieldTest, SelectionLettersAndTextsBeginningWithASpace) {
    menu({{"Household", 9, 13}, {" Hidden", 9, 30}, {"Exit", 21, 15}});
    items[2].letter = 'X';  // the item's letter variable
    const MenuEntryResult r = run({word::letter('x'), word::letter('h'), word::kEnter});
    // 'h' from Exit skips the item whose text begins with a space.
    EXPECT_EQ(r.chosen, 1);
    // This check proves that 'x' reached Exit. Had it matched nothing, 'h' would have found no
    // other item and the menu would still have ended on Household, but with beeps.
    EXPECT_EQ(beeps(), 0);
}

TEST_F(MenuFieldTest, BlankItemsArePassedOver) {
    menu({{"One", 5, 10}, {"Two", 7, 10}, {"Three", 9, 10}, {"Four", 11, 10}});
    // What counts is the screen, not the item's text: the item still holds "Two", but its place is
    // blank.
    ts.write_text(7, 10, "   ", 0x07);  // item 2 shows nothing
    request.value = "Two";
    watch();
    // From Three, Down reaches Four and Up returns; the next Up passes the blank place to One, and
    // Tab skips it again on the way back to Three.
    const MenuEntryResult r = run({word::kDown, word::kUp, word::kUp, word::kTab, word::kEnter});
    // The start on the blank item moves on as Tab; Up from Three jumps over Two.
    EXPECT_EQ(highlighted, (std::vector<std::string>{"Three", "Four", "Three", "One", "Three"}));
    EXPECT_EQ(r.chosen, 3);
}

TEST_F(MenuFieldTest, AMenuWithoutItemsOrWithNothingShownIsPassedOver) {
    menu({});
    // No keys are scripted, since a menu with nothing to show must return without waiting for one.
    MenuEntryResult r = run({});
    EXPECT_TRUE(r.passed_over);
    EXPECT_EQ(r.next_field, 4);

    menu({{"One", 5, 10}});
    ts.write_text(5, 10, "   ", 0x07);
    r = run({});
    EXPECT_TRUE(r.passed_over);
    EXPECT_EQ(r.chosen, 0);
}

TEST_F(MenuFieldTest, AnAlertKeyChoosesTheCurrentItemWithoutANumber) {
    menu(main_menu());
    // Ctrl-Enter, word 0x1C0A in the script below, becomes an alert key that ends the field.
    engine.keyboard.add_alert(key::kCtrlEnter, key::kCtrlEnter);
    const MenuEntryResult r = run({word::kRight, 0x1C0A});
    EXPECT_EQ(r.item, 2);
    // The item is reported but not as a choice, so a caller can tell an alert key from Enter.
    EXPECT_EQ(r.chosen, 0);
    EXPECT_EQ(r.next_field, 4);
}

TEST_F(MenuFieldTest, PassThroughChoosesTheItemShownAsChosen) {
    menu({{"6", 9, 19}, {"12", 9, 21}, {"24", 9, 24}});
    request.value = "12";
    // Passing through needs no key: the item equal to the value, "12", is taken as if it had been
    // chosen.
    ctx.pass_through = true;
    const MenuEntryResult r = run({});
    EXPECT_EQ(r.item, 2);
    EXPECT_EQ(r.chosen, 2);
}

TEST_F(MenuFieldTest, TheCurrentItemsHelpTopicIsMadeCurrent) {
    menu({{"One", 5, 10}, {"Two", 7, 10}});
    // The first item has no topic of its own, so the field's 0x0042 applies while it is
    // highlighted; moving Down to the second brings in 0x1234.
    items[1].help_topic = 0x1234;
    request.field_help = 0x0042;
    std::vector<frame::SymbolId> topics;
    ctx.set_help_topic = [&](frame::SymbolId t) { topics.push_back(t); };
    run({word::kDown, word::kEnter});
    EXPECT_EQ(topics, (std::vector<frame::SymbolId>{0x0042, 0x1234}));
}

}  // namespace
}  // namespace velmora::screen::testing
