/*
 * Builds the default block of national texts and reads texts back out of it by fixed position. The
 * constructor writes weights, case tables and strings into one byte array; the readers turn a
 * month, enum value or marker into an offset and pass it to text_at, which finds the text's end.
 * Writer and readers share slot offsets and widths, so both must change together.
 */
#include "engine/frame/national_texts.h"

#include <cstring>

namespace velmora::frame {

namespace {

constexpr const char* kAbbreviations[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr const char* kNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "Novenber", "December"};
constexpr const char* kCritical[kCriticalTextCount] = {
    "Action:",
    " during ",
    "read",
    "write",
    "Error on disk ",
    "Error on ",
    "General failure",
    "Printer off-line",
    "File allocation table",
    "Memory image corrupt",
    "Write to write protected disk",
    "Device not ready",
    "CRC data error",
    "Sector not found",
    "Printer out of paper",
    "(A)bort  - End this program!",
    "(I)gnore - Error is not important",
    "(R)etry  - After correcting error",
    "(F)ail   - Return error to program",
};
constexpr const char* kHelp[kHelpTextCount] = {"No help is available", "Help file cannot be found",
                                               "No help for this topic can be found"};

// Sums the slot widths at compile time: they come to 370, which must fit the 395 bytes between the
// critical texts at 562 and the answer letters at 957.
constexpr std::size_t critical_total() {
    std::size_t n = 0;
    for (auto w : NationalTexts::kCriticalSlotWidths) n += w;
    return n;
}
static_assert(critical_total() <= NationalTexts::kAnswerLetters - NationalTexts::kCriticalTexts);
static_assert(NationalTexts::kPm + NationalTexts::kMarkerSlotWidth <= NationalTexts::kSize);

// Copies the characters without a terminating zero or a bounds check. The zero comes from the
// array's zero initialisation, so a text must be shorter than its slot unless the reader's width
// ends it.
void put(std::array<std::uint8_t, NationalTexts::kSize>& bytes, std::size_t at, const char* text) {
    std::memcpy(&bytes[at], text, std::strlen(text));
}

}  // namespace

NationalTexts::NationalTexts() {
    for (int c = 0; c < 256; ++c) bytes[kCollating + c] = static_cast<std::uint8_t>(c);
    // Entries 26 to 50 of both tables stay zero, which national_upper takes as no mapping.
    for (int i = 0; i < 26; ++i) {
        bytes[kUpper + i] = static_cast<std::uint8_t>('A' + i);
        bytes[kLower + i] = static_cast<std::uint8_t>('a' + i);
    }
    for (int m = 0; m < 12; ++m) {
        put(bytes, kMonthAbbreviations + 4 * m, kAbbreviations[m]);
        put(bytes, kMonthNames + 13 * m, kNames[m]);
    }
    for (std::size_t i = 0; i < kCriticalTextCount; ++i) {
        // A slot keeps room for its terminating zero.
        put(bytes, critical_slot(static_cast<CriticalText>(i)), kCritical[i]);
    }
    // Fills its four bytes with no zero after them; the first help text follows directly, so the
    // width of 4 in answer_letters ends the read.
    put(bytes, kAnswerLetters, "ARIF");
    for (std::size_t i = 0; i < kHelpTextCount; ++i) put(bytes, kHelpTexts + i * kHelpSlotWidth, kHelp[i]);
    put(bytes, kAm, "AM");
    put(bytes, kPm, "PM");
}

bool NationalTexts::collating_is_identity() const {
    for (int c = 0; c < 256; ++c)
        if (bytes[kCollating + c] != c) return false;
    return true;
}

// The view points into bytes, so it must not outlive this object and shows later changes to the
// array.
std::string_view NationalTexts::text_at(std::size_t position, std::size_t width) const {
    if (position >= kSize) return {};
    const char* p = reinterpret_cast<const char*>(bytes.data() + position);
    std::size_t n = 0;
    while (n < width && position + n < kSize && p[n] != 0) ++n;
    return {p, n};
}

std::string_view NationalTexts::month_abbreviation(int month) const {
    // Checked first so that the offset below cannot go negative or run past the twelve slots.
    if (month < 1 || month > 12) return "   ";
    return text_at(kMonthAbbreviations + 4 * (month - 1), 3);
}

std::string_view NationalTexts::month_name(int month) const {
    if (month < 1 || month > 12) return "   ";
    return text_at(kMonthNames + 13 * (month - 1), 13);
}

std::string_view NationalTexts::am() const { return text_at(kAm, kMarkerSlotWidth); }
std::string_view NationalTexts::pm() const { return text_at(kPm, kMarkerSlotWidth); }

// Slots differ in width, so the start is the sum of the widths before it: kRead, value 2, gives
// 562 + 8 + 9 = 579.
std::size_t NationalTexts::critical_slot(CriticalText which) {
    std::size_t at = kCriticalTexts;
    for (std::size_t i = 0; i < static_cast<std::size_t>(which) && i < kCriticalTextCount; ++i)
        at += kCriticalSlotWidths[i];
    return at;
}

std::string_view NationalTexts::critical_text(CriticalText which) const {
    const auto i = static_cast<std::size_t>(which);
    if (i >= kCriticalTextCount) return {};
    return text_at(critical_slot(which), kCriticalSlotWidths[i]);
}

std::string_view NationalTexts::answer_letters() const { return text_at(kAnswerLetters, 4); }

std::string_view NationalTexts::help_text(HelpText which) const {
    const auto i = static_cast<std::size_t>(which);
    if (i >= kHelpTextCount) return {};
    return text_at(kHelpTexts + i * kHelpSlotWidth, kHelpSlotWidth);
}

std::uint8_t national_upper(const NationalTexts& national, std::uint8_t c) {
    constexpr std::size_t kTable = NationalTexts::kUpper;
    if (c >= 'a' && c <= 'z') {
        const std::uint8_t u = national.bytes[kTable + (c - 'a')];
        return u != 0 ? u : static_cast<std::uint8_t>(c - 'a' + 'A');
    }
    // The extended characters that follow 'z' in the table: codes 128 on.
    if (c >= 128 && c < 128 + 25) {
        // Code 152, the last accepted, reads offset 256 + 26 + 24 = 306, just before the
        // lower-case table at 307.
        const std::uint8_t u = national.bytes[kTable + 26 + (c - 128)];
        return u != 0 ? u : c;
    }
    return c;
}

}  // namespace velmora::frame
