/*
 * Connects the engine to the signals, clock and environment of a Linux process. Signal handlers
 * mostly just set global flags, which the engine collects later through the LinuxSignals methods;
 * crash and stop handlers also put the terminal back from g_restore, which arm_terminal_restore
 * must have filled first. The flags, g_restore and g_previous are shared by the whole process,
 * because a handler receives no object. The clock measures intervals on the steady clock and takes
 * the date from the system's real time.
 */
#include "platform/linux/linux_system.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

#include "platform/linux/mapping_guard.h"

namespace velmora::platform {

namespace {

// Handlers may only write simple objects of this type, so each event is a flag: several arrivals
// before a take count as one.
volatile std::sig_atomic_t g_break = 0;
volatile std::sig_atomic_t g_terminate = 0;
volatile std::sig_atomic_t g_resize = 0;
volatile std::sig_atomic_t g_continued = 0;

// What a crash handler needs to put the terminal back.
struct TerminalRestore {
    // Nonzero only while the other fields are complete; the handlers look at it before using them.
    volatile std::sig_atomic_t armed = 0;
    int input = 0;
    int output = 1;
    bool has_termios = false;
    termios saved{};
    char sequence[512]{};
    std::size_t length = 0;
};
TerminalRestore g_restore;

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGQUIT, SIGSYS, SIGTRAP};
// The other signals whose default action ends the process: each ends the
// run as SIGTERM does (files closed, the terminal restored), unless the
// process was started with it ignored. A write past the file size limit
// then fails with EFBIG, which the engine reports.
constexpr int kEndingSignals[] = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                                  SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};
// The handlers that were there before (a sanitizer's, or the default), run
// after the terminal is put back.
struct sigaction g_previous[NSIG]{};

// Runs inside signal handlers, so it uses only write and tcsetattr, which are allowed there, and a
// fixed buffer instead of allocated memory.
void restore_terminal_now() {
    if (g_restore.armed == 0) return;
    std::size_t done = 0;
    while (done < g_restore.length) {
        const ssize_t n = ::write(g_restore.output, g_restore.sequence + done, g_restore.length - done);
        // A terminal that no longer accepts output must not hold up the handler; the saved termios
        // settings are still applied.
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (g_restore.has_termios) tcsetattr(g_restore.input, TCSANOW, &g_restore.saved);
}

extern "C" void on_break(int) { g_break = 1; }
extern "C" void on_terminate(int) { g_terminate = 1; }
extern "C" void on_resize(int) { g_resize = 1; }
extern "C" void on_continue(int) {
    g_continued = 1;
    // The window may have changed size while the process was stopped, so a resize is reported too.
    g_resize = 1;
}

// Puts the terminal back, then passes the signal to whatever handled it before. Disarming keeps a
// second crash from writing the sequence again, and reinstating the previous action before raise
// keeps this handler from being entered once more.
extern "C" void on_crash(int signal) {
    restore_terminal_now();
    g_restore.armed = 0;
    sigaction(signal, &g_previous[signal], nullptr);
    std::raise(signal);
}

// A fault inside a mapped file window cut under it is mended there; every
// other SIGBUS is a crash.
extern "C" void on_bus_error(int signal, siginfo_t* info, void*) {
    if (!mapping_guard::mend(info)) on_crash(signal);
}

extern "C" void on_stop(int) {
    // The interrupted code may be about to read errno, which the calls below can change.
    const int saved_errno = errno;
    restore_terminal_now();
    // With the default action in place the raise really stops the process; with on_stop still
    // installed it would enter this handler again. SA_NODEFER leaves the signal unblocked here, so
    // the stop happens inside raise and the handler is installed again after the process
    // continues.
    std::signal(SIGTSTP, SIG_DFL);
    std::raise(SIGTSTP);  // stops here until SIGCONT
    struct sigaction again{};
    again.sa_handler = on_stop;
    sigemptyset(&again.sa_mask);
    again.sa_flags = SA_NODEFER;
    sigaction(SIGTSTP, &again, nullptr);
    errno = saved_errno;
}

void install(int signal, void (*handler)(int), int flags = 0) {
    struct sigaction action{};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;  // no SA_RESTART: a blocked read returns and the engine looks at the flags
    sigaction(signal, &action, nullptr);
}

}  // namespace

LinuxSignals::LinuxSignals() {
    // Cleared before the handlers go in, so a signal that arrives during the rest of the setup is
    // kept.
    g_break = 0;
    g_terminate = 0;
    install(SIGINT, on_break);
    install(SIGTERM, on_terminate);
    install(SIGHUP, on_terminate);
    install(SIGWINCH, on_resize);
    install(SIGCONT, on_continue);
    install(SIGTSTP, on_stop, SA_NODEFER);
    for (int signal : kCrashSignals) {
        // The old action has to be saved before install replaces it, since on_crash and the
        // destructor both rely on g_previous.
        sigaction(signal, nullptr, &g_previous[signal]);
        install(signal, on_crash, SA_NODEFER);
    }
    // Replaces the plain handler the loop has just set for SIGBUS. SA_SIGINFO delivers the fault
    // details that mend needs, and the action saved by the loop stays in g_previous for on_crash.
    struct sigaction bus{};
    bus.sa_sigaction = on_bus_error;
    sigemptyset(&bus.sa_mask);
    bus.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigaction(SIGBUS, &bus, nullptr);
    const auto ending = [](int signal) {
        sigaction(signal, nullptr, &g_previous[signal]);
        // An ignored signal stays ignored, so a choice made by the parent process or by
        // ignore_file_size_signal beforehand is respected.
        if (g_previous[signal].sa_handler != SIG_IGN) install(signal, on_terminate);
    };
    for (int signal : kEndingSignals) ending(signal);
    // The real-time range is known only at run time, so it cannot be part of the constant table.
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) ending(signal);
    // A closed pipe or socket fails the write (EPIPE) instead.
    sigaction(SIGPIPE, nullptr, &g_previous[SIGPIPE]);
    std::signal(SIGPIPE, SIG_IGN);
}

