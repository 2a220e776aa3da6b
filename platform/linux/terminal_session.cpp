/*
 * Switches the terminal into raw mode with its screen and keyboard modes, and gives it back
 * afterwards. The constructor only looks at the environment and the descriptors; start saves the
 * line settings, enters the alternate screen, queries the terminal and turns on the modes that
 * fit. The answers kept in features_ shape both the sequences sent and the leave string that stop
 * writes. While active, poll_events repeats the entry after a continue and calls for redraws.
 */
#include "platform/linux/terminal_session.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/linux/linux_system.h"

namespace velmora::platform {

namespace {

std::string_view env(const char* name) {
    const char* v = std::getenv(name);
    return v == nullptr ? std::string_view{} : std::string_view{v};
}

constexpr int kQueryTimeoutMs = 300;

}  // namespace

TerminalSession::TerminalSession(int input_fd, int output_fd)
    : in_(input_fd), out_(output_fd), is_tty_(::isatty(input_fd) == 1 && ::isatty(output_fd) == 1) {
    features_ = features_from_environment(env("TERM"), !env("TMUX").empty());
    decoder_.linux_console = features_.linux_console;
    colours.depth = colour_depth_from(env("TERM"), env("COLORTERM"), !env("NO_COLOR").empty(), env("VELMORA_COLOURS"));
    const std::string_view bright = env("VELMORA_BRIGHT_BACKGROUNDS");
    colours.bright_backgrounds = !bright.empty() && bright != "0";
    if (const std::string_view delay = env("ESCDELAY"); !delay.empty()) {
        const int ms = std::atoi(std::string(delay).c_str());
        // Text that is no number gives 0, and anything outside 1 to 2000 keeps the default of 50
        // ms.
        if (ms > 0 && ms <= 2000) esc_timeout_ms = ms;
    }
}

TerminalSession::~TerminalSession() { stop(); }

void TerminalSession::write(std::string_view bytes) const {
    const char* data = bytes.data();
    std::size_t size = bytes.size();
    while (size > 0) {
        const ssize_t n = ::write(out_, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void TerminalSession::set_raw() {
    // Built from the saved settings rather than the current ones, so a repeat after a continue
    // gives the same result. With ISIG and IXON off, Ctrl-C and Ctrl-S arrive as bytes; with ICRNL
    // off, Enter stays CR.
    termios raw = saved_;
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | BRKINT | INPCK | ISTRIP);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(in_, TCSAFLUSH, &raw);
}

void TerminalSession::query_features() {
    write(kStartQueries);
    std::string replies;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kQueryTimeoutMs);
    TerminalFeatures probe = features_;
    for (;;) {
        // One deadline covers the whole exchange: if bytes arrive after 100 ms, the next poll
        // waits at most 200.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{in_, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[256];
        const ssize_t n = ::read(in_, buffer, sizeof buffer);
        if (n <= 0) break;
        replies.append(buffer, static_cast<std::size_t>(n));
        // The device attributes answer comes last.
        if (replies.find("c") != std::string::npos) {
            // A typed c also passes the search, so the replies are parsed in full, into a copy
            // because later rounds parse them again from the beginning.
            TerminalFeatures check = probe;
            take_replies({reinterpret_cast<const std::uint8_t*>(replies.data()), replies.size()}, check);
            if (check.device_answered) break;
        }
    }
    early_input_ = take_replies({reinterpret_cast<const std::uint8_t*>(replies.data()), replies.size()}, features_);
}

void TerminalSession::start() {
    if (active_ || !is_tty_) return;
    if (tcgetattr(in_, &saved_) != 0) return;
    decoder_.erase = saved_.c_cc[VERASE] == 0x08 ? 0x08 : 0x7F;
    set_raw();
    write(enter_sequence(features_));
    if (!features_.linux_console) query_features();
    write(keyboard_sequence(features_));
    // Built after the queries, since the answers decide which keyboard modes must be undone.
    leave_ = leave_sequence(features_);
    arm_terminal_restore(in_, out_, &saved_, leave_);
    read_size();
    active_ = true;
}

void TerminalSession::stop() {
    if (!active_) return;
    active_ = false;
    disarm_terminal_restore();
    write(leave_);
    // TCSAFLUSH lets the leave sequence go out first, then drops unread input so that the shell
    // does not get it.
    tcsetattr(in_, TCSAFLUSH, &saved_);
}

void TerminalSession::read_size() {
    winsize size{};
    // A failed call or a zero size keeps the last values, at first 25 by 80.
    if (ioctl(out_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        rows_ = size.ws_row;
        columns_ = size.ws_col;
    }
}

void TerminalSession::poll_events() {
    if (!active_) return;
    bool redraw = false;
    if (LinuxSignals::take_continued()) {
        set_raw();
        write(enter_sequence(features_));
        write(keyboard_sequence(features_));
        redraw = true;
    }
    if (LinuxSignals::take_resize()) redraw = true;
    if (!redraw) return;
    // Read before the callback, so that on_redraw sees the new size.
    read_size();
    if (on_redraw) on_redraw();
}

std::string TerminalSession::take_early_input() {
    std::string s;
    s.swap(early_input_);
    return s;
}

unsigned TerminalSession::console_shift() const {
    if (!features_.linux_console || !active_) return 0;
    // The same byte carries the subcode in and the state out; a state of 0x05 gives Shift and
    // Ctrl.
    char state = 6;  // TIOCLINUX subcode 6: the shift state
    if (ioctl(in_, TIOCLINUX, &state) != 0) return 0;
    unsigned m = 0;
    if (state & 0x01) m |= mod::kShift;
    if (state & 0x04) m |= mod::kCtrl;
    if (state & 0x08) m |= mod::kAlt;
    return m;
}

}  // namespace velmora::platform
