/*
 * Builds screens that hold a menu, opens them, and reads back the MenuItemList that opening leaves
 * in the menu field's extra. The structure is defined through sb and closed with end() before
 * OPEN_SCREEN; the tests then look at the current screen state. One menu has four items, the other
 * none, and both must end up with a list.
 */
#include <gtest/gtest.h>

#include "engine/screen/choice_fields.h"
#include "tests/engine/screen/structure_fixture.h"

namespace velmora::screen::testing {
namespace {

struct MenuOpenTest : StructureFixture {};

TEST_F(MenuOpenTest, TheItemListHoldsEachItemsPlaceAndItsNeighbours) {
    // A window of the utilities menu's shape, opened below row 4: the places
    // are on the screen, not in the window.
    const frame::SymbolId value = string_var("", 32);
    const frame::SymbolId letter = string_var("T", 1);
    ts.set_area(4, 10, 1, 1);
    const frame::SymbolId screen = sb->window(21, 39, {{0x0F}});
    sb->hidden();
    sb->menu(3, 27, 4, {.use = value});
    sb->menu_item(6, 15, "Water Bills", {.look = {0x0B}});
    sb->label(7, 15, "not an item", {0x0F});  // drawn elements between items are not items
    sb->menu_item(9, 16, "Gas Bills", {.look = {0x0E}});
    sb->menu_item(12, 13, "Telephone Bills", {.use = letter, .look = {0x0F}});
    sb->menu_item(18, 17, "Return", {.look = {0x07}});
    sb->hidden();
    sb->end();
    screens.OPEN_SCREEN(screen);

    ScreenState& s = *screens.current();
    // Fields count from 1, and the label and items add none: hidden, menu, hidden makes three,
    // with the menu as field 2.
    ASSERT_EQ(s.field_count(), 3);
    const auto* list = dynamic_cast<const MenuItemList*>(s.field(2)->extra.get());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->places.size(), 4u);
    // Window row 1 lies on screen row s.top, hence the minus 1: the first item, at window row 6,
    // is expected on screen row 4 + 6 = 10.
    const int top = s.top - 1, left = s.left - 1;
    EXPECT_EQ(top, 4);
    const int rows[] = {6, 9, 12, 18}, columns[] = {15, 16, 13, 17}, widths[] = {11, 9, 15, 6};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(list->places[i].row, top + rows[i]);
        EXPECT_EQ(list->places[i].column, left + columns[i]);
        EXPECT_EQ(list->places[i].width, widths[i]);
    }
    // Links are indexes into places, counting from 0.
    EXPECT_EQ(list->links[0].down, 1);
    EXPECT_EQ(list->links[3].up, 2);
    EXPECT_EQ(list->links[0].up, kNoNeighbour);
}

TEST_F(MenuOpenTest, AMenuWithoutItemsHasAnEmptyList) {
    const frame::SymbolId screen = sb->full_screen({});
    sb->menu(3, 3, 0, {});
    sb->end();
    screens.OPEN_SCREEN(screen);
    const auto* list = dynamic_cast<const MenuItemList*>(screens.current()->field(1)->extra.get());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->places.empty());
}

}  // namespace
}  // namespace velmora::screen::testing
