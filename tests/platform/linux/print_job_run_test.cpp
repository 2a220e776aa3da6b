// The standard printer with a pipe destination under a running engine: the
// key reader ends the print job, and a failing command reaches the user as
// the critical-error dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/engine.h"
#include "engine/frame/conversion_matrix.h"
#include "engine/screen/report_builder.h"
#include "platform/headless/headless_platform.h"
#include "platform/linux/printer_device.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using frame::SymbolId;

// Members are initialised in the order they are declared, and that order carries the set-up: the
// paths need dir, recording_command() needs the paths, and machine needs the printer and the
// headless devices before the engine is built on it.
struct PrintJobRun : ::testing::Test {
    velmora::testing::TempDir dir;
    std::string received = (dir / "received").string();
    std::string marker = (dir / "printer-on").string();
    // Records each job, but only while the marker file exists.
    platform::PrinterSettings recording_command() const {
        platform::PrinterSettings s;
        // Without the marker the shell's test fails, so the command exits non-zero without running
        // cat or creating the received file. With it, the job is appended and followed by <END>,
        // so the text shows where each job stopped.
        s.destination = {platform::PrinterDestination::Kind::Command,
                         "[ -e '" + marker + "' ] && { cat; printf '<END>'; } >> '" + received + "'"};
        s.log_path = (dir / "velmora-print.log").string();
        return s;
    }
    platform::PrinterDevice printer{recording_command()};
    platform::HeadlessPlatform hp{dir.string() + "/"};
    platform::Platform machine{hp.display, hp.keyboard, hp.clock,   hp.files,
                               printer,    hp.console,  hp.signals, hp.environment};
    Engine engine{machine};
    std::function<void()> on_wait;
    SymbolId report = 0, title = 0, row = 0, text = 0;

    void SetUp() override {
        frame::Program p;
        auto& t = p.new_table("GLOBAL", true);
        p.new_module("MAIN", t);
        engine.rt.load(std::move(p));
        engine.screen.read_options_file();
        engine.screen.start_display();
        engine.keyboard.start();
        engine.screen.apply_options();
        engine.rt.engine_initialised = true;
        int dry = 0;
        // on_wait runs first, so a test can type a key in answer to what is on the screen. Waits
        // that still find no key are counted over the whole test, and the 201st throws, so a
        // missing key ends the test instead of hanging it.
        engine.keyboard.wait_hook = [this, dry]() mutable {
            if (on_wait) on_wait();
            if (hp.keyboard.empty() && ++dry > 200) throw std::runtime_error("the key script ran out");
        };
        frame::TableBuilder tb(engine.rt.global_table());
        text = tb.string_variable(tb.data(std::vector<std::uint8_t>(3, ' ')), 3);
        screen::ReportBuilder b(tb);
        report = b.report({});
        // Columns count from 1, so text at column 2 is printed with one space before it, " TITLE",
        // while the row's field at column 1 has none.
        title = b.item(report, screen::Band().text(2, "TITLE").end("\r\n"));
        row = b.item(report, screen::Band().field(1, text, 3).end("\n\r"));
    }
    // The single variable behind the row is overwritten before each PRINT_ITEM, so every row has
    // to be printed before the next value is assigned.
    void print_rows(std::initializer_list<const char*> rows) {
        for (const char* r : rows) {
            frame::Operand from = frame::inline_text(r);
            frame::Operand to = frame::operand(engine.rt, text, frame::Access::Write);
            frame::assign(engine.rt, from, to);
            engine.reports.PRINT_ITEM(row);
        }
    }
    std::string got() {
        std::ifstream in(received, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(PrintJobRun, ATitleAndItsListAreOneJobHandedOverAtTheNextKeyWait) {
    std::ofstream(marker).put('1');
    engine.reports.PRINT_ITEM(title);
    print_rows({"ONE", "TWO"});
    hp.keyboard.type("x");  // the abort check takes a key that is already there
    engine.keyboard.ASK();
    engine.reports.CLOSE_REPORT(report);
    // The ASK above found its key waiting, and neither it nor closing the report handed the job
    // over. The next ASK has to wait for a key, and that sends title and rows with a single <END>.
    EXPECT_EQ(got(), "");
    on_wait = [&] { hp.keyboard.type("y"); };
    engine.keyboard.ASK();
    EXPECT_EQ(got(), " TITLE\r\nONE\n\rTWO\n\r<END>");
}

TEST_F(PrintJobRun, AFailingCommandIsAskedAboutAndRetriedWithTheWholeJob) {
    print_rows({"AAA", "BBB"});
    std::string dialog;
    int asked = 0;
    on_wait = [&] {
        const std::string row10 = hp.display.row_text(10);
        if (row10.find("Printer off-line") != std::string::npos) {
            dialog = row10;
            // Only the first dialog gets an answer. A second one would receive no key, and the
            // wait hook would end the test by throwing.
            if (++asked == 1) {
                std::ofstream(marker).put('1');  // the user switches the printer on
                hp.keyboard.type("r");
            }
            return;
        }
        hp.keyboard.type("z");  // the program's own key wait, after the dialog
    };
    engine.keyboard.ASK();
    EXPECT_EQ(asked, 1);
    EXPECT_NE(dialog.find("Printer off-line"), std::string::npos);
    EXPECT_EQ(got(), "AAA\n\rBBB\n\r<END>");
    EXPECT_EQ(engine.keyboard.last_key(), 'z');
}

TEST_F(PrintJobRun, FailGivesTheJobUp) {
    print_rows({"CCC"});
    on_wait = [&] {
        if (hp.display.row_text(10).find("Printer off-line") != std::string::npos) hp.keyboard.type("f");
        else hp.keyboard.type("z");
    };
    engine.keyboard.ASK();
    // The printer now works, so an empty result after another key wait shows that the job was
    // dropped after "f" and not kept for a later attempt.
    std::ofstream(marker).put('1');
    engine.keyboard.ASK();
    EXPECT_EQ(got(), "");
}

}  // namespace
}  // namespace velmora
