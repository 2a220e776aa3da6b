#include <gtest/gtest.h>

#include "engine/screen/field_editors.h"
#include "tests/engine/screen/editor_keys.h"

namespace velmora::screen::testing {
namespace {

using EntryStateTest = EditorFixture;

TEST(NumLockStack, KeepsTenAndADeeperPushReplacesTheTenth) {
    NumLockStack s;
    for (int i = 0; i < 10; ++i) s.push(i % 2 == 0);  // on, off, on, ... the tenth off
    s.push(true);                                   // replaces the tenth
    EXPECT_EQ(s.depth(), 10);
    EXPECT_EQ(s.pop(), true);
    for (int i = 8; i >= 0; --i) EXPECT_EQ(s.pop(), i % 2 == 0) << i;
    EXPECT_EQ(s.pop(), std::nullopt);
}

TEST_F(EntryStateTest, NumLockIsSwitchedAndPutBackOnlyUnderNumLockControl) {
    hp.keyboard.shift_ = platform::shift::kCapsLock;
    ASSERT_TRUE(push_num_lock(ctx, true));
    EXPECT_EQ(hp.keyboard.shift_, platform::shift::kCapsLock | platform::shift::kNumLock);
    ASSERT_TRUE(push_num_lock(ctx, false));  // the help window switches it off the same way
    EXPECT_EQ(hp.keyboard.shift_, platform::shift::kCapsLock);
    pop_num_lock(ctx);
    EXPECT_TRUE(engine.keyboard.num_lock());
    pop_num_lock(ctx);
    EXPECT_EQ(hp.keyboard.shift_, platform::shift::kCapsLock);
    pop_num_lock(ctx);  // nothing saved: nothing changes
    EXPECT_EQ(hp.keyboard.shift_, platform::shift::kCapsLock);

    push_num_lock(ctx, true);
    push_num_lock(ctx, false);
    restore_num_lock_states(ctx);  // the end of the run: the state before the first push
    EXPECT_EQ(hp.keyboard.shift_, platform::shift::kCapsLock);
    EXPECT_EQ(state.num_lock_stack.depth(), 0);

    rt.options.numlock_control = false;  // option L off
    EXPECT_FALSE(push_num_lock(ctx, true));
    EXPECT_FALSE(engine.keyboard.num_lock());
    EXPECT_EQ(state.num_lock_stack.depth(), 0);
}

TEST_F(EntryStateTest, FlashCoversTheFieldUntilTheNextKeyAndLeavesTheKey) {
    ts.write_text(7, 1, std::string(80, '.'), 0x1E);
    ts.write_text(7, 20, "abcde", 0x70);
    const auto before = ts.cells();
    stops.push_back({[this] {
                         EXPECT_EQ(shown(7, 19, 7), "." + std::string(5, static_cast<char>(219)) + ".");
                         EXPECT_EQ(hp.display.cell(7, 20).attr, 0xF0);  // selected colour with blink
                         EXPECT_EQ(hp.display.cell(7, 25).attr, 0x1E);
                         EXPECT_TRUE(hp.display.cursor_shape.hidden);
                         EXPECT_EQ(beeps(), 1);
                     },
                     "x"});
    flash_field(ctx, 7, 20, 5, 0x70);
    EXPECT_TRUE(stops.empty());
    EXPECT_EQ(ts.cells(), before);
    EXPECT_EQ(engine.keyboard.peek_key(), 'x');  // the key is left for the editor
}

}  // namespace
}  // namespace velmora::screen::testing
