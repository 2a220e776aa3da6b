#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora::platform {

// Code page 437 as glyphs: every byte shows as one character (0x00 and 0xFF
// as a space, 0x01-0x1F and 0x7F as their pictures).
char32_t cp437_to_unicode(std::uint8_t byte);
// The UTF-8 bytes of a CP437 byte's glyph.
std::string_view cp437_to_utf8(std::uint8_t byte);
// The same of the character itself, which differs for 0xFF: a no-break
// space, not a plain one.
std::string_view cp437_character_utf8(std::uint8_t byte);
// The CP437 byte for a typed character; nothing when code page 437 lacks it.
// Only printable characters are accepted (control characters are keys).
std::optional<std::uint8_t> unicode_to_cp437(char32_t c);
// A printout in UTF-8: the bytes below 0x80 stay as they are (the control
// bytes among them carry the layout), 0x80-0xFF become their letters.
std::string cp437_printout_to_utf8(std::span<const std::uint8_t> bytes);

}  // namespace velmora::platform
