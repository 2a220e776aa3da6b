#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/key_input.h"

namespace velmora::platform {

// Modifier bits as terminals count them (the xterm modifier parameter minus 1).
namespace mod {
inline constexpr unsigned kShift = 1;
inline constexpr unsigned kAlt = 2;
inline constexpr unsigned kCtrl = 4;
}  // namespace mod

// The keys a terminal reports, before they become PC key words.
enum class TermKey : std::uint8_t {
    Character,  // a printable character (its code point alongside)
    Esc, Enter, Tab, Backspace, Space,
    Insert, Delete, Home, End, PageUp, PageDown, Up, Down, Left, Right, Centre,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    PadEnter, PadStar, PadMinus, PadPlus, PadSlash,
};

// What the decoder found at the start of the bytes.
struct Decoded {
    enum class Kind : std::uint8_t {
        NeedMore,  // a prefix of a longer sequence: wait for more bytes (consumed 0)
        Key,       // event holds the key word and the modifiers as shift-state bits
        Break,     // Ctrl-C
        Refused,   // a character that code page 437 lacks
        Ignored,   // a sequence without a key (a release, a report, an unknown key)
        KittyReply,     // the terminal answered the kitty keyboard query
        ModifyKeysReply,  // the terminal answered the modifyOtherKeys query
        DeviceReply,    // primary device attributes: the end of the start-up queries
    };
    Kind kind = Kind::NeedMore;
    std::size_t consumed = 0;
    KeyEvent event{};
};

struct DecoderSettings {
    std::uint8_t erase = 0x7F;   // the byte that is Backspace (termios VERASE); the other one is Ctrl-Backspace
    bool linux_console = false;  // the Linux console's function-key forms
};

// Decodes the key at the start of bytes. final: no more bytes are coming now
// (the Esc timeout has passed), so a lone Esc is the Esc key. held: the
// modifiers the console reports as held (the Linux console), merged into keys
// that carry none.
Decoded decode_key(std::span<const std::uint8_t> bytes, bool final, const DecoderSettings& settings,
                   unsigned held = 0);

// The PC key word and shift state of a terminal key with its modifiers (mod::
// bits), after the alternative chords are applied. Kind Refused for a character
// outside code page 437, Ignored for a key the PC keyboard does not have.
Decoded key_word(TermKey key, char32_t character, unsigned modifiers);

}  // namespace velmora::platform
