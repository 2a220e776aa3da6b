/*
 * Tests how Keyboard turns key words and shift states into key codes, with a headless platform
 * whose key queue is filled by the tests. read_key waits and returns a translated code, peek_key
 * looks without taking, and engine_key also applies the alert ranges and the help hot key. While
 * it waits, the keyboard calls the wait hook and the break callback and polls the screen's
 * blanker, so a test can push keys or move the clock from inside a wait.
 */
#include "engine/screen/keyboard.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"

namespace velmora::screen {
namespace {

namespace sh = platform::shift;

// The blanker as the text screen keeps it: dark after `limit` idle ticks.
struct FakeScreen final : KeyWaitScreen {
    explicit FakeScreen(platform::Clock& c) : clock(c) {}
    void show() override { ++shows; }
    void reset_idle() override { since = clock.ticks(); }
    // A limit of zero turns blanking off. The test of is_blanked makes one dark spell count once
    // in blanks, however often it is polled.
    void idle_poll() override {
        if (limit != 0 && !is_blanked && clock.ticks() - since >= limit) {
            is_blanked = true;
            ++blanks;
        }
    }
    // The old state is saved before it is cleared, because the result tells the caller whether the
    // key just struck found the screen dark.
    bool wake() override {
        reset_idle();
        const bool was = is_blanked;
        is_blanked = false;
        return was;
    }
    void error_beep() override { ++beeps; }
    platform::Clock& clock;
    std::uint32_t limit = 0;
    std::uint32_t since = 0;
    bool is_blanked = false;
    int shows = 0;
    int blanks = 0;
    int beeps = 0;
};

class KeyboardTest : public ::testing::Test {
protected:
    // The order of these members matters: the runtime is built from the platform, the keyboard
    // from the runtime and the screen from the platform's clock.
    platform::HeadlessPlatform hp{"/tmp"};
    frame::Runtime rt{hp.platform()};
    Keyboard kb{rt};
    FakeScreen screen{hp.clock};

