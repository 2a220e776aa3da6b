/*
 * Calls the keyboard's program operations by symbol id and reads their results from the runtime's
 * long and string stacks. A second test shows that waiting for a key brings written text onto the
 * headless display.
 */
#include <gtest/gtest.h>

#include "engine/screen/key_codes.h"
#include "tests/engine/screen/screen_fixture.h"

namespace velmora::screen {
namespace {

using KeyboardOperations = testing::ScreenFixture;

TEST_F(KeyboardOperations, ProgramOperationsBySymbolId) {
    auto& kb = engine.keyboard;
    // The bounds come high first, yet the slot stores F1 as lowest and F10 as highest.
    kb.ALERT_KEYS(long_constant(key::f(10)), long_constant(key::f(1)));
    kb.ALERT_KEYS(long_constant(key::kCtrlEsc), frame::kNoSymbol);
    EXPECT_EQ(kb.alerts()[0].lowest, key::f(1));
    EXPECT_EQ(kb.alerts()[0].highest, key::f(10));
    EXPECT_EQ(kb.alerts()[1].lowest, key::kCtrlEsc);

    hp.keyboard.push(0x3F00);  // F5: an alert key
    kb.ASK();
    EXPECT_TRUE(kb.alert_struck());
    kb.LAST_KEY();
    EXPECT_EQ(rt.pop_long(), key::f(5));

    hp.keyboard.push(0x1E61);
    kb.KEY_WAITING();
    EXPECT_EQ(rt.pop_long(), 'a');
    // KEY_WAITING has left the key in the queue, so ASK can still take the same 'a'.
    kb.ASK();
    kb.CHARACTER_OF(long_constant(kb.last_key()));
    EXPECT_EQ(rt.pop_string(), "a");

    kb.ALERT_KEYS(frame::kNoSymbol, frame::kNoSymbol);
    for (const auto& slot : kb.alerts()) EXPECT_FALSE(slot.used());
}

TEST_F(KeyboardOperations, TheKeyWaitShowsTheScreen) {
    ts.write_text(1, 1, "HELLO", 0x1E);
    hp.keyboard.push(0x1C0D);
    EXPECT_EQ(engine.keyboard.engine_key(), key::kEnter);
    EXPECT_EQ(hp.display.row_text(1).substr(0, 5), "HELLO");
    EXPECT_EQ(hp.display.cell(1, 1).attr, 0x1E);
}

}  // namespace
}  // namespace velmora::screen
