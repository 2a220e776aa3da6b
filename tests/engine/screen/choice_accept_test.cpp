/*
 * Runs ACCEPT over opened screens that hold point lists and menus, then checks what a program
 * would see: the current field, the chosen item number, the last key, the bound variable and the
 * colours on the display. A test builds and opens a screen, supplies its keys, and calls accept()
 * before chosen(), because chosen() reports on the entry just run.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/screen/field_entry.h"
#include "tests/engine/screen/choice_fixture.h"
#include "tests/engine/screen/structure_fixture.h"

namespace velmora::screen::testing {
namespace {

using frame::SymbolId;

// Point and menu fields run by ACCEPT on opened screen structures, with the
// keys as the keyboard delivers them.
struct ChoiceAcceptTest : StructureFixture {
    FieldEntry& entry = engine.screen.entry;

    // The words are all queued before ACCEPT runs, so a test that must look at the screen while a
    // key is awaited uses wait_hook instead.
    void keys(std::initializer_list<std::uint16_t> words) {
        for (std::uint16_t w : words) hp.keyboard.push(w);
    }
    // CURRENT_FIELD leaves its result on the runtime's stack. Popping it at once keeps it from
    // being taken for the result of a later call such as CHOSEN_ITEM.
    int accept() {
        entry.ACCEPT();
        entry.CURRENT_FIELD();
        return pop_long();
    }
    int chosen() {
        engine.screen.choices.CHOSEN_ITEM();
        return pop_long();
    }
    int beeps() const { return static_cast<int>(hp.display.tones.size()); }
};

// An application list: a point field over sixteen rows from row 6, the bar
// 77 columns from column 3, then a hidden field.
struct PointListAcceptTest : ChoiceAcceptTest {
    SymbolId row = frame::kNoSymbol;
    // The field covers sixteen rows whatever the count is. The count reaches the engine only as
    // text written on the open screen, so the end of the list has to be found from what the rows
    // show.
    void open_list(int records) {
        row = long_var(0);
        const SymbolId screen = sb->full_screen({{0x1B}});
        sb->begin_rows(6, 3, 16, row);
        sb->point(6, 3, 1, 77, {.use = row, .selected = 0x70});
        sb->end_group();
        sb->hidden();
        sb->end();
        screens.OPEN_SCREEN(screen);
        for (int r = 0; r < records; ++r) ts.write_text(6 + r, 4, "Record " + std::to_string(r + 1), 0x1B);
    }
};

TEST_F(PointListAcceptTest, DownFromTheThirdOfThreeRecordsReturnsTheKeyWithoutAChoice) {
    open_list(3);
    // The first two keys move the bar from record 1 to record 3; the third finds no record below
    // and leaves the field.
    keys({word::kDown, word::kDown, word::kDown});
    EXPECT_EQ(accept(), 1);
    EXPECT_EQ(engine.keyboard.last_key(), key::kDown);
    EXPECT_EQ(chosen(), 0);
    // The variable keeps the position although nothing was chosen, and the second entry starts
    // from it.
    EXPECT_EQ(long_of(row), 3);
    EXPECT_EQ(colour(8, 3), 0x1B);  // the bar is gone

    // The procedure finds nothing to scroll to and enters the list again:
    // the bar is still on the third record.
    entry.SELECT_FIELD(number(1));
    keys({word::kEnter});
    EXPECT_EQ(accept(), 1);
    EXPECT_EQ(chosen(), 3);
    EXPECT_TRUE(entry.changed());
}

TEST_F(PointListAcceptTest, AnEmptyListIsPassedOverWithoutAKey) {
    open_list(0);
    // No key is queued, so ACCEPT has to finish without waiting for one.
    EXPECT_EQ(accept(), 1);
    EXPECT_EQ(chosen(), 0);
    EXPECT_EQ(engine.keyboard.last_key(), 0);
    EXPECT_FALSE(screens.current()->field(1)->entered);
}

TEST_F(PointListAcceptTest, EscLeavesBackwards) {
    open_list(2);
    // Nothing before the list: the walk back beeps and enters it again.
    keys({word::kEsc, word::kDown, word::kIns});
    EXPECT_EQ(accept(), 1);
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(engine.keyboard.last_key(), key::kIns);
    // The list is entered again on record 1, Down moves to record 2, and Ins chooses it just as
    // Enter would.
    EXPECT_EQ(chosen(), 2);
}

constexpr std::uint8_t kMenuColour = 0x0E;

// The main menu's items on a full screen, the menu as field 1.
struct MenuAcceptTest : ChoiceAcceptTest {
    SymbolId value = frame::kNoSymbol;
    // Items are numbered from 1 in the order of the array, and the numbers expected from chosen()
    // depend on that order: Magazine Subs is 5, Phone List is 6. The 12 given to menu() is the
    // item count and has to change with the array.
    void open_main_menu(std::string_view initial, std::uint16_t options = 0) {
        value = string_var(initial, 32);
        const SymbolId screen = sb->full_screen({{kMenuColour}});
        sb->menu(21, 67, 12, {.use = value, .options = options});
        const struct {
            const char* text;
            int row, column;
        } items[] = {{"Household", 9, 13},     {"Auto Repair", 9, 35},    {"Future", 9, 61},
                     {"VCR  Tapes", 12, 13},   {"Magazine Subs", 12, 34}, {"Phone List", 15, 13},
                     {"Credit Cards", 15, 35}, {"Utilities", 18, 13},     {"Special Dates", 18, 34},
                     {"Exit", 21, 15},         {"Help Window", 21, 35},   {"Velmora by the household", 24, 27}};
        for (const auto& it : items) sb->menu_item(it.row, it.column, it.text, {.look = {kMenuColour}});
        sb->hidden();
        sb->end();
        screens.OPEN_SCREEN(screen);
    }
    // The variable is 32 characters long and a stored item is filled up with blanks, so
    // comparisons need the same width.
    std::string padded(std::string t) {
        t.resize(32, ' ');
        return t;
    }
};

TEST_F(MenuAcceptTest, ChoosingPutsTheItemsTextIntoTheVariable) {
    open_main_menu("");
    // Right goes from Household to Auto Repair at column 35; Down then lands on Magazine Subs,
    // which starts at column 34 three rows below.
    keys({word::kRight, word::kDown, word::kEnter});
    EXPECT_EQ(accept(), 1);
    EXPECT_EQ(chosen(), 5);
    EXPECT_EQ(text_of(value), padded("Magazine Subs"));
    EXPECT_TRUE(entry.changed());
    // Columns 34 and 46 are the first and last cells of the 13-character item.
    EXPECT_EQ(colour(12, 34), kMenuColour);  // the highlight is gone
    EXPECT_EQ(colour(12, 46), kMenuColour);
}

TEST_F(MenuAcceptTest, EntryStartsOnTheItemEqualToTheVariable) {
    open_main_menu("VCR  Tapes");
    std::uint8_t lit = 0;
    // The hook runs while the engine waits for a key, the moment at which the highlight is
    // visible. It samples the item's first cell and then supplies the Enter that ends the entry.
    engine.keyboard.wait_hook = [&] {
        lit = colour(12, 13);
        hp.keyboard.push(word::kEnter);
    };
    EXPECT_EQ(accept(), 1);
    EXPECT_EQ(lit, 0x70);
    EXPECT_EQ(chosen(), 4);
}

TEST_F(MenuAcceptTest, LeavingWithoutAChoiceKeepsTheVariable) {
    open_main_menu("Exit");
    // Down from Exit reaches the credits line; Down again leaves forwards.
    keys({word::kDown, word::kDown});
    EXPECT_EQ(accept(), 1);
    EXPECT_EQ(chosen(), 0);
    EXPECT_EQ(text_of(value), padded("Exit"));
    EXPECT_FALSE(entry.changed());
}

TEST_F(MenuAcceptTest, TheLetterOptionChoosesAtOnce) {
    open_main_menu("", element::flag::kChooseOnLetter);
    // No Enter follows: the letter finds Phone List, the only item beginning with P, and chooses
    // it in the same step.
    keys({word::letter('p')});
    EXPECT_EQ(accept(), 1);
    EXPECT_EQ(chosen(), 6);
    EXPECT_EQ(text_of(value), padded("Phone List"));
}

TEST_F(MenuAcceptTest, AnAlertKeyChoosesWithoutANumber) {
    open_main_menu("");
    engine.keyboard.add_alert(key::kCtrlEnter, key::kCtrlEnter);
    // Tab moves to the second item, and the alert word 0x1C0A ends the entry there. The item's
    // text is stored, yet chosen() stays 0, so a caller has to look at the last key to tell this
    // from leaving without a choice.
    keys({word::kTab, 0x1C0A});
    EXPECT_EQ(accept(), 1);
    EXPECT_EQ(chosen(), 0);
    EXPECT_EQ(text_of(value), padded("Auto Repair"));
    EXPECT_EQ(engine.keyboard.last_key(), key::kCtrlEnter);
}

TEST_F(ChoiceAcceptTest, AFormMenuInPassThroughStoresTheItemItShows) {
    const SymbolId months = string_var("24", 2);
    const SymbolId screen = sb->full_screen({{0x1F}});
    sb->menu(9, 15, 3, {.use = months});
    sb->menu_item(9, 19, "6", {});
    sb->menu_item(9, 21, "12", {});
    sb->menu_item(9, 24, "24", {});
    sb->hidden();
    sb->end();
    screens.OPEN_SCREEN(screen);
    // Selecting no symbol starts the pass-through, so no keys are needed. The variable holds "24",
    // which matches the third item, and that item is stored and reported as the choice.
    entry.SELECT_FIELD(frame::kNoSymbol);
    EXPECT_EQ(accept(), 1);
    EXPECT_EQ(chosen(), 3);
    EXPECT_EQ(text_of(months), "24");
}

TEST_F(ChoiceAcceptTest, AnItemsLetterVariableReplacesItsFirstCharacter) {
    const SymbolId v = string_var("", 8);
    const SymbolId quit = string_var("q", 1);
    const SymbolId screen = sb->full_screen({{0x1F}});
    sb->menu(3, 3, 3, {.use = v});
    sb->menu_item(5, 10, "Edit", {});
    sb->menu_item(7, 10, "Exit", {.use = quit});
    sb->menu_item(9, 10, "Extra", {});
    sb->end();
    screens.OPEN_SCREEN(screen);
    // 'e' from Edit skips Exit (its letter is Q) for Extra; 'q' finds Exit.
    keys({word::letter('e'), word::letter('q'), word::kEnter});
    EXPECT_EQ(accept(), 1);
    EXPECT_EQ(chosen(), 2);
    EXPECT_EQ(beeps(), 0);
    // The letter variable affects only the search: the stored text is still the item's own,
    // blank-filled to the variable's 8 characters.
    EXPECT_EQ(text_of(v), "Exit    ");
}

TEST_F(ChoiceAcceptTest, AMenuWithoutItemsCompletesAtOnce) {
    const SymbolId v = string_var("", 4);
    const SymbolId screen = sb->full_screen({{0x1F}});
    sb->menu(9, 15, 0, {.use = v});
    sb->hidden();
    sb->end();
    screens.OPEN_SCREEN(screen);
    // With a count of 0 there is nothing to highlight, so the menu completes without a key and is
    // never marked as entered.
    EXPECT_EQ(accept(), 1);
    EXPECT_EQ(chosen(), 0);
    EXPECT_FALSE(screens.current()->field(1)->entered);
}

}  // namespace
}  // namespace velmora::screen::testing
