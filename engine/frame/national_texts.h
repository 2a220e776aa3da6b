#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmora::frame {

// The texts of the critical-error dialog, in the order of their slots.
enum class CriticalText : std::uint8_t {
    kAction,               // "Action:"
    kDuring,               // " during "
    kRead,                 // "read"
    kWrite,                // "write"
    kErrorOnDisk,          // "Error on disk "
    kErrorOn,              // "Error on "
    kGeneralFailure,       // "General failure"
    kPrinterOffLine,       // "Printer off-line"
    kFileAllocationTable,  // "File allocation table"
    kMemoryImageCorrupt,   // "Memory image corrupt"
    kWriteProtected,       // "Write to write protected disk"
    kDeviceNotReady,       // "Device not ready"
    kCrcDataError,         // "CRC data error"
    kSectorNotFound,       // "Sector not found"
    kPrinterOutOfPaper,    // "Printer out of paper"
    kAbortLine,            // "(A)bort  - End this program!"
    kIgnoreLine,           // "(I)gnore - Error is not important"
    kRetryLine,            // "(R)etry  - After correcting error"
    kFailLine,             // "(F)ail   - Return error to program"
};
inline constexpr std::size_t kCriticalTextCount = 19;

// The messages of the help window.
enum class HelpText : std::uint8_t {
    kNoHelp,            // "No help is available"
    kHelpFileNotFound,  // "Help file cannot be found"
    kNoHelpForTopic,    // "No help for this topic can be found"
};
inline constexpr std::size_t kHelpTextCount = 3;

// The national text block: 1359 bytes of texts and tables, built in and
// replaceable whole from the options file. Positions are fixed: a
// replacement keeps them. Every text sits in a fixed-width slot and ends at
// its first zero byte or at the slot's end.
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

    // Slots of the critical-error texts, in CriticalText order, from kCriticalTexts.
    static constexpr std::array<std::uint16_t, kCriticalTextCount> kCriticalSlotWidths = {
        8, 9, 6, 6, 15, 10, 16, 17, 22, 21, 30, 17, 15, 17, 21, 35, 35, 35, 35};
    // Slots in the rest of the block.
    static constexpr std::size_t kHelpSlotWidth = 40;
    static constexpr std::size_t kHelpTexts = kRest;                                 // 3 x 40
    static constexpr std::size_t kAm = kHelpTexts + kHelpTextCount * kHelpSlotWidth;  // 1081
    static constexpr std::size_t kPm = kAm + 4;                                      // 1085
    static constexpr std::size_t kMarkerSlotWidth = 4;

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
    // The critical-error dialog's texts and its answer letters ("ARIF").
    std::string_view critical_text(CriticalText which) const;
    std::string_view answer_letters() const;
    std::string_view help_text(HelpText which) const;
    // Where a critical-error text's slot starts in the block.
    static std::size_t critical_slot(CriticalText which);
    // Texts in the block by their position: up to width bytes, ending at a zero.
    std::string_view text_at(std::size_t position, std::size_t width) const;
};

// Upper case through the national upper-case table.
std::uint8_t national_upper(const NationalTexts& national, std::uint8_t c);

}  // namespace velmora::frame
