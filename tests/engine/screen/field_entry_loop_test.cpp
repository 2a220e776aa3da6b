/*
 * Drives the field loop of FieldEntry alone, with a stub in place of the real editors so that each
 * key maps to one move. An enter routine returns the number of the field to go to next; ACCEPT
 * follows moves backwards internally and comes back to the caller once a field completes forwards.
 * The tests push keys, call ACCEPT repeatedly and compare two records: the field numbers it
 * reports and the visits the stub saw, which also include fields left backwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/screen/field_entry.h"
#include "tests/engine/screen/structure_fixture.h"

namespace velmora::screen {
namespace {

namespace e = element;
using frame::SymbolId;

constexpr std::uint16_t kUpWord = 0x4800;

// The loop over fields whose entry routine is a bare key reader: Enter goes
// forwards, Up and Esc back. Each entry is recorded with the copy entered.
struct LoopFixture : testing::StructureFixture {
    struct Visit {
        int field;
        int copy;
        friend bool operator==(const Visit&, const Visit&) = default;
    };
    std::vector<Visit> visits;
    FieldEntry& entry = engine.screen.entry;
    SymbolId text_picture = frame::kNoSymbol;

    void SetUp() override {
        // The base set-up comes first, since picture() and the engine's field kinds are used right
        // after it.
        StructureFixture::SetUp();
        text_picture = picture("text 4");
        engine.screen.field_kinds.set(e::kEntryField, {.enter = [this](FieldEntry& en, ScreenState& s, FieldRecord& f,
                                                                        int n) {
            // A hidden field has no picture. It completes without reading a key and leaves its
            // entered mark off, which is how the walk backwards knows to pass it.
            if (screens.picture_of(s, f.element, e::input::kPicture) == nullptr) {
                f.entered = false;
                return n + 1;
            }
            visits.push_back({n, screens.current_copy(s, f.element)});
            const KeyCode k = en.field_key();
            // The routine does no range check: Up in field 1 yields 0, and the loop turns that
            // into a beep and a stay.
            return k == key::kUp || k == key::kEsc ? n - 1 : n + 1;
        }, .opened = nullptr});
    }
    FieldSpec field(SymbolId back = frame::kNoSymbol) { return {.picture = text_picture, .back = back}; }
    // Opens a window of the given fields, one a row.
    SymbolId open(std::initializer_list<FieldSpec> fields) {
        // Two rows more than there are fields, because the first field is put on row 2.
        sb->window(static_cast<int>(fields.size()) + 2, 20, {{0x1F}});
        int row = 2;
        for (const FieldSpec& f : fields) sb->entry(row++, 2, f);
        const SymbolId w = sb->end();
        ts.set_area(1, 1, 1, 0);
        screens.OPEN_SCREEN(w);
        return w;
    }
    // Runs one ACCEPT and gives the number of the field it completed. CURRENT_FIELD leaves its
    // result on the engine's stack, and pop_long takes it off again so that the stack stays level
    // between calls.
    int accept() {
        entry.ACCEPT();
        entry.CURRENT_FIELD();
        return pop_long();
    }
    // The field the next ACCEPT will enter, in contrast to the one just completed: 1 straight
    // after opening, before anything has been accepted.
    int position() {
        entry.FIELD_POSITION();
        return pop_long();
    }
    void keys(std::initializer_list<std::uint16_t> words) {
        for (std::uint16_t w : words) hp.keyboard.push(w);
    }
    std::vector<int> fields_visited() const {
        std::vector<int> v;
        for (const Visit& x : visits) v.push_back(x.field);
        return v;
    }
};

constexpr std::uint16_t kEnter = testing::kEnterWord;
constexpr std::uint16_t kEsc = testing::kEscWord;

TEST_F(LoopFixture, FiveFieldsReturnFiveTimesThenStayOnTheLast) {
    open({field(), field(), field(), field(), field()});
    EXPECT_EQ(position(), 1);
    keys({kEnter, kEnter, kEnter, kEnter, kEnter, kEnter});
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(accept(), n);
    EXPECT_EQ(position(), 5);
    // There is no field after 5, so the position stayed there, and the sixth Enter completes the
    // same field once more.
    EXPECT_EQ(accept(), 5);
    EXPECT_EQ(fields_visited(), (std::vector<int>{1, 2, 3, 4, 5, 5}));
}

TEST_F(LoopFixture, BackwardsInsideTheEngineWithoutReturning) {
    struct Case {
        const char* what;
        std::vector<std::uint16_t> keys;
        std::vector<int> visited;  // fields entered by the second ACCEPT on
        int returned;
        int beeps;
    };
    const Case cases[] = {
        {"Up goes to the field before", {kUpWord, kEnter}, {3, 2}, 2, 0},
        {"Esc twice walks back two fields", {kEsc, kEsc, kEnter}, {3, 2, 1}, 1, 0},
        {"Up in the first field beeps and stays", {kEsc, kEsc, kEsc, kEnter}, {3, 2, 1, 1}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case opens its own window, so the one left by the case before has to go first;
        // tones and visits are cleared because they are counted per case.
        screens.close_screens_of(*module);
        visits.clear();
        hp.display.tones.clear();
        open({field(), field(), field(), field()});
        keys({kEnter, kEnter});
        accept();
        accept();
        // The two accepts above completed fields 1 and 2. Dropping those visits lets each expected
        // list start at field 3.
        visits.clear();
        for (std::uint16_t k : c.keys) hp.keyboard.push(k);
        EXPECT_EQ(accept(), c.returned);
        EXPECT_EQ(fields_visited(), c.visited);
        EXPECT_EQ(static_cast<int>(hp.display.tones.size()), c.beeps);
    }
}

TEST_F(LoopFixture, BackwardWalkPassesFieldsNeverEnteredAndFollowsTargets) {
    const SymbolId first = number(1);
    // 1, hidden, 3, 4 (back target: field 1)
    sb->window(6, 20, {{0x1F}});
    sb->entry(2, 2, field());
    sb->hidden();
    sb->entry(3, 2, field());
    sb->entry(4, 2, field(first));
    const SymbolId w = sb->end();
    screens.OPEN_SCREEN(w);
    // Six keys serve six accepts, though not one each: the second and fourth accept take none at
    // the hidden field, while the third and sixth take two, Up and then Enter in the field it
    // leads to.
    keys({kEnter, kUpWord, kEnter, kEnter, kUpWord, kEnter});
    EXPECT_EQ(accept(), 1);
    EXPECT_EQ(accept(), 2);  // the hidden field completes at once, without a key
    EXPECT_EQ(screens.current()->field(2)->entered, false);
    EXPECT_EQ(accept(), 1);  // Up in 3 passes the hidden field
    EXPECT_EQ(accept(), 2);
    EXPECT_EQ(accept(), 3);
    EXPECT_EQ(accept(), 1);  // Up in 4 goes to its target
    EXPECT_EQ(fields_visited(), (std::vector<int>{1, 3, 1, 3, 4, 1}));
}

TEST_F(LoopFixture, PassThroughCompletesEveryFieldWithoutKeys) {
    open({field(), field(), field(), field()});
    entry.SELECT_FIELD(frame::kNoSymbol);
    std::vector<int> returned;
    // The mode switches itself off when the last field completes, which ends this loop. A zero
    // count of dry reads shows that the empty keyboard was never asked for a key.
    do returned.push_back(accept());
    while (screens.current()->pass_through);
    EXPECT_EQ(returned, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(hp.keyboard.dry_reads, 0);
    EXPECT_TRUE(hp.keyboard.empty());
    // Selecting the field just completed ends the mode early.
    entry.SELECT_FIELD(number(1));
    entry.SELECT_FIELD(frame::kNoSymbol);
    EXPECT_EQ(accept(), 1);
    entry.SELECT_FIELD(number(1));
    EXPECT_FALSE(screens.current()->pass_through);
}

// Going back stops at fields still marked as entered, and a jump clears the marks of the fields it
// leaps over. Up from 5 first lands on 3, since just 4 was skipped; after the jumps to 1 and again
// to 5, the same key finds nothing before 1.
TEST_F(LoopFixture, ASelectedJumpForgetsTheFieldsBetween) {
    open({field(), field(), field(), field(), field()});
    keys({kEnter, kEnter, kEnter, kUpWord, kEnter, kEnter, kUpWord, kEnter});
    accept();
    accept();
    accept();  // 1 to 3 entered
    entry.SELECT_FIELD(number(5));
    EXPECT_EQ(accept(), 3);  // Up from 5 passes 4, never entered
    entry.SELECT_FIELD(number(1));
    EXPECT_EQ(accept(), 1);  // 2 lay between: forgotten
    entry.SELECT_FIELD(number(5));
    EXPECT_EQ(accept(), 1);  // 2, 3 and 4 forgotten: Up from 5 walks back to 1
    EXPECT_EQ(fields_visited(), (std::vector<int>{1, 2, 3, 5, 3, 1, 5, 1}));
}

// The fields of a repeat group keep their numbers in every row, so 2 and 3 come round three times
// and the copy tells the rows apart. The index variable follows the row being entered.
TEST_F(LoopFixture, RepeatGroupsMoveDownTheRows) {
    const SymbolId index = long_var(1);
    sb->window(8, 30, {{0x1F}});
    sb->entry(1, 2, field());                // 1
    sb->begin_rows(2, 2, 3, index);
    sb->entry(2, 2, field());                // 2
    sb->entry(2, 8, field());                // 3
    sb->end_group();
    sb->entry(6, 2, field());                // 4
    const SymbolId w = sb->end();
    screens.OPEN_SCREEN(w);
    // The sixth key is Up in field 2 of row 3. It leads to field 3 of row 2 within the same
    // ACCEPT, so nine accepts make ten visits.
    keys({kEnter, kEnter, kEnter, kEnter, kEnter, kUpWord, kEnter, kEnter, kEnter, kEnter, kEnter});
    std::vector<int> returned;
    for (int i = 0; i < 9; ++i) returned.push_back(accept());
    // Up in the first field of row 3 goes to the last field of row 2.
    EXPECT_EQ(returned, (std::vector<int>{1, 2, 3, 2, 3, 3, 2, 3, 4}));
    // Leaving the group does not reset the index: it still holds the last row while field 4 is
    // entered.
    EXPECT_EQ(long_of(index), 3);
    const std::vector<Visit> expected = {{1, 1}, {2, 1}, {3, 1}, {2, 2}, {3, 2}, {2, 3}, {3, 2}, {2, 3}, {3, 3}, {4, 1}};
    ASSERT_EQ(visits.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(visits[i].field, expected[i].field) << i;
        EXPECT_EQ(visits[i].copy, expected[i].copy) << i;
    }
}

TEST_F(LoopFixture, AFieldsHelpTopicIsCurrentWhileItIsEntered) {
    const SymbolId own = text("COST");
    const SymbolId screen_topic = text("FORM");
    std::vector<std::string> topics;
    // Pause fields get a stub that notes the topic and moves on without a key. The second field
    // names no topic, so the window's own one must be current again, not the COST of the field
    // before.
    engine.screen.field_kinds.set(e::kPauseField, {.enter = [&](FieldEntry&, ScreenState&, FieldRecord&, int n) {
        topics.push_back(engine.screen.help_topic);
        return n + 1;
    }, .opened = nullptr});
    sb->window(4, 20, {.look = {0x1F}, .help = screen_topic});
    sb->pause(1, 1, {.help = own});
    sb->pause(2, 1, {});
    screens.OPEN_SCREEN(sb->end());
    accept();
    accept();
    EXPECT_EQ(topics, (std::vector<std::string>{"COST", "FORM"}));
}

TEST_F(LoopFixture, NoScreenIsAFatalError) {
    // ACCEPT without an open screen ends the run, so the exit code and the recorded fatal code are
    // all there is to check.
    EXPECT_EQ(ends_with([&] { entry.ACCEPT(); }), 255);
    EXPECT_EQ(rt.last_fatal.code, 58);
}

TEST_F(LoopFixture, AnEmptyFieldListReturnsAtOnce) {
    sb->window(3, 10, {{0x1F}});
    sb->label(1, 1, "only text", {0x1F});
    screens.OPEN_SCREEN(sb->end());
    // A label is no field, so there is nothing to enter: ACCEPT gives 0 without touching the
    // keyboard, and selecting field 3 leaves the position at 0.
    EXPECT_EQ(accept(), 0);
    entry.SELECT_FIELD(number(3));
    EXPECT_EQ(position(), 0);
}

}  // namespace
}  // namespace velmora::screen
