/*
 * Defines the 16-bit codes that key words are translated into, and the small functions that build
 * them. A code joins a group in the high byte with a value in the low byte, so one integer
 * comparison can test a key or a whole range of keys. Plain characters have group 0 and stand for
 * themselves, while editing and movement keys have fixed numbers in group 1. Ctrl, Alt and
 * function-key codes are composed from a character or a key number.
 */
#pragma once
#include <cstdint>

namespace velmora::screen {

// The engine's 16-bit key codes: a group in the high byte, a value in the low
// byte. Code 0 means no key.
using KeyCode = std::uint16_t;

namespace group {
inline constexpr std::uint8_t kCharacter = 0x00;
inline constexpr std::uint8_t kEditing = 0x01;
inline constexpr std::uint8_t kCtrl = 0x02;
inline constexpr std::uint8_t kAlt = 0x04;
// The order of the function-key groups matters to ranges: one from f(1), 0x801, to shift_f(10),
// 0xE0A, also takes in the Ctrl and Alt function keys.
inline constexpr std::uint8_t kFunction = 0x08;
inline constexpr std::uint8_t kCtrlFunction = 0x0A;
inline constexpr std::uint8_t kAltFunction = 0x0C;
inline constexpr std::uint8_t kShiftFunction = 0x0E;
}  // namespace group

namespace key {
inline constexpr KeyCode kNone = 0x000;
inline constexpr KeyCode kEsc = 0x100;
inline constexpr KeyCode kEnter = 0x101;
inline constexpr KeyCode kBackspace = 0x102;
inline constexpr KeyCode kTab = 0x103;
inline constexpr KeyCode kPadStar = 0x104;
inline constexpr KeyCode kHome = 0x105;
inline constexpr KeyCode kUp = 0x106;
inline constexpr KeyCode kPgUp = 0x107;
inline constexpr KeyCode kPadMinus = 0x108;
inline constexpr KeyCode kLeft = 0x109;
inline constexpr KeyCode kRight = 0x10A;
inline constexpr KeyCode kPadPlus = 0x10B;
inline constexpr KeyCode kEnd = 0x10C;
inline constexpr KeyCode kDown = 0x10D;
inline constexpr KeyCode kPgDn = 0x10E;
inline constexpr KeyCode kIns = 0x10F;
inline constexpr KeyCode kDel = 0x110;
inline constexpr KeyCode kShiftEsc = 0x111;
inline constexpr KeyCode kShiftEnter = 0x112;
inline constexpr KeyCode kShiftBackspace = 0x113;
inline constexpr KeyCode kShiftTab = 0x114;
inline constexpr KeyCode kShiftPadMinus = 0x115;
inline constexpr KeyCode kShiftPadPlus = 0x116;
inline constexpr KeyCode kCtrlEsc = 0x117;
inline constexpr KeyCode kCtrlEnter = 0x118;
inline constexpr KeyCode kCtrlBackspace = 0x119;
inline constexpr KeyCode kCtrlPrtSc = 0x11A;
inline constexpr KeyCode kCtrlHome = 0x11B;
inline constexpr KeyCode kCtrlPgUp = 0x11C;
inline constexpr KeyCode kCtrlLeft = 0x11D;
inline constexpr KeyCode kCtrlRight = 0x11E;
inline constexpr KeyCode kCtrlEnd = 0x11F;
inline constexpr KeyCode kCtrlPgDn = 0x120;
inline constexpr KeyCode kShiftSpace = 0x121;
inline constexpr KeyCode kCtrlSpace = 0x122;

// The cast to an unsigned byte keeps a character above 0x7F from sign-extending into the group.
// The translation table passes capital letters, so Ctrl-A is 0x241 and not 0x261.
inline constexpr KeyCode ctrl(char c) { return static_cast<KeyCode>(0x200 | static_cast<std::uint8_t>(c)); }
inline constexpr KeyCode alt(char c) { return static_cast<KeyCode>(0x400 | static_cast<std::uint8_t>(c)); }
// The number is or-ed in unmasked, so it must fit the low byte; f(5) is 0x805.
inline constexpr KeyCode f(int n) { return static_cast<KeyCode>(0x800 | n); }
inline constexpr KeyCode shift_f(int n) { return static_cast<KeyCode>(0xE00 | n); }
inline constexpr KeyCode ctrl_f(int n) { return static_cast<KeyCode>(0xA00 | n); }
inline constexpr KeyCode alt_f(int n) { return static_cast<KeyCode>(0xC00 | n); }

inline constexpr KeyCode kF1 = f(1);
inline constexpr KeyCode kShiftF1 = shift_f(1);
}  // namespace key

}  // namespace velmora::screen
