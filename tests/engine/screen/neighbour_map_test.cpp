#include "engine/screen/neighbour_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::screen {
namespace {

constexpr int X = kNoNeighbour;

struct Item {
    const char* text;
    int row;
    int column;
};

std::vector<PlacedItem> places(const std::vector<Item>& items) {
    std::vector<PlacedItem> out;
    for (const Item& i : items) out.push_back({i.row, i.column, static_cast<int>(std::string(i.text).size())});
    return out;
}

// Expected links per item as 1-based item numbers (X: none), in the order up, down, left, right.
struct Expected {
    int up, down, left, right;
};

void expect_map(const std::vector<Item>& items, bool wrap, const std::vector<Expected>& expected) {
    const auto map = neighbour_map(places(items), wrap);
    ASSERT_EQ(map.size(), expected.size());
    auto number = [](int index) { return index == kNoNeighbour ? X : index + 1; };
    for (std::size_t i = 0; i < map.size(); ++i) {
        SCOPED_TRACE(std::string("from ") + items[i].text);
        EXPECT_EQ(number(map[i].up), expected[i].up) << "Up";
        EXPECT_EQ(number(map[i].down), expected[i].down) << "Down";
        EXPECT_EQ(number(map[i].left), expected[i].left) << "Left";
        EXPECT_EQ(number(map[i].right), expected[i].right) << "Right";
    }
}

TEST(NeighbourMap, TwoColumnsOfSixGoAcrossTheRowAndWrapBack) {
    std::vector<Item> items;
    for (int r = 0; r < 6; ++r) items.push_back({"Left item", 5 + r, 10});
    for (int r = 0; r < 6; ++r) items.push_back({"Right item", 5 + r, 40});
    std::vector<Expected> expected;
    for (int r = 0; r < 6; ++r) expected.push_back({r == 0 ? X : r, r == 5 ? X : r + 2, 7 + r, 7 + r});
    for (int r = 0; r < 6; ++r) expected.push_back({r == 0 ? X : 6 + r, r == 5 ? X : 8 + r, 1 + r, 1 + r});
    expect_map(items, false, expected);
}

TEST(NeighbourMap, ItemAloneOnItsRowGoesUpOnlyWithWrap) {
    // Item 1 on row 3; the items below overlap its columns except item 4.
    const std::vector<Item> items = {
        {"Alone", 3, 10}, {"Below one", 6, 8}, {"Low", 9, 12}, {"Far right", 12, 40}};
    const auto plain = neighbour_map(places(items), false);
    const auto wrapped = neighbour_map(places(items), true);
    EXPECT_EQ(plain[0].up, X);
    EXPECT_EQ(wrapped[0].up, 2);  // the lowest overlapping item, not the lower one far to the right
    EXPECT_EQ(plain[0].down, 1);
    EXPECT_EQ(wrapped[0].down, 1);
    // Down from the lowest overlapping item: nothing overlaps below; without
    // wrap the nearest item below anywhere, with wrap the farthest above.
    EXPECT_EQ(plain[2].down, 3);
    EXPECT_EQ(wrapped[2].down, 0);
}

TEST(NeighbourMap, VerticalTiesGoToTheNearerColumnThenAwayFromTheSide) {
    // From item 1 (row 5, columns 10-19), two candidates on each row at equal
    // column distance: Down takes the one to the right, Up the one to the left;
    // a nearer column wins over both.
    const std::vector<Item> equal = {
        {"abcdefghij", 5, 10}, {"abcdefghij", 8, 5}, {"abcdefghij", 8, 15}, {"abcdefghij", 2, 5},
        {"abcdefghij", 2, 15}};
    const auto map = neighbour_map(places(equal), false);
    EXPECT_EQ(map[0].down, 2);
    EXPECT_EQ(map[0].up, 3);

    const std::vector<Item> nearer = {{"abcdefghij", 5, 10}, {"abcdefgh", 8, 4}, {"abc", 8, 12}};
    EXPECT_EQ(neighbour_map(places(nearer), false)[0].down, 2);
    // The nearest row wins over a nearer column.
    const std::vector<Item> rows = {{"abcdefghij", 5, 10}, {"abc", 12, 10}, {"abcdefgh", 7, 4}};
    EXPECT_EQ(neighbour_map(places(rows), false)[0].down, 2);
}

TEST(NeighbourMap, MissingLinksTakeTheNearestItemWithRowsWeighted) {
    // Up from item 1: nothing above overlaps. Item 2 is four rows up and one
    // column right, item 3 one row up and ten columns left: on the 80:25
    // screen a row counts about three columns, so item 3 is nearer.
    const std::vector<Item> items = {{"A", 10, 40}, {"B", 6, 41}, {"C", 9, 30}};
    const auto map = neighbour_map(places(items), false);
    EXPECT_EQ(map[0].up, 2);
    EXPECT_EQ(map[0].down, X);
    // Alone on its row: left and right the nearest item on that side.
    EXPECT_EQ(map[0].left, 2);
    EXPECT_EQ(map[0].right, 1);
    // Nothing to the right of item 2: the nearest item overall.
    EXPECT_EQ(map[1].right, 0);
}

TEST(NeighbourMap, DegenerateMenus) {
    EXPECT_TRUE(neighbour_map({}, false).empty());
    const std::vector<PlacedItem> one = {{4, 4, 3}};
    const auto map = neighbour_map(one, true);
    EXPECT_EQ(map[0].up, X);
    EXPECT_EQ(map[0].down, X);
    EXPECT_EQ(map[0].left, X);
    EXPECT_EQ(map[0].right, X);
    EXPECT_EQ(chain_end(map, 0, Direction::kRight), 0);
}

TEST(NeighbourMap, ChainEndStopsAtAMissingLinkOrWhereTheChainCloses) {
    // A column of three: down links 0 -> 1 -> 2, none from 2.
    const std::vector<PlacedItem> column = {{2, 5, 4}, {4, 5, 4}, {6, 5, 4}};
    const auto map = neighbour_map(column, false);
    EXPECT_EQ(chain_end(map, 0, Direction::kDown), 2);
    EXPECT_EQ(chain_end(map, 2, Direction::kUp), 0);
    // A row wraps: the right links close into a cycle; the end is the item
    // before the start.
    const std::vector<PlacedItem> row = {{2, 5, 2}, {2, 10, 2}, {2, 15, 2}};
    EXPECT_EQ(chain_end(neighbour_map(row, false), 0, Direction::kRight), 2);
}

// The application's menus. Item numbers as the menus number them.

TEST(NeighbourMapOfTheApplication, MainMenu) {
    const std::vector<Item> items = {
        {"Household", 9, 13},     {"Auto Repair", 9, 35},    {"Future", 9, 61},
        {"VCR  Tapes", 12, 13},   {"Magazine Subs", 12, 34}, {"Phone List", 15, 13},
        {"Credit Cards", 15, 35}, {"Utilities", 18, 13},     {"Special Dates", 18, 34},
        {"Exit", 21, 15},         {"Help Window", 21, 35},   {"Credits line of 25 chars.", 24, 27},
    };
    //                    up  down left right
    expect_map(items, false,
               {
                   {X, 4, 3, 2},     // Household
                   {X, 5, 1, 3},     // Auto Repair
                   {X, 5, 2, 1},     // Future: down to the nearest item below
                   {1, 6, 5, 5},     // VCR  Tapes
                   {2, 7, 4, 4},     // Magazine Subs
                   {4, 8, 7, 7},     // Phone List
                   {5, 9, 6, 6},     // Credit Cards
                   {6, 10, 9, 9},    // Utilities
                   {7, 11, 8, 8},    // Special Dates
                   {8, 12, 11, 11},  // Exit: down to the credits line
                   {9, 12, 10, 10},  // Help Window
                   {11, X, 10, 11},  // credits line: left to Exit, right to Help Window
               });
}

TEST(NeighbourMapOfTheApplication, UtilitiesMenu) {
    // One column of boxes: up and down along it; left and right to the
    // nearest item on that side.
    expect_map({{"Water Bills", 6, 15},
                {"Gas Bills", 9, 16},
                {"Telephone Bills", 12, 13},
                {"Electric Bills", 15, 13},
                {"Return", 18, 17}},
               false,
               {
                   {X, 2, 3, 2},  // Water Bills
                   {1, 3, 1, 5},  // Gas Bills
                   {2, 4, 4, 2},  // Telephone Bills: nothing further left, the nearest item
                   {3, 5, 3, 5},  // Electric Bills
                   {4, X, 4, 4},  // Return: nothing further right, the nearest item
               });
}

TEST(NeighbourMapOfTheApplication, SpecialDatesMenu) {
    expect_map({{"View by Dates", 7, 11},
                {"View by Last Name", 10, 9},
                {"Print List", 13, 13},
                {"Return", 16, 14}},
               false,
               {
                   {X, 2, 2, 3},  // View by Dates
                   {1, 3, 1, 1},  // View by Last Name: leftmost, both ways to the nearest item
                   {2, 4, 2, 4},  // Print List
                   {3, X, 3, 3},  // Return
               });
}

TEST(NeighbourMapOfTheApplication, FormMenusOfOneRowCycleAlongTheRow) {
    const std::vector<std::vector<Item>> menus = {
        {{"TV", 11, 27}, {"Tape", 11, 30}, {"Disc", 11, 35}, {"Cabl", 11, 40}, {"Othr", 11, 45}},
        {{"2", 23, 27}, {"4", 23, 29}, {"6", 23, 31}},
        {{"YES", 23, 59}, {"NO", 23, 63}},
        {{"6", 9, 19}, {"12", 9, 21}, {"24", 9, 24}, {"36", 9, 27}, {"48", 9, 30}},
        {{"Credit", 7, 27}, {"Dept", 7, 34}, {"Gas", 7, 39}, {"Other", 7, 43}},
    };
    for (const auto& menu : menus) {
        SCOPED_TRACE(menu[0].text);
        const int n = static_cast<int>(menu.size());
        std::vector<Expected> expected;
        for (int i = 1; i <= n; ++i) expected.push_back({X, X, i == 1 ? n : i - 1, i == n ? 1 : i + 1});
        expect_map(menu, false, expected);
        expect_map(menu, true, expected);
    }
}

}  // namespace
}  // namespace velmora::screen
