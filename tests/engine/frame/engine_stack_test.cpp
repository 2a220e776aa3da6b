/*
 * Exercises the growing typed stacks, first alone and then through the runtime that owns one per
 * value type. A lone stack reports a refused push by returning false, while the runtime turns a
 * refused push or a pop from an empty stack into a fatal error that ends the run by exception. The
 * fixture catches that exception and hands back the recorded code.
 */
#include "engine/frame/engine_stack.h"

#include <gtest/gtest.h>

#include "engine/frame/runtime.h"
#include "platform/headless/headless_platform.h"

using namespace velmora::frame;

TEST(EngineStack, GrowsByHalfUpToTheByteLimit) {
    EngineStack<StringElement> strings(10);
    std::vector<std::size_t> capacities{strings.capacity()};
    int pushed = 0;
    while (strings.push(StringElement{})) {
        ++pushed;
        if (strings.capacity() != capacities.back()) capacities.push_back(strings.capacity());
    }
    // 10, 15, 22, 33, 49, 73, 109, 163, 244 elements of 256 bytes; 366 would pass 65,519 bytes
    EXPECT_EQ(capacities, (std::vector<std::size_t>{10, 15, 22, 33, 49, 73, 109, 163, 244}));
    EXPECT_EQ(pushed, 244);

    // If an element takes one byte, growth from 20 reaches 43606 and then 65409; half as much
    // again would pass the limit.
    EngineStack<std::uint8_t> flags(20);
    int n = 0;
    while (flags.push(1)) ++n;
    EXPECT_LE(static_cast<std::size_t>(n), kStackByteLimit);
    EXPECT_GT(n * 3 / 2, static_cast<int>(kStackByteLimit));  // the next growth would not fit
}

class RuntimeStacks : public ::testing::Test {
protected:
    velmora::platform::HeadlessPlatform hp{"/tmp"};
    // Must stay below the platform member, because members are built in declaration order and this
    // one takes its platform from it.
    Runtime rt{hp.platform()};

    // Runs the action and returns the fatal code it caused, or 0 if the run did not end. The exit
    // code is 255 in all these cases, so only the recorded code tells the causes apart.
    int fatal_code(const std::function<void()>& f) {
        try {
            f();
        } catch (const RunEnded& e) {
            EXPECT_EQ(e.exit_code, 255);
            return rt.last_fatal.code;
        }
        return 0;
    }
};

TEST_F(RuntimeStacks, InitialCapacities) {
    EXPECT_EQ(rt.flags.capacity(), 20u);
    EXPECT_EQ(rt.longs.capacity(), 10u);
    EXPECT_EQ(rt.reals.capacity(), 10u);
    EXPECT_EQ(rt.strings.capacity(), 10u);
    EXPECT_EQ(rt.references.capacity(), 10u);
}

TEST_F(RuntimeStacks, PoppingAnEmptyStackIsAnInternalError) {
    EXPECT_EQ(fatal_code([&] { rt.pop_long(); }), 1002);
    EXPECT_EQ(fatal_code([&] { rt.pop_real(); }), 1003);
    EXPECT_EQ(fatal_code([&] { rt.pop_string(); }), 1004);
    EXPECT_EQ(fatal_code([&] { rt.pop_reference(); }), 1005);
    EXPECT_EQ(fatal_code([&] { rt.pop_flag(); }), 1007);
}

TEST_F(RuntimeStacks, AStackThatCannotGrowIsInsufficientMemory) {
    EXPECT_EQ(fatal_code([&] {
                  for (;;) rt.push_string("x");
              }),
              8);
    // The refused push leaves the 244 stored strings in place, and the general error code becomes
    // the halt code while the recorded fatal code stays 8.
    EXPECT_EQ(rt.strings.size(), 244u);
    EXPECT_EQ(rt.error_code, error::kRunTimeHalt);
}

TEST_F(RuntimeStacks, StringsKeepAtMost255Characters) {
    rt.push_string(std::string(300, 'a'));
    EXPECT_EQ(rt.pop_string(), std::string(255, 'a'));
    rt.push_long(-7);
    rt.push_real(2.5);
    EXPECT_EQ(rt.pop_real(), 2.5);
    EXPECT_EQ(rt.pop_long(), -7);
}
