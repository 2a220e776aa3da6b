#pragma once
#include <cstddef>
#include <cstdint>

namespace velmora::frame {

// The picture record: a kind-19 descriptor without its kind byte.
//   byte 0       display width w
//   byte 1       type byte: bits 0-2 type, 0x08 blank when zero, 0x10 always set
//   bytes 2-23   type-specific (below)
//   byte 24 on   w position tokens of two bytes (character, code); none for
//                a string picture
namespace picture {

inline constexpr std::size_t kWidth = 0;
inline constexpr std::size_t kTypeByte = 1;
inline constexpr int kTokens = 24;  // first position token, in the record

inline constexpr std::uint8_t kTypeNumeric = 0;
inline constexpr std::uint8_t kTypeExponential = 1;
inline constexpr std::uint8_t kTypeDate = 2;
inline constexpr std::uint8_t kTypeTime = 3;
inline constexpr std::uint8_t kTypePattern = 4;
inline constexpr std::uint8_t kTypeString = 5;

// Type byte bits.
inline constexpr std::uint8_t kTypeMask = 0x07;
inline constexpr std::uint8_t kBlankWhenZero = 0x08;
inline constexpr std::uint8_t kAlways = 0x10;

// Token code byte: low four bits the position code, then these bits.
inline constexpr std::uint8_t kCodeMask = 0x0F;
inline constexpr std::uint8_t kLast = 0x10;         // last integer digit (numeric), last position (pattern, date)
inline constexpr std::uint8_t kZeroAsBlank = 0x20;  // a leading zero here shows as a blank

namespace code {
inline constexpr std::uint8_t kGrouping = 1;
inline constexpr std::uint8_t kLiteral = 2;
inline constexpr std::uint8_t kSign = 3;  // leading sign
inline constexpr std::uint8_t kExponentMarker = 4;
inline constexpr std::uint8_t kExponentDigit = 5;  // the exponent's sign position
inline constexpr std::uint8_t kPoint = 6;
inline constexpr std::uint8_t kDigit = 7;
inline constexpr std::uint8_t kSign2 = 8;  // trailing sign
inline constexpr std::uint8_t kCurrency = 9;
inline constexpr std::uint8_t kBlank = 10;
}  // namespace code

// Bytes shared by every type with tokens. The builder fills them for dates,
// times and patterns too (byte 3 excepted for patterns, where it is the
// lowercase flag), so an editor finds the digit range in one place.
inline constexpr std::size_t kLastIntegerPosition = 2;  // last integer digit; last digit position for non-numbers
inline constexpr std::size_t kFirstDigitPosition = 3;
inline constexpr std::size_t kLastPosition = 4;  // w - 1
inline constexpr std::size_t kDigitPositions = 5;

// Numeric (and exponential) pictures.
namespace numeric {
inline constexpr std::size_t kIntegerDigits = 6;
inline constexpr std::size_t kPlaces = 7;
inline constexpr std::size_t kPointPosition = 8;  // w when the picture has no point
inline constexpr std::size_t kPointChar = 9;
inline constexpr std::size_t kLeadingSign = 10;
inline constexpr std::size_t kExponentMarkerPosition = 10;  // exponential pictures
inline constexpr std::size_t kLeadingSignPosition = 11;
inline constexpr std::size_t kTrailingSign = 12;
inline constexpr std::size_t kTrailingSignPosition = 13;
inline constexpr std::size_t kFill = 14;
inline constexpr std::size_t kCurrency = 15;
inline constexpr std::size_t kCurrencyMax = 7;
inline constexpr std::size_t kFlags = 22;
inline constexpr std::size_t kPinned = 23;  // bit 0: sign and currency keep their fixed positions

inline constexpr std::uint8_t kCurrencyLengthMask = 0x07;
inline constexpr std::uint8_t kFloat = 0x08;
inline constexpr std::uint8_t kHasCurrency = 0x10;
inline constexpr std::uint8_t kHasLeadingSign = 0x20;
inline constexpr std::uint8_t kHasTrailingSign = 0x40;
inline constexpr std::uint8_t kFillLeading = 0x80;
}  // namespace numeric

namespace date {
inline constexpr std::size_t kStyle = 6;  // 1 to 12
inline constexpr std::size_t kSeparator = 7;
}  // namespace date

namespace time {
inline constexpr std::size_t kStyle = 6;  // 1 to 4
}

namespace pattern {
inline constexpr std::size_t kLowercase = 3;  // 1 when written between "p" delimiters
}

}  // namespace picture

// A read-only view of a picture record.
class PictureRecord {
public:
    explicit PictureRecord(const std::uint8_t* record) : r_(record) {}

    const std::uint8_t* data() const { return r_; }
    int width() const { return r_[picture::kWidth]; }
    int type() const { return r_[picture::kTypeByte] & picture::kTypeMask; }
    bool blank_when_zero() const { return (r_[picture::kTypeByte] & picture::kBlankWhenZero) != 0; }
    bool has_tokens() const { return type() != picture::kTypeString; }
    std::uint8_t byte(std::size_t i) const { return r_[i]; }
    // Position tokens, 0 <= position < width(); only when has_tokens().
    char token_char(int position) const { return static_cast<char>(r_[picture::kTokens + 2 * position]); }
    std::uint8_t token_byte(int position) const { return r_[picture::kTokens + 2 * position + 1]; }
    int code(int position) const { return token_byte(position) & picture::kCodeMask; }
    bool zero_as_blank(int position) const { return (token_byte(position) & picture::kZeroAsBlank) != 0; }
    // Bytes the record occupies (without the kind byte).
    std::size_t size() const { return has_tokens() ? picture::kTokens + 2u * width() : picture::kTokens; }

private:
    const std::uint8_t* r_;
};

}  // namespace velmora::frame
