/*
 * Drives the engine from its entry to its exit on headless devices, then checks the exit code, the
 * last error code, the screen, the keys left over and the log file. The test's own code runs as
 * the start entry of a small main module, so whatever it raises travels through the engine's
 * normal way out. Keys and device failures have to be set up before run() is called, because it
 * returns only when the engine has ended.
 */
#include <gtest/gtest.h>

#include "engine/frame/error_table.h"
#include "tests/engine/files/file_fixture.h"
#include "tests/engine/screen/screen_fixture.h"

namespace velmora::screen {
namespace {

using testing::kEnterWord;
using testing::kEscWord;

// Whole runs through the engine entry with a main module whose start entry
// does what the test asks.
struct HaltRun : ::testing::Test {
    // The order of these members matters: each is built from ones above it, and machine refers to
    // the devices in hp and to fs, which wraps hp.files so that a test can make writes fail.
    velmora::testing::TempDir temp;
    std::string dir = temp.string() + "/";
    platform::HeadlessPlatform hp{dir};
    files::testing::FaultyFileSystem fs{hp.files};
    platform::Platform machine{hp.display, hp.keyboard, hp.clock, fs, hp.printer, hp.console, hp.signals, hp.environment};

    int run(const std::function<void(Engine&)>& body, std::string tail = "") {
        hp.environment.tail = std::move(tail);
        Engine engine(machine);
        int dry = 0;
        // Up to 200 waits with no key queued are let pass in one run; the next one throws, so a
        // script with too few keys cannot hang the test.
        engine.keyboard.wait_hook = [&] {
            if (hp.keyboard.empty() && ++dry > 200) throw std::runtime_error("the key script ran out");
        };
        const int code = engine.run([&](Engine& e) {
            frame::Program p;
            auto& t = p.new_table("GLOBAL", true);
            auto& m = p.new_module("MAIN", t);
            m.start_entry = [&e, &body] { body(e); };
            return p;
        });
        // Copied out here because the engine is destroyed when this function returns.
        error_code = engine.rt.error_code;
        return code;
    }
    std::string file(const std::string& name) {
        // A file that cannot be opened reads as an empty string, so a search in a log that was not
        // written fails the test.
        std::ifstream in(dir + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    int error_code = 0;
};

TEST_F(HaltRun, FatalErrorEndsWith255AfterTheReportWaitsAtExit) {
    hp.keyboard.push(kEnterWord);  // the key the pending report waits for
    const int code = run([](Engine& e) {
        e.screen.text.write_text(1, 1, "main screen", 0x07);
        e.rt.fatal(frame::error::kInvalidDataFile, "ERROR IN NEXT PHONE.DAT");
    });
    EXPECT_EQ(code, 255);
    // The halt replaces the reported error as the last code; the reported one, 36, is still found
    // in the log below.
    EXPECT_EQ(error_code, frame::error::kRunTimeHalt);
    EXPECT_TRUE(hp.keyboard.empty());
    EXPECT_EQ(hp.display.row_text(1).substr(0, 11), "main screen");  // the window is gone again
    EXPECT_FALSE(hp.console.raw);
    const std::string log = file("QUENDAL.DMP");
    EXPECT_NE(log.find("\r\nERROR IN NEXT PHONE.DAT\r\nERROR CODE:36 INVALID DATA FILE\r\n"), std::string::npos);
    EXPECT_NE(log.find("-------------------\r\n"), std::string::npos);
}

TEST_F(HaltRun, OptionSOffStillWaitsOnceAtExit) {
    // One key is queued, so a second wait for a key would find the script empty.
    hp.keyboard.push(kEnterWord);
    const int code = run(
        [](Engine& e) {
            e.rt.fatal(frame::error::kNotReadable, std::string(200, 'c'));  // several lines
        },
        "/S");
    EXPECT_EQ(code, 255);
    EXPECT_TRUE(hp.keyboard.empty());
}

TEST_F(HaltRun, CtrlBreakOpensTheStopDialogAndEscEndsWithZero) {
    hp.keyboard.push(kEscWord);
    bool after = false;
    const int code = run([&](Engine& e) {
        hp.signals.pending_break = true;
        e.rt.break_poll();
        after = true;
    });
    EXPECT_EQ(code, 0);
    // Still false because break_poll does not come back to the body once Esc has ended the run.
    EXPECT_FALSE(after);
    EXPECT_FALSE(hp.console.raw);
}

TEST_F(HaltRun, CriticalAbortOnThePrinterEndsWithZero) {
    hp.printer.fail_with = platform::dos::kNotReady;
    hp.keyboard.type("a");
    const int code = run([&](Engine&) {
        const std::uint8_t data[] = {'x'};
        hp.printer.write(data);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(error_code, frame::error::kCriticalAbort);
}

// The run failed, whatever the answer: Abort in the dialog of a disk that
// fails while the fatal report writes its log keeps the exit code 255.
TEST_F(HaltRun, CriticalAbortDuringAFatalReportEndsWith255) {
    fs.writes_before_failure = 0;  // the log's first write
    fs.failure_asked = true;
    // The keys are used in this order: the log write fails and asks first, the report waits later.
    hp.keyboard.type("a");          // Abort
    hp.keyboard.push(kEnterWord);   // the report that waits at exit
    const int code = run([](Engine& e) { e.rt.fatal(frame::error::kInvalidDataFile, "ERROR IN NEXT PHONE.DAT"); });
    EXPECT_EQ(code, 255);
    // Not kCriticalAbort, as after the printer's abort: the fatal halt already under way decides
    // both codes.
    EXPECT_EQ(error_code, frame::error::kRunTimeHalt);
    EXPECT_TRUE(hp.keyboard.empty());  // the dialog took its key
    EXPECT_FALSE(hp.console.raw);
}

TEST_F(HaltRun, NoDialogIsAskedOnceTheEngineIsGone) {
    run([](Engine&) {});
    // Set only after run() has destroyed its engine; no key is queued, and the write must hand
    // back the error itself.
    hp.printer.fail_with = platform::dos::kNotReady;
    const std::uint8_t data[] = {'x'};
    EXPECT_EQ(hp.printer.write(data), platform::dos::kNotReady);
}

TEST_F(HaltRun, BeepOptionReachesTheScreen) {
    run([](Engine& e) { e.screen.text.error_beep(); }, "/B");
    // Both runs share one display and its tones add up, so this must be empty for the count of 1
    // below to belong to the second run.
    EXPECT_TRUE(hp.display.tones.empty());
    run([](Engine& e) { e.screen.text.error_beep(); }, "B=Y");
    EXPECT_EQ(hp.display.tones.size(), 1u);
}

}  // namespace
}  // namespace velmora::screen
