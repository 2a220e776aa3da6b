/*
 * Checks how the QUEVM variables become a memory budget, first by summing them from a fake
 * environment, then through a ToolSession that reads the real one. The real variables belong to
 * the whole process, so the session test clears QUEVM0 and QUEVM1 around itself.
 */
#include <cstdlib>
#include <gtest/gtest.h>

#include "app/tool/memory_setting.h"
#include "app/tool/tool_session.h"
#include "engine/store/memory_manager.h"
#include "platform/headless/headless_platform.h"
#include "tests/app/tool/tool_fixture.h"

namespace velmora::app::tool::testing {
namespace {

TEST(ToolMemorySetting, CountsTheMemoryStoresOnly) {
    struct Case {
        std::map<std::string, std::string> variables;
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {{}, 0},
        {{{"QUEVM0", "MEMORY,262144"}}, std::uint64_t{256} << 20},
        {{{"QUEVM0", "MEMORY,1024"}, {"QUEVM4", "MEMORY,1024"}}, std::uint64_t{2} << 20},
        {{{"QUEVM1", "/tmp,4096"}}, 0},       // a swap file store is not memory
        {{{"QUEVM2", "MEMORY"}}, 0},          // no size: no store
        {{{"QUEVM5", "MEMORY,1024"}}, 0},     // stores are 0 to 4
    };
    for (const Case& c : cases) {
        platform::FakeEnvironment env;
        env.variables = c.variables;
        // An empty map has no first entry to read, hence the "none" for the case without
        // variables.
        EXPECT_EQ(memory_store_bytes(env), c.bytes) << (c.variables.empty() ? "none" : c.variables.begin()->second);
    }
}

// QUEVM0 and QUEVM1 unset for the test's life, whatever it sets meanwhile.
struct NoStoreSettings {
    NoStoreSettings() { clear(); }
    ~NoStoreSettings() { clear(); }
    static void clear() {
        ::unsetenv("QUEVM0");
        ::unsetenv("QUEVM1");
    }
};

TEST_F(Tool, ASessionTakesTheMemorySettingAndMakesNoSwapFile) {
    const NoStoreSettings unset;
    {
        ToolSession plain(dir.string() + "/", Access::Read);
        EXPECT_EQ(plain.engine().rt.memory.sizing_free(), store::MemoryManager::kDefaultSizingBudget);
    }
    ::setenv("QUEVM0", "MEMORY,65536", 1);
    ::setenv("QUEVM1", (dir.string() + ",200").c_str(), 1);
    const auto before = tree(dir);
    {
        ToolSession raised(dir.string() + "/", Access::Read);
        // Sizes are given in units of 1024 bytes: 65536 * 1024 is 64 << 20. The next check leaves
        // up to 1 MiB for what the open session has already taken.
        EXPECT_EQ(raised.engine().rt.memory.budget(), std::size_t{64} << 20);
        EXPECT_GE(raised.engine().rt.memory.sizing_free(), std::size_t{63} << 20);
    }
    // QUEVM1 names this very directory, so a swap file left there would show up as a new name in
    // the tree.
    EXPECT_EQ(tree(dir), before);
}

}  // namespace
}  // namespace velmora::app::tool::testing
