#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace velmora::platform {

// Code page 437 as glyphs: every byte shows as one character (0x00 and 0xFF
// as a space, 0x01-0x1F and 0x7F as their pictures).
char32_t cp437_to_unicode(std::uint8_t byte);
// The UTF-8 bytes of a CP437 byte's glyph.
std::string_view cp437_to_utf8(std::uint8_t byte);
// The CP437 byte for a typed character; nothing when code page 437 lacks it.
// Only printable characters are accepted (control characters are keys).
std::optional<std::uint8_t> unicode_to_cp437(char32_t c);

}  // namespace velmora::platform