    void SetUp() override {
        kb.set_screen(&screen);
        kb.start();
        // A dry script ends the wait: the test has asked for more keys than it gave.
        kb.wait_hook = [this] {
            // Code 99 tells a dry script apart from the 255 that a terminate signal gives.
            if (hp.keyboard.empty()) rt.end_run(99);
        };
    }
};

TEST_F(KeyboardTest, ShiftTableKeysNeedExactModifierAndNoOtherKeyWaiting) {
    hp.keyboard.push(0x011B, sh::kLeftShift);
    EXPECT_EQ(kb.read_key(), key::kShiftEsc);
    hp.keyboard.push(0x011B, sh::kRightShift);
    hp.keyboard.push(0x1E61);
    EXPECT_EQ(kb.read_key(), key::kEsc);  // another key was waiting
    EXPECT_EQ(kb.read_key(), 'a');
    hp.keyboard.push(0x011B, sh::kCtrl);
    EXPECT_EQ(kb.read_key(), key::kCtrlEsc);
    // Two modifiers held together match no entry of the shift table, so the plain Esc code
    // results.
    hp.keyboard.push(0x011B, sh::kCtrl | sh::kLeftShift);
    EXPECT_EQ(kb.read_key(), key::kEsc);
    hp.keyboard.push(0x3920, sh::kCtrl);
    EXPECT_EQ(kb.read_key(), key::kCtrlSpace);
    hp.keyboard.push(0xE00D, sh::kLeftShift);
    kb.set_enhanced(true);
    EXPECT_EQ(kb.read_key(), key::kShiftEnter);
    // Ctrl with Backspace has no special meaning in the shift table: code 0, dropped;
    // with another key waiting it falls through to the table.
    EXPECT_EQ(Keyboard::translate({0x0E08, sh::kCtrl}, false), 0);
    // The second argument says whether another key is waiting. The two pushes below bring about
    // the same state through read_key.
    EXPECT_EQ(Keyboard::translate({0x0E08, sh::kCtrl}, true), key::kBackspace);
    hp.keyboard.push(0x0E08, sh::kCtrl);
    hp.keyboard.push(0x1C0D);
    EXPECT_EQ(kb.read_key(), key::kBackspace);
    EXPECT_EQ(kb.read_key(), key::kEnter);
    EXPECT_EQ(kb.last_key(), key::kEnter);
}

TEST_F(KeyboardTest, DroppedKeysAreSwallowedAndTheWaitGoesOn) {
    for (bool enhanced : {false, true}) {
        kb.set_enhanced(enhanced);
        hp.keyboard.push(0x2700, sh::kAlt);  // Alt with ';'
        hp.keyboard.push(0x3B00);
        // One call consumes both words: the first translates to 0 and is discarded, and the wait
        // goes on to F1.
        EXPECT_EQ(kb.read_key(), key::f(1));
    }
    EXPECT_EQ(Keyboard::translate({0x2700, sh::kAlt}, false), 0);
}

// A word without a row falls back on its low byte. With Ctrl held, a Ctrl row for that character
// comes first, so 0x3311 gives Ctrl-Q from 0x11 instead of the bare character.
TEST_F(KeyboardTest, KeysWithoutRows) {
    hp.keyboard.push(0x00E1);                 // a character typed with Alt on the keypad
    hp.keyboard.push(0x1081, sh::kAlt);       // unknown word with Alt, no Ctrl row for the character
    hp.keyboard.push(0x3311, sh::kCtrl);      // unknown word with Ctrl: the first Ctrl row for 0x11
    hp.keyboard.push(0x2B84);                 // unknown word, no modifiers: the character
    EXPECT_EQ(kb.read_key(), 0xE1);
    EXPECT_EQ(kb.read_key(), 0x81);
    EXPECT_EQ(kb.read_key(), key::ctrl('Q'));
    EXPECT_EQ(kb.read_key(), 0x84);
}

TEST_F(KeyboardTest, AlertRangeEndsTheFieldWithTheRealCodeAsLastKey) {
    kb.op_alert_keys(0x80A, 0x801);
    hp.keyboard.push(0x3F00);  // F5
    // The caller sees Enter, an ordinary end of the field, and has to ask alert_struck and
    // last_key to learn that it was F5.
    EXPECT_EQ(kb.engine_key(), key::kEnter);
    EXPECT_TRUE(kb.alert_struck());
    EXPECT_EQ(kb.last_key(), key::f(5));
    hp.keyboard.push(0x8500);  // F11 is outside the range (enhanced set)
    kb.set_enhanced(true);
    EXPECT_EQ(kb.engine_key(), key::f(11));
    // The flag describes the latest key, so a key outside the range clears it again.
    EXPECT_FALSE(kb.alert_struck());
    // Leaving out both bounds clears the ranges, and F5 is an ordinary key from here on.
    kb.op_alert_keys(std::nullopt, std::nullopt);
    hp.keyboard.push(0x3F00);
    EXPECT_EQ(kb.engine_key(), key::f(5));
    EXPECT_FALSE(kb.alert_struck());
}

// With one bound omitted, whichever it is, the slot covers the single key given.
TEST_F(KeyboardTest, AlertSlots) {
    kb.op_alert_keys(key::kCtrlEsc, std::nullopt);
    kb.op_alert_keys(std::nullopt, key::kCtrlEnter);
    EXPECT_EQ(kb.alerts()[0].lowest, key::kCtrlEsc);
    EXPECT_EQ(kb.alerts()[0].highest, key::kCtrlEsc);
    EXPECT_EQ(kb.alerts()[1].lowest, key::kCtrlEnter);
    // Two of the sixteen slots are taken, so codes 0x302 to 0x30F fill the remaining fourteen.
    for (int i = 2; i < 16; ++i) EXPECT_TRUE(kb.add_alert(0x300 + i, 0x300 + i));
    EXPECT_FALSE(kb.add_alert(0x805, 0x805));  // no free slot: nothing stored
    // F5 comes back as itself, since its range was refused above.
    hp.keyboard.push(0x3F00);
    EXPECT_EQ(kb.engine_key(), key::f(5));
    hp.keyboard.push(0x1C0A);
    EXPECT_EQ(kb.engine_key(), key::kEnter);
    EXPECT_EQ(kb.last_key(), key::kCtrlEnter);
}

TEST_F(KeyboardTest, HelpHotKeyConsumesF1OnlyWhenATopicIsCurrent) {
    int shown = 0;
    bool topic = true;
    kb.help_hot_key = [&] {
        if (topic) ++shown;
        return topic;
    };
    // The alert range includes F1, so the first half of the test also shows that the help key is
    // looked at before the alerts.
    kb.op_alert_keys(0x801, 0x80A);
    hp.keyboard.push(0x3B00);
    hp.keyboard.push(0x5400);  // Shift-F1
    hp.keyboard.push(0x011B);
    EXPECT_EQ(kb.engine_key(), key::kEsc);
    EXPECT_EQ(shown, 2);
    topic = false;
    hp.keyboard.push(0x3B00);
    EXPECT_EQ(kb.engine_key(), key::kEnter);  // without a topic F1 is an ordinary (alert) key
    EXPECT_EQ(kb.last_key(), key::f(1));
}

TEST_F(KeyboardTest, StandardFunctionsFoldGreyKeysAndDropEnhancedOnes) {
    ASSERT_FALSE(kb.enhanced());
    hp.keyboard.push(0x8500);                 // F11: enhanced only
    hp.keyboard.push(0x8DE0, sh::kCtrl);      // Ctrl-Up: enhanced only
    hp.keyboard.push(0xE00D, sh::kLeftShift); // keypad Enter becomes the main Enter
    EXPECT_EQ(kb.read_key(), key::kShiftEnter);
    hp.keyboard.push(0x48E0);
    EXPECT_EQ(kb.read_key(), key::kUp);
    // The grey slash becomes the main one, and 0x84E0 loses its 0xE0 low byte. A word the standard
    // functions do not report, such as 0x1C00, gives no value.
    EXPECT_EQ(Keyboard::standard_word(0xE02F), 0x352F);
    EXPECT_EQ(Keyboard::standard_word(0x84E0), 0x8400);
    EXPECT_FALSE(Keyboard::standard_word(0x1C00).has_value());
}

TEST_F(KeyboardTest, OptionESelectsTheEnhancedFunctions) {
    rt.options.enhanced_keyboard = true;
    // The option is read by start(), and SetUp has already called that once, so it must be called
    // again after the change.
    kb.start();
    EXPECT_TRUE(kb.enhanced());
    kb.stop();
    EXPECT_FALSE(kb.enhanced());
}

TEST_F(KeyboardTest, PeekLeavesTheKeyAndRemovesDroppedOnes) {
    EXPECT_EQ(kb.peek_key(), 0);
    kb.set_enhanced(true);
    hp.keyboard.push(0x2700);
    hp.keyboard.push(0x1E61);
    // A result of 0 does not prove the queue empty: here the call removed a dropped key, and the
    // 'a' behind it shows up on the next peek.
    EXPECT_EQ(kb.peek_key(), 0);  // Alt-';' removed
    EXPECT_EQ(kb.peek_key(), 'a');
    EXPECT_EQ(kb.peek_key(), 'a');
    kb.op_key_waiting();
    EXPECT_EQ(rt.pop_long(), 'a');
    EXPECT_EQ(kb.read_key(), 'a');
}

TEST_F(KeyboardTest, ProgramOperations) {
    hp.keyboard.push(0x1E00);
    kb.ask();
    kb.op_last_key();
    EXPECT_EQ(rt.pop_long(), key::alt('A'));
    kb.op_character_of(0x1E61);
    EXPECT_EQ(rt.pop_string(), "a");
}

TEST_F(KeyboardTest, WaitPollsTheBreakCallbackAndTerminate) {
    int polls = 0;
    rt.break_callback = [&] {
        if (++polls == 3) hp.keyboard.push(0x1C0D);
    };
    // The fixture's hook would end the run on the empty queue before the third poll could push a
    // key.
    kb.wait_hook = nullptr;
    EXPECT_EQ(kb.read_key(), key::kEnter);
    EXPECT_EQ(polls, 3);
    hp.signals.terminate = true;
    // The run ends by an exception, so reaching FAIL means that read_key returned normally.
    try {
        kb.read_key();
        FAIL() << "the wait should end the run";
    } catch (const frame::RunEnded& ended) {
        EXPECT_EQ(ended.exit_code, 255);
    }
}

TEST_F(KeyboardTest, BlankerDarkensAfterTheIdleLimitAndTheWakingKeyIsDiscarded) {
    // 1092 ticks at about 18.2 a second make 60 seconds. The hook adds a second per wait and
    // pushes the keys at the 70th, when the screen is already dark; 'a' wakes it and is lost, and
    // 'b' is returned.
    screen.limit = 1092;  // one minute
    int waits = 0;
    kb.wait_hook = [&] {
        hp.clock.advance_ms(1000);
        if (++waits == 70) {
            hp.keyboard.push(0x1E61);
            hp.keyboard.push(0x3062);
        }
    };
    EXPECT_EQ(kb.read_key(), 'b');
    EXPECT_EQ(screen.blanks, 1);
    EXPECT_FALSE(screen.is_blanked);
    EXPECT_LT(kb.idle_ticks(), 2u);
    screen.limit = 0;  // blanking off
    // Starting the count again makes the hook push both keys a second time; with blanking off
    // neither is discarded.
    waits = 0;
    EXPECT_EQ(kb.read_key(), 'a');
    EXPECT_EQ(kb.read_key(), 'b');
    EXPECT_EQ(screen.blanks, 1);
}

}  // namespace
}  // namespace velmora::screen
