/*
 * Drives edit_text with scripted keys and checks the text it leaves, the field number it returns,
 * the beeps and the display. A table first covers the editing keys, one short script per case. The
 * later tests put the field on a row of dots and look at the display between keys: a stop holds a
 * check and the keys to type after it, so control passes back and forth between the waiting editor
 * and the test. The entry state lasts from one edit to the next, so a test that needs a known mode
 * sets it first.
 */
#include <gtest/gtest.h>

#include <span>

#include "engine/screen/field_editors.h"
#include "platform/linux/terminal_picture.h"
#include "tests/engine/screen/editor_keys.h"
#include "tests/platform/linux/mini_terminal.h"

namespace velmora::screen::testing {
namespace {

using TextEditorTest = EditorFixture;

TEST_F(TextEditorTest, KeyNamesOfTheScriptsGiveTheirCodes) {
    // A wrong code shows up here under its key name, not as a puzzling result in one of the
    // scripts.
    for (const NamedKey& k : kNamedKeys)
        EXPECT_EQ(Keyboard::translate(platform::KeyEvent{k.word, 0}, false), k.code) << k.name;
}

// Separate bits, so that a case can combine options with |; the table below sets at most one per
// case.
enum Option : unsigned { kNone = 0, kInsert = 1, kNumeric = 2, kUpper = 4, kAdvance = 8 };

struct Case {
    const char* what;
    // Its length is the length of the field, so the trailing blanks count: "abc   " has room for
    // six characters.
    const char* text;
    unsigned options;
    // A name in angle brackets is one key, anything else is typed character by character. The last
    // key has to end the edit.
    const char* keys;
    // Compared in full, trailing blanks included.
    const char* edited;
    int step;  // +1 forwards, -1 backwards
    int beeps;
};

// The cursor may stand one place after the last character. In "ab" two Rights reach that place and
// a third beeps, which with the beep for Left at the start makes 2. Characters typed there are
// refused one by one: 40 into a field of 34 give 6 beeps. Keypad * needs a blank at the end to
// push out: from the second character "abc " becomes "a bc", while "abcd" stays as it is and
// beeps.
const Case kKeyTable[] = {
    {"characters type over", "abc   ", kNone, "xy<Enter>", "xyc   ", +1, 0},
    {"insert shifts the rest right", "abc  ", kInsert, "x<Enter>", "xabc ", +1, 0},
    {"insert refused in a full field", "ABCDEFGHIJ", kInsert, "x<Enter>", "ABCDEFGHIJ", +1, 1},
    {"numeric field refuses x", "    ", kNumeric, "1x2<Enter>", "12  ", +1, 1},
    {"numeric field takes digits . - e E", "        ", kNumeric, "-1.5e3E<Enter>", "-1.5e3E ", +1, 0},
    {"keypad signs are characters", "   ", kNone, "<Pad->5<Pad+><Enter>", "-5+", +1, 0},
    {"a numeric field refuses +", "   ", kNumeric, "<Pad->5<Pad+><Enter>", "-5 ", +1, 1},
    {"upper case option", "abc", kUpper, "xy<Enter>", "XYc", +1, 0},
    {"40 characters into a 34-character field", "                                  ", kNone,
     "1234567890123456789012345678901234567890<Enter>", "1234567890123456789012345678901234", +1, 6},
    {"an empty text edits as one blank", "", kNone, "x<Enter>", "x", +1, 0},
    {"Down completes", "abc", kNone, "x<Down>", "xbc", +1, 0},
    {"Esc in a changed field restores and stays; again leaves", "abc", kNone, "x<Esc><Esc>", "abc", -1, 0},
    {"Esc in an unchanged field leaves", "abc", kNone, "<Esc>", "abc", -1, 0},
    {"Esc back to the old text leaves", "abc", kNone, "x<Left>a<Esc>", "abc", -1, 0},
    {"Up restores and leaves", "abc", kNone, "x<Up>", "abc", -1, 0},
    {"Backspace blanks in overwrite", "abcd", kNone, "<Right><Right><BS><Enter>", "a cd", +1, 0},
    {"Backspace closes up in insert", "abcd", kInsert, "<Right><Right><BS><Enter>", "acd ", +1, 0},
    {"Backspace at the start does nothing", "abcd", kNone, "<BS><Enter>", "abcd", +1, 0},
    {"Tab to the next multiple of 8", "                    ", kNone, "<Tab>x<Tab>y<Enter>", "        x       y   ", +1, 0},
    {"Tab past the end stops there", "          ", kNone, "<Tab><Tab>x<Tab><Enter>", "          ", +1, 2},
    {"Tab past the end completes with auto-advance", "          ", kAdvance, "<Tab><Tab>", "          ", +1, 0},
    {"Shift-Tab to the previous multiple of 8", "          ", kNone, "<Tab><Right><S-Tab>x<Enter>",
     "        x ", +1, 0},
    {"Shift-Tab at the start beeps", "ab", kNone, "<S-Tab><Enter>", "ab", +1, 1},
    {"keypad * inserts a space", "abc ", kNone, "<Right><Pad*><Enter>", "a bc", +1, 0},
    {"keypad * refused without a trailing space", "abcd", kNone, "<Pad*><Enter>", "abcd", +1, 1},
    {"End goes after the text", "ab        ", kNone, "<End>x<Enter>", "abx       ", +1, 0},
    {"Left at the start, Right at the end beep", "ab", kNone, "<Left><Right><Right><Right><Enter>", "ab", +1, 2},
    {"Right to the end completes with auto-advance", "abc", kAdvance, "<Right><Right><Right>", "abc", +1, 0},
    {"typing to the end completes with auto-advance", "abc", kAdvance, "xyz", "xyz", +1, 0},
    {"Del closes up", "abcd", kNone, "<Right><Del><Enter>", "acd ", +1, 0},
    {"Del at the end beeps", "ab", kNone, "<Right><Right><Del><Enter>", "ab", +1, 1},
    {"Ctrl-Home blanks all", "abcd", kNone, "<Right><C-Home>x<Enter>", "x   ", +1, 0},
    {"Ctrl-End blanks from the cursor", "abcd", kNone, "<Right><C-End><Enter>", "a   ", +1, 0},
    {"Ctrl-Right to the next word", "one two three", kNone, "<C-Right><C-Right>X<Enter>", "one two Xhree", +1, 0},
    {"Ctrl-Left to the previous word", "one two three", kNone, "<C-Right><C-Right><C-Left>X<Enter>",
     "one Xwo three", +1, 0},
    {"Ctrl-Left at the start and Ctrl-Right at the end do nothing", "one two", kNone,
     "<C-Left>x<C-Right><C-Right><C-Right><C-Left>y<Enter>", "xne ywo", +1, 0},
    {"Ctrl-\\ switches the case", "aB", kNone, "<C-\\><C-\\><Enter>", "Ab", +1, 0},
    {"Ctrl-\\ refused in upper case", "ab", kUpper, "<C-\\><Enter>", "ab", +1, 1},
    {"other keys beep", "ab", kNone, "<PgDn><F2><Enter>", "ab", +1, 2},
};

TEST_F(TextEditorTest, KeyTable) {
    for (const Case& c : kKeyTable) {
        SCOPED_TRACE(c.what);
        // The state outlives an edit, so each case starts from a fresh one. Insert mode has to be
        // set after this, or it would be wiped out again.
        state = EntryState{};
        state.insert_mode = (c.options & kInsert) != 0;
        // Drops the tones of the case before, so that the count below belongs to this case alone.
        hp.display.tones.clear();
        TextEditRequest rq;
        rq.row = 5;
        rq.column = 10;
        rq.width = 40;
        rq.field = 5;
        rq.numeric_only = (c.options & kNumeric) != 0;
        rq.upper_case = (c.options & kUpper) != 0;
        rq.auto_advance = (c.options & kAdvance) != 0;
        std::string text = c.text;
        keys(c.keys);
        // The result is the number of the field to go to: from field 5 a completed edit gives 6,
        // and one left with Esc or Up gives 4.
        EXPECT_EQ(edit_text(ctx, rq, text), 5 + c.step);
        EXPECT_EQ(text, c.edited);
        EXPECT_EQ(beeps(), c.beeps);
        // A key left over would mean that the edit ended before its script did.
        EXPECT_TRUE(hp.keyboard.empty());
        // changed has to tell whether the text differs from the one the edit began with, not
        // whether something was typed: x followed by Esc restores "abc" and counts as unchanged.
        // An empty text begins as one blank, so it is compared with " ".
        EXPECT_EQ(state.changed, text != (*c.text ? c.text : " "));
    }
}

}  // namespace
}  // namespace velmora::screen::testing

