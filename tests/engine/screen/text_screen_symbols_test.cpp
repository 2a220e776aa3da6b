/*
 * Checks the screen operations that take symbols as arguments, where an omitted symbol selects a
 * default, and the idle blanker while the keyboard waits. The blanker tests drive time themselves:
 * read_key calls on_wait until a key is typed, and the callback moves the headless clock or types.
 * The steps within a test share one screen and must stay in order.
 */
#include <gtest/gtest.h>

#include "engine/frame/descriptor_table.h"
#include "tests/engine/screen/screen_fixture.h"

namespace velmora::screen {
namespace {

struct TextScreenSymbolsTest : testing::ScreenFixture {
    frame::SymbolId constant(std::int32_t v) { return long_constant(v); }
};

TEST_F(TextScreenSymbolsTest, ProgramOperationsReadTheirArguments) {
    constexpr frame::SymbolId omitted = frame::kNoSymbol;
    // Bit 4 of 0x1E becomes blink 0x80, its low digit stays the foreground 0x0E and background 1
    // gives 0x10, so 0x9E.
    ts.SET_COLOURS(constant(0x1E), constant(1), omitted);
    EXPECT_EQ(ts.override_attribute(), 0x9E);
    ts.SET_COLOURS(omitted, omitted, omitted);
    EXPECT_FALSE(ts.override_active());

    ts.write_text(4, 9, "c", 0x30);
    ts.BACK_COLOUR_AT(constant(4), constant(9));
    EXPECT_EQ(rt.pop_long(), 3);
    // BACK_COLOUR_AT made (4, 9) the current area, and omitted arguments read that area.
    EXPECT_EQ(ts.row_of(omitted), 4);
    EXPECT_EQ(ts.column_of(omitted), 9);
    EXPECT_EQ(ts.width_of(constant(12)), 12);

    ts.PLACE_CURSOR(constant(3), constant(99));
    EXPECT_EQ(ts.cursor_column(), 79);
    ts.PLACE_CURSOR(omitted, omitted);
    EXPECT_TRUE(ts.cursor_shape().hidden());

    ts.SOUND_TONE(constant(-1), constant(0));
    EXPECT_FALSE(ts.sound_on);
    ts.SOUND_TONE(constant(-1), omitted);  // duration defaults to 16: on
    EXPECT_TRUE(ts.sound_on);
    ts.SOUND_TONE(constant(880), constant(5));
    ASSERT_EQ(hp.display.tones.size(), 1u);
    EXPECT_EQ(hp.display.tones[0].first, 880);
}

}  // namespace
}  // namespace velmora::screen

namespace velmora::screen {
namespace {

struct BlankerWaitTest : testing::ScreenFixture {};

TEST_F(BlankerWaitTest, TenIdleMinutesDarkenTheScreenAndTheWakingKeyIsDropped) {
    ts.write_text(1, 1, "list", 0x07);
    bool was_dark = false;
    int minutes = 0;
    on_wait = [&] {
        if (ts.blanked()) {
            was_dark = true;
            hp.keyboard.type("xy");
            return;
        }
        hp.clock.advance_ms(60 * 1000);
        ++minutes;
    };
    // The eleventh wait finds the screen dark and types both keys; x only wakes it, so y is
    // returned.
    EXPECT_EQ(engine.keyboard.read_key(), 'y');
    EXPECT_TRUE(was_dark);
    EXPECT_EQ(minutes, 10);  // dark at the first look after ten minutes
    EXPECT_FALSE(ts.blanked());
    EXPECT_EQ(hp.display.row_text(1).substr(0, 4), "list");
}

TEST_F(BlankerWaitTest, BlankingOffWithOptionV0) {
    rt.options.blank_delay_ticks = 0;
    ts.apply_options();
    int minutes = 0;
    on_wait = [&] {
        EXPECT_FALSE(ts.blanked());
        hp.clock.advance_ms(60 * 1000);
        if (++minutes == 120) hp.keyboard.type("k");
    };
    EXPECT_EQ(engine.keyboard.read_key(), 'k');
}

}  // namespace
}  // namespace velmora::screen
