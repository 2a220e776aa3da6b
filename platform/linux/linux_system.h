#pragma once
#include <termios.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/environment.h"

namespace velmora::platform {

// SIGINT sets the break flag; SIGTERM and SIGHUP ask the run to end, and so
// does every other signal whose default action would end the process
// (SIGUSR1, SIGALRM, SIGXFSZ, the real-time signals, ...) unless it was
// ignored when the program started; SIGPIPE is ignored. The
// handlers only set flags (the one place where the process keeps global
// state: a signal handler has nowhere else to put it).
class LinuxSignals final : public Signals {
public:
    LinuxSignals();
    ~LinuxSignals() override;
    bool take_break() override;
    bool terminate_requested() override;
    // The break as the raw console delivers it (byte 3 read from the terminal).
    static void raise_break();
    // The end of the run as a hang-up gives it (the terminal's input is gone).
    static void raise_terminate();
    // The terminal changed size (SIGWINCH) or the process continued after a
    // stop (SIGCONT): everything must be drawn again. Clears what it reports.
    static bool take_resize();
    // The process continued after a stop: the terminal modes must be set again.
    static bool take_continued();
};

// A write past the file size limit (ulimit -f) fails with EFBIG, told as
// an error, instead of ending the process (for the data tool).
void ignore_file_size_signal();

// Whether standard input and output are both terminals.
bool standard_streams_are_terminals();

// The terminal state that a crash signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT, SIGQUIT, SIGSYS, SIGTRAP) or a stop (SIGTSTP) puts back before the default action:
// the restore sequence is written and the saved termios set, from
// signal-safe code. Armed while the terminal is in raw mode. A SIGBUS inside
// a mapped file window whose file was cut under it is no crash: the mapping
// guard mends it (platform/linux/mapping_guard.h).
void arm_terminal_restore(int input_fd, int output_fd, const termios* saved, std::string_view sequence);
void disarm_terminal_restore();

class SystemClock final : public Clock {
public:
    SystemClock();
    DateTime now() override;
    std::uint32_t ticks() override;
    std::int64_t milliseconds() override;
    void sleep_ms(int milliseconds) override;

private:
    std::chrono::steady_clock::time_point start_;
    // The local time of the last second asked for: a file change stamps
    // every record, and the conversion is the dear part.
    std::int64_t known_second_ = -1;
    DateTime known_local_;
};

class ProcessEnvironment final : public Environment {
public:
    explicit ProcessEnvironment(std::vector<std::string> arguments);
    std::optional<std::string> get(const std::string& name) override;
    std::string command_tail() override;
    std::uint32_t random_seed() override;
    // The kernel's name for the machine and its release numbers.
    SystemInformation system_information() override;
    // The directory of /proc/self/exe; the data directory the build was configured with.
    std::string program_directory() override;
    std::string data_directory() override;

private:
    std::vector<std::string> arguments_;
};

// Builds the DOS command tail from the program's arguments: joined by single
// spaces, an argument holding a space or a comma wrapped in double quotes,
// cut to 127 characters.
std::string build_command_tail(const std::vector<std::string>& arguments);

}  // namespace velmora::platform