namespace velmora::screen::testing {
namespace {

// The field takes columns 10 to 17 of a row of dots, so a cell the editor has left alone still
// shows its dot. As the field is number 2, a completed edit returns 3.
struct TextOnScreen : EditorFixture {
    TextEditRequest rq;
    void SetUp() override {
        EditorFixture::SetUp();
        ts.write_text(5, 1, std::string(80, '.'), 0x1E);
        rq.row = 5;
        rq.column = 10;
        rq.width = 8;
        rq.field = 2;
        // Differs from the 0x1E of the row, so a test can tell the selected field from one whose
        // colour was put back.
        rq.colour = 0x70;
    }
    std::string field_shown() { return shown(5, 10, 8); }
};

// Each step's keys are typed, then the display is checked.
struct Step {
    // Empty for a step that checks the field just as the step before left it, or as it opens.
    const char* keys;
    const char* shown;
    int cursor;  // column of the cursor
};

// Turns the steps into stops for the edit that the caller starts next. A stop runs its check when
// the typed keys are used up, then types its own keys, so the keys of step i + 1 hang on the stop
// that checks step i. Steps A and B with <Enter> become: type A; check A, type B; check B, type
// <Enter>. last_keys must end the edit, and steps must not be empty because its front is read.
void walk(EditorFixture& f, std::span<const Step> steps, const std::function<std::string()>& field,
          const char* last_keys) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        const std::string next = i + 1 < steps.size() ? steps[i + 1].keys : last_keys;
        // s and field are copied because the check runs after walk has returned; f is held by
        // reference and must outlive the edit.
        f.stops.push_back({[&f, s, field] {
                               EXPECT_EQ(field(), s.shown) << "after " << s.keys;
                               EXPECT_EQ(f.cursor_column(), s.cursor) << "after " << s.keys;
                           },
                           next});
    }
    f.keys(steps.front().keys);
}

