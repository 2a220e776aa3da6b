/*
 * Runs a whole form through FieldEntry with the real editors, from key scripts to the values left
 * in the variables. Each ACCEPT takes keys for the current field, applies its completion checks
 * and returns the field that completed, so the list of returned numbers shows the route through
 * the form. The window opens on row 2, so a field on form row 1 is read back from screen row 2.
 * Keys are either queued beforehand or pushed from on_wait, which runs when the engine waits on an
 * empty keyboard.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/screen/field_entry.h"
#include "tests/engine/screen/editor_keys.h"
#include "tests/engine/screen/structure_fixture.h"

namespace velmora::screen {
namespace {

namespace e = element;
using frame::SymbolId;

// A form as the application writes them, entered with real keys through the
// editors: name, a required city upper-cased on completion, a cost in right
// entry, a pause prompt and the hidden action field.
struct FormFixture : testing::StructureFixture {
    FieldEntry& entry = engine.screen.entry;
    SymbolId name = frame::kNoSymbol, city = frame::kNoSymbol, cost = frame::kNoSymbol, prompt = frame::kNoSymbol;
    SymbolId form = frame::kNoSymbol;

    void SetUp() override {
        StructureFixture::SetUp();
        name = string_var("Old name", 10);
        city = string_var("", 10);
        cost = real_var(0);
        prompt = string_var("Press a key", 11);
        const SymbolId s10 = picture("text 10");
        const SymbolId money = picture("number 9.2 [##,###.##]");
        // Labels are not counted as fields, so the numbers used in the tests are 1 name, 2 city, 3
        // cost, 4 pause and 5 hidden.
        sb->window(8, 40, {{0x1F}});
        sb->label(1, 2, "Name", {0x1E});
        sb->entry(1, 10, {.use = name, .picture = s10, .selected = 0x70});
        sb->entry(2, 10, {.use = city, .picture = s10, .options = e::flag::kRequired | e::flag::kUpperOnCompletion});
        sb->entry(3, 10, {.use = cost, .picture = money, .options = e::flag::kInsert});
        sb->pause(5, 2, {.use = prompt, .look = {0x4F}});
        sb->hidden();
        form = sb->end();
        ts.set_area(1, 1, 1, 0);  // the window opens at row 2, column 1
        screens.OPEN_SCREEN(form);
        screens.DISPLAY_FIELDS(frame::kNoSymbol, frame::kNoSymbol);
    }
    int accept() {
        entry.ACCEPT();
        entry.CURRENT_FIELD();
        return pop_long();
    }
    // ACCEPT until the hidden field (5) completes; the fields returned.
    std::vector<int> run_form(std::string_view keys) {
        testing::push_keys(hp.keyboard, keys);
        std::vector<int> returned;
        // The limit keeps a wrong route from looping for ever: the list then grows to twelve
        // entries and fails the comparison.
        for (int i = 0; i < 12; ++i) {
            returned.push_back(accept());
            if (returned.back() == 5) break;
        }
        return returned;
    }
    int beeps() const { return static_cast<int>(hp.display.tones.size()); }
};

TEST_F(FormFixture, KeySequencesThroughTheForm) {
    struct Case {
        const char* what;
        const char* keys;
        std::vector<int> returned;
        const char* name;
        const char* city;
        double cost;
    };
    // Typing overwrites in the text fields, so Bob over "Old name" leaves "Bob name". A number
    // returned twice marks a step back: in the third case Esc leaves the city, Enter completes the
    // name again within the same ACCEPT, and 1 is returned a second time. The closing x answers
    // the pause field, while the hidden field needs no key.
    const Case cases[] = {
        {"typed into every field", "Bob<Enter>york<Enter>123<Enter>x", {1, 2, 3, 4, 5}, "Bob name  ", "YORK      ", 123},
        {"decimals after the point", "<Enter>rome<Enter>12.5<Enter>x", {1, 2, 3, 4, 5}, "Old name  ", "ROME      ", 12.5},
        {"Esc in an unchanged field goes back without returning", "<Enter><Esc><Enter>a<Enter><Enter>x",
         {1, 1, 2, 3, 4, 5}, "Old name  ", "A         ", 0},
        {"Esc after typing puts the old value back and stays", "Zed<Esc><Enter>b<Enter><Enter>x", {1, 2, 3, 4, 5},
         "Old name  ", "B         ", 0},
        {"Up from the cost field goes back to the city", "<Enter>c<Enter><Up>d<Enter>7<Enter>x", {1, 2, 2, 3, 4, 5},
         "Old name  ", "D         ", 7},
        {"Esc in the pause field goes back", "<Enter>e<Enter><Enter><Esc>9<Enter>x", {1, 2, 3, 3, 4, 5}, "Old name  ",
         "E         ", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The variables outlive the window, so they are reset by hand; closing and opening the
        // form again starts the entry at field 1.
        set_text(name, "Old name");
        set_text(city, "");
        set_real(cost, 0);
        screens.close_top();
        screens.OPEN_SCREEN(form);
        EXPECT_EQ(run_form(c.keys), c.returned);
        EXPECT_EQ(text_of(name), c.name);
        EXPECT_EQ(text_of(city), c.city);
        EXPECT_DOUBLE_EQ(real_of(cost), c.cost);
        EXPECT_TRUE(hp.keyboard.empty());
    }
}

TEST_F(FormFixture, CompletedFieldsShowTheVariablesForm) {
    run_form("Bob<Enter>york<Enter>123<Enter>x");
    EXPECT_EQ(screen_text(2, 10, 10), "Bob name  ");
    EXPECT_EQ(screen_text(3, 10, 10), "YORK      ");
    // The cost fills the nine places of its picture, right-aligned with both decimals; below a
    // thousand the comma's place stays blank.
    EXPECT_EQ(screen_text(4, 10, 9), "   123.00");
}

TEST_F(FormFixture, ARequiredBlankFieldFlashesAndKeepsTheUserInIt) {
    // The first Enter completes the name. The second tries to complete the blank city, which
    // starts the flash, and the queue is empty by then, so on_wait runs during it.
    testing::push_keys(hp.keyboard, "<Enter><Enter>");
    EXPECT_EQ(accept(), 1);
    bool flashed = false;
    on_wait = [&] {
        if (flashed) return;
        flashed = true;
        // The flash waits for a key with the field covered in blinking blocks.
        EXPECT_EQ(screen_text(3, 10, 10), std::string(10, '\xDB'));
        EXPECT_EQ(colour(3, 10) & 0x80, 0x80);
        EXPECT_EQ(beeps(), 1);
        // The o ends the flash but is not used up by it, so the editor still receives the whole
        // word.
        testing::push_keys(hp.keyboard, "oslo<Enter>");
    };
    EXPECT_EQ(accept(), 2);
    EXPECT_TRUE(flashed);
    EXPECT_EQ(text_of(city), "OSLO      ");
}

TEST_F(FormFixture, PassThroughOverTheWholeFormReadsNoKey) {
    set_text(city, "given");
    // The variable was changed behind the open form, so the fields are displayed again before the
    // mode starts.
    screens.DISPLAY_FIELDS(frame::kNoSymbol, frame::kNoSymbol);
    entry.SELECT_FIELD(frame::kNoSymbol);
    std::vector<int> returned;
    do returned.push_back(accept());
    while (screens.current()->pass_through);
    EXPECT_EQ(returned, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(hp.keyboard.dry_reads, 0);
    EXPECT_EQ(text_of(city), "GIVEN     ");  // the completion checks ran
}

TEST_F(FormFixture, PassThroughStopsAtARequiredBlankField) {
    entry.SELECT_FIELD(frame::kNoSymbol);
    EXPECT_EQ(accept(), 1);
    // Pushed before the ACCEPT that needs them: the blank city stops the mode, and its flash and
    // editor then read from the keyboard as usual.
    testing::push_keys(hp.keyboard, "lima<Enter>");  // the flash waits for the first, the editor takes them all
    EXPECT_EQ(accept(), 2);
    EXPECT_FALSE(screens.current()->pass_through);
    EXPECT_EQ(text_of(city), "LIMA      ");
    EXPECT_TRUE(hp.keyboard.empty());
}

// The alert range covers just F2. Struck in the city, it completes the field although it is
// required and blank: no flash, hence no beep, and alert_struck tells the caller why the field
// ended.
TEST_F(FormFixture, AnAlertKeyEndsTheFieldWithoutTheChecks) {
    engine.keyboard.add_alert(key::f(2), key::f(2));
    testing::push_keys(hp.keyboard, "<Enter><F2>");
    EXPECT_EQ(accept(), 1);
    EXPECT_EQ(accept(), 2);  // the required city left blank
    EXPECT_TRUE(entry.alert_struck());
    EXPECT_EQ(beeps(), 0);
}

TEST_F(FormFixture, PassThroughAfterAnAlertKeyStillChecksTheFields) {
    engine.keyboard.add_alert(key::f(2), key::f(2));
    testing::push_keys(hp.keyboard, "<F2>");
    EXPECT_EQ(accept(), 1);
    EXPECT_TRUE(entry.alert_struck());
    // The alert from the name field is still recorded at this point. It must not excuse the city
    // from its checks, or pass-through would run over a required blank field.
    entry.SELECT_FIELD(frame::kNoSymbol);
    testing::push_keys(hp.keyboard, "z<Enter>");
    EXPECT_EQ(accept(), 2);  // the required city flashed, left the mode and took the keys
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(text_of(city), "Z         ");
    EXPECT_FALSE(screens.current()->pass_through);
    EXPECT_FALSE(entry.alert_struck());
}

TEST_F(FormFixture, PauseFieldsSetTheChangedFlag) {
    // Jumps straight to the pause field, so the q pushed during the wait is the first key read.
    entry.SELECT_FIELD(number(4));
    bool shown = false;
    on_wait = [&] {
        if (shown) return;
        shown = true;
        EXPECT_EQ(screen_text(6, 2, 11), "Press a key");
        EXPECT_EQ(colour(6, 2), 0x4F);
        hp.keyboard.type("q");
    };
    EXPECT_EQ(accept(), 4);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(entry.changed());
    // The prompt is erased once the key has been taken.
    EXPECT_EQ(screen_text(6, 2, 11), std::string(11, ' '));
}

TEST_F(FormFixture, ForcedInsertModeIsPutBackAfterTheField) {
    EXPECT_FALSE(entry.state().insert_mode);
    // The cost field carries the insert option and switches the mode on for itself. The user's own
    // mode, overwrite here, has to be back when the form is done, or later text fields would
    // insert instead of overwrite.
    run_form("<Enter>f<Enter>5<Enter>x");
    EXPECT_FALSE(entry.state().insert_mode);
    EXPECT_DOUBLE_EQ(real_of(cost), 5);
}

}  // namespace
}  // namespace velmora::screen
