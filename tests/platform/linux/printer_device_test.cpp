/*
 * Checks how a printer setting is split into a file or a command, and how the printer device feeds
 * jobs to a command. Written bytes are held until end_job or the device's destruction, and then
 * one run of the command gets them all on its standard input. A run that fails is put to the
 * failure handler, whose answer decides whether the same job is run again or dropped. The tests
 * read the outcome from a file the command appends to and from the list of failures the handler
 * was shown.
 */
#include "platform/linux/printer_device.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/temp_dir.h"

namespace velmora::platform {
namespace {

std::string contents(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Answers the printer's failures from a list and keeps what it was asked.
struct ScriptedAnswers final : DeviceFailureHandler {
    std::vector<FailureAnswer> answers;
    std::vector<DeviceFailure> asked;
    FailureAnswer device_failed(const DeviceFailure& failure) override {
        asked.push_back(failure);
        // The failure is already recorded, so size minus one is the index of this call: the second
        // call takes answers[1]. Past the end of the list the answer is Fail, which keeps a
        // command that never succeeds from being retried forever.
        const FailureAnswer a = asked.size() <= answers.size() ? answers[asked.size() - 1] : FailureAnswer::Fail;
        return a;
    }
};

struct PrinterPipe : ::testing::Test {
    velmora::testing::TempDir dir;
    std::string received = (dir / "received").string();
    // A print command that records each job it is given, then a marker.
    std::string recorder() {
        const auto script = dir / "record.sh";
        // The temporary stream closes at the end of this statement, so the script is complete
        // before it is run. It appends, so successive jobs line up in one file, each closed by its
        // own marker.
        std::ofstream(script) << "#!/bin/sh\ncat >> \"$1\"\nprintf '<END>' >> \"$1\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        return "'" + script.string() + "' '" + received + "'";
    }
    static int print(Printer& p, std::string_view s) {
        return p.write(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
    }
};

TEST(PrinterDestination, ReadFromTheSetting) {
    struct Case {
        const char* setting;
        bool pipe;
        const char* target;
    };
    const Case cases[] = {
        {nullptr, false, "velmora.prn"}, {"", false, "velmora.prn"}, {"/dev/usb/lp0", false, "/dev/usb/lp0"},
        {"|lp", true, "lp"},             {"| lpr -P office", true, "lpr -P office"}, {"|", true, ""},
    };
    for (const Case& c : cases) {
        const PrinterDestination d = PrinterDestination::from_setting(c.setting);
        EXPECT_EQ(d.pipe, c.pipe) << (c.setting ? c.setting : "(unset)");
        EXPECT_EQ(d.target, c.target);
    }
}

TEST_F(PrinterPipe, EachJobGoesToTheCommandWhole) {
    PrinterDevice printer({true, recorder()});
    ScriptedAnswers answers;
    printer.set_failure_handler(&answers);
    EXPECT_EQ(print(printer, "TITLE\n\r"), 0);
    // The explicit length keeps the zero byte, which would otherwise end the string after "A".
    EXPECT_EQ(print(printer, std::string("A\0\xFF\r\n\f", 6)), 0);
    EXPECT_FALSE(std::filesystem::exists(received));  // nothing runs before the job ends
    printer.end_job();
    EXPECT_EQ(contents(received), std::string("TITLE\n\rA\0\xFF\r\n\f<END>", 18));
    printer.end_job();  // an empty job runs nothing
    print(printer, "NEXT");
    printer.end_job();
    EXPECT_EQ(contents(received), std::string("TITLE\n\rA\0\xFF\r\n\f<END>NEXT<END>", 27));
    EXPECT_TRUE(answers.asked.empty());
}

TEST_F(PrinterPipe, AFailingCommandIsAPrinterOffLine) {
    struct Case {
        std::string command;
        std::vector<FailureAnswer> answers;
        std::size_t asked;
        const char* printed;
    };
    // Fails the first time it runs, then records the job.
    const std::string flaky = "if [ -e '" + (dir / "ran").string() + "' ]; then " + recorder() + "; else touch '" +
                              (dir / "ran").string() + "'; exit 1; fi";
    // Each Retry costs one more run. The unknown command fails, is retried, fails again and is
    // ignored, so it asks twice; the flaky one asks once and its second run prints the job. An
    // empty list answers Fail.
    const Case cases[] = {
        {"exit 3", {FailureAnswer::Fail}, 1, ""},
        {"no-such-print-command-here", {FailureAnswer::Retry, FailureAnswer::Ignore}, 2, ""},
        {"", {}, 1, ""},
        {"kill -9 $$", {}, 1, ""},
        {flaky, {FailureAnswer::Retry}, 1, "JOB<END>"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(received);
        PrinterDevice printer({true, c.command});
        ScriptedAnswers answers;
        answers.answers = c.answers;
        printer.set_failure_handler(&answers);
        // The write succeeds even for a bad command, because the failure only shows at end_job.
        EXPECT_EQ(print(printer, "JOB"), 0);
        printer.end_job();
        ASSERT_EQ(answers.asked.size(), c.asked) << c.command;
        EXPECT_TRUE(answers.asked[0].character_device);
        EXPECT_EQ(answers.asked[0].reason, device_reason::kNotReady);
        EXPECT_EQ(answers.asked[0].device_name, "PRN     ");
        EXPECT_EQ(contents(received), c.printed) << c.command;
        printer.end_job();  // the job is gone either way
        EXPECT_EQ(answers.asked.size(), c.asked);
    }
}

TEST_F(PrinterPipe, AJobStillHeldAtTheEndIsSent) {
    {
        PrinterDevice printer({true, recorder()});
        print(printer, "LAST");
    }
    EXPECT_EQ(contents(received), "LAST<END>");
}

TEST_F(PrinterPipe, ACommandThatReadsNothingDoesNotStopTheProgram) {
    // The command closes its input and exits with 0, so unread data alone does not count as a
    // failure. Writing to a pipe without a reader raises SIGPIPE, which by default would kill the
    // test process.
    PrinterDevice printer({true, "exec 0<&-; exit 0"});
    ScriptedAnswers answers;
    printer.set_failure_handler(&answers);
    print(printer, std::string(1 << 20, 'x'));  // more than a pipe holds
    printer.end_job();
    EXPECT_TRUE(answers.asked.empty());
}

}  // namespace
}  // namespace velmora::platform