TEST_F(TextOnScreen, TheVisibleWindowFollowsTheCursor) {
    // Twenty characters, positions 0 to 19, in a window of 8. The cursor's column is 10 plus its
    // position less the window's start: at position 16 the window starts at 9, which gives 17.
    // After the text the cursor is at position 20, so the window starts at 13 and its last cell is
    // blank.
    std::string text = "abcdefghijklmnopqr t";
    const Step steps[] = {
        {"", "abcdefgh", 10},
        {"<End>", "abcdefgh", 17},       // the last visible position
        {"<End>", "nopqr t ", 17},       // pressed there: after the text, the window scrolls
        {"<Home>", "nopqr t ", 10},      // the first visible character
        {"<Home>", "abcdefgh", 10},      // pressed there: the start
        {"<Tab><Tab>", "jklmnopq", 17},  // position 16
        {"<C-Right>", "mnopqr t", 17},   // over the rest of the word and the blank: 19
        {"<C-Left>", "abcdefgh", 10},    // back to the start of the word
        {"<Right>", "abcdefgh", 11},
    };
    walk(*this, steps, [this] { return field_shown(); }, "<Enter>");
    EXPECT_EQ(edit_text(ctx, rq, text), 3);
    // A stop left over would mean that the edit ended before its check ran.
    EXPECT_TRUE(stops.empty());
}

// Insert mode shows the half cursor for both kinds of field; overwrite shows the normal one for
// text and the block for numbers. <Ins> at the first stop switches the mode, so the second stop
// expects the shape of the other mode: a numeric field in overwrite goes from block to half.
TEST_F(TextOnScreen, CursorShapesAndColours) {
    struct Case {
        bool insert, numeric;
        ScanLines shape;
    } cases[] = {{false, false, kNormal}, {false, true, kBlock}, {true, false, kHalf}, {true, true, kHalf}};
    for (const Case& c : cases) {
        state.insert_mode = c.insert;
        rq.numeric_only = c.numeric;
        // Five characters in a width of 8: the field covers columns 10 to 14, and column 15 keeps
        // its dot.
        std::string text = "12345";
        // Capturing by reference is enough, because both checks run inside the edit_text call
        // below while c is still in scope.
        stops.push_back({[&] {
                             EXPECT_EQ(cursor_shape(), c.shape);
                             EXPECT_EQ(hp.display.cell(5, 10).attr, 0x70);  // selected
                             EXPECT_EQ(hp.display.cell(5, 14).attr, 0x70);
                             EXPECT_EQ(hp.display.cell(5, 15).ch, '.');  // the display width is cut to the text
                         },
                         "<Ins>"});
        stops.push_back({[&] { EXPECT_EQ(cursor_shape(), c.insert ? (c.numeric ? kBlock : kNormal) : kHalf); },
                         "<Enter>"});
        EXPECT_EQ(edit_text(ctx, rq, text), 3);
        EXPECT_EQ(state.insert_mode, !c.insert);  // kept for the next field
        EXPECT_TRUE(ts.cursor_shape().hidden());
        EXPECT_EQ(ts.cell(5, 10).attr, 0x1E);  // the colour the field had
        EXPECT_EQ(screen_text(5, 9, 7), ".12345.");
    }
}

