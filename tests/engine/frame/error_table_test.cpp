/*
 * Checks how engine error codes turn into texts, messages and help topics, and what the runtime
 * does with a failure. A test stores a code in error_code, runs an operation and pops the result
 * from the runtime's stacks. DOS failures pass through dos_failure first, which returns the engine
 * code and leaves a text of its own in the runtime for code 999.
 */
#include <gtest/gtest.h>

#include "engine/frame/error_table.h"
#include "engine/frame/runtime.h"
#include "platform/headless/headless_platform.h"

namespace velmora::frame {
namespace {

TEST(ErrorTable, MessagesAndTexts) {
    EXPECT_EQ(error_text(0), "");
    EXPECT_EQ(error_text(28), "");
    EXPECT_EQ(error_text(2), "FILE NOT FOUND");
    EXPECT_EQ(error_text(72), "RUN TIME HALT");
    EXPECT_EQ(error_text(1011), "UNKNOWN ERROR");
    EXPECT_EQ(error_message(1011), "** INTERNAL ERROR **");
    EXPECT_EQ(error_text(999), "");
}

TEST(ErrorTable, HelpTopics) {
    struct Case {
        int code;
        const char* topic;
    };
    // Topics are eight characters, filled up with blanks. Several codes share topic 999, and 73
    // and 1011 share 1000.
    const Case cases[] = {{2, "2       "},  {1, "999     "},  {6, "999     "}, {7, "999     "}, {8, "8       "},
                          {9, "999     "},  {14, "999     "}, {15, "15      "}, {16, "999     "}, {18, "999     "},
                          {19, "19      "}, {72, "72      "}, {73, "1000    "}, {1011, "1000    "}};
    for (const Case& c : cases) EXPECT_EQ(error_help_topic(c.code), c.topic) << c.code;
}

TEST(ErrorTable, ErrorTextAndNumberOperations) {
    platform::HeadlessPlatform hp("/tmp/");
    Runtime rt(hp.platform());
    rt.error_code = 0;
    error_text_operation(rt);
    EXPECT_EQ(rt.pop_string(), "");
    rt.error_code = 1011;
    error_text_operation(rt);
    EXPECT_EQ(rt.pop_string(), "UNKNOWN ERROR");
    rt.error_code = 35;
    // The text goes to the string stack and the number to the long stack, so the pops below need
    // not reverse the pushes.
    error_text_operation(rt);
    error_number_operation(rt);
    EXPECT_EQ(rt.pop_long(), 35);
    EXPECT_EQ(rt.pop_string(), "RECORD NOT FOUND");
}

// DOS and the engine number errors apart: only DOS's own 1 to 18 pass
// through; the rest must not read as engine errors of the same number.
TEST(ErrorTable, DosErrorsBecomeEngineErrorsWithoutSharingTheirNumbers) {
    struct Case {
        int dos;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {2, 2, ""},          {3, 3, ""},          {5, 5, ""},
        {18, 18, ""},        {32, 5, ""},         {33, 5, ""},
        {39, 999, "DISK FULL"},  {19, 999, "WRITE-PROTECTED DISK"}, {21, 999, "NOT READY"},
        {29, 999, "WRITE FAULT"}, {30, 999, "READ FAULT"},        {31, 999, "GENERAL FAILURE"},
        {80, 999, "FILE EXISTS"}, {83, 999, "UNKNOWN DOS ERROR"},
    };
    platform::HeadlessPlatform hp("/tmp/");
    Runtime rt(hp.platform());
    for (const Case& c : cases) {
        // A stale text makes both slips visible: a 999 that does not replace it, and another code
        // that shows it instead of its table text.
        rt.program_text = "left over";
        rt.error_code = rt.dos_failure(c.dos);
        EXPECT_EQ(rt.error_code, c.code) << c.dos;
        EXPECT_EQ(rt.last_dos_error, c.dos);
        error_text_operation(rt);
        const std::string shown = rt.pop_string();
        // error_text(999) is empty, so the words for 999 can only come from the runtime: 39 shows
        // DISK FULL, while 32 becomes 5 and shows the table's text for 5.
        if (c.code == error::kProgramText) EXPECT_EQ(shown, c.text) << c.dos;
        else EXPECT_EQ(shown, error_text(c.code)) << c.dos;
    }
}

TEST(ErrorTable, FloatingPointFailureGivesZeroUnlessFatal) {
    platform::HeadlessPlatform hp("/tmp/");
    Runtime rt(hp.platform());
    EXPECT_EQ(floating_point_failure(rt), 0.0);
    rt.options.float_errors_fatal = true;
    try {
        floating_point_failure(rt);
        FAIL() << "option M makes it fatal";
    } catch (const RunEnded& ended) {
        EXPECT_EQ(ended.exit_code, 255);
        EXPECT_EQ(rt.last_fatal.code, error::kFloatingPoint);
    }
}

}  // namespace
}  // namespace velmora::frame
