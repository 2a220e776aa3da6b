/*
 * Gives typed access to a file control block's bytes by offset, with named shorthands for some
 * fields and for the two flag bytes. The struct holds nothing but a pointer, so a write is seen at
 * once through every other Fcb on the same block.
 */
#pragma once
#include <cstdint>

#include "engine/files/control_blocks.h"
#include "engine/frame/bytes.h"

namespace velmora::files {

// Reading and writing the file control block's fields in place.
struct Fcb {
    // Not owned; the block must stay in place while this is used.
    std::uint8_t* p;

    std::uint8_t u8(int at) const { return p[at]; }
    std::uint16_t u16(int at) const { return frame::get16(p + at); }
    std::uint32_t u32(int at) const { return frame::get32(p + at); }
    void set8(int at, std::uint8_t v) { p[at] = v; }
    void set16(int at, std::uint16_t v) { frame::put16(p + at, v); }
    void set32(int at, std::uint32_t v) { frame::put32(p + at, v); }

    std::uint8_t flags() const { return p[fcb::kPositionFlags]; }
    void set_flags(std::uint8_t bits) { p[fcb::kPositionFlags] |= bits; }
    // The complement is computed as int, hence the cast back to one byte; the other bits stay.
    void clear_flags(std::uint8_t bits) { p[fcb::kPositionFlags] &= static_cast<std::uint8_t>(~bits); }
    // True when at least one of the bits is set, so asking for 0x03 matches 0x01 alone.
    bool has(std::uint8_t bits) const { return (p[fcb::kPositionFlags] & bits) != 0; }
    std::uint8_t second() const { return p[fcb::kSecondFlags]; }
    void set_second(std::uint8_t bits) { p[fcb::kSecondFlags] |= bits; }
    void clear_second(std::uint8_t bits) { p[fcb::kSecondFlags] &= static_cast<std::uint8_t>(~bits); }

    std::uint32_t position() const { return u32(fcb::kSequencePosition); }
    void set_position(std::uint32_t v) { set32(fcb::kSequencePosition, v); }
    std::uint32_t record_count() const { return u32(fcb::kRecordCount); }
    std::uint32_t last_live() const { return u32(fcb::kLastLive); }
    std::uint32_t first_live() const { return u32(fcb::kFirstLive); }
    std::uint32_t current() const { return u32(fcb::kCurrentRecord); }
    std::uint16_t record_length() const { return u16(fcb::kRecordLength); }
};

}  // namespace velmora::files
