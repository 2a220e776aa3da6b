#pragma once
// Eight bytes of text looked at as one word, for the scans of export.
#include <cstdint>
#include <cstring>

namespace velmora::app::tool {

inline constexpr std::uint64_t kEachByte = 0x0101010101010101ull;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

inline std::uint64_t word_at(const void* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Whether a byte of w is below b (b at most 0x80).
inline bool has_byte_below(std::uint64_t w, std::uint8_t b) { return ((w - kEachByte * b) & ~w & kHighBits) != 0; }
// Whether a byte of w is b.
inline bool has_byte(std::uint64_t w, std::uint8_t b) { return has_byte_below(w ^ (kEachByte * b), 1); }
// Whether every byte of w is blank to tilde (0x20 to 0x7E).
inline bool all_printable_ascii(std::uint64_t w) {
    return !has_byte_below(w, 0x20) && (((w + kEachByte) | w) & kHighBits) == 0;
}

}  // namespace velmora::app::tool