TEST_F(TextOnScreen, LeavingShowsTheTextFromItsStart) {
    std::string text = "abcdefghijklmnopqrst";
    // The first End goes to the last visible character, the second to the place after the text,
    // which scrolls the window. X is refused there, and Enter has to bring the window back to the
    // start.
    keys("<End><End>X<Enter>");
    EXPECT_EQ(edit_text(ctx, rq, text), 3);
    EXPECT_EQ(text, "abcdefghijklmnopqrst");  // at the end: nothing stored
    EXPECT_EQ(screen_text(5, 10, 8), "abcdefgh");
}

TEST_F(TextOnScreen, PassThroughCompletesAtOnceWithoutShowingTheField) {
    // No keys are typed in this test: the edit has to end without waiting for one.
    state.pass_through = true;
    std::string text = "abc";
    const auto before = ts.cells();
    EXPECT_EQ(edit_text(ctx, rq, text), 3);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(ts.cells(), before);
    EXPECT_TRUE(ts.cursor_shape().hidden());
}

TEST_F(TextOnScreen, AFieldAtTheRightEdgeNeverWritesPastColumn80) {
    // A width of 10 from column 77 would reach column 86, so the field is cut to the 4 cells up to
    // column 80.
    rq.column = 77;
    rq.width = 10;
    std::string text = "abcdefghij";
    const auto before = ts.cells();
    keys("<End><End>XY<Enter>");
    EXPECT_EQ(edit_text(ctx, rq, text), 3);
    for (int row = 1; row <= kRows; ++row)
        for (int column = 1; column <= kColumns; ++column)
            if (row != 5 || column < 77) {
                // cell counts rows and columns from 1, the saved grid from 0: row 6, column 1,
                // where a write past column 80 of row 5 would land, is element 5 * 80 + 0 = 400.
                EXPECT_EQ(ts.cell(row, column), before[(row - 1) * kColumns + column - 1]);
            }
    EXPECT_EQ(screen_text(5, 77, 4), "abcd");
}

// With V=1 the screen goes dark in the middle of a field, as a terminal
// shows it; the key that wakes it is dropped, and the cursor is back in the
// field with its shape.
TEST_F(TextOnScreen, AfterTheBlankerTheTerminalShowsTheCursorInTheFieldAgain) {
    hp.environment.tail = "V=1";
    ASSERT_TRUE(rt.read_command_line());
    ts.apply_options();
    platform::TerminalPicture picture({{platform::ColourDepth::Sixteen, false}, platform::CursorControl::Decscusr, true});
    platform::testing::MiniTerminal terminal;
    // What is presented goes through picture as terminal output into terminal, so the checks see
    // what a terminal shows and not merely the engine's cells.
    hp.display.on_present = [&] {
        picture.set_cells(hp.display.cells(), hp.display.cursor_row, hp.display.cursor_column, hp.display.cursor_shape);
        terminal.feed(picture.draw());
    };
    hp.display.on_blanked = [&](bool blanked) {
        picture.set_blanked(blanked);
        terminal.feed(picture.draw());
    };
    // The terminal counts from 0: row 5 is its row 4, and column 10 its column 9.
    auto cursor_in_field = [&](int column) {
        EXPECT_TRUE(terminal.cursor_visible);
        EXPECT_EQ(terminal.row, 4);
        EXPECT_EQ(terminal.column, column - 1);
        EXPECT_EQ(terminal.cursor_style, "3 ");  // the normal shape
    };
    std::string text = "abc     ";
    stops.push_back({[&] { cursor_in_field(10); }, "<Right>"});
    // No keys follow, so the editor goes on waiting while the clock moves. After 59 seconds the
    // screen must still be lit; the next stop adds 2 more, and at 61 it must be dark.
    stops.push_back({[&] { hp.clock.advance_ms(59 * 1000); }, ""});
    stops.push_back({[&] {
                         EXPECT_FALSE(ts.blanked());
                         hp.clock.advance_ms(2 * 1000);
                     },
                     ""});
    stops.push_back({[&] {
                         EXPECT_TRUE(ts.blanked());
                         EXPECT_FALSE(terminal.cursor_visible);
                         EXPECT_EQ(platform::testing::row_text(terminal, 4), std::string(80, ' '));
                     },
                     "x"});
    stops.push_back({[&] {
                         // Column 11 comes from the <Right> typed before the screen went dark; the
                         // x that woke it must not have moved the cursor on to 12.
                         cursor_in_field(11);
                         EXPECT_EQ(platform::testing::row_text(terminal, 4).substr(9, 8), "abc     ");
                     },
                     "<Enter>"});
    EXPECT_EQ(edit_text(ctx, rq, text), 3);
    EXPECT_TRUE(stops.empty());
    EXPECT_EQ(text, "abc     ");  // the waking key did nothing
}

}  // namespace
}  // namespace velmora::screen::testing
