/*
 * Drives a terminal directly through file descriptors. The console switches to raw mode and the
 * alternate screen and back, the display repaints the whole grid on every present, and the
 * keyboard turns single bytes into key codes. Raw mode is what lets the keyboard see Enter and
 * Ctrl-C as plain bytes. A key that was peeked at stays in pending_ until read takes it.
 */
#include "platform/linux/terminal.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/linux/linux_system.h"

namespace velmora::platform {

namespace {

// Short writes continue from where they stopped; an error other than EINTR silently drops the
// rest.
void write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void write_all(int fd, std::string_view s) { write_all(fd, s.data(), s.size()); }

constexpr std::string_view kEnter = "\x1b[?1049h\x1b[?25l\x1b[2J";
constexpr std::string_view kLeave = "\x1b[0 q\x1b[0m\x1b[?25h\x1b[?1049l";

// CGA colour order to ANSI order: swap bits 0 and 2.
int ansi(int cga) { return ((cga & 1) << 2) | (cga & 2) | ((cga & 4) >> 2) | (cga & 8); }

}  // namespace

TerminalConsole::TerminalConsole(int input_fd, int output_fd)
    : in_(input_fd), out_(output_fd), is_tty_(::isatty(input_fd) == 1) {}

TerminalConsole::~TerminalConsole() { restore(); }

void TerminalConsole::enter_raw() {
    // Does nothing when already raw, so a second call cannot overwrite saved_ with the raw
    // settings that restore would then put back.
    if (raw_ || !is_tty_) return;
    if (tcgetattr(in_, &saved_) != 0) return;
    termios raw = saved_;
    // Without ICRNL, Enter arrives as 0x0D, the value fetch looks for; without ISIG below, Ctrl-C
    // arrives as byte 0x03 instead of raising SIGINT.
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON | BRKINT | INPCK | ISTRIP);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(in_, TCSAFLUSH, &raw);
    write_all(out_, kEnter);
    raw_ = true;
}

void TerminalConsole::restore() {
    if (!raw_) return;
    write_all(out_, kLeave);
    tcsetattr(in_, TCSAFLUSH, &saved_);
    raw_ = false;
}

void TerminalConsole::write_stdout(std::string_view text) { write_all(1, text); }
void TerminalConsole::write_stderr(std::string_view text) { write_all(2, text); }

TerminalDisplay::TerminalDisplay(int output_fd)
    : out_(output_fd), depth_(std::getenv("NO_COLOR") ? ColourDepth::Monochrome : ColourDepth::Sixteen) {}

void TerminalDisplay::present(const CellGrid& cells, int cursor_row, int cursor_column, CursorShape shape) {
    std::string out = "\x1b[?25l";
    // Matches no attribute byte, so the first cell sets its colours explicitly.
    int last_attr = -1;
    for (int r = 0; r < kRows; ++r) {
        out += "\x1b[" + std::to_string(r + 1) + ";1H";
        for (int c = 0; c < kColumns; ++c) {
            const Cell& cell = cells[r * kColumns + c];
            if (cell.attr != last_attr) {
                last_attr = cell.attr;
                const int fg = ansi(cell.attr & 0x0F);
                const int bg = ansi((cell.attr >> 4) & 0x07);
                // Attribute 0x1E has foreground 14, which becomes ANSI 11 and so 93, and
                // background 1, which becomes 4 and so 44. The leading 0 clears whatever the
                // previous run of cells had set.
                out += "\x1b[0;" + std::to_string(fg >= 8 ? 90 + fg - 8 : 30 + fg) + ";" + std::to_string(40 + bg) + "m";
            }
            const unsigned char ch = cell.ch;
            // Bytes outside printable ASCII become a space: a control byte would move the cursor
            // and shift the rest of the row.
            out += (ch >= 32 && ch < 127) ? static_cast<char>(ch) : ' ';
        }
    }
    out += "\x1b[" + std::to_string(cursor_row + 1) + ";" + std::to_string(cursor_column + 1) + "H";
    if (!shape.hidden) out += "\x1b[?25h";
    write_all(out_, out);
    shown_ = cells;
    valid_ = true;
}

void TerminalDisplay::tone(int, int) { write_all(out_, "\a"); }

void TerminalDisplay::set_blanked(bool blanked) {
    blanked_ = blanked;
    if (blanked) write_all(out_, "\x1b[0m\x1b[2J");
}

TerminalKeyboard::TerminalKeyboard(int input_fd) : in_(input_fd) {}

// An empty result covers a timeout, an interrupted poll, a failed read and end of input alike;
// callers cannot tell them apart.
std::optional<KeyEvent> TerminalKeyboard::fetch(int timeout_ms) {
    pollfd p{in_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return std::nullopt;
    unsigned char byte = 0;
    if (::read(in_, &byte, 1) != 1) return std::nullopt;
    switch (byte) {
        case 0x03: LinuxSignals::raise_break(); return std::nullopt;
        // The high byte is the PC scan code and the low byte the character: 0x1C0D is scan code
        // 0x1C with carriage return. Keys without a case of their own carry no scan code, so "a"
        // gives 0x0061.
        case 0x0D: return KeyEvent{0x1C0D, shift_};
        case 0x1B: return KeyEvent{0x011B, shift_};
        case 0x09: return KeyEvent{0x0F09, shift_};
        case 0x7F:
        case 0x08: return KeyEvent{0x0E08, shift_};
        default: return KeyEvent{byte, shift_};
    }
}

std::optional<KeyEvent> TerminalKeyboard::read(int timeout_ms) {
    if (pending_) {
        auto k = pending_;
        pending_.reset();
        return k;
    }
    return fetch(timeout_ms);
}

std::optional<KeyEvent> TerminalKeyboard::peek() {
    // A zero timeout keeps peek from waiting. Repeated peeks return the same key, and the next
    // read returns it at once, whatever its timeout.
    if (!pending_) pending_ = fetch(0);
    return pending_;
}

}  // namespace velmora::platform
