#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace velmora::frame {

// The kind-19 descriptor (kind byte and picture record) for a picture given
// in the picture notation: a pattern between P or p delimiters ("P##/##P",
// "p(###)-###-####p") or a string picture "@S<width>".
// Other picture types are added by the picture formatting module.
std::vector<std::uint8_t> picture_descriptor(std::string_view notation);

// Record layout constants.
namespace picture {
inline constexpr int kTokens = 24;  // first position token, in the record
inline constexpr std::uint8_t kTypeNumeric = 0;
inline constexpr std::uint8_t kTypeExponential = 1;
inline constexpr std::uint8_t kTypeDate = 2;
inline constexpr std::uint8_t kTypeTime = 3;
inline constexpr std::uint8_t kTypePattern = 4;
inline constexpr std::uint8_t kTypeString = 5;
inline constexpr std::uint8_t kAlways = 0x10;
inline constexpr std::uint8_t kBlankWhenZero = 0x08;
inline constexpr std::uint8_t kLast = 0x10;
inline constexpr std::uint8_t kZeroAsBlank = 0x20;
namespace code {
inline constexpr std::uint8_t kGrouping = 1;
inline constexpr std::uint8_t kLiteral = 2;
inline constexpr std::uint8_t kSign = 3;
inline constexpr std::uint8_t kExponentMarker = 4;
inline constexpr std::uint8_t kExponentDigit = 5;
inline constexpr std::uint8_t kPoint = 6;
inline constexpr std::uint8_t kDigit = 7;
inline constexpr std::uint8_t kSign2 = 8;
inline constexpr std::uint8_t kCurrency = 9;
inline constexpr std::uint8_t kBlank = 10;
}  // namespace code
}  // namespace picture

}  // namespace velmora::frame
