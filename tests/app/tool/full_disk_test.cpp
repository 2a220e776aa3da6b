// A disk that fills up under the tool: a small file system of its own,
// which only root may mount.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <fstream>

#include "tests/app/tool/tool_fixture.h"

namespace velmora::app::tool::testing {
namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(Tool, AFullDiskReadsAsAFullDisk) {
    if (::geteuid() != 0 || ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "needs root to mount a small file system";
    struct Unmount {
        const fs::path& at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{dir};
    ASSERT_EQ(tool({"rebuild", "all"}), 0) << printed.err;
    std::string csv = "INV:SERIAL_NO\r\n";
    for (int i = 0; i < 3000; ++i) csv += "SN" + std::to_string(i) + "\r\n";
    write_file(other / "rows.csv", csv);
    ASSERT_EQ(tool({"import", "INVENTOR", (other / "rows.csv").string()}), 0) << printed.err;
    fs::remove(dir / "INVENTOR.K01");
    {
        // Every block taken.
        std::ofstream fill(dir / "fill", std::ios::binary);
        const std::string block(4096, '\0');
        while (fill.write(block.data(), static_cast<std::streamsize>(block.size())) && fill.flush()) {
        }
    }
    EXPECT_NE(tool({"rebuild", "INVENTOR"}), 0);
    EXPECT_TRUE(has(printed.err, "DISK FULL")) << printed.err;
    EXPECT_TRUE(has(printed.err, "No space left on device")) << printed.err;
    EXPECT_FALSE(has(printed.err, "TOO MANY KEYS")) << printed.err;
    // Room again: the file is whole and its key file is written anew.
    fs::remove(dir / "fill");
    ASSERT_EQ(tool({"rebuild", "INVENTOR"}), 0) << printed.err;
    ASSERT_EQ(tool({"check", "INVENTOR"}), 0) << printed.out;
}

}  // namespace
}  // namespace velmora::app::tool::testing
