#include <gtest/gtest.h>

#include <csignal>

#include "platform/linux/linux_system.h"

namespace velmora::platform {
namespace {

// Each of these would end the process without putting the terminal back:
// while the program runs they ask the run to end, as SIGTERM does.
TEST(LinuxSignals, EverySignalThatWouldEndTheProcessEndsTheRunInstead) {
    const int ending[] = {SIGTERM, SIGHUP,  SIGUSR1, SIGUSR2, SIGALRM,  SIGVTALRM, SIGPROF,
                          SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGRTMIN, SIGRTMAX};
    for (const int signal : ending) {
        LinuxSignals signals;
        EXPECT_FALSE(signals.terminate_requested()) << signal;
        std::raise(signal);
        EXPECT_TRUE(signals.terminate_requested()) << signal;
    }
    // A closed pipe fails the write instead.
    {
        LinuxSignals signals;
        std::raise(SIGPIPE);
        EXPECT_FALSE(signals.terminate_requested());
    }
    // Afterwards each has the action it had before.
    struct sigaction now{};
    sigaction(SIGUSR1, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST(LinuxSignals, ASignalIgnoredWhenTheProgramStartedStaysIgnored) {
    const auto before = std::signal(SIGUSR2, SIG_IGN);
    {
        LinuxSignals signals;
        std::raise(SIGUSR2);
        EXPECT_FALSE(signals.terminate_requested());
    }
    EXPECT_EQ(std::signal(SIGUSR2, before), SIG_IGN);
}

}  // namespace
}  // namespace velmora::platform
