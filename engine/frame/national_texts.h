#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace velmora::frame {

// The national text block: 1359 bytes of texts and tables, built in and
// replaceable whole from the options file. Positions are fixed.
class NationalTexts {
public:
    static constexpr std::size_t kSize = 1359;
    static constexpr std::size_t kCollating = 0;     // 256 weights
    static constexpr std::size_t kUpper = 256;       // 51: upper case of 'a'..'z' and what follows
    static constexpr std::size_t kLower = 307;       // 51
    static constexpr std::size_t kMonthAbbreviations = 358;  // 12 x 4, zero-terminated
    static constexpr std::size_t kMonthNames = 406;  // 12 x 13, zero-padded
    static constexpr std::size_t kCriticalTexts = 562;  // 395
    static constexpr std::size_t kAnswerLetters = 957;  // 4: "ARIF"
    static constexpr std::size_t kRest = 961;        // help texts, "AM", "PM", padding

    NationalTexts();  // the built-in block

    std::array<std::uint8_t, kSize> bytes{};
    bool loaded = false;  // replaced from the options file

    std::uint8_t collate(std::uint8_t c) const { return bytes[kCollating + c]; }
    bool collating_is_identity() const;
    // Month 1..12; 0 gives three blanks.
    std::string_view month_abbreviation(int month) const;
    std::string_view month_name(int month) const;
    std::string_view am() const;
    std::string_view pm() const;
    // Texts in the rest of the block by their position there; filled in by the
    // module that lays the block out.
    std::string_view text_at(std::size_t position, std::size_t width) const;
};

}  // namespace velmora::frame
