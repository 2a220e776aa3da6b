#pragma once
#include <cstdint>
#include <optional>

namespace velmora::platform {

// Shift-state bits, as the keyboard flag byte of a PC reports them.
namespace shift {
inline constexpr std::uint16_t kRightShift = 0x0001;
inline constexpr std::uint16_t kLeftShift = 0x0002;
inline constexpr std::uint16_t kCtrl = 0x0004;
inline constexpr std::uint16_t kAlt = 0x0008;
inline constexpr std::uint16_t kScrollLock = 0x0010;
inline constexpr std::uint16_t kNumLock = 0x0020;
inline constexpr std::uint16_t kCapsLock = 0x0040;
inline constexpr std::uint16_t kInsert = 0x0080;
}  // namespace shift

// One key press as the PC keyboard services deliver it: the key word
// (scan code in the high byte, character in the low byte) and the shift state
// at the time of the press.
struct KeyEvent {
    std::uint16_t word = 0;
    std::uint16_t shift = 0;
    std::uint8_t scan() const { return static_cast<std::uint8_t>(word >> 8); }
    std::uint8_t character() const { return static_cast<std::uint8_t>(word & 0xFF); }
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

class KeyInput {
public:
    virtual ~KeyInput() = default;
    // Wait up to timeout_ms (0: just look) for a key; the key is removed.
    virtual std::optional<KeyEvent> read(int timeout_ms) = 0;
    // The next key without removing it.
    virtual std::optional<KeyEvent> peek() = 0;
    // The current shift state (Num Lock, Caps Lock, Insert and the held modifiers).
    virtual std::uint16_t shift_state() = 0;
    virtual void set_shift_state(std::uint16_t state) = 0;
    // A key that the user cannot type on this keyboard (no such character) was refused.
    virtual bool take_refused() { return false; }
};

}  // namespace velmora::platform
