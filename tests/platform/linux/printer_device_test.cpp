/*
 * Runs the printer device against real shell commands and files in a temporary directory, and
 * checks the bytes that arrive, the questions put to the failure handler and the text left in the
 * log. A command destination holds what is written until end_job() or the destructor, so its
 * failures show up only then. A file destination is opened by the first write of a job, so there
 * write() itself reports the failure. ScriptedAnswers decides between retrying and giving up, and
 * the PrinterPipe fixture supplies the settings, the recording command and the paths that the
 * tests share.
 */
#include "platform/linux/printer_device.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/temp_dir.h"

namespace velmora::platform {
namespace {

// A file that does not exist reads as an empty string, so comparing with "" covers both a missing
// file and an empty one.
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
        // The failure has already been stored, so the first question takes answers[0]. Once the
        // list is used up the answer is Fail, which ends any retrying: with {Retry, Ignore} a
        // third question would get Fail.
        const FailureAnswer a = asked.size() <= answers.size() ? answers[asked.size() - 1] : FailureAnswer::Fail;
        return a;
    }
};

// Each test gets its own directory, so neither a recorded job nor a log line can leak from one
// test into another.
struct PrinterPipe : ::testing::Test {
    velmora::testing::TempDir dir;
    std::string received = (dir / "received").string();
    std::string log = (dir / "velmora-print.log").string();
    // The settings of a pipe destination whose failures go to this test's log.
    PrinterSettings pipe_to(const std::string& command, int stall_ms = kPrintCommandStallMs) const {
        PrinterSettings s;
        s.destination = {PrinterDestination::Kind::Command, command};
        s.log_path = log;
        s.stall_ms = stall_ms;
        return s;
    }
    // A print command that records each job it is given, then a marker.
    std::string recorder() {
        // The script appends, so a job sent twice would show up twice, each time with its own
        // <END>. The temporary stream closes the file at the end of its statement, before anything
        // tries to run the script, and the permissions call makes it executable.
        const auto script = dir / "record.sh";
        std::ofstream(script) << "#!/bin/sh\ncat >> \"$1\"\nprintf '<END>' >> \"$1\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        return "'" + script.string() + "' '" + received + "'";
    }
    // Passes the characters on as raw bytes with their length, so zero bytes inside a job survive.
    // The result is the printer's own code, 0 for success.
    static int print(Printer& p, std::string_view s) {
        return p.write(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
    }
};

TEST(PrinterDestination, ReadFromTheSetting) {
    using K = PrinterDestination::Kind;
    struct Case {
        const char* setting;
        K kind;
        const char* target;
    };
    // An unset and an empty setting both mean the default file. A leading bar selects a command,
    // and blanks after the bar are dropped, so "| lpr -P office" becomes "lpr -P office". A bar
    // alone is still a command, with empty text, and does not fall back to the file.
    const Case cases[] = {
        {nullptr, K::File, "velmora.prn"}, {"", K::File, "velmora.prn"},
        {"/dev/usb/lp0", K::File, "/dev/usb/lp0"}, {"|lp", K::Command, "lp"},
        {"| lpr -P office", K::Command, "lpr -P office"}, {"|", K::Command, ""},
    };
    for (const Case& c : cases) {
        const PrinterDestination d = PrinterDestination::from_setting(c.setting);
        EXPECT_EQ(d.kind, c.kind) << (c.setting ? c.setting : "(unset)");
        EXPECT_EQ(d.target, c.target);
        // the default printout lies in the files' directory; a path given stays as given
        const PrinterDestination in_dir = PrinterDestination::from_setting(c.setting, "/home/h/data/");
        // Only the default name is put into the directory; a device path or a command comes back
        // unchanged.
        EXPECT_EQ(in_dir.target, c.target == std::string("velmora.prn") ? "/home/h/data/velmora.prn" : c.target);
    }
}

TEST_F(PrinterPipe, EachJobGoesToTheCommandWhole) {
    PrinterDevice printer(pipe_to(recorder()));
    ScriptedAnswers answers;
    printer.set_failure_handler(&answers);
    EXPECT_EQ(print(printer, "TITLE\n\r"), 0);
    // The length is given because the text contains a zero byte, at which a plain C string would
    // end.
    EXPECT_EQ(print(printer, std::string("A\0\xFF\r\n\f", 6)), 0);
    EXPECT_FALSE(std::filesystem::exists(received));  // nothing runs before the job ends
    printer.end_job();
    // 7 bytes of the first write, 6 of the second and 5 of the marker make 18. One marker after
    // both writes shows that they went to a single run of the command.
    EXPECT_EQ(contents(received), std::string("TITLE\n\rA\0\xFF\r\n\f<END>", 18));
    printer.end_job();  // an empty job runs nothing
    print(printer, "NEXT");
    printer.end_job();
    // The 18 bytes are followed by 4 for NEXT and 5 for its marker, 27 in all. The empty end_job()
    // in between left no marker of its own.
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
    // The cases cover a non-zero exit status, a command the shell cannot find, empty command text,
    // a shell killed by a signal, and a retry that succeeds. An empty answer list means Fail at
    // the first question. Retry on the unknown command runs it again and fails again, which makes
    // two questions.
    const Case cases[] = {
        {"exit 3", {FailureAnswer::Fail}, 1, ""},
        {"no-such-print-command-here", {FailureAnswer::Retry, FailureAnswer::Ignore}, 2, ""},
        {"", {}, 1, ""},
        {"kill -9 $$", {}, 1, ""},
        {flaky, {FailureAnswer::Retry}, 1, "JOB<END>"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(received);
        PrinterDevice printer(pipe_to(c.command));
        ScriptedAnswers answers;
        answers.answers = c.answers;
        printer.set_failure_handler(&answers);
        // Writing succeeds even for a command that is going to fail, because the job is only
        // collected here.
        EXPECT_EQ(print(printer, "JOB"), 0);
        printer.end_job();
        ASSERT_EQ(answers.asked.size(), c.asked) << c.command;
        EXPECT_TRUE(answers.asked[0].character_device);
        EXPECT_EQ(answers.asked[0].reason, device_reason::kNotReady);
        // The device name is padded with blanks to eight characters.
        EXPECT_EQ(answers.asked[0].device_name, "PRN     ");
        EXPECT_EQ(contents(received), c.printed) << c.command;
        printer.end_job();  // the job is gone either way
        // Whether the job was printed, ignored or failed, the second end_job() has nothing to send
        // and so asks nothing more.
        EXPECT_EQ(answers.asked.size(), c.asked);
    }
}

TEST_F(PrinterPipe, AJobStillHeldAtTheEndIsSent) {
    {
        PrinterDevice printer(pipe_to(recorder()));
        print(printer, "LAST");
    }
    EXPECT_EQ(contents(received), "LAST<END>");
}

TEST_F(PrinterPipe, ACommandThatReadsNothingDoesNotStopTheProgram) {
    // The command closes its standard input and exits with 0. Writing 1,048,576 bytes to it meets
    // a pipe without a reader, which by default would kill the writing process with SIGPIPE. The
    // exit status decides the outcome, so an unread job is not a failure here.
    PrinterDevice printer(pipe_to("exec 0<&-; exit 0"));
    ScriptedAnswers answers;
    printer.set_failure_handler(&answers);
    print(printer, std::string(1 << 20, 'x'));  // more than a pipe holds
    printer.end_job();
    EXPECT_TRUE(answers.asked.empty());
}

TEST(PrinterSettings, TheCharsetSettingIsReadOrRefusedInFull) {
    struct Case {
        const char* value;
        PrinterCharset charset;
        bool refused;
    };
    // Upper and lower case are treated alike, and UTF-8 may be written with or without its hyphen.
    // An unknown name leaves code page 437 in force and is reported in problem, which quotes the
    // refused value.
    const Case cases[] = {
        {nullptr, PrinterCharset::Cp437, false}, {"", PrinterCharset::Cp437, false},
        {"cp437", PrinterCharset::Cp437, false}, {"CP437", PrinterCharset::Cp437, false},
        {"utf-8", PrinterCharset::Utf8, false},  {"UTF-8", PrinterCharset::Utf8, false},
        {"utf8", PrinterCharset::Utf8, false},   {"latin1", PrinterCharset::Cp437, true},
    };
    for (const Case& c : cases) {
        if (c.value) {
            ::setenv("VELMORA_PRINTER_CHARSET", c.value, 1);
        } else {
            ::unsetenv("VELMORA_PRINTER_CHARSET");
        }
        const PrinterSettings s = PrinterSettings::from_environment();
        EXPECT_EQ(s.charset, c.charset) << (c.value ? c.value : "(unset)");
        EXPECT_EQ(!s.problem.empty(), c.refused) << s.problem;
        if (c.refused) {
            EXPECT_NE(s.problem.find("latin1"), std::string::npos) << s.problem;
        }
        // No directory is passed to from_environment() here, and the log path must still be
        // absolute.
        EXPECT_TRUE(s.log_path.starts_with('/')) << s.log_path;
        EXPECT_TRUE(s.log_path.ends_with("/velmora-print.log")) << s.log_path;
    }
    ::unsetenv("VELMORA_PRINTER_CHARSET");
}

// The log and the default printout are kept with the files.
TEST(PrinterSettings, TheLogAndTheDefaultPrintoutAreInTheFilesDirectory) {
    ::unsetenv("VELMORA_PRINTER");
    const PrinterSettings s = PrinterSettings::from_environment("/srv/household/");
    EXPECT_EQ(s.log_path, "/srv/household/velmora-print.log");
    EXPECT_EQ(s.destination.target, "/srv/household/velmora.prn");
}

// Code page 437 keeps every byte; UTF-8 changes only 0x80-0xFF, for a file
// and for a command alike.
TEST_F(PrinterPipe, TheCharsetDecidesTheBytesOfFileAndCommand) {
    static constexpr char kJob[] = "M\x81ller \xB3\xC9\xCD\xBB \x00\x01\x1B\x7F\r\n\f\xFF";
    static constexpr char kUtf8[] =
        "M\xC3\xBCller \xE2\x94\x82\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 \x00\x01\x1B\x7F\r\n\f ";
    // The lengths come from sizeof, less one for the closing zero, because both texts contain a
    // zero byte in the middle.
    const std::string job(kJob, sizeof kJob - 1), as_utf8(kUtf8, sizeof kUtf8 - 1);
    for (PrinterCharset charset : {PrinterCharset::Cp437, PrinterCharset::Utf8}) {
        const std::string expected = charset == PrinterCharset::Utf8 ? as_utf8 : job;
        std::filesystem::remove(received);
        PrinterSettings command = pipe_to("cat > '" + received + "'");
        command.charset = charset;
        {
            PrinterDevice printer(command);
            print(printer, job);
            printer.end_job();
        }
        EXPECT_EQ(contents(received), expected);
        std::filesystem::remove(received);
        PrinterSettings file = command;
        // Only the destination changes. The charset is carried over from the command settings, so
        // both kinds are compared under the same conversion.
        file.destination = {PrinterDestination::Kind::File, received};
        {
            PrinterDevice printer(file);
            // The job is split after its fourth byte to show that a file job written in pieces is
            // converted just like one written whole.
            print(printer, job.substr(0, 4));
            print(printer, job.substr(4));
            printer.end_job();
        }
        EXPECT_EQ(contents(received), expected);
    }
}

// Each job opens the file again: a printout file moved or deleted between
// two jobs is made anew, and the moved one keeps only its own job.
TEST_F(PrinterPipe, TheFileIsOpenedForEachJob) {
    const auto file = dir / "velmora.prn";
    PrinterSettings s = pipe_to("");
    s.destination = {PrinterDestination::Kind::File, file.string()};
    PrinterDevice printer(s);
    print(printer, "ONE\r\n");
    print(printer, "TWO\r\n");
    printer.end_job();
    std::filesystem::rename(file, dir / "moved.prn");
    // The first job's file now has another name, so THREE must create velmora.prn afresh. Had the
    // printer kept the old file open, THREE would have ended up in moved.prn.
    print(printer, "THREE\r\n");
    printer.end_job();
    std::filesystem::remove(file);
    print(printer, "FOUR\r\n");
    printer.end_job();
    print(printer, "FIVE\r\n");
    printer.end_job();
    EXPECT_EQ(contents(dir / "moved.prn"), "ONE\r\nTWO\r\n");
    // FOUR creates the file again after its removal, and FIVE opens the existing file and adds to
    // it, so opening for each job must not empty the file.
    EXPECT_EQ(contents(file), "FOUR\r\nFIVE\r\n");
    // A file the printer creates can be read and written by its owner and by nobody else.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(PrinterPipe, AFileThatCannotBeWrittenIsOffLineAndLogged) {
    PrinterSettings s = pipe_to("");
    s.destination = {PrinterDestination::Kind::File, (dir / "no-such-dir" / "out.prn").string()};
    PrinterDevice printer(s);
    ScriptedAnswers answers;
    answers.answers = {FailureAnswer::Retry, FailureAnswer::Fail};
    printer.set_failure_handler(&answers);
    // The first write tries to open the file and asks. Retry tries again and asks a second time,
    // and Fail then makes write() return an error, unlike a command destination, which accepts the
    // text and fails at the end of the job.
    EXPECT_NE(print(printer, "JOB"), 0);
    EXPECT_EQ(answers.asked.size(), 2u);
    EXPECT_NE(print(printer, "MORE"), 0);  // the rest of the job is given up unasked
    EXPECT_EQ(answers.asked.size(), 2u);
    const std::string logged = contents(log);
    EXPECT_NE(logged.find("no-such-dir/out.prn: No such file or directory"), std::string::npos) << logged;
}

// The default file is the program's own: a link to another user's file is
// not written through (the reason is logged); a file the user names is
// followed as given.
TEST_F(PrinterPipe, TheDefaultFileIsWrittenThroughALinkOnlyWhenLinkAndTargetAreTheUsers) {
    // The own flag is set for the default file and not for a path from the setting, even one in
    // the same directory. It decides whether the owners of a link and its target matter.
    EXPECT_TRUE(PrinterDestination::from_setting(nullptr, dir.string() + "/").own);
    EXPECT_FALSE(PrinterDestination::from_setting((dir / "mine.prn").c_str()).own);
    const auto link = dir / "velmora.prn";
    std::ofstream(dir / "mine") << "";
    std::filesystem::create_symlink(dir / "mine", link);
    PrinterSettings s = pipe_to("");
    s.destination = PrinterDestination::from_setting(nullptr, dir.string() + "/");
    {
        PrinterDevice printer(s);
        EXPECT_EQ(print(printer, "OWN\r\n"), 0);
        printer.end_job();
    }
    EXPECT_EQ(contents(dir / "mine"), "OWN\r\n");
    // Only root may give a file away, so other users stop here, after the half of the test in
    // which link and target have the same owner.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
    // Only the target changes hands; the link still belongs to the user running the test. That
    // difference alone must now stop the write.
    ASSERT_EQ(::chown((dir / "mine").c_str(), 65534, 65534), 0);
    {
        PrinterDevice printer(s);
        ScriptedAnswers answers;
        printer.set_failure_handler(&answers);
        EXPECT_NE(print(printer, "NOT THERE\r\n"), 0);
        EXPECT_EQ(answers.asked.size(), 1u);
    }
    EXPECT_EQ(contents(dir / "mine"), "OWN\r\n");
    const std::string logged = contents(log);
    EXPECT_NE(logged.find("velmora.prn is a link to " + (dir / "mine").string() + ", which belongs to another user"),
              std::string::npos)
        << logged;
    // Named by the user, the same link is followed.
    s.destination = PrinterDestination::from_setting(link.c_str());
    PrinterDevice named(s);
    EXPECT_EQ(print(named, "NAMED\r\n"), 0);
    named.end_job();
    // The refused text is absent and NAMED follows OWN, so the same link and target were written
    // through once the path came from the setting.
    EXPECT_EQ(contents(dir / "mine"), "OWN\r\nNAMED\r\n");
}

// What a failing command said on its standard error is kept, with the
// command and how it ended, its last lines only and control bytes escaped.
TEST_F(PrinterPipe, AFailingCommandLeavesItsErrorsInTheLog) {
    // The command reads its whole input first, so the failure comes from the exit status alone. It
    // writes 26 lines to standard error: 25 numbered ones and a last one with an escape byte,
    // which the shell's printf makes from \033.
    const std::string command =
        "cat >/dev/null; for i in $(seq 1 25); do echo \"line $i\" >&2; done; printf 'lp: \\033[31mno queue\\n' >&2; "
        "exit 4";
    PrinterDevice printer(pipe_to(command));
    ScriptedAnswers answers;
    printer.set_failure_handler(&answers);
    print(printer, "JOB");
    printer.end_job();
    EXPECT_EQ(answers.asked.size(), 1u);
    const std::string logged = contents(log);
    EXPECT_NE(logged.find("print command \"" + command + "\": exit status 4\n"), std::string::npos) << logged;
    // The escape byte is logged as the four characters \x1b, so showing the log on a terminal
    // cannot trigger the colour sequence.
    EXPECT_NE(logged.find("    lp: \\x1b[31mno queue\n"), std::string::npos) << logged;
    EXPECT_NE(logged.find("    line 17\n"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("line 16\n"), std::string::npos) << logged;  // ten lines kept
    EXPECT_EQ(logged.find('\x1b'), std::string::npos);
    // A good job adds nothing.
    PrinterDevice good(pipe_to("cat >/dev/null; echo 'request id is lp-1' >&2"));
    // This command also writes to standard error but exits with 0, so its message must not reach
    // the log.
    print(good, "JOB");
    good.end_job();
    EXPECT_EQ(contents(log), logged);
}

TEST_F(PrinterPipe, ACommandThatStallsIsOffLineAndStopped) {
    // Neither reads nor ends; reads everything and then hangs; a child of
    // the command keeps the pipes open.
    const std::string pid_file = (dir / "child").string();
    const char* commands[] = {"sleep 30", "cat >/dev/null; sleep 30", "sleep 30 & echo $! > CHILD; wait"};
    for (std::string command : commands) {
        // CHILD stands for the path of the pid file and occurs only in the third command; the
        // other two run as written.
        if (const auto at = command.find("CHILD"); at != std::string::npos) command.replace(at, 5, pid_file);
        // Starting without a log ensures that the message found below was written for this command
        // and not for the one before.
        std::filesystem::remove(log);
        PrinterDevice printer(pipe_to(command, 300));
        ScriptedAnswers answers;
        printer.set_failure_handler(&answers);
        // 200,000 bytes are more than a pipe holds by default, so a command that reads nothing
        // also blocks the writing side. The limit has to work there as well as in the wait for the
        // command to end.
        print(printer, std::string(200000, 'x'));
        const auto start = std::chrono::steady_clock::now();
        printer.end_job();
        const auto took = std::chrono::steady_clock::now() - start;
        // Each command would sleep for 30 seconds, so finishing within 10 shows that it was
        // stopped and not waited for. The wide margin over the 300 ms limit allows for a busy
        // machine.
        EXPECT_LT(took, std::chrono::seconds(10)) << command;
        EXPECT_EQ(answers.asked.size(), 1u) << command;
        EXPECT_NE(contents(log).find("neither read its input nor ended within 300 ms"), std::string::npos)
            << contents(log);
    }
    // The whole group was stopped, the command's child too (it may stay a
    // zombie where nothing reaps orphans).
    const std::string child = "/proc/" + contents(pid_file).substr(0, contents(pid_file).find('\n')) + "/stat";
    // In /proc/<pid>/stat the state letter follows the command name in parentheses, as in "123
    // (sleep) S", so it stands two characters after the start of ") ". A process that is gone has
    // no such file, the text is then empty, and it counts as not running.
    const auto running = [&] {
        const std::string stat = contents(child);
        const auto state = stat.find(") ");
        return state != std::string::npos && stat[state + 2] != 'Z';
    };
    // A killed process may take a moment to disappear, so the check is repeated for up to 100
    // times 10 ms, about one second.
    for (int i = 0; i < 100 && running(); ++i) ::usleep(10000);
    EXPECT_FALSE(running()) << contents(child);
}

// A command that works slowly is not stalled while it reads or ends in time.
TEST_F(PrinterPipe, ASlowCommandThatKeepsReadingIsNotStopped) {
    // Fifteen lines at 0.1 s each take at least 1.5 s, longer than the 1000 ms limit set below.
    // The test passes only if the limit applies to time without progress and not to the whole run.
    const std::string slow_reader = "while IFS= read -r l; do sleep 0.1; echo \"$l\" >> '" + received + "'; done";
    // Here the input is read at once and the command goes on for 0.2 s, which is within the limit
    // for ending after the last read.
    const std::string slow_end = "cat >> '" + received + "'; sleep 0.2";
    for (const std::string& command : {slow_reader, slow_end}) {
        std::filesystem::remove(received);
        PrinterDevice printer(pipe_to(command, 1000));
        ScriptedAnswers answers;
        printer.set_failure_handler(&answers);
        std::string job;
        for (int i = 0; i < 15; ++i) job += "line " + std::to_string(i) + "\n";
        print(printer, job);
        printer.end_job();
        EXPECT_TRUE(answers.asked.empty()) << command << contents(log);
        EXPECT_EQ(contents(received), job) << command;
    }
}

}  // namespace
}  // namespace velmora::platform
