/*
 * Checks how swap store settings become reserved memory or files on disk. A setting is parsed into
 * a place, a size and an optional letter; set_up reads such settings from the environment and
 * reserves the stores, and shut_down removes the files. The tests use a real temporary directory,
 * so sizes and permissions are read from the file system itself.
 */
#include "engine/frame/swap_stores.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

#include "platform/headless/headless_platform.h"

using namespace velmora;
namespace fs = std::filesystem;

TEST(SwapStores, ParsesTheVariable) {
    auto m = frame::parse_swap_store("memory,512");
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->memory);
    EXPECT_EQ(m->kilobytes, 512u);
    auto d = frame::parse_swap_store("/var/tmp,64,X");
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->memory);
    // The directory comes back with a closing slash although the setting has none, so a file name
    // can be joined to it directly.
    EXPECT_EQ(d->directory, "/var/tmp/");
    EXPECT_EQ(d->kilobytes, 64u);
    EXPECT_EQ(d->letter, 'X');
    EXPECT_FALSE(frame::parse_swap_store("/var/tmp"));
}

TEST(SwapStores, ReservesSwapFilesAndDeletesThemAtShutdown) {
    velmora::testing::TempDir temp;
    const fs::path dir = temp.path();
    platform::HeadlessPlatform hp(dir.string());
    hp.environment.variables["QUEVM0"] = dir.string() + ",100";
    hp.environment.variables["QUEVM1"] = "MEMORY,64";
    hp.environment.variables["QUEVM2"] = dir.string();  // no size: no store
    frame::SwapStores stores;
    // The result counts memory stores only: the 64 KB of QUEVM1 are in it, the 100 KB file of
    // QUEVM0 is not.
    EXPECT_EQ(stores.set_up(hp.environment, hp.files, 7), 64u * 1024);
    const auto& s0 = stores.stores()[0];
    ASSERT_TRUE(s0.in_use);
    EXPECT_EQ(fs::path(s0.path).filename().string().substr(0, 2), "VM");
    // The file has its full size, 102400 bytes, as soon as set_up returns, before anything is
    // swapped out.
    EXPECT_EQ(fs::file_size(s0.path), 100u * 1024);
    EXPECT_EQ(fs::status(s0.path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(stores.stores()[2].in_use);
    stores.shut_down(hp.files);
    // An empty directory shows both that the swap file was deleted and that the setting without a
    // size left nothing behind.
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST(SwapStores, AStoreTooSmallIsNotUsed) {
    velmora::testing::TempDir dir;
    platform::HeadlessPlatform hp(dir.string());
    // 9 KB is 9216 bytes.
    hp.environment.variables["QUEVM0"] = dir.string() + ",9";  // below 10,240 bytes
    frame::SwapStores stores;
    stores.set_up(hp.environment, hp.files, 1);
    EXPECT_FALSE(stores.stores()[0].in_use);
    EXPECT_TRUE(stores.stores()[0].path.empty());
}
