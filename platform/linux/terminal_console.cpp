/*
 * Holds back console text while the terminal session is active and writes it once the session has
 * stopped, so that it does not land in the drawn screen.
 */
#include "platform/linux/terminal.h"

#include <unistd.h>

namespace velmora::platform {

namespace {

void write_fd(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

void TerminalConsole::restore() {
    // Must come before the writes, which go to the restored screen. Held standard output precedes
    // held errors, whatever order they arrived in.
    session_.stop();
    if (!held_out_.empty()) write_fd(1, held_out_);
    if (!held_err_.empty()) write_fd(2, held_err_);
    held_out_.clear();
    held_err_.clear();
}

void TerminalConsole::write_stdout(std::string_view text) {
    if (session_.active()) held_out_ += text;
    else write_fd(1, text);
}

void TerminalConsole::write_stderr(std::string_view text) {
    if (session_.active()) held_err_ += text;
    else write_fd(2, text);
}

}  // namespace velmora::platform
