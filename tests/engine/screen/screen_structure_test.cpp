/*
 * Checks window placement, the run-length coding of text, and screens from declaration to closing.
 * In the fixture tests a ScreenBuilder writes a structure's elements into the module's descriptor
 * table, OPEN_SCREEN draws it and puts it on the screen stack, and the assertions then read
 * text-screen cells, the stack or the bytes of the table entries. Variables, pictures and
 * constants go into that same table, so a test declares them before a structure is begun or after
 * it is ended. An index variable picks the copy of a repeated element that an operation works on.
 */
#include <gtest/gtest.h>

#include "engine/frame/declaration_kinds.h"
#include "engine/frame/value_interface.h"
#include "engine/screen/window_placement.h"
#include "tests/engine/screen/structure_fixture.h"

namespace velmora::screen {
namespace {

using testing::StructureFixture;
namespace e = element;

// The five inputs are the row, column and width of the current area, then the height and width of
// the window. The window goes on the row under the area and in the column after it: row 5, column
// 10 and width 20 give row 6, column 30. Failing that it goes above or to the left, and failing
// that it is centred: 20 rows on a screen of 25 start at (25 - 20) / 2 + 1 = 3.
TEST(WindowPlacement, RowsAndColumnsByTheRule) {
    struct Case {
        int row, column, area_width, height, width;
        Origin expected;
        const char* what;
    };
    // To the left, the window ends on the area's own column, while above it ends one row short of
    // the area. Column 70 with width 30 gives 70 - 30 + 1 = 41, but row 20 with height 10 gives 20
    // - 10 = 10, so the last row is 19.
    const Case cases[] = {
        {5, 10, 20, 10, 30, {6, 30}, "room below and to the right"},
        {20, 10, 0, 10, 30, {10, 10}, "no room below: ends on the row above"},
        {6, 10, 0, 20, 30, {3, 10}, "no room below or above: centred"},
        {1, 1, 0, 25, 80, {1, 1}, "25 rows from the top row"},
        {12, 40, 5, 25, 80, {1, 1}, "25 rows and 80 columns anywhere"},
        {0, 1, 0, 25, 10, {1, 1}, "a row variable of 1"},
        {3, 70, 5, 5, 30, {4, 41}, "no room right, room left: ends at the column"},
        {3, 40, 5, 5, 50, {4, 16}, "no room right or left: centred"},
        {3, 90, 0, 5, 10, {4, 71}, "column clamped to 80"},
    };
    for (const Case& c : cases) {
        const Origin o = place_window(c.row, c.column, c.area_width, c.height, c.width);
        EXPECT_EQ(o.row, c.expected.row) << c.what;
        EXPECT_EQ(o.column, c.expected.column) << c.what;
    }
}

TEST(RunLength, EncodesRunsAndExpandsBack) {
    // One frame line: a corner, 78 equal characters and a corner. The corners are stored as they
    // are, and the run becomes three bytes: 0xFF, the character, and the count 0x4E, which is 78.
    const std::string top = "\xC9" + std::string(78, '\xCD') + "\xBB";
    const std::vector<std::uint8_t> encoded = run_length_encode(top);
    EXPECT_EQ(encoded, (std::vector<std::uint8_t>{0xC9, 0xFF, 0xCD, 0x4E, 0xBB}));
    EXPECT_EQ(run_length_expand(encoded.data(), encoded.size()), top);
    // Covers what could break the coding: the marker byte 0xFF as ordinary text, a run of 300 that
    // is more than a one-byte count can hold, and zero characters. Only the round trip is checked,
    // not how such a run is split.
    const std::string odd = std::string("ab\xFFx") + std::string(300, '-') + std::string(3, '\0');
    const std::vector<std::uint8_t> e2 = run_length_encode(odd);
    EXPECT_EQ(run_length_expand(e2.data(), e2.size()), odd);
}

TEST_F(StructureFixture, EveryElementHasTheLengthItsKindSays) {
    // These are declared ahead of the window because they go into the same table as its elements.
    // The end of this test shows that a declaration in the middle of a structure makes the next
    // element throw.
    const frame::SymbolId index = long_var(1);
    const frame::SymbolId pic = picture("text 5");
    const frame::SymbolId use = string_var("", 5);
    sb->window(10, 40, {{0x1F}});
    struct Expected {
        frame::SymbolId id;
        std::uint8_t kind;
        std::uint32_t size;
    };
    // Kept in the order of declaration, since the walk over the table must meet the elements in
    // that order. Elements inside the repeat group are walked like the others, so the point field
    // directly follows its group.
    std::vector<Expected> expected;
    expected.push_back({sb->paint(1, 1, 2, 2, {0x1F}), e::kPaintArea, 11});
    expected.push_back({sb->label(1, 1, "text", {0x1F}), e::kText, 13});
    expected.push_back({sb->field(1, 1, 5, {0x1F}), e::kText, 10});
    expected.push_back({sb->pictured(1, 1, pic, {0x1F}), e::kPicturedField, 11});
    expected.push_back({sb->entry(1, 1, {.use = use, .picture = pic}), e::kEntryField, 19});
    expected.push_back({sb->pause(1, 1, {.use = use}), e::kPauseField, 19});
    expected.push_back({sb->menu(1, 1, 1, {.use = use}), e::kMenuField, 21});
    expected.push_back({sb->menu_item(1, 1, "Item", {}), e::kMenuItem, 23});
    expected.push_back({sb->begin_rows(3, 1, 4, index), e::kRepeatGroup, 19});
    expected.push_back({sb->point(3, 1, 1, 30, {.use = index}), e::kPointField, 21});
    sb->end_group();
    const frame::SymbolId header = sb->end();
    const frame::Descriptor h = rt.resolve(header);
    // The walk starts from the header and takes its length from the count stored there, so a wrong
    // count or a wrong entry size puts it out of step with the expected list.
    const std::vector<frame::Descriptor> walked = frame::members(h, frame::get16(h.bytes + e::header::kCount));
    // Has to be an ASSERT: the loop and the lines after it index the walked list up to element 9,
    // which would read past the end of a shorter list.
    ASSERT_EQ(walked.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(walked[i].id(), expected[i].id) << i;
        EXPECT_EQ(walked[i].kind(), expected[i].kind) << i;
        EXPECT_EQ(frame::entry_size(walked[i].bytes), expected[i].size) << i;
    }
    // Element 8 is the group and element 9 its only member. Fields are numbered through the whole
    // structure and not afresh in each group, so the group's first and last field are both 4.
    const std::uint8_t* group = walked[8].bytes;
    EXPECT_EQ(frame::get16(group + e::group::kFirstField), 4);  // entry, pause, menu, then the point field
    EXPECT_EQ(frame::get16(group + e::group::kLastField), 4);
    EXPECT_EQ(frame::get16(group + e::group::kMembers), 1);
    // A member holds the id of its group, while the entry field declared before the group holds no
    // symbol.
    EXPECT_EQ(id_at(walked[9].bytes, e::kGroup), expected[8].id);
    EXPECT_EQ(id_at(walked[4].bytes, e::kGroup), frame::kNoSymbol);
    // Nothing may come between the elements of a structure.
    sb->window(3, 3, {{0x1F}});
    text("declared too late");
    EXPECT_THROW(sb->label(1, 1, "x", {0x1F}), std::logic_error);
}

TEST_F(StructureFixture, FullScreenDrawsFramesLabelsAndPaint) {
    sb->full_screen({{0x17}});
    // Becomes 25 elements, one for each row. With the divider, the paint area and the label this
    // makes the 28 that the header counts.
    sb->frame(1, 1, 25, 80, {0x1F}, Line::Double);
    sb->divider(3, 1, 80, {0x1F}, Line::Double, Line::Single);
    sb->paint(5, 10, 2, 4, {0x4E});
    const frame::SymbolId label = sb->label(2, 3, "Household", {0x1E});
    const frame::SymbolId screen = sb->end();
    EXPECT_EQ(frame::get16(module->entry(frame::id_offset(screen)) + e::header::kCount), 28);
    // The top line is stored as the five run-length bytes.
    const std::uint8_t* top = module->entry(frame::id_offset(screen) + e::header::kSize);
    EXPECT_EQ(top[e::kTextLength], 5);

    screens.OPEN_SCREEN(screen);
    EXPECT_EQ(screen_text(1, 1, 3), "\xC9\xCD\xCD");
    EXPECT_EQ(ch(1, 80), '\xBB');
    EXPECT_EQ(ch(25, 1), '\xC8');
    EXPECT_EQ(ch(12, 1), '\xBA');
    EXPECT_EQ(ch(12, 80), '\xBA');
    EXPECT_EQ(ch(12, 40), ' ');             // the zeros between the sides leave the cleared screen
    EXPECT_EQ(colour(12, 40), 0x17);
    EXPECT_EQ(screen_text(3, 1, 3), "\xC7\xC4\xC4");
    EXPECT_EQ(ch(3, 80), '\xB6');
    EXPECT_EQ(screen_text(2, 3, 9), "Household");
    EXPECT_EQ(colour(2, 3), 0x1E);
    EXPECT_EQ(colour(5, 10), 0x4E);
    // The paint area starts at row 5, column 10 and is 2 rows by 4 columns, so row 6, column 13 is
    // its last cell and column 14 must still have the screen colour.
    EXPECT_EQ(colour(6, 13), 0x4E);
    EXPECT_EQ(colour(6, 14), 0x17);
    EXPECT_EQ(module->entry(frame::id_offset(label))[e::kComputedColour], 0x1E);
    ASSERT_EQ(screens.depth(), 1u);
    EXPECT_EQ(screens.current()->colour, 0x17);
}

TEST_F(StructureFixture, ZeroCharactersShowWhatLiesUnder) {
    pattern();
    // Both samples are taken before the window opens, at the cells its label and its empty part
    // will cover: row 4 from column 5 lies under the two zeros, and row 5 from column 5 under no
    // element.
    const std::string under = screen_text(4, 5, 2);
    const std::string below = screen_text(5, 5, 5);
    sb->window(6, 20, {{0x70}, frame::kNoSymbol, frame::kNoSymbol, frame::kNoSymbol, 0xFF, e::flag::kKeepCharacters});
    // The length 4 must be given, because a string made from the literal alone would end at the
    // first zero.
    sb->label(2, 2, std::string("A\0\0B", 4), {0x1F});
    const frame::SymbolId w = sb->end();
    ts.set_area(2, 3, 1, 0);
    screens.OPEN_SCREEN(w);  // placed at row 3, column 3: the label lands on row 4, column 4
    EXPECT_EQ(screen_text(4, 4, 4), "A" + under + "B");
    EXPECT_EQ(colour(4, 4), 0x1F);
    EXPECT_EQ(colour(4, 5), 0x70);  // a zero leaves the whole cell
    // The rest of the window keeps its characters and takes the screen colour.
    EXPECT_EQ(screen_text(5, 5, 5), below);
    EXPECT_EQ(colour(5, 5), 0x70);
}

TEST_F(StructureFixture, ClosingRestoresEveryCellAndTheCursor) {
    pattern();
    // Rows and columns are placed from 1 but read back from 0, so this position is expected below
    // as row 19, column 69.
    ts.place_cursor(20, 70);
    ts.cursor_block();
    const platform::CellGrid before = ts.cells();

    sb->window(16, 52, {{0x1F}});
    sb->box(1, 1, 16, 52, {0x1F}, Line::Single);
    const frame::SymbolId a = sb->end();
    sb->window(5, 10, {{0x4F}});
    sb->label(1, 1, "second", {0x4F});
    const frame::SymbolId b = sb->end();

    ts.set_area(4, 10, 1, 5);
    screens.OPEN_SCREEN(a);
    // Taken with the first window open, because closing the second must bring back exactly this
    // state and not the pattern beneath both.
    const platform::CellGrid with_a = ts.cells();
    // Moves and hides the cursor between the two openings, so that each screen has a different
    // cursor to give back. Closing the second must return row 7, hidden, and closing the first the
    // block cursor at its old place.
    ts.place_cursor(8, 8);
    ts.cursor_hidden();
    ts.set_area(10, 20, 1, 1);
    screens.OPEN_SCREEN(b);
    EXPECT_NE(ts.cells(), with_a);
    screens.close_top();
    EXPECT_EQ(ts.cells(), with_a);
    EXPECT_EQ(ts.cursor_row(), 7);
    EXPECT_TRUE(ts.cursor_shape().hidden());
    screens.OPEN_SCREEN(b);
    // The order matters because the cells saved for the second window contain part of the first.
    // If the first were closed before it, closing the second would draw that part again.
    screens.close_screens_of(*module);  // newest first
    EXPECT_EQ(screens.depth(), 0u);
    EXPECT_EQ(ts.cells(), before);
    EXPECT_EQ(ts.cursor_row(), 19);
    EXPECT_EQ(ts.cursor_column(), 69);
    EXPECT_EQ(ts.cursor_shape(), (ScanLines{1, 7}));
}

TEST_F(StructureFixture, AWindowPlacedByItsVariablesOpensAtThem) {
    // The variables give the window's corner itself, whereas an area gives the row above it. They
    // are read at each opening, so changing one between two openings moves the window.
    const frame::SymbolId top = long_var(5), left = long_var(10);
    sb->window(4, 20, {.look = {0x1F}, .row = top, .column = left});
    sb->label(1, 1, "here", {0x1E});
    const frame::SymbolId w = sb->end();
    // Chosen so that a placement by the area would be noticed: it would put the window at row 21
    // and, with no room on the right, at column 70 - 20 + 1 = 51.
    ts.set_area(20, 70, 1, 5);  // not used: the variables place it
    screens.OPEN_SCREEN(w);
    EXPECT_EQ(screen_text(5, 10, 4), "here");
    EXPECT_EQ(screens.current()->top, 5);
    EXPECT_EQ(screens.current()->left, 10);
    screens.close_top();
    set_long(top, 24);  // no room below row 23: it ends on the row above
    screens.OPEN_SCREEN(w);
    // A top of 24 would need rows 24 to 27. The window therefore goes above row 23, starting at 23
    // - 4 = 19 and ending on row 22.
    EXPECT_EQ(screens.current()->top, 19);
}

TEST_F(StructureFixture, ReturnClosesOnlyTheReturningModulesScreens) {
    sb->window(3, 10, {{0x1F}});
    const frame::SymbolId w = sb->end();
    ts.set_area(1, 1, 1, 0);
    screens.OPEN_SCREEN(w);
    // The screen was declared in the module's table, so closing the screens of the global table
    // must leave it open.
    engine.screen.close_screens_of(rt.global_table());
    EXPECT_EQ(screens.depth(), 1u);
    engine.screen.close_screens_of(*module);
    EXPECT_EQ(screens.depth(), 0u);
}

TEST_F(StructureFixture, FullScreenEndsTheScreensBelowWithoutRestoring) {
    sb->window(3, 10, {{0x1F}});
    const frame::SymbolId w = sb->end();
    sb->full_screen({{0x30}});
    const frame::SymbolId f = sb->end();
    // The same structure is opened twice on purpose. Each opening is a stack entry with a saved
    // background of its own, which is why two blocks are released afterwards.
    screens.OPEN_SCREEN(w);
    screens.OPEN_SCREEN(w);
    const std::size_t blocks = rt.movable.blocks_in_use();
    screens.OPEN_SCREEN(f);
    EXPECT_EQ(screens.depth(), 1u);
    EXPECT_EQ(rt.movable.blocks_in_use(), blocks - 2);  // the saved backgrounds are given back
    EXPECT_EQ(colour(2, 2), 0x30);
    // Puts a character in another colour on the full screen, so that the checks after closing can
    // tell a cleared cell from one merely left alone.
    ts.write_text(2, 2, "Z", 0x05);
    screens.close_top();  // the last full screen: the screen is cleared in the current colour
    EXPECT_EQ(ch(2, 2), ' ');
    EXPECT_EQ(colour(2, 2), 0x30);
}

TEST_F(StructureFixture, PlainScreenFieldCutsAndPads) {
    // Longer than the 34 columns of the field, while the next constant is shorter, so one is cut
    // and the other padded with 24 blanks. Reading 35 columns after the first assignment shows
    // that column 39 was not written.
    const frame::SymbolId forty = text(std::string(40, 'x') + "");
    const frame::SymbolId ten = text("0123456789");
    sb->full_screen({{0x17}});
    const frame::SymbolId field = sb->field(3, 5, 34, {0x1E});
    const frame::SymbolId screen = sb->end();
    frame::ValueInterface v(rt);

    ts.write_text(3, 5, std::string(34, '-'), 0x07);
    v.ASSIGN(forty, field);  // no screen: ignored
    EXPECT_EQ(screen_text(3, 5, 34), std::string(34, '-'));
    screens.OPEN_SCREEN(screen);
    EXPECT_EQ(colour(3, 5), 0x1E);
    v.ASSIGN(forty, field);
    EXPECT_EQ(screen_text(3, 5, 35), std::string(34, 'x') + " ");
    v.ASSIGN(ten, field);
    EXPECT_EQ(screen_text(3, 5, 34), "0123456789" + std::string(24, ' '));
    EXPECT_EQ(text_of(field), "0123456789" + std::string(24, ' '));

    // Under a window the field is not on the current screen.
    sb->window(2, 2, {{0x70}});
    const frame::SymbolId w = sb->end();
    // Puts the window at row 21, well away from the field on row 3. The assignment is therefore
    // ignored because the field belongs to a screen that is not current, not because it is
    // covered.
    ts.set_area(20, 1, 1, 0);
    screens.OPEN_SCREEN(w);
    v.ASSIGN(forty, field);
    EXPECT_EQ(screen_text(3, 5, 10), "0123456789");
    // Reading the field gives blanks as well, although its digits can still be seen in the cells.
    EXPECT_EQ(text_of(field), std::string(34, ' '));
}

TEST_F(StructureFixture, RepeatCopiesRunDownTheRowsFirst) {
    const frame::SymbolId index = long_var(0);
    const frame::SymbolId name = text("ab");
    sb->full_screen({{0x07}});
    // Three copies down, two rows apart, and two across, 20 columns apart. Copy 5 is the second
    // one in the second column: row 4 + 2 = 6, column 10 + 20 = 30.
    sb->begin_group(4, 10, 3, 2, 2, 20, index);
    // Lies one column to the left of the field, so each copy can be checked for both of its
    // elements. It is no field, yet the group's member count of 2 includes it.
    sb->paint(4, 9, 1, 1, {0x5A});
    const frame::SymbolId member = sb->field(4, 10, 2, {0x1F});
    sb->end_group();
    const frame::SymbolId screen = sb->end();
    screens.OPEN_SCREEN(screen);
    frame::ValueInterface v(rt);
    const int rows[] = {4, 6, 8, 4, 6, 8};
    const int columns[] = {10, 10, 10, 30, 30, 30};
    for (int copy = 1; copy <= 6; ++copy) {
        EXPECT_EQ(colour(rows[copy - 1], columns[copy - 1] - 1), 0x5A) << copy;
        EXPECT_EQ(colour(rows[copy - 1], columns[copy - 1]), 0x1F) << copy;
        // The index is set before the assignment and the position queries, since both work on the
        // copy it names at that moment.
        set_long(index, copy);
        v.ASSIGN(name, member);
        EXPECT_EQ(screen_text(rows[copy - 1], columns[copy - 1], 2), "ab") << copy;
        screens.FIELD_ROW(member);
        EXPECT_EQ(pop_long(), rows[copy - 1]);
        screens.FIELD_COL(member);
        EXPECT_EQ(pop_long(), columns[copy - 1]);
    }
    set_long(index, 7);  // outside the copies: the first
    screens.FIELD_COL(member);
    EXPECT_EQ(pop_long(), 10);
    const std::uint8_t* g = module->entry(frame::id_offset(screen) + e::header::kSize);
    EXPECT_EQ(frame::get16(g + e::group::kMembers), 2);
}

TEST_F(StructureFixture, EachRepeatCopyHasItsOwnValue) {
    const frame::SymbolId index = long_var(2);
    const frame::SymbolId row_text = string_var("", 4);
    // A plain screen field as the use variable: its value is what its copy shows.
    const frame::SymbolId s4 = picture("text 4");
    sb->full_screen({{0x07}});
    sb->begin_rows(3, 1, 3, index);
    const frame::SymbolId cell = sb->field(3, 1, 4, {0x07});
    // The use variable is itself a repeated screen field, so the value of a copy is read from and
    // written to the cells of that copy in column 1, while the entry field shows it in column 10.
    sb->entry(3, 10, {.use = cell, .picture = s4});
    sb->end_group();
    sb->entry(10, 1, {.use = row_text, .picture = s4});
    const frame::SymbolId screen = sb->end();
    ts.write_text(3, 1, "one two thr", 0x07);  // not there yet: the screen clears first
    screens.OPEN_SCREEN(screen);
    // Puts \"b!!\", \"c!!\" and \"d!!\" into rows 3, 4 and 5 by way of the index. The values of
    // the entry field do not change with them until DISPLAY_FIELDS is called.
    for (int copy = 1; copy <= 3; ++copy) {
        set_long(index, copy);
        set_text(cell, std::string(1, static_cast<char>('a' + copy)) + "!!");
    }
    EXPECT_EQ(long_of(index), 3);
    FieldRecord& f = *screens.current()->field(1);
    // An ASSERT because copies 1 and 2 of the values are used below.
    ASSERT_EQ(f.values.size(), 3u);  // built at open from blank cells
    // Selects the copy for both DISPLAY_FIELDS and UPDATE_FIELDS. The values and cells of copy 1
    // are checked after each call to show that only the copy named by the index is touched.
    set_long(index, 2);
    screens.DISPLAY_FIELDS(number(1), frame::kNoSymbol);
    EXPECT_EQ(screens.value_of(f, 2).text, "c!! ");
    EXPECT_EQ(screens.value_of(f, 1).text, "    ");
    EXPECT_EQ(screen_text(4, 10, 4), "c!! ");  // shown at copy 2's row
    EXPECT_EQ(screen_text(3, 10, 4), "    ");
    // UPDATE_FIELDS writes copy 2's value back through the screen field.
    screens.value_of(f, 2).text = "XYZW";
    screens.UPDATE_FIELDS(number(1), frame::kNoSymbol);
    EXPECT_EQ(screen_text(4, 1, 4), "XYZW");
    EXPECT_EQ(screen_text(3, 1, 4), "b!! ");
}

TEST_F(StructureFixture, ComputedColours) {
    sb->full_screen({{0x17}});
    // Must come before the label on the same row, which takes its colour from the cell already
    // drawn there.
    sb->paint(2, 1, 1, 80, {0x4E});
    const frame::SymbolId under = sb->label(2, 5, "x", {0x00, e::flag::kColourFromScreen});
    // Intensity adds 0x08 and blink 0x80, so 0x12 becomes 0x9A.
    const frame::SymbolId bright = sb->label(3, 5, "x", {0x12, e::flag::kIntense | e::flag::kBlink});
    // Reversing swaps the two three-bit colours: 0x1E has foreground 6 on background 1 and becomes
    // 1 on 6. With the intensity bit left in place this is 0x69.
    const frame::SymbolId reversed = sb->label(4, 5, "x", {0x1E, e::flag::kReverse});
    const frame::SymbolId given = sb->entry(5, 5, {.look = {0x1E}, .selected = 0x3F});
    // The selected colour is reversed in the same way but loses its intensity: 0x9E swaps to 0x61,
    // and the blink bit makes it 0xE1.
    const frame::SymbolId flipped = sb->entry(6, 5, {.look = {0x9E, e::flag::kSelectedReverse}});
    const frame::SymbolId same = sb->entry(7, 5, {.look = {0x77, e::flag::kSelectedReverse}});
    const frame::SymbolId screen = sb->end();
    screens.OPEN_SCREEN(screen);
    // Both lambdas read the table entry anew at each call. This is needed because opening the
    // screen again under an override writes other computed colours into the same entries.
    auto computed = [&](frame::SymbolId id) { return module->entry(frame::id_offset(id))[e::kComputedColour]; };
    auto selected = [&](frame::SymbolId id) { return module->entry(frame::id_offset(id))[e::input::kComputedSelected]; };
    EXPECT_EQ(computed(under), 0x4E);
    EXPECT_EQ(computed(bright), 0x9A);
    EXPECT_EQ(computed(reversed), 0x69);  // intensity and blink stay where they are
    EXPECT_EQ(selected(given), 0x3F);
    EXPECT_EQ(selected(flipped), 0xE1);  // intensity dropped, blink kept
    EXPECT_EQ(selected(same), 0x77);     // reversed twice: still the same, as the rule gives
    screens.close_top();
    ts.set_override(0x2C);
    screens.OPEN_SCREEN(screen);
    EXPECT_EQ(computed(under), 0x2C);
    // The override replaces even the selected colour given for the field: 0x2C reversed without
    // its intensity is 0x42.
    EXPECT_EQ(selected(given), 0x42);
    EXPECT_EQ(screens.current()->colour, 0x2C);
}

TEST_F(StructureFixture, DisplayOperations) {
    sb->full_screen({{0x17}});
    const frame::SymbolId screen = sb->end();
    screens.OPEN_SCREEN(screen);
    // Row r is filled with the digit r in colour 0x10 + r, so a cell shows afterwards which row
    // its character came from and whether its colour moved along.
    for (int r = 1; r <= 6; ++r) ts.write_text(r, 1, std::string(10, static_cast<char>('0' + r)), static_cast<std::uint8_t>(0x10 + r));

    // SCROLL_AREA: lines 30 means 1; characters move, colours stay.
    screens.SCROLL_AREA(number(1), number(1), number(3), number(10), number(30));
    EXPECT_EQ(screen_text(1, 1, 3), "222");
    EXPECT_EQ(screen_text(2, 1, 3), "333");
    EXPECT_EQ(screen_text(3, 1, 3), "   ");
    EXPECT_EQ(colour(1, 1), 0x11);
    EXPECT_EQ(screen_text(4, 1, 3), "444");
    // A negative count scrolls down: of rows 4 to 6 the first two become blank, and the 4s arrive
    // on row 6.
    screens.SCROLL_AREA(number(4), number(1), number(3), number(10), number(-2));
    EXPECT_EQ(screen_text(4, 1, 1) + screen_text(5, 1, 1) + screen_text(6, 1, 1), "  4");

    // BLANK_AREA: the column defaults to 1; the cells keep their colours.
    screens.BLANK_AREA(number(2), frame::kNoSymbol, number(1), number(3));
    EXPECT_EQ(screen_text(2, 1, 4), "   3");
    EXPECT_EQ(colour(2, 1), 0x12);
    // An operation leaves its own area as the current one. SHOW_VALUE relies on this below, where
    // it is given neither row nor column.
    EXPECT_EQ(ts.area().width, 3);

    // SHOW_VALUE through a picture, then at the current area with none.
    const frame::SymbolId cost = picture("number 9.2 [##,###.##]");
    screens.SHOW_VALUE(number(10), number(20), real_var(1234.5), cost);
    EXPECT_EQ(screen_text(10, 20, 9), " 1,234.50");
    EXPECT_EQ(ts.area().width, 9);
    // With no picture only the two characters of the text are written, so the comma of the earlier
    // \" 1,234.50\" remains behind them.
    screens.SHOW_VALUE(frame::kNoSymbol, frame::kNoSymbol, text("ok"), frame::kNoSymbol);
    EXPECT_EQ(screen_text(10, 20, 3), "ok,");
    screens.SHOW_VALUE(number(11), number(1), text("abcdef"), picture("text 3"));
    EXPECT_EQ(screen_text(11, 1, 4), "abc ");
    EXPECT_EQ(colour(11, 1), 0x17);  // characters only

    // The override colour colours what these operations write.
    ts.set_override(0x4E);
    screens.SHOW_VALUE(number(12), number(1), text("red"), frame::kNoSymbol);
    EXPECT_EQ(colour(12, 1), 0x4E);
    screens.BLANK_AREA(number(13), number(1), number(1), number(2));
    EXPECT_EQ(colour(13, 2), 0x4E);
    EXPECT_EQ(colour(13, 3), 0x17);
}

TEST_F(StructureFixture, DisplayAndUpdateFieldsByTheFieldNumberRule) {
    const frame::SymbolId a = string_var("alpha", 5);
    const frame::SymbolId b = real_var(12.5);
    const frame::SymbolId c = string_var("gamma", 5);
    const frame::SymbolId money = picture("number 7.2 [####.##]");
    const frame::SymbolId five = picture("text 5");
    sb->window(5, 30, {{0x1F}});
    sb->entry(1, 1, {.use = a, .picture = five});
    const frame::SymbolId second = sb->entry(2, 1, {.use = b, .picture = money});
    sb->entry(3, 1, {.use = c, .picture = five});
    sb->pause(4, 1, {.use = c});
    const frame::SymbolId w = sb->end();
    // Puts the window at row 2, column 1, so a field on window row n is found on screen row n + 1.
    ts.set_area(1, 1, 1, 0);
    screens.OPEN_SCREEN(w);  // at row 2, column 1
    EXPECT_EQ(screen_text(2, 1, 5), "     ");
    screens.DISPLAY_FIELDS(frame::kNoSymbol, frame::kNoSymbol);
    EXPECT_EQ(screen_text(2, 1, 5), "alpha");
    EXPECT_EQ(screen_text(3, 1, 7), "  12.50");
    EXPECT_EQ(screen_text(4, 1, 5), "gamma");
    EXPECT_EQ(screen_text(5, 1, 5), "     ");  // pause fields are left alone

    set_text(a, "AAAAA");
    set_text(c, "CCCCC");
    // A range given from high to low covers the same fields as from 1 to 3.
    screens.DISPLAY_FIELDS(number(3), number(1));  // swapped
    EXPECT_EQ(screen_text(2, 1, 5), "AAAAA");
    EXPECT_EQ(screen_text(4, 1, 5), "CCCCC");

    // A changed field value goes back into its variable with UPDATE_FIELDS.
    screens.value_of(*screens.current()->field(2), 1).number = 99.25;
    screens.UPDATE_FIELDS(number(2), frame::kNoSymbol);
    EXPECT_DOUBLE_EQ(real_of(b), 99.25);
    // The numbers on either side of -16384 count from the selected field: with field 2 selected,
    // one less gives field 1 and one more gives field 3. Zero gives the selected field itself.
    screens.current()->selected = 2;
    EXPECT_EQ(screens.field_number(-16385), 1);
    EXPECT_EQ(screens.field_number(-16383), 3);
    EXPECT_EQ(screens.field_number(0), 2);

    // These queries accept a field's id, a field number or the id of the screen. Positions are
    // those on the screen and not in the window, so field 3 is on row 4, and the width comes from
    // the picture.
    screens.FIELD_WIDTH(second);
    EXPECT_EQ(pop_long(), 7);
    screens.FIELD_ROW(number(3));
    EXPECT_EQ(pop_long(), 4);
    screens.FIELD_HEIGHT(w);
    EXPECT_EQ(pop_long(), 5);
    screens.FIELD_WIDTH(w);
    EXPECT_EQ(pop_long(), 30);
    screens.FIELD_COL(w);
    EXPECT_EQ(pop_long(), 1);
    screens.close_top();
    ts.set_area(7, 8, 2, 9);
    screens.FIELD_ROW(second);
    EXPECT_EQ(pop_long(), 7);  // no screen: the current area
    screens.FIELD_WIDTH(frame::kNoSymbol);
    EXPECT_EQ(pop_long(), 9);
}

TEST_F(StructureFixture, TheHelpTopicFollowsTheCurrentScreen) {
    const frame::SymbolId list_topic = text("ITEMS");
    const frame::SymbolId form_topic = text("FORM");
    sb->full_screen({.look = {0x17}, .help = list_topic});
    const frame::SymbolId list = sb->end();
    sb->window(3, 10, {.look = {0x1F}, .help = form_topic});
    const frame::SymbolId form = sb->end();
    // A reference, so each comparison sees the topic as it is after the latest opening or closing.
    std::string& topic = engine.screen.help_topic;
    screens.OPEN_SCREEN(list);
    EXPECT_EQ(topic, "ITEMS");
    screens.OPEN_SCREEN(form);
    EXPECT_EQ(topic, "FORM");
    screens.close_top();
    EXPECT_EQ(topic, "ITEMS");
    screens.close_top();
    EXPECT_EQ(topic, "");
}

}  // namespace
}  // namespace velmora::screen
