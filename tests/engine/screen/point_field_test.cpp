/*
 * Runs the point field against text painted on a headless screen, feeds it scripted keys and
 * checks where the bar went and how the entry ended. A test paints its positions first, by list()
 * or its own loop, and hands run_point_field a request that describes only the grid. The keys must
 * be in the script before that call, which returns once the field is complete. The result tells
 * the next field, the position the bar stood on and the position chosen, which is 0 when the field
 * was left without a choice.
 */
#include "engine/screen/point_field.h"

#include <gtest/gtest.h>

#include "tests/engine/screen/choice_fixture.h"

namespace velmora::screen::testing {
namespace {

// The two attributes must differ, because the tests find the bar by its colour alone.
constexpr std::uint8_t kBar = 0x70;
constexpr std::uint8_t kText = 0x1B;

// A list as the application's lists lay it out: 16 rows from row 6, the bar
// 77 columns wide from column 3; `records` rows hold text.
struct PointFieldTest : ChoiceFixture {
    // The request carries no record count, so the painted text is what tells a record from a blank
    // row. The screen is blanked first, or a test that loops over cases would still see the rows
    // of its previous case.
    PointEntryRequest list(int records, int start = 0) {
        ts.blank_area(1, 1, 25, 80, kText);
        for (int r = 0; r < records; ++r) ts.write_text(6 + r, 4, "Record " + std::to_string(r + 1), kText);
        PointEntryRequest q;
        // Leaving field 3 forwards gives next_field 4, leaving it backwards gives 2.
        q.field = 3;
        q.rows = 16;
        q.row = 6;
        q.column = 3;
        q.row_step = 1;
        q.bar_height = 1;
        q.bar_width = 77;
        q.start = start;
        q.colour = kBar;
        return q;
    }
    // The rows on which the bar stood while each key was awaited.
    std::vector<int> bar_rows;
    void watch_bar() {
        at_wait = [this] {
            int found = 0;
            for (int r = 1; r <= 25; ++r) {
                // Both ends must show the bar's colour, column 3 and column 3 + 77 - 1 = 79. With
                // no such row `found` stays 0, which matches no expected row.
                if (ts.cell(r, 3).attr == kBar && ts.cell(r, 79).attr == kBar) found = r;
            }
            bar_rows.push_back(found);
        };
    }
};

TEST_F(PointFieldTest, DownFromTheLastRecordLeavesForwardsForTheProcedureToScroll) {
    watch_bar();
    keys({word::kDown, word::kDown, word::kDown});
    const PointEntryResult r = run_point_field(ctx, list(3));
    // Three waits for three keys: the third Down is read on row 8 and ends the field, so there is
    // no fourth wait.
    EXPECT_EQ(bar_rows, (std::vector<int>{6, 7, 8}));
    EXPECT_EQ(r.next_field, 4);
    EXPECT_EQ(r.chosen, 0);
    EXPECT_EQ(r.position, 3);  // the bar stays on the last record, not on a blank row
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(engine.keyboard.last_key(), key::kDown);
    // The cells under the bar are back as they were.
    EXPECT_EQ(ts.cell(8, 3).attr, kText);
    EXPECT_EQ(beeps(), 0);
}

TEST_F(PointFieldTest, AnEmptyListIsPassedOverWithoutReadingAKey) {
    // The start of 5 lies within the 16 rows but has no text under it, and the position comes back
    // as 0, not 5.
    const PointEntryResult r = run_point_field(ctx, list(0, 5));
    EXPECT_TRUE(r.passed_over);
    EXPECT_EQ(r.next_field, 4);
    EXPECT_EQ(r.position, 0);
    EXPECT_EQ(engine.keyboard.last_key(), 0);
}

TEST_F(PointFieldTest, TheBarStartsOnTheIndexOrTheFirstRecord) {
    struct Case {
        // Position n stands on row 6 + n - 1, so start 2 gives row 7 and start 16 gives row 21.
        // Starts 0 and 17 are outside the rows and 9 is a blank row; all three fall back to the
        // first record.
        int records, start, row;
    } cases[] = {{3, 0, 6}, {3, 2, 7}, {3, 17, 6}, {3, 9, 6}, {16, 16, 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // The fixture lives through the whole loop, so rows noted for the previous case have to
        // go.
        bar_rows.clear();
        watch_bar();
        keys({word::kEnter});
        const PointEntryResult r = run_point_field(ctx, list(c.records, c.start));
        EXPECT_EQ(bar_rows, std::vector<int>{c.row});
        EXPECT_EQ(r.chosen, c.row - 5);
    }
}

// Keys on a list of three records in sixteen rows: where the keys lead, and
// how the entry ends.
TEST_F(PointFieldTest, KeysOfTheBar) {
    // A choice sets both position and chosen. Leaving forwards keeps the position with nothing
    // chosen, and leaving backwards reports position 0.
    enum End { kChosen, kForwards, kBackwards };
    struct Case {
        const char* name;
        bool wrap;
        int start;
        std::vector<std::uint16_t> keys;
        End end;
        int position;  // stored in the use variable (and chosen when kChosen)
        int beeps = 0;
    } cases[] = {
        {"Enter", false, 2, {word::kEnter}, kChosen, 2},
        {"every completing key", false, 3, {word::kBackspace}, kChosen, 3},
        {"PgUp", false, 1, {word::kPgUp}, kChosen, 1},
        {"PgDn", false, 1, {word::kPgDn}, kChosen, 1},
        {"Ins", false, 2, {word::kIns}, kChosen, 2},
        {"Del", false, 2, {word::kDel}, kChosen, 2},
        {"Ctrl-PgDn", false, 2, {word::kCtrlPgDn}, kChosen, 2},
        {"a character", false, 2, {word::letter('x')}, kChosen, 2},
        {"a space", false, 3, {word::letter(' ')}, kChosen, 3},
        {"Esc", false, 2, {word::kEsc}, kBackwards, 0},
        {"F5 beeps", false, 2, {word::kF5, word::kEnter}, kChosen, 2, 1},
        {"Up at the top leaves forwards", false, 1, {word::kUp}, kForwards, 1},
        {"Up", false, 3, {word::kUp, word::kEnter}, kChosen, 2},
        {"Tab past the records leaves forwards", false, 2, {word::kTab, word::kTab}, kForwards, 3},
        {"Shift-Tab at the first leaves backwards", false, 1, {word::kShiftTab}, kBackwards, 0},
        {"Shift-Tab", false, 3, {word::kShiftTab, word::kEnter}, kChosen, 2},
        {"Home", false, 3, {word::kHome, word::kEnter}, kChosen, 1},
        {"End over the blank rows", false, 1, {word::kEnd, word::kEnter}, kChosen, 3},
        {"Left in one column goes on as Shift-Tab", false, 2, {word::kLeft, word::kEnter}, kChosen, 1},
        {"Right in one column goes on as Tab", false, 2, {word::kRight, word::kEnter}, kChosen, 3},
        {"Left at the first leaves backwards", false, 1, {word::kLeft}, kBackwards, 0},
        {"Right at the last leaves forwards", false, 3, {word::kRight}, kForwards, 3},
        {"wrap: Down past the records to the top", true, 3, {word::kDown, word::kEnter}, kChosen, 1},
        {"wrap: Up from the top to the last record", true, 1, {word::kUp, word::kEnter}, kChosen, 3},
        {"wrap: Tab round", true, 3, {word::kTab, word::kEnter}, kChosen, 1},
        {"wrap: Shift-Tab round", true, 1, {word::kShiftTab, word::kEnter}, kChosen, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The beep count runs on through all cases, so each one is judged by the difference.
        const int beeps_before = beeps();
        keys({});
        script.assign(c.keys.begin(), c.keys.end());
        PointEntryRequest q = list(3, c.start);
        q.wrap = c.wrap;
        const PointEntryResult r = run_point_field(ctx, q);
        // A key left over would mean that the field ended sooner than the case says.
        EXPECT_TRUE(script.empty());
        EXPECT_EQ(r.next_field, c.end == kBackwards ? 2 : 4);
        EXPECT_EQ(r.position, c.position);
        EXPECT_EQ(r.chosen, c.end == kChosen ? c.position : 0);
        EXPECT_EQ(r.changed, c.end == kChosen);
        EXPECT_EQ(beeps() - beeps_before, c.beeps);
    }
}

// Three rows by two columns, numbered down the rows first: 1 2 3 in the left
// column, 4 5 6 in the right.
TEST_F(PointFieldTest, ColumnsOfPositions) {
    struct Case {
        const char* name;
        bool wrap;
        // Example with 5 blank: Right from 2 wraps over 5 back to 2, and then goes on as Tab to 3.
        int blank;  // a blank position, 0 for none
        int start;
        std::uint16_t key;
        int to;  // 0: left forwards
    } cases[] = {
        {"Right to the same row", false, 0, 2, word::kRight, 5},
        {"Right from the last column back to the first", false, 0, 5, word::kRight, 2},
        {"Left from the first column to the last", false, 0, 3, word::kLeft, 6},
        {"Down from a column's bottom leaves", false, 0, 3, word::kDown, 0},
        {"Up from a column's top leaves", false, 0, 4, word::kUp, 0},
        {"wrap: Down from the bottom to the column's top", true, 0, 6, word::kDown, 4},
        {"wrap: Up from the top to the column's bottom", true, 0, 4, word::kUp, 6},
        {"Tab down the rows then across", false, 0, 3, word::kTab, 4},
        {"a blank across the row: back, then on as Tab", false, 5, 2, word::kRight, 3},
        {"Down over a blank", false, 5, 4, word::kDown, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ts.blank_area(1, 1, 25, 80, kText);
        for (int n = 1; n <= 6; ++n) {
            // Position 5 goes to row 10 + 4 % 3 * 2 = 12 and column 10 + 4 / 3 * 30 = 40, matching
            // the row and column steps of the request below.
            if (n != c.blank) ts.write_text(10 + (n - 1) % 3 * 2, 10 + (n - 1) / 3 * 30, "P" + std::to_string(n), kText);
        }
        PointEntryRequest q;
        q.rows = 3;
        q.columns = 2;
        q.row = 10;
        q.column = 10;
        q.row_step = 2;
        q.column_step = 30;
        q.bar_width = 20;
        q.start = c.start;
        q.wrap = c.wrap;
        script.assign({c.key});
        // Enter makes the field report where the key under test took the bar. A key that leaves
        // the field gets none, as nothing would read it.
        if (c.to != 0) script.push_back(word::kEnter);
        const PointEntryResult r = run_point_field(ctx, q);
        EXPECT_EQ(r.chosen, c.to);
        EXPECT_EQ(r.position, c.to != 0 ? c.to : c.start);
    }
}

TEST_F(PointFieldTest, AnAlertKeyCompletesWithoutAChoice) {
    // Without this registration F5 just beeps and the field goes on, as KeysOfTheBar shows.
    engine.keyboard.add_alert(key::f(5), key::f(5));
    keys({word::kDown, word::kF5});
    const PointEntryResult r = run_point_field(ctx, list(3));
    EXPECT_EQ(r.next_field, 4);
    // Down had already moved the bar to the second record, and that move is kept although nothing
    // is chosen.
    EXPECT_EQ(r.position, 2);
    EXPECT_EQ(r.chosen, 0);
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(engine.keyboard.last_key(), key::f(5));
}

TEST_F(PointFieldTest, PassThroughCompletesOnTheStartingRowWithoutAKey) {
    // No keys are scripted, so the result has to come from the start position alone.
    ctx.pass_through = true;
    const PointEntryResult r = run_point_field(ctx, list(3, 2));
    EXPECT_EQ(r.chosen, 2);
    EXPECT_EQ(r.position, 2);
    // Row 7 is where position 2 stands; its text colour shows that no bar was left behind.
    EXPECT_EQ(ts.cell(7, 3).attr, kText);
}

}  // namespace
}  // namespace velmora::screen::testing
