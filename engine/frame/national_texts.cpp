#include "engine/frame/national_texts.h"

#include <cstring>

namespace velmora::frame {

namespace {

constexpr const char* kAbbreviations[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr const char* kNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "Novenber", "December"};
// Positions inside the rest of the block.
constexpr std::size_t kAm = NationalTexts::kRest + 0;
constexpr std::size_t kPm = NationalTexts::kRest + 3;

}  // namespace

NationalTexts::NationalTexts() {
    for (int c = 0; c < 256; ++c) bytes[kCollating + c] = static_cast<std::uint8_t>(c);
    for (int i = 0; i < 26; ++i) {
        bytes[kUpper + i] = static_cast<std::uint8_t>('A' + i);
        bytes[kLower + i] = static_cast<std::uint8_t>('a' + i);
    }
    for (int m = 0; m < 12; ++m) {
        std::memcpy(&bytes[kMonthAbbreviations + 4 * m], kAbbreviations[m], 3);
        std::memcpy(&bytes[kMonthNames + 13 * m], kNames[m], std::strlen(kNames[m]));
    }
    std::memcpy(&bytes[kAnswerLetters], "ARIF", 4);
    std::memcpy(&bytes[kAm], "AM", 2);
    std::memcpy(&bytes[kPm], "PM", 2);
}

bool NationalTexts::collating_is_identity() const {
    for (int c = 0; c < 256; ++c)
        if (bytes[kCollating + c] != c) return false;
    return true;
}

std::string_view NationalTexts::text_at(std::size_t position, std::size_t width) const {
    const char* p = reinterpret_cast<const char*>(bytes.data() + position);
    std::size_t n = 0;
    while (n < width && position + n < kSize && p[n] != 0) ++n;
    return {p, n};
}

std::string_view NationalTexts::month_abbreviation(int month) const {
    if (month < 1 || month > 12) return "   ";
    return text_at(kMonthAbbreviations + 4 * (month - 1), 3);
}

std::string_view NationalTexts::month_name(int month) const {
    if (month < 1 || month > 12) return "   ";
    return text_at(kMonthNames + 13 * (month - 1), 13);
}

std::string_view NationalTexts::am() const { return text_at(kAm, 2); }
std::string_view NationalTexts::pm() const { return text_at(kPm, 2); }

}  // namespace velmora::frame
