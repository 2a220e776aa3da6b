#pragma once
#include <cstdint>

#include "engine/frame/bytes.h"
#include "engine/frame/descriptor_table.h"

namespace velmora::screen {

// The elements of a screen structure: a header (kind 49) and the descriptors
// that follow it in the module's table, each with the byte layout below.
namespace element {

// Kind bytes.
inline constexpr std::uint8_t kRepeatGroup = 9;
inline constexpr std::uint8_t kMenuItem = 10;
inline constexpr std::uint8_t kText = 11;  // constant text with flag kHasText, else a plain screen field
inline constexpr std::uint8_t kPicturedField = 12;
inline constexpr std::uint8_t kHeader = 49;
inline constexpr std::uint8_t kEntryField = 50;
inline constexpr std::uint8_t kMenuField = 51;
inline constexpr std::uint8_t kPauseField = 52;
inline constexpr std::uint8_t kPointField = 53;
inline constexpr std::uint8_t kPaintArea = 54;
inline constexpr std::uint8_t kMultiRowField = 55;
inline constexpr std::uint8_t kPicturedFieldLong = 56;

inline bool is_input_field(std::uint8_t k) { return k >= kEntryField && k <= kMultiRowField && k != kPaintArea; }

// Flags word (bytes 1-2).
namespace flag {
inline constexpr std::uint16_t kColourFromScreen = 0x0001;
inline constexpr std::uint16_t kBlink = 0x0002;
inline constexpr std::uint16_t kReverse = 0x0004;
inline constexpr std::uint16_t kIntense = 0x0008;
inline constexpr std::uint16_t kKeepCharacters = 0x0010;
inline constexpr std::uint16_t kHasText = 0x0020;
inline constexpr std::uint16_t kSelectedReverse = 0x0040;
inline constexpr std::uint16_t kRunLength = 0x0080;
// Header only.
inline constexpr std::uint16_t kCopyScreen = 0x8000;
// Entry fields.
inline constexpr std::uint16_t kRequired = 0x0100;
inline constexpr std::uint16_t kUpperTyped = 0x0200;
inline constexpr std::uint16_t kUpperOnCompletion = 0x0400;
inline constexpr std::uint16_t kNumLock = 0x0800;
inline constexpr std::uint16_t kAutoAdvance = 0x1000;
inline constexpr std::uint16_t kOverwrite = 0x2000;
inline constexpr std::uint16_t kInsert = 0x4000;
// Menu and point fields.
inline constexpr std::uint16_t kWrap = 0x0100;
inline constexpr std::uint16_t kChooseOnLetter = 0x1000;
}  // namespace flag

// Common prefix.
inline constexpr int kKind = 0;
inline constexpr int kFlags = 1;
inline constexpr int kColour = 3;
inline constexpr int kComputedColour = 4;
inline constexpr int kRow = 5;
inline constexpr int kColumn = 6;
inline constexpr int kGroup = 7;

// Header.
namespace header {
inline constexpr int kHeight = 5;
inline constexpr int kWidth = 6;
inline constexpr int kRowVariable = 7;
inline constexpr int kColumnVariable = 9;
inline constexpr int kHelpTopic = 11;
inline constexpr int kBorder = 13;
inline constexpr int kCount = 14;
inline constexpr int kSize = 16;
}  // namespace header

// Paint area.
inline constexpr int kAreaHeight = 9;
inline constexpr int kAreaWidth = 10;
// Text and plain screen field.
inline constexpr int kTextLength = 9;
inline constexpr int kTextData = 10;
// Screen field with picture (kind 12; kind 56 at 13).
inline constexpr int kFieldPicture = 9;
inline constexpr int kFieldPictureLong = 13;

// Repeat group.
namespace group {
inline constexpr int kRows = 7;
inline constexpr int kColumns = 8;
inline constexpr int kRowStep = 9;
inline constexpr int kColumnStep = 10;
inline constexpr int kIndex = 11;
inline constexpr int kFirstField = 13;
inline constexpr int kLastField = 15;
inline constexpr int kMembers = 17;
inline constexpr int kSize = 19;
}  // namespace group

// Input-field prefix.
namespace input {
inline constexpr int kSelectedColour = 9;
inline constexpr int kComputedSelected = 10;
inline constexpr int kHelpTopic = 11;
inline constexpr int kPicture = 13;
inline constexpr int kBackTarget = 15;
inline constexpr int kUseVariable = 17;
inline constexpr int kExtra = 19;  // kinds 51, 53, 55
inline constexpr int kSize = 19;
}  // namespace input

// Menu item: the input prefix, then the text's length and data offset.
inline constexpr int kItemLength = 19;
inline constexpr int kItemData = 20;
// Menu field: the number of items that follow.
inline constexpr int kMenuItemCount = 19;
// Point field: the bar's height and width.
inline constexpr int kBarHeight = 19;
inline constexpr int kBarWidth = 20;

}  // namespace element

// Reading an element's fields.
inline std::uint16_t flags_of(const std::uint8_t* e) { return frame::get16(e + element::kFlags); }
inline bool has_flag(const std::uint8_t* e, std::uint16_t f) { return (flags_of(e) & f) != 0; }
inline frame::SymbolId id_at(const std::uint8_t* e, int at) { return static_cast<frame::SymbolId>(frame::get16(e + at)); }

}  // namespace velmora::screen
