#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/frame/national_texts.h"

namespace velmora::frame {

// Format and deformat through a picture record (the kind-19 descriptor
// without its kind byte). `value` is the text the number-to-text rule
// produces (for dates and times the digits of the day count or time value).
// The result is exactly the picture's width; overflow shows asterisks, an
// invalid date or time the picture's template. Never fails.
std::string format_picture(const std::uint8_t* record, std::string_view value, const NationalTexts& texts);
// The plain text that the text-to-number rule reads: digits with an optional
// "-" and ".", a date's day count, a time's value. No picture (nullptr):
// the plain numeric clean-up. Unreadable text gives "0". A date's two-digit
// year is read in the window that this_year (today's) gives.
std::string deformat_picture(const std::uint8_t* record, std::string_view text, const NationalTexts& texts,
                             int this_year);

}  // namespace velmora::frame
