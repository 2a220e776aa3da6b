/*
 * Checks a fixed block of 1359 bytes that holds letter tables, month names, error and help texts
 * and time markers at set offsets. The accessors read zero-terminated texts out of slots in that
 * block, so replacing bytes changes what they return without any other step. The tests therefore
 * look at both sides: the raw bytes at their offsets and the strings the accessors give. Moving a
 * slot or changing its width breaks blocks laid out for these places.
 */
#include "engine/frame/national_texts.h"

#include <gtest/gtest.h>

#include <cstring>

namespace velmora::frame {
namespace {

TEST(NationalTexts, BuiltInBlockLayout) {
    const NationalTexts t;
    EXPECT_EQ(t.bytes.size(), 1359u);
    EXPECT_TRUE(t.collating_is_identity());
    EXPECT_EQ(t.bytes[NationalTexts::kUpper], 'A');
    EXPECT_EQ(t.bytes[NationalTexts::kUpper + 25], 'Z');
    // The alphabet has 26 letters, at offsets 0 to 25, and a zero follows directly.
    EXPECT_EQ(t.bytes[NationalTexts::kUpper + 26], 0);
    EXPECT_EQ(t.bytes[NationalTexts::kLower + 25], 'z');
    EXPECT_EQ(t.month_abbreviation(1), "JAN");
    EXPECT_EQ(t.month_abbreviation(12), "DEC");
    // A month outside 1 to 12 gives three spaces, from the full name accessor as well, so callers
    // get blank text instead of an error.
    EXPECT_EQ(t.month_abbreviation(0), "   ");
    EXPECT_EQ(t.month_name(9), "September");
    EXPECT_EQ(t.month_name(11), "Novenber");
    EXPECT_EQ(t.month_name(13), "   ");
    // Abbreviations take four bytes, three letters and a zero, so February starts at offset 4.
    EXPECT_EQ(0, std::memcmp(&t.bytes[NationalTexts::kMonthAbbreviations + 4], "FEB\0", 4));
    EXPECT_EQ(t.am(), "AM");
    EXPECT_EQ(t.pm(), "PM");
    EXPECT_EQ(t.answer_letters(), "ARIF");
}

TEST(NationalTexts, CriticalErrorTextsInTheirSlots) {
    const NationalTexts t;
    // The rows must stand in slot order, one for each critical text: the loop uses the row number
    // as index into the slot widths as well.
    struct Case {
        CriticalText which;
        const char* text;
    } cases[] = {
        {CriticalText::kAction, "Action:"},
        {CriticalText::kDuring, " during "},
        {CriticalText::kRead, "read"},
        {CriticalText::kWrite, "write"},
        {CriticalText::kErrorOnDisk, "Error on disk "},
        {CriticalText::kErrorOn, "Error on "},
        {CriticalText::kGeneralFailure, "General failure"},
        {CriticalText::kPrinterOffLine, "Printer off-line"},
        {CriticalText::kFileAllocationTable, "File allocation table"},
        {CriticalText::kMemoryImageCorrupt, "Memory image corrupt"},
        {CriticalText::kWriteProtected, "Write to write protected disk"},
        {CriticalText::kDeviceNotReady, "Device not ready"},
        {CriticalText::kCrcDataError, "CRC data error"},
        {CriticalText::kSectorNotFound, "Sector not found"},
        {CriticalText::kPrinterOutOfPaper, "Printer out of paper"},
        {CriticalText::kAbortLine, "(A)bort  - End this program!"},
        {CriticalText::kIgnoreLine, "(I)gnore - Error is not important"},
        {CriticalText::kRetryLine, "(R)etry  - After correcting error"},
        {CriticalText::kFailLine, "(F)ail   - Return error to program"},
    };
    // Running offset of the slot expected next. Adding up the widths shows that the slots lie back
    // to back, and the final value shows that they end before the answer letters.
    std::size_t at = NationalTexts::kCriticalTexts;
    for (std::size_t i = 0; i < kCriticalTextCount; ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(t.critical_text(c.which), c.text);
        EXPECT_EQ(NationalTexts::critical_slot(c.which), at);
        // Each slot holds its text and a terminating zero.
        EXPECT_LT(std::strlen(c.text), NationalTexts::kCriticalSlotWidths[i]);
        at += NationalTexts::kCriticalSlotWidths[i];
    }
    EXPECT_LE(at, NationalTexts::kAnswerLetters);
}

TEST(NationalTexts, HelpTextsAndMarkersInTheRest) {
    const NationalTexts t;
    EXPECT_EQ(t.help_text(HelpText::kNoHelp), "No help is available");
    EXPECT_EQ(t.help_text(HelpText::kHelpFileNotFound), "Help file cannot be found");
    EXPECT_EQ(t.help_text(HelpText::kNoHelpForTopic), "No help for this topic can be found");
    EXPECT_GE(NationalTexts::kHelpTexts, NationalTexts::kRest);
    // The same as saying that the PM slot ends no later than the block does.
    EXPECT_LT(NationalTexts::kPm + NationalTexts::kMarkerSlotWidth, NationalTexts::kSize + 1);
    // Comparing eight bytes at once also proves that PM starts four bytes after AM and that zeros
    // fill both slots.
    EXPECT_EQ(0, std::memcmp(&t.bytes[NationalTexts::kAm], "AM\0\0PM\0\0", 8));
}

TEST(NationalTexts, AReplacedBlockIsReadAtTheSamePlaces) {
    NationalTexts t;
    // One copy replaces both markers, since their slots are adjacent.
    std::memcpy(&t.bytes[NationalTexts::kAm], "VM\0\0NM\0\0", 8);
    // The count of 6 includes the terminating zero; without it, leftovers of the old slot content
    // could follow the word.
    std::memcpy(&t.bytes[NationalTexts::critical_slot(CriticalText::kRead)], "lesen", 6);
    EXPECT_EQ(t.am(), "VM");
    EXPECT_EQ(t.pm(), "NM");
    EXPECT_EQ(t.critical_text(CriticalText::kRead), "lesen");
    // A text that fills its slot to the end stops there.
    std::memset(&t.bytes[NationalTexts::kHelpTexts], 'x', NationalTexts::kHelpSlotWidth);
    EXPECT_EQ(t.help_text(HelpText::kNoHelp).size(), NationalTexts::kHelpSlotWidth);
    EXPECT_EQ(t.help_text(HelpText::kHelpFileNotFound), "Help file cannot be found");
}

}  // namespace
}  // namespace velmora::frame
