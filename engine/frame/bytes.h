#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace velmora::frame {

// Little-endian fields in byte arrays, and the 3-byte data offset of the
// descriptor tables (bits 16-23, then bits 0-15 as a little-endian word).
inline std::uint16_t get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(std::uint8_t* p, std::uint32_t v) {
    // One store where the machine is little-endian: a byte loop can become
    // a shuffle of bytes where two of these stores meet.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, sizeof v);
    } else {
        for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

inline constexpr std::uint32_t kNoDataOffset = 0xFFFFFF;

inline std::uint32_t get_offset24(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 16) | get16(p + 1);
}
inline void put_offset24(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 16);
    put16(p + 1, static_cast<std::uint16_t>(v));
}

// Appending little-endian values to a growing byte array.
struct ByteWriter {
    explicit ByteWriter(std::vector<std::uint8_t>& o) : out(o) {}
    std::vector<std::uint8_t>& out;
    void u8(std::uint8_t v) { out.push_back(v); }
    void u16(std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void offset24(std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        u16(static_cast<std::uint16_t>(v));
    }
    // Text cut or padded to width with the fill byte.
    void text(std::string_view s, std::size_t width, std::uint8_t fill = ' ') {
        for (std::size_t i = 0; i < width; ++i) out.push_back(i < s.size() ? static_cast<std::uint8_t>(s[i]) : fill);
    }
    void zeros(std::size_t n) { out.insert(out.end(), n, 0); }
};

}  // namespace velmora::frame
