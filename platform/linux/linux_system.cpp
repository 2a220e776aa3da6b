#include "platform/linux/linux_system.h"

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace velmora::platform {

namespace {

volatile std::sig_atomic_t g_break = 0;
volatile std::sig_atomic_t g_terminate = 0;

extern "C" void on_break(int) { g_break = 1; }
extern "C" void on_terminate(int) { g_terminate = 1; }

void install(int signal, void (*handler)(int)) {
    struct sigaction action{};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked read returns and the engine looks at the flags
    sigaction(signal, &action, nullptr);
}

}  // namespace

LinuxSignals::LinuxSignals() {
    install(SIGINT, on_break);
    install(SIGTERM, on_terminate);
    install(SIGHUP, on_terminate);
    std::signal(SIGPIPE, SIG_IGN);
}

LinuxSignals::~LinuxSignals() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
}

bool LinuxSignals::take_break() {
    if (g_break == 0) return false;
    g_break = 0;
    return true;
}

bool LinuxSignals::terminate_requested() { return g_terminate != 0; }

void LinuxSignals::raise_break() { g_break = 1; }

SystemClock::SystemClock() : start_(std::chrono::steady_clock::now()) {}

DateTime SystemClock::now() {
    struct timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm local{};
    localtime_r(&ts.tv_sec, &local);
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                    local.tm_min,         local.tm_sec,     static_cast<int>(ts.tv_nsec / 10'000'000)};
}

std::uint32_t SystemClock::ticks() {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    const double seconds = std::chrono::duration<double>(elapsed).count();
    return static_cast<std::uint32_t>(seconds * kTicksPerSecond);
}

void SystemClock::sleep_ms(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

ProcessEnvironment::ProcessEnvironment(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

std::optional<std::string> ProcessEnvironment::get(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::string ProcessEnvironment::command_tail() { return build_command_tail(arguments_); }

std::uint32_t ProcessEnvironment::random_seed() {
    const DateTime t = SystemClock().now();
    // DOS's time of day as two words: hours and minutes, seconds and hundredths.
    return static_cast<std::uint32_t>(((t.hour << 8) | t.minute) + ((t.second << 8) | t.hundredths)) & 0xFFFF;
}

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
