/*
 * Checks how the text of a setting becomes a number entry mode, and what that mode does to digits
 * typed through a whole form. The fixture builds the form; for each case open_form puts the
 * setting in the environment, applies the options and zeroes the number fields, and run then feeds
 * the keys through the entry loop. The stored values and the insert mode left behind are compared
 * at the end.
 */
#include "engine/screen/number_entry.h"

#include <gtest/gtest.h>

#include "engine/frame/date_time.h"
#include "engine/screen/field_entry.h"
#include "tests/engine/screen/editor_keys.h"
#include "tests/engine/screen/structure_fixture.h"

namespace velmora::screen {
namespace {

namespace e = element;
using frame::SymbolId;

TEST(NumberEntrySetting, OnlyCalculatorOrNothingIsASetting) {
    EXPECT_EQ(number_entry_setting(std::nullopt), NumberEntry::Standard);
    EXPECT_EQ(number_entry_setting(""), NumberEntry::Standard);
    EXPECT_EQ(number_entry_setting("calculator"), NumberEntry::Calculator);
    EXPECT_EQ(number_entry_setting("Calculator"), NumberEntry::Calculator);
    // An empty result marks text that is no setting, unlike an unset variable, which gives
    // Standard; neither a shortened word nor a trailing blank is accepted.
    EXPECT_EQ(number_entry_setting("calc"), std::nullopt);
    EXPECT_EQ(number_entry_setting("calculator "), std::nullopt);
}

// A form of months, a cost, a date, a billing pattern and a name, typed as
// people type them, under each setting.
struct NumberEntryForm : testing::StructureFixture {
    FieldEntry& entry = engine.screen.entry;
    SymbolId months = frame::kNoSymbol, cost = frame::kNoSymbol, date = frame::kNoSymbol, billing = frame::kNoSymbol,
             name = frame::kNoSymbol;

    SymbolId form = frame::kNoSymbol;

    void SetUp() override {
        StructureFixture::SetUp();
        months = real_var(0);
        cost = real_var(0);
        date = real_var(0);
        billing = real_var(0);
        name = string_var("", 10);
        const SymbolId m = picture("number 3"), c = picture("number 9.2 [##,###.##]"), d = picture("date style 1"),
                       b = picture("pattern ##/##"), t = picture("text 10");
        sb->window(8, 40, {{0x1F}});
        sb->entry(1, 10, {.use = months, .picture = m});
        sb->entry(2, 10, {.use = cost, .picture = c});
        sb->entry(3, 10, {.use = date, .picture = d});
        sb->entry(4, 10, {.use = billing, .picture = b});
        sb->entry(5, 10, {.use = name, .picture = t});
        sb->hidden();
        form = sb->end();
    }
    // A fresh run of the form under the setting (nullptr: unset).
    void open_form(const char* setting) {
        // The variable has to change before apply_options below, and erasing it keeps the setting
        // of an earlier case out of a default one.
        if (setting != nullptr) hp.environment.variables[kNumberEntryVariable] = setting;
        else hp.environment.variables.erase(kNumberEntryVariable);
        screen.apply_options();
        // A case can end with insert mode on, so each opening starts with it off.
        entry.state().insert_mode = false;
        for (SymbolId v : {months, cost, date, billing}) set_real(v, 0);
        ts.set_area(1, 1, 1, 0);
        screens.OPEN_SCREEN(form);
        screens.DISPLAY_FIELDS(frame::kNoSymbol, frame::kNoSymbol);
    }
    void run(std::string_view keys) {
        testing::push_keys(hp.keyboard, keys);
        // The form has five fields, so a current field of 6 means it was completed; the limit of
        // 12 rounds ends the loop if that never happens.
        for (int i = 0; i < 12; ++i) {
            entry.ACCEPT();
            entry.CURRENT_FIELD();
            if (pop_long() == 6) break;
        }
    }
};

// By default digits fill from the left: 12 in the three-place field is stored as 120, and 1299 in
// the five integer places of the cost as 12990. With calculator they gather at the right, giving
// 12 and 1299. The billing pattern reads 3/7 as 03/70, stored as 370, under both settings.
TEST_F(NumberEntryForm, CalculatorEntryTakesNumbersFromTheRightAndNothingCarriesOver) {
    struct Case {
        const char* setting;
        const char* keys;
        double months, cost;
        int day;  // of January 2026
        double billing;
        bool insert_after;
    } cases[] = {
        {nullptr, "12<Enter>1299<Enter>1/5/26<Enter>3/7<Enter>ab<Enter>", 120, 12990, 5, 370, false},
        // The ways out by default: a point after a whole number, the leading zeros.
        {nullptr, "12.<Enter>1299.<Enter>1/5/26<Enter>3/7<Enter>ab<Enter>", 12, 1299, 5, 370, false},
        {nullptr, "012<Enter>01299<Enter>1/5/26<Enter>3/7<Enter>ab<Enter>", 12, 1299, 5, 370, false},
        {"calculator", "12<Enter>1299<Enter>1/5/26<Enter>3/7<Enter>ab<Enter>", 12, 1299, 5, 370, false},
        // Ins in a number field stays in that field.
        {"calculator", "<Ins>12<Enter>12.5<Enter>1/5/26<Enter>3/7<Enter>ab<Enter>", 120, 12.5, 5, 370, false},
        // The default carries Ins on to the fields after it.
        {nullptr, "<Ins>12<Enter><Enter><Enter><Enter>ab<Enter>", 12, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting ? c.setting : "default") + ": " + c.keys);
        open_form(c.setting);
        EXPECT_EQ(entry.state().calculator_numbers, c.setting != nullptr);
        run(c.keys);
        // A key still queued would mean the form ended before the whole sequence was used.
        EXPECT_TRUE(hp.keyboard.empty());
        EXPECT_DOUBLE_EQ(real_of(months), c.months);
        EXPECT_DOUBLE_EQ(real_of(cost), c.cost);
        EXPECT_EQ(real_of(date), c.day > 0 ? frame::standard_date(2026, 1, c.day) : 0);
        EXPECT_DOUBLE_EQ(real_of(billing), c.billing);
        EXPECT_EQ(entry.state().insert_mode, c.insert_after);
    }
}

}  // namespace
}  // namespace velmora::screen