LinuxSignals::~LinuxSignals() {
    // These six return to the default action; the signals below get back the action saved in
    // g_previous.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    std::signal(SIGWINCH, SIG_DFL);
    std::signal(SIGCONT, SIG_DFL);
    std::signal(SIGTSTP, SIG_DFL);
    for (int signal : kCrashSignals) sigaction(signal, &g_previous[signal], nullptr);
    for (int signal : kEndingSignals) sigaction(signal, &g_previous[signal], nullptr);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaction(signal, &g_previous[signal], nullptr);
    sigaction(SIGPIPE, &g_previous[SIGPIPE], nullptr);
}

// With the signal ignored, a write beyond the limit returns EFBIG instead of ending the process.
void ignore_file_size_signal() { std::signal(SIGXFSZ, SIG_IGN); }

bool standard_streams_are_terminals() { return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1; }

bool LinuxSignals::take_break() {
    if (g_break == 0) return false;
    g_break = 0;
    return true;
}

bool LinuxSignals::terminate_requested() { return g_terminate != 0; }

// Sets the same flag as SIGINT, so take_break cannot tell the two apart.
void LinuxSignals::raise_break() { g_break = 1; }

void LinuxSignals::raise_terminate() { g_terminate = 1; }

bool LinuxSignals::take_resize() {
    if (g_resize == 0) return false;
    g_resize = 0;
    return true;
}

bool LinuxSignals::take_continued() {
    if (g_continued == 0) return false;
    g_continued = 0;
    return true;
}

void arm_terminal_restore(int input_fd, int output_fd, const termios* saved, std::string_view sequence) {
    // Disarmed while the fields change, so a handler that interrupts the update does not use half
    // of them; armed again as the last step.
    g_restore.armed = 0;
    g_restore.input = input_fd;
    g_restore.output = output_fd;
    g_restore.has_termios = saved != nullptr;
    if (saved != nullptr) g_restore.saved = *saved;
    // A sequence longer than the 512-byte buffer is cut to fit.
    g_restore.length = std::min(sequence.size(), sizeof g_restore.sequence);
    std::memcpy(g_restore.sequence, sequence.data(), g_restore.length);
    g_restore.armed = 1;
}

void disarm_terminal_restore() { g_restore.armed = 0; }

SystemClock::SystemClock() : start_(std::chrono::steady_clock::now()) {}

DateTime SystemClock::now() {
    struct timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // The conversion to local time is done once per second and reused; only the hundredths are
    // fresh on each call.
    if (ts.tv_sec != known_second_) {
        struct tm local{};
        localtime_r(&ts.tv_sec, &local);
        known_local_ = DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                local.tm_min,         local.tm_sec,     0};
        known_second_ = ts.tv_sec;
    }
    DateTime t = known_local_;
    // A hundredth is 10,000,000 nanoseconds, so 250,000,000 gives 25 and the result stays within 0
    // to 99.
    t.hundredths = static_cast<int>(ts.tv_nsec / 10'000'000);
    return t;
}

std::uint32_t SystemClock::ticks() {
    // The steady clock does not jump when the system's date is changed, so elapsed time never runs
    // backwards.
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    const double seconds = std::chrono::duration<double>(elapsed).count();
    return static_cast<std::uint32_t>(seconds * kTicksPerSecond);
}

std::int64_t SystemClock::milliseconds() {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

void SystemClock::sleep_ms(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

ProcessEnvironment::ProcessEnvironment(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

std::optional<std::string> ProcessEnvironment::get(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    // A variable set to nothing yields an empty string, distinct from one that is not set.
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::string ProcessEnvironment::command_tail() { return build_command_tail(arguments_); }

std::uint32_t ProcessEnvironment::random_seed() {
    // At 10:30:05.25 the words are 2590 and 1305, and the seed is 3895. The largest sum, at
    // 23:59:59.99, is 21150, so the mask cuts nothing off.
    const DateTime t = SystemClock().now();
    // DOS's time of day as two words: hours and minutes, seconds and hundredths.
    return static_cast<std::uint32_t>(((t.hour << 8) | t.minute) + ((t.second << 8) | t.hundredths)) & 0xFFFF;
}

std::string ProcessEnvironment::program_directory() {
    std::error_code ec;
    // The link leads to the running executable, whatever the working directory or the name it was
    // started by.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path()) return {};
    std::string dir = exe.parent_path().string();
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

std::string ProcessEnvironment::data_directory() {
#ifdef VELMORA_DATA_DIR
    std::string dir = VELMORA_DATA_DIR;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
#else
    return {};
#endif
}

// Joins the arguments with single spaces and puts quotes around those holding a space or comma, so
// they still read as one: "a b" and c become "a b" c. The limit of 127 characters applies to the
// joined text, quotes included.
std::string build_command_tail(const std::vector<std::string>& arguments) {
    std::string tail;
    for (const auto& argument : arguments) {
        if (!tail.empty()) tail += ' ';
        if (argument.find_first_of(" ,") != std::string::npos)
            tail += '"' + argument + '"';
        else
            tail += argument;
    }
    if (tail.size() > 127) tail.resize(127);
    return tail;
}

}  // namespace velmora::platform
