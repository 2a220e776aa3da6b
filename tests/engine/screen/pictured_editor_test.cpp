/*
 * Drives edit_pictured, the editor for number, pattern, date, time and exponential fields, with
 * scripted keys. A test sets up the request, compiles a picture with use, queues keys, and adds
 * stops: each stop checks the screen or the engine once the keys before it are used up, then
 * supplies more keys. The editor changes the value passed to it and returns the next field number,
 * the previous one, or the field's own number when it cannot edit. The entry state outlives a
 * call, so tests that run several edits set the parts they depend on again.
 */
#include <gtest/gtest.h>

#include <span>

#include "engine/frame/date_time.h"
#include "engine/frame/picture_builder.h"
#include "engine/screen/field_editors.h"
#include "tests/engine/screen/editor_keys.h"

namespace velmora::screen::testing {
namespace {

// The field number lies away from zero so that leaving forwards (5), leaving backwards (3) and not
// editing at all (4) give three distinct results.
constexpr int kRow = 6, kColumn = 20, kField = 4;

struct PicturedTest : EditorFixture {
    // rq.picture is built from a pointer into this vector, so holding the bytes in the fixture
    // keeps them alive while the edit runs.
    std::vector<std::uint8_t> descriptor;
    PicturedEditRequest rq;

    void SetUp() override {
        EditorFixture::SetUp();
        // The dots and the attribute 0x1E differ from anything the editor draws in its own colour
        // 0x70, so a test can tell which cells were touched and whether the attribute was put
        // back.
        ts.write_text(kRow, 1, std::string(80, '.'), 0x1E);
        rq.row = kRow;
        rq.column = kColumn;
        rq.field = kField;
        rq.colour = 0x70;
    }
    void use(std::string_view notation) {
        descriptor = frame::picture_descriptor(notation);
        rq.picture = frame::PictureRecord(descriptor.data() + 1);
    }
    // The record handed to the editor starts at the second descriptor byte, and that byte is the
    // width in columns.
    int width() const { return descriptor[1]; }
    // The stops use this one while the edit is still running; field_text is for the state after it
    // has returned.
    std::string field_shown() { return shown(kRow, kColumn, width()); }
    std::string field_text() { return screen_text(kRow, kColumn, width()); }
};

// Keys typed into a field holding a value, with the mode the engine is in.
struct Case {
    const char* what;
    const char* picture;
    double value;
    bool right_entry;  // the engine-wide insert mode
    const char* keys;  // a stop after them shows...
    const char* shown;
    // Counted from 0 at the first column of the field. It can equal the width: after 123.45 in a
    // nine-column field it is 9, just past the last digit.
    int cursor;        // ...with the cursor at this position of the field
    const char* more;  // then these keys end the field
    double stored;
    // Enter and the completing signs step +1, Esc and Up step -1.
    int step;
    // Counts the whole case, the keys before the stop and those after it.
    int beeps;
};

// Right entry builds the integers leftwards from the point: 123 shows as 123.00 with the cursor on
// the 3, position 5. Overwrite starts at position 0, so 12 first stands as 12,000.00; the point
// then moves it to 12.00, and the 5 lands on the tenths, giving 12.50. In a pattern a separator
// fills up a short group from the left, so 21- becomes 021 in the phone number.
const Case kCases[] = {
    {"right entry like a calculator", "number 9.2 [##,###.##]", 0, true, "123", "   123.00", 5, ".45<Enter>", 123.45,
     +1, 0},
    {"the decimals then go left to right", "number 9.2 [##,###.##]", 0, true, "123.45", "   123.45", 9, "<Enter>",
     123.45, +1, 0},
    {"overwrite puts the digit on the first position", "number 9.2 [##,###.##]", 0, false, "1", "10,000.00", 1,
     "<Enter>", 10000, +1, 0},
    {"overwrite, point: the integers move to the point", "number 9.2 [##,###.##]", 0, false, "12.5", "    12.50", 8,
     "<Enter>", 12.5, +1, 0},
    {"right entry: the first digit clears the old value", "number 9.2 [##,###.##]", 4321.5, true, "7", "     7.00",
     5, "<Enter>", 7, +1, 0},
    {"right entry: a full integer part goes on into the decimals", "number 3", 0, true, "123", "123", 2, "4<Enter>",
     123, +1, 1},
    {"'-' completes; no sign position, no sign", "number 9.2 [##,###.##]", 0, true, "12", "    12.00", 5, "-", 12,
     +1, 0},
    {"'-' completes a signed number negative", "number 10.2 [-##,###.##]", 0, true, "12", "     12.00", 6, "<Pad->",
     -12, +1, 0},
    {"'+' makes a negative value positive", "number 10.2 [-##,###.##]", -5, true, "", "-     5.00", 6, "+", 5, +1,
     0},
    {"Del and PgDn beep", "number 9.2 [##,###.##]", 25, true, "<Del><PgDn>", "    25.00", 5, "<Enter>", 25, +1, 2},
    {"phone pattern: '-' ends the first group", "pattern (###)-###-####", 0, false, "21-", "(021)-000-0000", 6,
     "5551234<Enter>", 215551234, +1, 0},
    {"phone pattern: ')' stands before no group", "pattern (###)-###-####", 0, false, "2)", "(200)-000-0000", 2,
     "<Enter>", 2000000000, +1, 1},
    {"phone pattern: ten digits", "pattern (###)-###-####", 0, false, "2125551234", "(212)-555-1234", 14, "<Enter>",
     2125551234, +1, 0},
    {"billing pattern: '/' after one digit", "pattern ##/##", 0, false, "3/7", "03/70", 4, "<Enter>", 370, +1, 0},
    {"billing pattern: '/' after two digits is passed over", "pattern ##/##", 0, false, "12/9", "12/90", 4,
     "<Enter>", 1290, +1, 0},
    {"date in overwrite", "date style 1", 0, false, "122026", "12/20/26", 8, "<Enter>",
     double(frame::standard_date(2026, 12, 20)), +1, 0},
    {"date with separators", "date style 1", 0, false, "1/5/89", " 1/05/89", 8, "<Enter>",
     double(frame::standard_date(1989, 1, 5)), +1, 0},
    {"date in right entry", "date style 1", 0, true, "122026", "12/20/26", 7, "<Enter>",
     double(frame::standard_date(2026, 12, 20)), +1, 0},
    {"Esc after typing restores and stays; Esc again leaves", "number 3", 5, false, "7<Esc>", "005", 0, "<Esc>", 5,
     -1, 0},
    {"Up leaves at once with the old value", "number 3", 5, false, "7", "705", 1, "<Up>", 5, -1, 0},
    {"Backspace in right entry takes the last digit back", "number 9.2 [##,###.##]", 0, true, "123<BS>", "    12.00",
     5, "<Enter>", 12, +1, 0},
    {"Backspace in overwrite blanks the digit before", "number 9.2 [##,###.##]", 0, false, "12<BS>", "10,000.00", 1,
     "<Enter>", 10000, +1, 0},
    {"Ctrl-Home clears, Ctrl-End clears from the cursor", "pattern ##/##/##", 123456, false, "<Right><C-End>",
     "10/00/00", 1, "<C-Home>9<Enter>", 900000, +1, 0},
    {"Left and End switch to overwrite", "number 9.2 [##,###.##]", 0, true, "12<Left>3", "    32.00", 5, "<End>7<Enter>",
     32.07, +1, 0},
    {"Tab and Shift-Tab go from group to group", "pattern (###)-###-####", 0, false, "<Tab><Tab>9<S-Tab>8",
     "(000)-800-9000", 7, "<S-Tab><S-Tab><Enter>", 8009000, +1, 1},
    {"Ins switches the mode and goes Home", "number 9.2 [##,###.##]", 0, false, "<Ins>45", "    45.00", 5, "<Enter>",
     45, +1, 0},
    {"a separator with no group after it beeps", "date style 1", 0, true, "/", " 0/00/00", 7, "<Esc>", 0, -1, 1},
    {"space counts as zero", "number 3", 0, true, "1 ", " 10", 2, "<Enter>", 10, +1, 0},
    {"keys above 255 beep", "pattern ##/##", 0, false, "<Pad*><C-Left>", "00/00", 0, "<Enter>", 0, +1, 2},
    {"exponential: signs and the marker", "exponential [ #.####E+##]", 0, false, "12<Pad->E-05", "-1.2000E-05", 11,
     "<Enter>", -1.2e-5, +1, 0},
    {"an exponent too large for a real is refused", "exponential [ ##.###E+###]", 0, false, "1E999<Enter>",
     " 10.000E+999", 1, "<Esc><Esc>", 0, -1, 1},
};

TEST_F(PicturedTest, Keys) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // An edit can leave another insert mode behind, as Ins or a typed point does, so every
        // case starts from a fresh state.
        state = EntryState{};
        state.insert_mode = c.right_entry;
        hp.display.tones.clear();
        use(c.picture);
        double value = c.value;
        // The stop must be in place before the edit starts, because edit_pictured does not return
        // until the keys in c.more have ended the field.
        stops.push_back({[&] {
                             EXPECT_EQ(field_shown(), c.shown);
                             EXPECT_EQ(cursor_column(), kColumn + c.cursor);
                         },
                         c.more});
        keys(c.keys);
        EXPECT_EQ(edit_pictured(ctx, rq, value), kField + c.step);
        EXPECT_NEAR(value, c.stored, 1e-9);
        EXPECT_EQ(beeps(), c.beeps);
        // A stop still waiting means the field ended too early and its checks never ran; clearing
        // it afterwards keeps it from firing in the next case.
        EXPECT_TRUE(stops.empty());
        stops.clear();
        EXPECT_TRUE(hp.keyboard.empty());
    }
}

