#include "platform/linux/mapping_guard.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>

namespace velmora::platform::mapping_guard {

namespace {

// One watched mapping. A place is taken before its range is set and the
// range cleared before it is given back; the handler looks only at ranges
// with a length.
struct Window {
    std::atomic<bool> taken{false};
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::size_t> length{0};
    std::atomic<bool> writable{false};
    std::atomic<bool> cut{false};
};

// Enough for the files of a few engines in one process; a mapping that finds
// no place is simply not made.
constexpr std::size_t kWindows = 256;
std::array<Window, kWindows> g_windows;
std::atomic<std::uintptr_t> g_page_size{4096};
// The SIGBUS action before the guard's, for every SIGBUS that is not a
// window's. Written before the guard's handler is installed.
struct sigaction g_previous{};

extern "C" void on_window_fault(int signal, siginfo_t* info, void*) {
    if (mend(info)) return;
    sigaction(SIGBUS, &g_previous, nullptr);
    // A signal sent by a process is sent again; a fault happens again when
    // the instruction runs again, both now under the action before.
    if (info == nullptr || info->si_code <= 0) ::raise(signal);
}

void install() {
    struct sigaction current{};
    if (sigaction(SIGBUS, nullptr, &current) != 0) return;
    if ((current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == on_window_fault) return;
    g_previous = current;
    struct sigaction action{};
    action.sa_sigaction = on_window_fault;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    sigaction(SIGBUS, &action, nullptr);
}

}  // namespace

int watch(void* begin, std::size_t length, bool writable) {
    if (begin == nullptr || length == 0) return kNoWindow;
    g_page_size.store(static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE)), std::memory_order_relaxed);
    install();
    for (std::size_t i = 0; i < kWindows; ++i) {
        Window& w = g_windows[i];
        if (w.taken.exchange(true, std::memory_order_acq_rel)) continue;
        w.cut.store(false, std::memory_order_relaxed);
        w.writable.store(writable, std::memory_order_relaxed);
        w.begin.store(reinterpret_cast<std::uintptr_t>(begin), std::memory_order_relaxed);
        w.length.store(length, std::memory_order_release);
        return static_cast<int>(i);
    }
    return kNoWindow;
}

void unwatch(int window) {
    if (window < 0 || static_cast<std::size_t>(window) >= kWindows) return;
    Window& w = g_windows[static_cast<std::size_t>(window)];
    w.length.store(0, std::memory_order_release);
    w.begin.store(0, std::memory_order_relaxed);
    w.taken.store(false, std::memory_order_release);
}

bool cut(int window) {
    if (window < 0 || static_cast<std::size_t>(window) >= kWindows) return false;
    return g_windows[static_cast<std::size_t>(window)].cut.load(std::memory_order_acquire);
}

bool mend(const siginfo_t* info) {
    // Only a fault names an address; a SIGBUS sent by a process is not ours.
    if (info == nullptr || info->si_code <= 0) return false;
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Window& w : g_windows) {
        const std::size_t length = w.length.load(std::memory_order_acquire);
        const std::uintptr_t begin = w.begin.load(std::memory_order_relaxed);
        if (length == 0 || at < begin || at - begin >= length) continue;
        const std::uintptr_t page = at & ~(g_page_size.load(std::memory_order_relaxed) - 1);
        const int protection = PROT_READ | (w.writable.load(std::memory_order_relaxed) ? PROT_WRITE : 0);
        const int saved_errno = errno;
        void* zeros = ::mmap(reinterpret_cast<void*>(page), begin + length - page, protection,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        errno = saved_errno;
        if (zeros == MAP_FAILED) return false;
        w.cut.store(true, std::memory_order_release);
        return true;
    }
    return false;
}

}  // namespace velmora::platform::mapping_guard
