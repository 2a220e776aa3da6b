/*
 * Checks the report a fatal error leaves: its text, its window on the screen and its entry in the
 * log. A test sets the runtime's state first (last DOS error, clock, options), then has the report
 * built, shown or appended. Text that has been shown can stay pending until show_pending or
 * exit_processing brings it up and waits for a key. Where a window has to be inspected, on_wait
 * reads the display during that wait and then supplies Enter, since the window is gone afterwards.
 */
#include <gtest/gtest.h>

#include "engine/frame/error_table.h"
#include "tests/engine/screen/screen_fixture.h"

namespace velmora::screen {
namespace {

using testing::kEnterWord;

struct FatalReportTest : testing::ScreenFixture {};

// The open files the file layer would list.
struct ListedFiles final : frame::FileHooks {
    // Closing leaves the entries in place, so what is listed does not depend on whether files are
    // closed before or after the log is written.
    void close_all() override {}
    std::vector<frame::OpenFileEntry> open_files() const override { return entries; }
    std::vector<frame::OpenFileEntry> entries;
};

TEST_F(FatalReportTest, ReportTextAndDosPartRules) {
    struct Case {
        int code, dos;
        const char* context;
        const char* code_line;
        const char* dos_line;
    };
    // Error 2 prints DOS 0 although the last DOS error is 2, while error 36 passes 3 and 39
    // through. A DOS code of 0 has no text, but the blank after the number remains and is part of
    // the expected line.
    const Case cases[] = {
        {2, 2, "ERROR IN OPEN INVENTOR.DAT", "ERROR CODE:2 FILE NOT FOUND", "DOS ERROR :0 "},
        {36, 3, "ERROR IN NEXT PHONE.DAT", "ERROR CODE:36 INVALID DATA FILE", "DOS ERROR :3 PATH NOT FOUND"},
        {36, 39, "", "ERROR CODE:36 INVALID DATA FILE", "DOS ERROR :39 UNKNOWN DOS ERROR"},
        {1011, 0, "", "ERROR CODE:1011 ** INTERNAL ERROR **", "DOS ERROR :0 "},
        {999, 0, "", "ERROR CODE:999 ", "DOS ERROR :0 "},
    };
    for (const Case& c : cases) {
        rt.last_dos_error = c.dos;
        const std::string text = screen.fatal_report.build(c.code, c.context);
        // An empty context still takes a line of its own, so the report has four lines in each
        // case.
        const std::string expected = std::string("QUENDAL 1.00 12/20/26 10:30 AM\r\n") + c.context + "\r\n" +
                                     c.code_line + "\r\n" + c.dos_line + "\r\n";
        EXPECT_EQ(text, expected) << c.code;
    }
    // The topic is padded with blanks to eight characters.
    EXPECT_EQ(screen.fatal_report.help_topic(), "1000    ");
}

TEST_F(FatalReportTest, TimeOnATwelveHourClock) {
    struct Case {
        int hour, minute;
        const char* text;
    };
    // Midnight stays 0 rather than 12, noon is 12 PM, and 13 becomes 1. A one-digit hour gets a
    // leading blank, which keeps the time eight characters wide.
    const Case cases[] = {{0, 5, " 0:05 AM"}, {9, 30, " 9:30 AM"}, {11, 59, "11:59 AM"}, {12, 0, "12:00 PM"}, {13, 8, " 1:08 PM"},
                          {23, 59, "11:59 PM"}};
    for (const Case& c : cases) {
        hp.clock.now_.hour = c.hour;
        hp.clock.now_.minute = c.minute;
        const std::string text = screen.fatal_report.build(5, "");
        // "QUENDAL 1.00 12/20/26 " is 22 characters long, so the time starts at offset 22.
        EXPECT_EQ(text.substr(22, 8), c.text) << c.hour;
    }
}

TEST_F(FatalReportTest, AccessDeniedFromASharingConflictIsDosError32) {
    platform::Handle a = platform::kNoHandle, b = platform::kNoHandle;
    ASSERT_EQ(hp.files.create("SHARED.DAT", a), 0);
    // The creating handle is closed first, so the conflict below is between the two opens alone.
    hp.files.close(a);
    ASSERT_EQ(hp.files.open("SHARED.DAT", platform::OpenMode::ReadWriteDenyWrite, a), 0);
    ASSERT_EQ(hp.files.open("SHARED.DAT", platform::OpenMode::ReadWriteDenyWrite, b), platform::dos::kAccessDenied);
    // The open returns plain access denied; the sharing conflict reaches the report through
    // last_dos_error, which must be set before build.
    rt.last_dos_error = hp.files.last_error();
    EXPECT_NE(screen.fatal_report.build(5, "ERROR IN OPEN SHARED.DAT").find("DOS ERROR :32 SHARING VIOLATION\r\n"),
              std::string::npos);
    hp.files.close(a);
}

TEST_F(FatalReportTest, FatalErrorShowsLogsAndEndsWithThePendingReport) {
    ListedFiles listed;
    listed.entries = {{5, "FILE", "S  ", "INVENTOR.DAT"}, {6, "KEY", "O L", "INVENTOR.K01"}, {12, "RPT", "   ", ""}};
    rt.file_hooks = &listed;
    rt.last_dos_error = 2;
    // Dots in all 25 rows make any cell the window fails to put back show up in the comparison
    // with the saved grid.
    for (int r = 1; r <= 25; ++r) ts.write_text(r, 1, std::string(80, '.'), 0x07);
    const platform::CellGrid before = ts.cells();

    std::string prompt_row, code_row;
    on_wait = [&] {
        prompt_row = shown(18, 29, 25);
        // Text enters at the bottom row, 17, and each line end scrolls it up. After a report of
        // four lines the third, the error code, therefore stands in row 15.
        code_row = shown(15, 12, 27);
        hp.keyboard.push(kEnterWord);
    };
    const int code = ends_with([&] { rt.fatal(2, "ERROR IN OPEN INVENTOR.DAT"); });
    EXPECT_EQ(code, 255);
    // The runtime's error code is now the halt code, no longer the 2 that was passed to fatal.
    EXPECT_EQ(rt.error_code, frame::error::kRunTimeHalt);
    EXPECT_TRUE(rt.in_error);
    // The window is closed again until the exit shows the pending page.
    EXPECT_EQ(ts.cells(), before);
    EXPECT_TRUE(screen.fatal_report.pending());
    rt.exit_processing();
    EXPECT_EQ(prompt_row, "Press any key to continue");
    EXPECT_EQ(code_row, "ERROR CODE:2 FILE NOT FOUND");
    EXPECT_FALSE(screen.fatal_report.pending());
    EXPECT_EQ(ts.cells(), before);

    const std::string log = file("QUENDAL.DMP");
    const std::string expected =
        "QUENDAL 1.00 12/20/26 10:30 AM\r\n"
        "ERROR IN OPEN INVENTOR.DAT\r\n"
        "ERROR CODE:2 FILE NOT FOUND\r\n"
        "DOS ERROR :0 \r\n"
        "COMPUTER  :PC-AT 80386 8087\r\n"
        "OPER. SYS.:5.0\r\n";
    // The start of the log is compared exactly; the memory figures after it are matched mostly by
    // their labels.
    EXPECT_EQ(log.substr(0, expected.size()), expected);
    EXPECT_NE(log.find("\r\nCONV MEM  :"), std::string::npos);
    EXPECT_NE(log.find("\r\nRAM VM    :      0 "), std::string::npos);
    EXPECT_NE(log.find("\r\nDISK VM   :"), std::string::npos);
    EXPECT_NE(log.find("\r\nALL       :"), std::string::npos);
    // Handles are two hexadecimal digits, so 12 appears as 0C, and the kind is right-aligned in
    // four columns. The third entry has blank flags and no name, and its line ends right after
    // RPT.
    const std::string files_part =
        "OPEN FILES:\r\n"
        "  1| 05 FILE S   INVENTOR.DAT\r\n"
        "  2| 06  KEY O L INVENTOR.K01\r\n"
        "  3| 0C  RPT\r\n"
        "-------------------\r\n";
    // A log shorter than the expected tail would make the unsigned subtraction below wrap round,
    // so the test stops here in that case.
    ASSERT_GE(log.size(), files_part.size());
    EXPECT_EQ(log.substr(log.size() - files_part.size()), files_part);
}

TEST_F(FatalReportTest, LogGrowsWithEveryReportAndListsNoFilesWhenNoneAreOpen) {
    screen.fatal_report.append_to_log("first\r\n");
    screen.fatal_report.append_to_log(screen.fatal_report.system_information());
    screen.fatal_report.append_to_log("second\r\n");
    const std::string log = file("QUENDAL.DMP");
    EXPECT_EQ(log.substr(0, 7), "first\r\n");
    // With no files open the heading is left out too, but the dashed line still closes the system
    // information.
    EXPECT_EQ(log.find("OPEN FILES"), std::string::npos);
    EXPECT_NE(log.find("-------------------\r\nsecond\r\n"), std::string::npos);
}

TEST_F(FatalReportTest, TextAreaIsKeptBetweenReports) {
    rt.options.report_pause = false;
    screen.fatal_report.show("alpha\r\n");
    screen.fatal_report.show("beta\r\n");
    std::string rows;
    on_wait = [&] {
        // Both texts are on one page: two line ends have scrolled alpha to row 15 and beta to row
        // 16, leaving row 17 blank for the next line.
        rows = shown(15, 12, 5) + "|" + shown(16, 12, 4) + "|" + shown(17, 12, 4);
        hp.keyboard.push(kEnterWord);
    };
    screen.fatal_report.show_pending();
    EXPECT_EQ(rows, "alpha|beta|    ");
}

TEST_F(FatalReportTest, LongLinesWrapAtColumn70) {
    rt.options.report_pause = false;
    // The text area starts at column 12, so 59 characters fill it to column 70 and "yz" wraps to
    // the next row.
    screen.fatal_report.show(std::string(59, 'x') + "yz\n");
    std::string rows;
    on_wait = [&] {
        rows = shown(15, 12, 59) + "|" + shown(16, 12, 3);
        hp.keyboard.push(kEnterWord);
    };
    screen.fatal_report.show_pending();
    EXPECT_EQ(rows, std::string(59, 'x') + "|yz ");
}

std::string lines(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
}

TEST_F(FatalReportTest, LongReportPausesEveryEightLinesWithOptionS) {
    std::vector<std::string> pages;
    on_wait = [&] {
        pages.push_back(shown(18, 29, 25) + "/" + shown(17, 12, 7));
        hp.keyboard.push(kEnterWord);
    };
    screen.fatal_report.show(lines(17));
    ASSERT_EQ(pages.size(), 2u);
    // Each pause comes with the 8th line still at the bottom of the area.
    EXPECT_EQ(pages[0], "Press any key to continue/line 8 ");
    EXPECT_EQ(pages[1], "Press any key to continue/line 16");
    EXPECT_TRUE(screen.fatal_report.pending());  // line 17 was written after the last key
}

TEST_F(FatalReportTest, LongReportRunsThroughWithoutOptionS) {
    rt.options.report_pause = false;
    int waits = 0;
    on_wait = [&] {
        ++waits;
        hp.keyboard.push(kEnterWord);
    };
    screen.fatal_report.show(lines(17));
    EXPECT_EQ(waits, 0);
    EXPECT_TRUE(screen.fatal_report.pending());
}

}  // namespace
}  // namespace velmora::screen

namespace velmora::screen {
namespace {

TEST_F(FatalReportTest, WindowKeepsItsColoursUnderAnOverride) {
    rt.options.report_pause = false;
    // The override is in force before the window is drawn, so both the frame and the scrolled area
    // are tested against it.
    ts.set_colours(2, 6, std::nullopt);
    std::uint8_t frame_attr = 0, scrolled_attr = 0;
    on_wait = [&] {
        frame_attr = hp.display.cell(8, 10).attr;
        // "one" has scrolled up to row 16 and ends at column 14, so column 40 is a blank cell that
        // shows the area's fill colour.
        scrolled_attr = hp.display.cell(16, 40).attr;
        hp.keyboard.push(testing::kEnterWord);
    };
    screen.fatal_report.show("one\r\n");
    screen.fatal_report.show_pending();
    EXPECT_EQ(frame_attr, FatalReport::kAttribute);
    EXPECT_EQ(scrolled_attr, FatalReport::kAttribute);
    EXPECT_TRUE(ts.override_active());
    // Foreground 2 and background 6 combine to 0x62, the background in the high four bits; showing
    // the report must leave this override active.
    EXPECT_EQ(ts.override_attribute(), 0x62);
}

}  // namespace
}  // namespace velmora::screen
