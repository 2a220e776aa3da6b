/*
 * Checks the box shown when a device fails: the lines built from a failure record, the choices
 * offered for disks and character devices, and what an answer does to the failed call. Some tests
 * call the line builder directly; others supply keys and go through device_failed or through a
 * write on a headless printer set to fail, which covers the way from the platform to the screen
 * and back to the writer. Texts and answer letters come from the runtime's national text block.
 */
#include <gtest/gtest.h>

#include "engine/frame/error_table.h"
#include "engine/screen/critical_error.h"
#include "engine/screen/critical_error_texts.h"
#include "tests/engine/screen/screen_fixture.h"

namespace velmora::screen {
namespace {

struct CriticalErrorTest : testing::ScreenFixture {
    // character_device keeps its default here, which leads to the disk wording and the shorter
    // list of choices.
    platform::DeviceFailure disk(int reason, bool write) {
        platform::DeviceFailure f;
        f.reason = reason;
        f.write = write;
        f.drive = 'C';
        return f;
    }
};

TEST_F(CriticalErrorTest, TextsLiveInTheirSlots) {
    // The slots must lie back to back: each offset equals the sum of the widths before it, counted
    // from kCriticalTexts, and the last slot may not run into the answer letters.
    std::size_t end = frame::NationalTexts::kCriticalTexts;
    for (std::size_t i = 0; i < kCriticalTextCount; ++i) {
        const auto& slot = critical_text_slot(static_cast<CriticalText>(i));
        EXPECT_EQ(slot.offset, end);
        // Strictly less, so at least one byte of every slot stays free after its built-in text.
        EXPECT_LT(slot.built_in.size(), slot.width);
        EXPECT_EQ(critical_text(rt.national, static_cast<CriticalText>(i)), slot.built_in);
        end += slot.width;
    }
    EXPECT_LE(end, frame::NationalTexts::kAnswerLetters);
    EXPECT_EQ(critical_text(rt.national, CriticalText::Fail), "(F)ail   - Return error to program");
}

TEST_F(CriticalErrorTest, LinesForADiskAndForThePrinter) {
    struct Case {
        platform::DeviceFailure failure;
        const char* row9;
        const char* row10;
        std::size_t choices;
    };
    platform::DeviceFailure printer;
    printer.character_device = true;
    printer.device_name = "PRN     ";
    printer.reason = platform::device_reason::kNotReady;
    platform::DeviceFailure paper = printer;
    paper.reason = platform::device_reason::kOutOfPaper;
    platform::DeviceFailure other = printer;
    // The reason is still kNotReady, so the device name alone turns "Printer off-line" into
    // "Device not ready". The short name is also padded to eight characters in the expected line.
    other.device_name = "AUX";
    const Case cases[] = {
        {disk(0, true), "Error on disk C: during write", "Write to write protected disk", 2},
        {disk(12, false), "Error on disk C: during read", "General failure", 2},
        {disk(2, false), "Error on disk C: during read", "Device not ready", 2},
        {disk(8, false), "Error on disk C: during read", "Sector not found", 2},
        {printer, "Error on PRN     ", "Printer off-line", 4},
        {paper, "Error on PRN     ", "Printer out of paper", 4},
        {other, "Error on AUX     ", "Device not ready", 4},
    };
    for (const Case& c : cases) {
        const CriticalErrorLines lines = critical_error_lines(rt.national, c.failure);
        EXPECT_EQ(lines.row9, c.row9);
        EXPECT_EQ(lines.row10, c.row10);
        EXPECT_EQ(lines.choices.size(), c.choices);
        EXPECT_EQ(lines.letters, c.choices == 4 ? "RAFI" : "RA");
    }
}

TEST_F(CriticalErrorTest, DiskOffersOnlyRetryAndAbort) {
    // Every cell is filled so that the comparison at the end shows whether the box put back all
    // that it covered.
    for (int r = 1; r <= 25; ++r) ts.write_text(r, 1, std::string(80, '.'), 0x07);
    const platform::CellGrid before = ts.cells();
    std::string rows;
    // The box is gone once device_failed returns, so its rows are copied while it waits for an
    // answer. The four keys are typed together: three are refused and the lower-case r is accepted
    // as Retry.
    on_wait = [&] {
        for (int r = 9; r <= 14; ++r) rows += shown(r, 14, 52) + "\n";
        hp.keyboard.type("fIxr");
    };
    EXPECT_EQ(screen.device_failed(disk(0, true)), platform::FailureAnswer::Retry);
    EXPECT_EQ(hp.display.tones.size(), 3u);  // F, I and x are refused
    EXPECT_NE(rows.find("Error on disk C: during write"), std::string::npos);
    EXPECT_NE(rows.find("Write to write protected disk"), std::string::npos);
    EXPECT_NE(rows.find("Action:         (R)etry  - After correcting error"), std::string::npos);
    EXPECT_NE(rows.find("(A)bort  - End this program!"), std::string::npos);
    EXPECT_EQ(rows.find("(F)ail"), std::string::npos);
    EXPECT_EQ(rows.find("(I)gnore"), std::string::npos);
    EXPECT_EQ(ts.cells(), before);
}

TEST_F(CriticalErrorTest, AbortEndsWithCode71AndExitZero) {
    hp.keyboard.type("a");
    // The 0 is the exit code with which the program ends; the reason for the end is found only in
    // rt.error_code.
    EXPECT_EQ(ends_with([&] { screen.device_failed(disk(12, false)); }), 0);
    EXPECT_EQ(rt.error_code, frame::error::kCriticalAbort);
}

TEST_F(CriticalErrorTest, PrinterOffersAllFourChoices) {
    struct Case {
        const char* keys;
        int printed_result;
        std::size_t bytes;
    };
    // Ignore: the bytes count as written. Fail: the error comes back.
    // Retry: the call is repeated (the printer comes back after one failure).
    const Case cases[] = {{"i", 0, 0}, {"f", platform::dos::kNotReady, 0}, {"r", 0, 3}};
    for (const Case& c : cases) {
        hp.printer.end_job();  // each answer in a print job of its own
        hp.printer.bytes.clear();
        hp.printer.fail_with = platform::dos::kNotReady;
        // One failure, then success: after "r" the repeated write delivers all three bytes. After
        // "i" the writer gets 0 as if it had succeeded, although no byte arrived.
        hp.printer.failures_left = 1;
        std::string rows;
        on_wait = [&] {
            for (int r = 9; r <= 14; ++r) rows += shown(r, 14, 52) + "\n";
            hp.keyboard.type(c.keys);
        };
        const std::uint8_t data[] = {'a', 'b', 'c'};
        EXPECT_EQ(hp.printer.write(data), c.printed_result) << c.keys;
        EXPECT_EQ(hp.printer.bytes.size(), c.bytes) << c.keys;
        EXPECT_NE(rows.find("Error on PRN"), std::string::npos);
        EXPECT_NE(rows.find("Printer off-line"), std::string::npos);
        for (const char* choice : {"(R)etry", "(A)bort", "(F)ail   - Return error to program",
                                   "(I)gnore - Error is not important"})
            EXPECT_NE(rows.find(choice), std::string::npos) << choice;
    }
    hp.printer.fail_with = platform::dos::kNotReady;
    // A count of 0 does not switch the failure off while fail_with is set: this write still brings
    // up the box, and the queued A aborts the program.
    hp.printer.failures_left = 0;
    hp.keyboard.type("A");
    const std::uint8_t data[] = {'z'};
    EXPECT_EQ(ends_with([&] { hp.printer.write(data); }), 0);
    EXPECT_EQ(rt.error_code, frame::error::kCriticalAbort);
}

TEST_F(CriticalErrorTest, AnswerLettersComeFromTheTextBlock) {
    // A translated block: Abbrechen, Wiederholen, Ignorieren, Fehler.
    std::memcpy(&rt.national.bytes[frame::NationalTexts::kAnswerLetters], "AWIF", 4);
    // With W in the retry position, r is refused with a single beep and w is taken as Retry. The
    // lower-case key matches the capital in the block.
    hp.keyboard.type("rw");
    EXPECT_EQ(screen.device_failed(disk(2, false)), platform::FailureAnswer::Retry);
    EXPECT_EQ(hp.display.tones.size(), 1u);
}

}  // namespace
}  // namespace velmora::screen