TEST_F(PicturedTest, ARequiredEmptyDateIsRefusedUntilADateIsTyped) {
    use("date style 1");
    rq.required = true;
    double value = 0;
    // Enter on the empty date beeps, puts the cursor back and keeps the field open, so the edit
    // goes on with the keys of this stop.
    stops.push_back({[this] {
                         EXPECT_EQ(beeps(), 1);
                         EXPECT_EQ(field_shown(), "00/00/00");
                         EXPECT_EQ(cursor_column(), kColumn);  // back Home
                     },
                     "13/45/99<Enter>"});  // no such date: refused as well
    // The count has grown by one for the 13/45/99. Ctrl-Home clears those digits before a real
    // date is typed.
    stops.push_back({[this] { EXPECT_EQ(beeps(), 2); }, "<C-Home>07/04/76<Enter>"});
    keys("<Enter>");
    EXPECT_EQ(edit_pictured(ctx, rq, value), kField + 1);
    EXPECT_EQ(value, frame::standard_date(1976, 7, 4));
    EXPECT_EQ(field_text(), " 7/04/76");

    // An alert key ends it at once, empty or not.
    value = 0;
    ASSERT_TRUE(engine.keyboard.add_alert(key::f(2), key::f(2)));
    keys("<F2>");
    // The request is still marked required, yet the zero goes through because the alert key skips
    // the refusal.
    EXPECT_EQ(edit_pictured(ctx, rq, value), kField + 1);
    EXPECT_EQ(value, 0);
    engine.keyboard.clear_alerts();

    // A required time too; pass-through takes the empty value as it is.
    use("time style 1");
    value = 0;
    // The first Enter is refused on the empty time; the digits after it then make 09:30.
    keys("<Enter>0930<Enter>");
    EXPECT_EQ(edit_pictured(ctx, rq, value), kField + 1);
    EXPECT_EQ(value, frame::standard_time(9, 30, 0, 0));
    state.pass_through = true;
    value = 0;
    EXPECT_EQ(edit_pictured(ctx, rq, value), kField + 1);
    EXPECT_EQ(value, 0);
}

