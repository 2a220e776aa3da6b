/*
 * Checks the reported system information against what uname returns on the same machine, and the
 * memory figures against each other.
 */
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <string>

#include "platform/linux/linux_system.h"

namespace velmora::platform {
namespace {

TEST(SystemInformation, KernelReleaseAndMachine) {
    ProcessEnvironment env({});
    const SystemInformation info = env.system_information();
    struct utsname name{};
    ASSERT_EQ(::uname(&name), 0);
    EXPECT_EQ(info.machine, name.machine);
    const std::string release = name.release;
    // With position 0, rfind matches only at the start: major 6 and minor 8 accept the release
    // 6.8.0.
    EXPECT_EQ(release.rfind(std::to_string(info.os_major) + "." + std::to_string(info.os_minor), 0), 0u) << release;
    EXPECT_GT(info.memory_total, 0u);
    EXPECT_LE(info.memory_free, info.memory_total);
    if (info.machine == "x86_64") {
        EXPECT_EQ(info.processor, 386u);
        EXPECT_TRUE(info.coprocessor);
    }
}

}  // namespace
}  // namespace velmora::platform
