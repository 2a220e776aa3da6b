/*
 * Defines the tags that tell what a descriptor declares and so how the bytes after the tag are
 * laid out. The table builder writes the tag first, and a walk over members asks entry_size how
 * far to step. A tag's value, the layout written for it and the size reported for it must
 * therefore change together.
 */
#pragma once
#include <cstdint>

namespace velmora::frame {

// Declaration kinds: byte 0 of every descriptor.
namespace kind {
inline constexpr std::uint8_t kProgramHeader = 0;
inline constexpr std::uint8_t kModule = 1;
inline constexpr std::uint8_t kProgramWord = 2;
inline constexpr std::uint8_t kModuleHeader = 4;
inline constexpr std::uint8_t kProcedure = 7;
inline constexpr std::uint8_t kScreenTextField = 10;
inline constexpr std::uint8_t kScreenTextFieldShort = 11;
inline constexpr std::uint8_t kScreenPicturedField = 12;
// The builder stores the value of a byte, short, long, real or string constant inside the
// descriptor, right after the kind; a string has a length byte before its text.
inline constexpr std::uint8_t kByteConstant = 13;
inline constexpr std::uint8_t kShortConstant = 14;
inline constexpr std::uint8_t kLongConstant = 15;
inline constexpr std::uint8_t kRealConstant = 16;
inline constexpr std::uint8_t kRealConstant2 = 17;
inline constexpr std::uint8_t kStringConstant = 18;
inline constexpr std::uint8_t kPicture = 19;
inline constexpr std::uint8_t kReferenceParameter = 20;
inline constexpr std::uint8_t kGroup = 21;
// Variables carry a 24-bit offset into the data area instead of a value; decimal, string and
// pictured ones append digits and places, a length, or a picture id.
inline constexpr std::uint8_t kByteVariable = 22;
inline constexpr std::uint8_t kShortVariable = 23;
inline constexpr std::uint8_t kLongVariable = 24;
inline constexpr std::uint8_t kRealVariable = 25;
inline constexpr std::uint8_t kDecimalVariable = 26;
inline constexpr std::uint8_t kStringVariable = 27;
inline constexpr std::uint8_t kPicturedVariable = 28;
inline constexpr std::uint8_t kFile = 37;
inline constexpr std::uint8_t kKey = 39;
inline constexpr std::uint8_t kIndex = 40;
inline constexpr std::uint8_t kMemoryTableAlt = 41;
inline constexpr std::uint8_t kScreen = 42;
inline constexpr std::uint8_t kMemoryTable = 43;
inline constexpr std::uint8_t kReport = 44;
inline constexpr std::uint8_t kReportItem = 45;
inline constexpr std::uint8_t kByteReportItem = 46;
inline constexpr std::uint8_t kStringReportItem = 47;
inline constexpr std::uint8_t kPicturedReportItem = 48;
inline constexpr std::uint8_t kScreenHeader = 49;
inline constexpr std::uint8_t kScreenPicturedFieldLong = 56;
}  // namespace kind

// Size in bytes of the descriptor at p (0 ends a walk).
std::uint32_t entry_size(const std::uint8_t* p);

}  // namespace velmora::frame