// A date typed with digits that names no day stays on screen with the user;
// a date field with no digit is empty, and a pattern keeps what was typed.
TEST_F(PicturedTest, AnImpossibleDateIsRefusedEvenWhenNotRequired) {
    // A real date as the old value shows that a refused entry never reaches the variable: it must
    // still be there after leaving with Esc.
    const double entered = frame::standard_date(2025, 3, 1);
    struct Case {
        const char* what;
        const char* picture;
        bool right_entry;
        const char* keys;  // ended by Enter
        // In right entry neither slash finds a group after the cursor, so 1/5/26 beeps twice while
        // its digits run together as 1526 and show as 0/15/26. The refusal of month 0 is the third
        // beep.
        int beeps;         // up to the refusal
        const char* shown;
    } cases[] = {
        {"no 30th of February", "date style 1", false, "2/30/26", 1, "02/30/26"},
        {"no month 13", "date style 1", false, "13/01/26", 1, "13/01/26"},
        {"right entry carried over turns 1/5/26 into month 0", "date style 1", true, "1/5/26", 3, " 0/15/26"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        use(c.picture);
        state = EntryState{};
        state.insert_mode = c.right_entry;
        hp.display.tones.clear();
        double value = entered;
        stops.push_back({[&] {
                             EXPECT_EQ(beeps(), c.beeps);
                             EXPECT_EQ(field_shown(), c.shown);
                             // Home depends on the mode: the first position in overwrite, the last
                             // of the eight in right entry.
                             EXPECT_EQ(cursor_column(), kColumn + (c.right_entry ? 7 : 0));  // back Home
                         },
                         "<Esc><Esc>"});  // the old date back, then out
        keys(std::string(c.keys) + "<Enter>");
        EXPECT_EQ(edit_pictured(ctx, rq, value), kField - 1);
        EXPECT_EQ(value, entered);
        EXPECT_TRUE(stops.empty());
        stops.clear();
    }

    // Mended after the refusal, the date is taken.
    use("date style 1");
    state = EntryState{};
    double value = 0;
    keys("2/30/26<Enter><C-Home>2/28/26<Enter>");
    EXPECT_EQ(edit_pictured(ctx, rq, value), kField + 1);
    EXPECT_EQ(value, frame::standard_date(2026, 2, 28));

    struct Taken {
        const char* picture;
        const char* keys;
        double stored;
    } taken[] = {
        {"date style 1", "<C-Home><Enter>", 0},         // no digit: empty, as before
        {"date style 1", "00/00/00<Enter>", 0},
        {"pattern ##/##/##", "023026<Enter>", 23026},  // a pattern is no date
    };
    for (const Taken& t : taken) {
        SCOPED_TRACE(t.keys);
        use(t.picture);
        state = EntryState{};
        hp.display.tones.clear();
        // Starting from a real date proves that an empty field is stored as 0 and not just left
        // unchanged.
        double v = entered;
        keys(t.keys);
        EXPECT_EQ(edit_pictured(ctx, rq, v), kField + 1);
        EXPECT_EQ(v, t.stored);
        EXPECT_EQ(beeps(), 0);
    }
}

TEST_F(PicturedTest, TheTwoModesShowTwoCursorsAndHandTheModeBack) {
    use("number 9.2 [##,###.##]");
    struct Case {
        bool insert_mode;
        bool overwrite_option, insert_option;
        const char* keys;
        ScanLines shape;  // at the first key
        bool insert_after;
    } cases[] = {
        {false, false, false, "5<Enter>", kBlock, false},   // overwrite, and it stays
        {true, false, false, "5<Enter>", kNormal, true},    // right entry, and it stays
        {true, false, false, "5.5<Enter>", kNormal, false}, // the point went on in overwrite
        {false, false, false, "<Ins>5<Enter>", kBlock, true},
        {false, false, true, "5<Enter>", kNormal, false},   // forced right entry: the old mode back
        {true, true, false, "5<Enter>", kBlock, true},      // forced overwrite
        {true, true, false, "<Ins>5<Enter>", kBlock, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        state.insert_mode = c.insert_mode;
        rq.overwrite = c.overwrite_option;
        rq.insert = c.insert_option;
        double value = 0;
        // Gives the edit a known shape to restore, which the check after it relies on.
        ts.cursor_normal();
        // No keys are queued yet, so this stop runs before the first key and sees the cursor as
        // the edit opened it.
        stops.push_back({[&] {
                             EXPECT_EQ(cursor_shape(), c.shape);
                             EXPECT_EQ(hp.display.cell(kRow, kColumn).attr, 0x70);
                         },
                         c.keys});
        EXPECT_EQ(edit_pictured(ctx, rq, value), kField + 1);
        // A mode forced by an option is not carried on: with insert mode on and overwrite forced,
        // the field opens with the block cursor and insert mode is on again afterwards. Without an
        // option, a change made during the edit stays, as when the point in 5.5 turns right entry
        // off.
        EXPECT_EQ(state.insert_mode, c.insert_after);
        EXPECT_EQ(ts.cursor_shape(), kNormal);  // the shape it had before
        EXPECT_EQ(ts.cell(kRow, kColumn).attr, 0x1E);
    }
}

TEST_F(PicturedTest, AFieldItCannotEditIsLeftAlone) {
    const auto before = ts.cells();
    double value = 3;
    use("number 9.2 [##,###.##]");
    // The last column would be 73 + 9 - 1 = 81. Column 72 further down ends exactly at 80 and is
    // edited.
    rq.column = 73;  // nine wide from 73 passes column 80
    EXPECT_EQ(edit_pictured(ctx, rq, value), kField);
    rq.column = kColumn;
    use("text 5");
    EXPECT_EQ(edit_pictured(ctx, rq, value), kField);
    rq.picture = frame::PictureRecord(nullptr);
    // All three refusals return the field's own number without waiting for a key, and neither the
    // value nor a screen cell may change.
    EXPECT_EQ(edit_pictured(ctx, rq, value), kField);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(ts.cells(), before);

    use("number 9.2 [##,###.##]");  // exactly to column 80 is fine
    rq.column = 72;
    keys("<Enter>");
    EXPECT_EQ(edit_pictured(ctx, rq, value), kField + 1);
}

TEST_F(PicturedTest, ShowsTheFieldsOwnFormWhenItEnds) {
    use("number 9.2 [##,###.##] blank");
    double value = 0;
    stops.push_back({[this] { EXPECT_EQ(field_shown(), "00,000.00"); }, "<Enter>"});  // blank when zero is off
    EXPECT_EQ(edit_pictured(ctx, rq, value), kField + 1);
    EXPECT_EQ(field_text(), "         ");

    // The picture holds at most 99.99. Esc leaves the 12345 in the variable, and the closing
    // display fills the five columns with stars because the value still does not fit.
    use("number 5.2 [##.##]");  // too large for the picture: edited as 0
    value = 12345;
    stops.push_back({[this] { EXPECT_EQ(field_shown(), "00.00"); }, "<Esc>"});
    EXPECT_EQ(edit_pictured(ctx, rq, value), kField - 1);
    EXPECT_EQ(value, 12345);
    EXPECT_EQ(field_text(), "*****");
}

TEST_F(PicturedTest, PassThroughCompletesWithoutKeys) {
    use("date style 1");
    state.pass_through = true;
    double value = frame::standard_date(2026, 12, 20);
    EXPECT_EQ(edit_pictured(ctx, rq, value), kField + 1);
    EXPECT_EQ(value, frame::standard_date(2026, 12, 20));
    EXPECT_EQ(field_text(), "12/20/26");
    // Either shape is accepted, but the block cursor of overwrite must not be left behind.
    EXPECT_TRUE(ts.cursor_shape().hidden() || ts.cursor_shape() == kNormal);
}

// None of the key strings ends in Enter: filling the last position completes the field. Right on
// the last position does the same, so 12 in overwrite, standing as 120 with the cursor on the 0,
// is stored as 120.
TEST_F(PicturedTest, AutoAdvanceCompletesAtTheLastDigit) {
    rq.auto_advance = true;
    struct Case {
        const char* picture;
        bool right_entry;
        const char* keys;
        double stored;
    } cases[] = {
        {"pattern ##/##", false, "1231", 1231},
        {"number 3", true, "123", 123},
        {"number 3", false, "12<Right>", 120},
        {"date style 1", true, "112026", double(frame::standard_date(2026, 11, 20))},
        {"number 5.2 [##.##]", true, "12.34", 12.34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        use(c.picture);
        state.insert_mode = c.right_entry;
        double value = 0;
        keys(c.keys);
        EXPECT_EQ(edit_pictured(ctx, rq, value), kField + 1);
        EXPECT_NEAR(value, c.stored, 1e-9);
        // An edit that completed a digit too soon would leave keys here for the next field.
        EXPECT_TRUE(hp.keyboard.empty());
    }
}

TEST_F(PicturedTest, NumLockOptionHoldsNumLockOnWhileEditing) {
    use("number 3");
    rq.num_lock = true;
    // Num Lock starts off, so finding it on in the stops can be put down to the option.
    hp.keyboard.shift_ = 0;
    double value = 0;
    stops.push_back({[this] { EXPECT_TRUE(engine.keyboard.num_lock()); }, "7<Esc>"});
    stops.push_back({[this] { EXPECT_TRUE(engine.keyboard.num_lock()); }, "<Esc>"});  // after the restart too
    EXPECT_EQ(edit_pictured(ctx, rq, value), kField - 1);
    EXPECT_FALSE(engine.keyboard.num_lock());
    // The first Esc restarts the edit, and the saved Num Lock states must still balance after
    // that, or the stack would grow with every restart.
    EXPECT_EQ(state.num_lock_stack.depth(), 0);
}

// The century depends on the clock. In 2026 the year 46 means 2046, twenty years ahead, while 47
// falls back to 1947. In 2001 the year 19 is still 2019, but 26 would lie twenty-five years ahead
// and becomes 1926.
TEST_F(PicturedTest, TwoDigitYearsTypedTodayAndInAnotherYear) {
    use("date style 1");
    struct Case {
        int clock_year;
        const char* typed;
        int year;
    } cases[] = {
        {2026, "010126", 2026}, {2026, "010146", 2046}, {2026, "010147", 1947},
        {2026, "010199", 1999}, {2026, "010100", 2000}, {2026, "010119", 2019},
        {2001, "010126", 1926}, {2001, "010146", 1946}, {2001, "010147", 1947},
        {2001, "010199", 1999}, {2001, "010100", 2000}, {2001, "010119", 2019},
    };
    for (const Case& c : cases) {
        hp.clock.now_.year = c.clock_year;
        double value = 0;
        keys(std::string(c.typed) + "<Enter>");
        EXPECT_EQ(edit_pictured(ctx, rq, value), kField + 1);
        EXPECT_EQ(value, frame::standard_date(c.year, 1, 1)) << c.typed << " in " << c.clock_year;
        // Skipping four characters of the typed text leaves the two year digits, so 010126 is
        // expected back as 1/01/26 with a blank in place of the leading zero.
        EXPECT_EQ(field_text(), std::string(" 1/01/") + (c.typed + 4));
    }
}

}  // namespace
}  // namespace velmora::screen::testing
