/*
 * Three hardware counters are opened with the object and closed with it. start() and stop()
 * bracket the measured code and can be repeated, since start() sets the counts back to zero. A
 * counter that could not be opened is skipped, so its figure stays 0 while the others still count.
 */
#pragma once
// Cycles and instructions of this process between start() and stop(), user
// and kernel apart: steadier than times on a shared machine. Zeros where the
// system refuses the counters.
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cstdint>

namespace velmora::bench {

class CpuCounters {
public:
    struct Figures {
        std::uint64_t user_cycles = 0, kernel_cycles = 0, user_instructions = 0;
    };
    // The slots follow the order of the fields in Figures, because stop() fills those by position.
    CpuCounters() {
        fds_[0] = open_counter(PERF_COUNT_HW_CPU_CYCLES, false);
        fds_[1] = open_counter(PERF_COUNT_HW_CPU_CYCLES, true);
        fds_[2] = open_counter(PERF_COUNT_HW_INSTRUCTIONS, false);
    }
    ~CpuCounters() {
        for (int fd : fds_)
            if (fd >= 0) ::close(fd);
    }
    // A copy would close the same descriptors a second time.
    CpuCounters(const CpuCounters&) = delete;
    CpuCounters& operator=(const CpuCounters&) = delete;

    void start() {
        for (int fd : fds_)
            if (fd >= 0) {
                ::ioctl(fd, PERF_EVENT_IOC_RESET, 0);
                ::ioctl(fd, PERF_EVENT_IOC_ENABLE, 0);
            }
    }
    Figures stop() {
        std::array<std::uint64_t, 3> v{};
        for (std::size_t i = 0; i < fds_.size(); ++i)
            if (fds_[i] >= 0) {
                ::ioctl(fds_[i], PERF_EVENT_IOC_DISABLE, 0);
                if (::read(fds_[i], &v[i], sizeof v[i]) != sizeof v[i]) v[i] = 0;
            }
        return {v[0], v[1], v[2]};
    }

private:
    static int open_counter(std::uint64_t config, bool kernel) {
        perf_event_attr a{};
        a.size = sizeof a;
        a.type = PERF_TYPE_HARDWARE;
        a.config = config;
        a.disabled = 1;
        a.exclude_user = kernel ? 1 : 0;
        a.exclude_kernel = kernel ? 0 : 1;
        a.exclude_hv = 1;
        // Pid 0 with cpu -1 follows the calling thread on whichever CPU it runs; inherit stays 0,
        // so threads it starts are not counted.
        return static_cast<int>(::syscall(SYS_perf_event_open, &a, 0, -1, -1, 0));
    }
    std::array<int, 3> fds_{};
};

}  // namespace velmora::bench
