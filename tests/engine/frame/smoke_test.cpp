/*
 * Builds a runtime on the headless platform and checks that its long stack has room for ten
 * values.
 */
#include <gtest/gtest.h>

#include "engine/frame/runtime.h"
#include "platform/headless/headless_platform.h"

TEST(Smoke, RuntimeConstructs) {
    velmora::platform::HeadlessPlatform hp("/tmp");
    velmora::frame::Runtime rt(hp.platform());
    EXPECT_EQ(rt.longs.capacity(), 10u);
}
