#include "platform/linux/terminal.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/linux/linux_system.h"

namespace velmora::platform {

namespace {

using Steady = std::chrono::steady_clock;
constexpr std::uint16_t kLocks = shift::kNumLock | shift::kCapsLock | shift::kScrollLock | shift::kInsert;

}  // namespace

bool TerminalKeyboard::fill(int timeout_ms) {
    pollfd p{session_.input_fd(), POLLIN, 0};
    const int ready = ::poll(&p, 1, timeout_ms);
    if (ready <= 0) return false;  // nothing, or a signal: the engine looks at its flags
    char buffer[512];
    const ssize_t n = ::read(session_.input_fd(), buffer, sizeof buffer);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        // The input is gone (the terminal hung up, or a pipe ended): the run ends as on SIGHUP.
        LinuxSignals::raise_terminate();
        return false;
    }
    if (n < 0) return false;
    bytes_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

std::optional<KeyEvent> TerminalKeyboard::next(int timeout_ms) {
    if (!early_taken_) {
        bytes_ = session_.take_early_input() + bytes_;
        early_taken_ = true;
    }
    const auto deadline = Steady::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        session_.poll_events();
        if (!bytes_.empty()) {
            const auto* data = reinterpret_cast<const std::uint8_t*>(bytes_.data());
            const unsigned held = session_.console_shift();
            Decoded d = decode_key({data, bytes_.size()}, false, session_.decoder(), held);
            if (d.kind == Decoded::Kind::NeedMore) {
                // Part of a sequence, or a lone Esc: wait for the rest, then decide.
                if (!fill(session_.esc_timeout_ms))
                    d = decode_key({data, bytes_.size()}, true, session_.decoder(), held);
                else
                    continue;
            }
            bytes_.erase(0, d.consumed == 0 ? 1 : d.consumed);
            switch (d.kind) {
                case Decoded::Kind::Key:
                    // While the window is too small to show the screen, keys are not taken.
                    if (session_.too_small()) break;
                    d.event.shift = static_cast<std::uint16_t>(d.event.shift | (shift_ & kLocks));
                    return d.event;
                case Decoded::Kind::Break: LinuxSignals::raise_break(); return std::nullopt;
                case Decoded::Kind::Refused: refused_ = true; break;
                default: break;
            }
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
        // Nothing by the deadline, or a signal: the engine's wait looks at its flags.
        if (!fill(left > 0 ? static_cast<int>(left) : 0)) return std::nullopt;
    }
}

std::optional<KeyEvent> TerminalKeyboard::read(int timeout_ms) {
    if (pending_) {
        auto k = pending_;
        pending_.reset();
        return k;
    }
    return next(timeout_ms);
}

std::optional<KeyEvent> TerminalKeyboard::peek() {
    if (!pending_) pending_ = next(0);
    return pending_;
}

bool TerminalKeyboard::take_refused() {
    const bool r = refused_;
    refused_ = false;
    return r;
}

}  // namespace velmora::platform
