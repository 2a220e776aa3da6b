#include "platform/linux/print_command.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

extern char** environ;

namespace velmora::platform {

namespace {

// The most of the standard error held while the command runs.
constexpr std::size_t kHeldErrorBytes = 64 * 1024;
// How often the command's end is looked for while nothing else happens.
constexpr int kPollSliceMs = 50;

std::int64_t now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The child starts with the default signal actions, an empty mask and a
// process group of its own, whatever this program ignores or holds.
struct SpawnAttributes {
    posix_spawnattr_t attributes;
    SpawnAttributes() {
        posix_spawnattr_init(&attributes);
        sigset_t defaults, none;
        sigemptyset(&defaults);
        for (int s : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGWINCH})
            sigaddset(&defaults, s);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
};

// SIGPIPE held back for as long as it lives, so that a command that stops
// reading early ends the writing, not the program; one it raised is taken.
class PipeSignalHeld {
public:
    PipeSignalHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~PipeSignalHeld() {
        if (sigismember(&previous_, SIGPIPE) == 0) {
            const timespec now{0, 0};
            while (sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

private:
    sigset_t pipe_, previous_;
};

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Reads what the pipe holds now into the kept text; closes it at its end.
void take_errors(int& fd, std::string& held) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            held.append(buffer, static_cast<std::size_t>(n));
            if (held.size() > kHeldErrorBytes) held.erase(0, held.size() - kHeldErrorBytes);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || errno != EAGAIN) close_fd(fd);
        return;
    }
}

// The last lines of what the command wrote, with control bytes shown
// escaped so that the log cannot change a terminal it is shown in.
std::string last_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            continue;
        }
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\t') {
            if (c == '\r') continue;
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
            line += escaped;
        } else if (u == 0x7F) {
            line += "\\x7f";
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    while (!lines.empty() && lines.back().find_first_not_of(" \t") == std::string::npos) lines.pop_back();
    const std::size_t first = lines.size() > kKeptErrorLines ? lines.size() - kKeptErrorLines : 0;
    std::string out;
    for (std::size_t i = first; i < lines.size(); ++i) out += lines[i] + "\n";
    return out;
}

std::string ended_text(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        const int s = WTERMSIG(status);
        return "killed by signal " + std::to_string(s) + " (" + strsignal(s) + ")";
    }
    return "ended with status " + std::to_string(status);
}

std::string stall_text(int stall_ms) {
    const std::string span = stall_ms == 1000       ? std::string("a second")
                             : stall_ms % 1000 == 0 ? std::to_string(stall_ms / 1000) + " seconds"
                                                    : std::to_string(stall_ms) + " ms";
    return "neither read its input nor ended within " + span + "; stopped";
}

}  // namespace

CommandOutcome run_print_command(const std::string& command, std::span<const std::uint8_t> bytes, int stall_ms) {
    CommandOutcome outcome;
    if (command.empty()) {
        outcome.failure = "no command given";
        return outcome;
    }
    int input[2], errors[2];
    if (::pipe2(input, O_CLOEXEC) != 0) {
        outcome.failure = std::string("could not be run: ") + std::strerror(errno);
        return outcome;
    }
    if (::pipe2(errors, O_CLOEXEC) != 0) {
        outcome.failure = std::string("could not be run: ") + std::strerror(errno);
        ::close(input[0]);
        ::close(input[1]);
        return outcome;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
    const SpawnAttributes attributes;
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, "/bin/sh", &actions, &attributes.attributes, const_cast<char**>(argv),
                                    environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(errors[1]);
    int to_child = input[1], from_child = errors[0];
    if (spawned != 0) {
        close_fd(to_child);
        close_fd(from_child);
        outcome.failure = std::string("could not be run: ") + std::strerror(spawned);
        return outcome;
    }
    ::fcntl(to_child, F_SETFL, O_NONBLOCK);
    ::fcntl(from_child, F_SETFL, O_NONBLOCK);

    const PipeSignalHeld held;
    std::string error_text;
    std::size_t done = 0, taken = 0;  // written into the pipe; read from it
    if (bytes.empty()) close_fd(to_child);
    std::int64_t last_progress = now_ms();
    int status = 0;
    bool ended = false, stalled = false;
    while (!ended) {
        pollfd fds[2];
        nfds_t count = 0;
        if (to_child >= 0) fds[count++] = {to_child, POLLOUT, 0};
        if (from_child >= 0) fds[count++] = {from_child, POLLIN, 0};
        ::poll(fds, count, kPollSliceMs);
        if (to_child >= 0 && done < bytes.size()) {
            const ssize_t n = ::write(to_child, bytes.data() + done, bytes.size() - done);
            if (n > 0) done += static_cast<std::size_t>(n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR) close_fd(to_child);  // it stopped reading
        }
        // Reading shows as the pipe's unread bytes going down; the pipe is
        // closed (the command's end of input) once it has read them all.
        if (to_child >= 0) {
            int unread = 0;
            if (::ioctl(to_child, FIONREAD, &unread) != 0) unread = 0;
            const std::size_t read_so_far = done - static_cast<std::size_t>(unread);
            if (read_so_far > taken) {
                taken = read_so_far;
                last_progress = now_ms();
            }
            if (done == bytes.size() && unread == 0) close_fd(to_child);
        }
        if (from_child >= 0) take_errors(from_child, error_text);
        const pid_t w = ::waitpid(child, &status, WNOHANG);
        if (w == child || (w < 0 && errno != EINTR)) {
            ended = true;
        } else if (now_ms() - last_progress > stall_ms) {
            ::kill(-child, SIGKILL);
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            ended = stalled = true;
        }
    }
    close_fd(to_child);
    // What it wrote before it ended; a descendant may hold the pipe open.
    if (from_child >= 0) take_errors(from_child, error_text);
    close_fd(from_child);
    outcome.errors = last_lines(error_text);
    if (stalled) outcome.failure = stall_text(stall_ms);
    else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) outcome.ok = true;
    else outcome.failure = ended_text(status);
    return outcome;
}

}  // namespace velmora::platform
