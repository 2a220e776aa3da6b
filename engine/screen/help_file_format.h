#pragma once
#include <cstddef>
#include <cstdint>

namespace velmora::screen::help_format {

// A help file, little-endian: a 6-byte header (format mark, 32-bit position
// of the topic index), the topic records, then the index to the end of the
// file in 12-byte entries (8-character topic name, 32-bit record position).
inline constexpr std::uint16_t kWordRuns = 0x49DE;  // cells as character, colour pairs; 2-byte runs
inline constexpr std::uint16_t kByteRuns = 0x49E0;  // characters then colours; 1-byte runs; control bytes
inline constexpr std::size_t kHeaderSize = 6;
inline constexpr std::size_t kIndexEntrySize = 12;
inline constexpr std::size_t kTopicNameSize = 8;

// A topic record: the head, the cross-references, the cells block, the
// control block.
inline constexpr std::size_t kHeadSize = 11;
namespace head {
inline constexpr std::size_t kCellsLength = 0;     // 16-bit stored length of the cells block
inline constexpr std::size_t kControlLength = 2;   // 16-bit stored length of the control block
inline constexpr std::size_t kHeight = 6;
inline constexpr std::size_t kWidth = 7;
inline constexpr std::size_t kRow = 8;             // bit 7: fixed at this row and the next byte's column
inline constexpr std::size_t kColumn = 9;
inline constexpr std::size_t kLinkCount = 10;      // 1: one unplaced link; n >= 2: n - 1 placed links
}  // namespace head
inline constexpr std::uint8_t kFixedRow = 0x80;

// A placed cross-reference: row, column, width, highlight colour, colour
// flags, selection letter, topic name. An unplaced one lacks the first four.
inline constexpr std::size_t kPlacedLinkSize = 14;
inline constexpr std::size_t kUnplacedLinkSize = 10;
namespace link_flag {
inline constexpr std::uint8_t kStoredColour = 0x01;  // else derived from the screen's colour:
inline constexpr std::uint8_t kReverse = 0x02;
inline constexpr std::uint8_t kIntensity = 0x04;
inline constexpr std::uint8_t kBlink = 0x08;
}  // namespace link_flag

// Run markers: format 0x49DE, the byte 0xFF then a 2-byte unit and a count;
// format 0x49E0 (after the block's switch byte, 0 = no runs), the byte 0x00
// then a byte and a count.
inline constexpr std::uint8_t kWordRunMarker = 0xFF;
inline constexpr std::uint8_t kByteRunMarker = 0x00;

// Control bytes (format 0x49E0): a space shows the screen's character; with
// bits 0x60 equal to 0x20 the colour is the screen's own, changed by the
// reverse, intensity and blink bits.
namespace control {
inline constexpr std::uint8_t kSeeThrough = 0x20;
inline constexpr std::uint8_t kColourMask = 0x60;
inline constexpr std::uint8_t kReverse = 0x02;
inline constexpr std::uint8_t kIntensity = 0x04;
inline constexpr std::uint8_t kBlink = 0x08;
}  // namespace control

}  // namespace velmora::screen::help_format
