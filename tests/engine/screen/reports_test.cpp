/*
 * Prints reports on a headless machine and compares the exact bytes that reach a file or the
 * printer, together with the line and page counters. A test declares a report with listing() or
 * the builder, puts the destination into the device variable, and then goes through OPEN_REPORT,
 * PRINT_ITEM and CLOSE_REPORT. The device text must be set before the report opens, since opening
 * picks the destination from it. The expected output is put together from kHead, detail_bytes and
 * footer_bytes, which mirror the bands that listing() declares.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/frame/bytes.h"
#include "engine/frame/conversion_matrix.h"
#include "engine/frame/declaration_kinds.h"
#include "engine/frame/picture_builder.h"
#include "engine/screen/report_builder.h"
#include "tests/engine/screen/screen_fixture.h"

namespace velmora::screen {
namespace {

using frame::SymbolId;

struct ReportsTest : testing::ScreenFixture {
    // Both builders are optional because the global table they work on exists only after the base
    // SetUp has loaded a program.
    std::optional<frame::TableBuilder> table;
    std::optional<ReportBuilder> builder;
    Reports& reports = engine.reports;
    SymbolId line = 0, page = 0, device = 0, name = 0;

    void SetUp() override {
        ScreenFixture::SetUp();
        table.emplace(rt.global_table());
        // The report builder works on the table builder made just above, so this order matters.
        builder.emplace(*table);
        line = long_variable();
        page = long_variable();
        device = string_variable(30);
        name = string_variable(4);
    }
    frame::TableBuilder& tb() { return *table; }
    ReportBuilder& reports_builder() { return *builder; }

    SymbolId long_variable() { return tb().long_variable(tb().data(4)); }
    // The data starts as `width` blanks, and a shorter text assigned later is padded: "G1" in the
    // four-wide name prints as "G1  ".
    SymbolId string_variable(std::uint8_t width) {
        return tb().string_variable(tb().data(std::vector<std::uint8_t>(width, ' ')), width);
    }
    SymbolId picture(std::string_view notation) { return tb().add(frame::picture_descriptor(notation)); }
    // Assigns through the engine's own conversion, as a program would, so padding to the
    // variable's width is part of what is tested.
    void set_text(SymbolId id, std::string_view text) {
        frame::Operand from = frame::inline_text(text);
        frame::Operand to = frame::operand(rt, id, frame::Access::Write);
        frame::assign(rt, from, to);
    }
    std::int32_t long_of(SymbolId id) { return frame::value_as_long(rt, id); }
    std::string printed() { return hp.printer.text(); }
    // Binary mode keeps carriage returns and line feeds as given, which the byte comparisons need.
    void write_file(const std::string& file, const std::string& bytes) {
        std::ofstream(dir + file, std::ios::binary) << bytes;
    }
    // A report with a two-line header, the three-line detail below and a
    // footer that shows the page number.
    SymbolId listing(std::uint8_t page_length, SymbolId* detail, SymbolId* header = nullptr,
                     SymbolId* footer = nullptr) {
        // The line feeds in the band endings drive the line counter. The header has two and leaves
        // the counter at 3, a detail adds three, and the footer adds two after its padding.
        const SymbolId r = reports_builder().report({.line = line, .page = page, .device = device, .page_length = page_length});
        const SymbolId h = reports_builder().header(r, Band().text(1, "HEAD").end("\r\n\n\r"));
        *detail = reports_builder().item(r, Band().field(1, name, 4).end("\n\r").text(3, "x").end("\r\n\n\r"));
        const SymbolId f = reports_builder().footer(
            r, Band().end("\n\r").text(5, "PAGE").pictured(10, page, picture("pattern ##")).end("\r\n\r\f\r"));
        if (header) *header = h;
        if (footer) *footer = f;
        return r;
    }
};

constexpr const char* kHead = "HEAD\r\n\n\r";
// `name` must come already padded to four characters. The two blanks put the "x" in column 3.
std::string detail_bytes(const std::string& name) { return name + "\n\r  x\r\n\n\r"; }
// The leading carriage return and the padding come from the engine, not from the footer band. In
// the tests with a page length the padding is that length + 3 - the current line: 55 + 3 - 57 = 1.
// With page length 0 there is none.
std::string footer_bytes(int padding, const char* page) {
    return "\r" + std::string(static_cast<std::size_t>(padding), '\n') + "\n\r    PAGE " + page + "\r\n\r\f\r";
}

TEST_F(ReportsTest, PrintedBandsAndTheBreakPollShowTheScreenDuringLongWork) {
    SymbolId detail = 0;
    const SymbolId r = listing(0, &detail);
    // Flushing first leaves nothing pending, so the count taken next moves only for the text
    // written after it.
    ts.flush();
    const int before = hp.display.presents;
    ts.write_text(25, 1, "PRINTING", 0x70);
    reports.OPEN_REPORT(r);
    EXPECT_EQ(hp.display.presents, before);  // not yet: the line is new
    hp.clock.advance_ms(TextScreen::kShowAfterMs);
    reports.PRINT_ITEM(detail);
    EXPECT_EQ(hp.display.presents, before + 1);
    EXPECT_EQ(hp.display.row_text(25).substr(0, 8), "PRINTING");
    // The trailing blank overwrites the G of "PRINTING".
    ts.write_text(25, 1, "PRINTED ", 0x70);
    hp.clock.advance_ms(TextScreen::kShowAfterMs);
    rt.break_poll();
    EXPECT_EQ(hp.display.presents, before + 2);
    EXPECT_EQ(hp.display.row_text(25).substr(0, 8), "PRINTED ");
}

TEST_F(ReportsTest, DeclarationsAreEncodedAsTheEngineWalksThem) {
    const SymbolId pic = picture("pattern ##");
    const SymbolId r = reports_builder().report({.line = line, .page = page, .device = device, .page_length = 55});
    // The builder stores the symbol of the new piece here, which is compared with the third field
    // below.
    SymbolId piece = frame::kNoSymbol;
    const SymbolId item = reports_builder().item(r, Band().text(3, "AB").field(6, name, 4).pictured(11, page, pic).piece(14, 3, &piece).end("\n\r"));
    frame::Descriptor rd = rt.resolve(r);
    // The checks below read raw bytes at fixed offsets, which mean something only for this kind of
    // entry, so a mismatch stops the test.
    ASSERT_EQ(rd.kind(), frame::kind::kReport);
    EXPECT_EQ(frame::entry_size(rd.bytes), 15u);
    EXPECT_EQ(static_cast<SymbolId>(frame::get16(rd.bytes + 1)), line);
    EXPECT_EQ(static_cast<SymbolId>(frame::get16(rd.bytes + 3)), page);
    EXPECT_EQ(static_cast<SymbolId>(frame::get16(rd.bytes + 5)), device);
    EXPECT_EQ(rd.bytes[7], 55);
    EXPECT_EQ(frame::get16(rd.bytes + 8), 0xFFFF);
    EXPECT_EQ(frame::get16(rd.bytes + 10), 0xFFFF);
    EXPECT_EQ(frame::get16(rd.data_address(12)), 0xFFFF);  // closed

    frame::Descriptor d = rt.resolve(item);
    ASSERT_EQ(d.kind(), frame::kind::kReportItem);
    EXPECT_EQ(frame::entry_size(d.bytes), 12u);
    EXPECT_EQ(static_cast<SymbolId>(frame::get16(d.bytes + 4)), r);
    EXPECT_EQ(frame::get16(d.bytes + 6), 1);   // one line feed
    EXPECT_EQ(frame::get16(d.bytes + 8), 3);   // print fields
    EXPECT_EQ(frame::get16(d.bytes + 10), 18); // "  AB" + 1 + 4 + 1 + 2 + 1 + 3 + LF CR
    const std::string text(reinterpret_cast<const char*>(d.data_address(1)), 18);
    // The places of the fields, and the gaps between them, are blanks in the declared text: 1 + 4
    // + 1 + 2 + 1 + 3 = 12.
    EXPECT_EQ(text, "  AB" + std::string(12, ' ') + "\n\r");
    const auto fields = frame::members(d, 3);
    ASSERT_EQ(fields.size(), 3u);
    const std::uint32_t base = d.data_offset(1);
    EXPECT_EQ(fields[0].kind(), frame::kind::kStringReportItem);
    // A field in column c has its data at base + c - 1: column 6 gives 5, column 11 gives 10 and
    // column 14 gives 13.
    EXPECT_EQ(fields[0].data_offset(1), base + 5);
    EXPECT_EQ(static_cast<SymbolId>(frame::get16(fields[0].bytes + 4)), name);
    EXPECT_EQ(fields[0].bytes[6], 4);
    EXPECT_EQ(fields[1].kind(), frame::kind::kPicturedReportItem);
    EXPECT_EQ(fields[1].data_offset(1), base + 10);
    EXPECT_EQ(static_cast<SymbolId>(frame::get16(fields[1].bytes + 6)), pic);
    EXPECT_EQ(fields[2].kind(), frame::kind::kStringVariable);
    EXPECT_EQ(fields[2].data_offset(1), base + 13);
    EXPECT_EQ(fields[2].id(), piece);

    // "ABC" from column 5 reaches column 7, so a text in column 6 would overlap it. The builder
    // refuses this when the item is declared, not when it is printed.
    EXPECT_THROW(reports_builder().item(r, Band().text(5, "ABC").text(6, "D")), std::logic_error);
    EXPECT_THROW(reports_builder().item(r, Band().pictured(1, name, SymbolId{0x0100})), std::logic_error);
}

TEST_F(ReportsTest, FiftyFiveLinePagesBreakAfterEighteenThreeLineDetails) {
    SymbolId detail = 0;
    const SymbolId r = listing(55, &detail);
    set_text(device, "LIST.PRN");
    EXPECT_EQ(reports.OPEN_REPORT(r), 0);
    EXPECT_EQ(long_of(page), 1);
    EXPECT_EQ(long_of(line), 3);
    std::string expected = kHead;
    for (int i = 1; i <= 19; ++i) {
        // The names are exactly four characters, "A01 " to "A19 ", so detail_bytes can take them
        // without padding.
        const std::string n = "A" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " ";
        set_text(name, n);
        EXPECT_EQ(reports.PRINT_ITEM(detail), 0);
        if (i == 18) {
            // 3 after the header plus 18 * 3 = 57. Before this detail the counter stood at 54,
            // within the 55 lines, so it still went on the first page.
            EXPECT_EQ(long_of(line), 57);
        }
        // The counter is now past 55, so printing detail 19 first brings the old page's footer and
        // a new header.
        if (i == 19) expected += footer_bytes(1, "01") + kHead;
        expected += detail_bytes(n);
    }
    EXPECT_EQ(long_of(page), 2);
    EXPECT_EQ(long_of(line), 6);
    EXPECT_EQ(reports.CLOSE_REPORT(r), 0);
    // Header and one detail leave the counter at 6, so closing pads 55 + 3 - 6 = 52 lines before
    // the last footer.
    expected += footer_bytes(52, "02");
    EXPECT_EQ(file("LIST.PRN"), expected);
    EXPECT_EQ(long_of(line), 6 + 52 + 2);
    EXPECT_TRUE(printed().empty());
    // Closing must also take the file out of the engine's table, or a later open of the same name
    // would be refused.
    EXPECT_TRUE(engine.files.open_file_table().entries().empty());
}

TEST_F(ReportsTest, HeaderAndFooterPrintedByTheProgramAndASecondOpen) {
    SymbolId detail = 0, header = 0, footer = 0;
    const SymbolId r = listing(10, &detail, &header, &footer);
    set_text(device, "PAGES.PRN");
    set_text(name, "G1");
    reports.OPEN_REPORT(r);
    reports.PRINT_ITEM(detail);
    EXPECT_EQ(reports.OPEN_REPORT(r), 0);  // open already: nothing printed
    EXPECT_EQ(reports.PRINT_ITEM(footer), 0);
    EXPECT_EQ(long_of(line), 3 + 3 + 7 + 2);
    // The footer is already out, so the header starts page 2 without bringing a second one.
    EXPECT_EQ(reports.PRINT_ITEM(header), 0);
    EXPECT_EQ(long_of(page), 2);
    EXPECT_EQ(long_of(line), 3);
    reports.PRINT_ITEM(detail);
    reports.CLOSE_REPORT(r);
    EXPECT_EQ(file("PAGES.PRN"), kHead + detail_bytes("G1  ") + footer_bytes(7, "01") + kHead + detail_bytes("G1  ") +
                                     footer_bytes(7, "02"));
}

TEST_F(ReportsTest, PlusAppendsAndThePlainNameEmptiesFirst) {
    SymbolId detail = 0;
    const SymbolId r = listing(0, &detail);
    struct Case {
        const char* device;
        const char* before;
        std::string after;
    };
    const std::string printout = kHead + detail_bytes("B1  ") + footer_bytes(0, "01");
    // Blanks after the plus and at the end are no part of the name, so the first two cases write
    // to the same file.
    const Case cases[] = {
        {"+OUT.PRN", "OLD\r\n", "OLD\r\n" + printout},
        {"+ OUT.PRN  ", "OLD\r\n", "OLD\r\n" + printout},
        {"OUT.PRN", "OLD\r\n", printout},
        {"+OUT.PRN", nullptr, printout},  // no file yet: created
    };
    for (const Case& c : cases) {
        // All cases share one directory, and the last needs the file to be absent.
        std::filesystem::remove(dir + "OUT.PRN");
        if (c.before) write_file("OUT.PRN", c.before);
        set_text(device, c.device);
        set_text(name, "B1");
        // The same report is opened again in every case, and each time it starts over at page 01.
        EXPECT_EQ(reports.OPEN_REPORT(r), 0) << c.device;
        EXPECT_EQ(reports.PRINT_ITEM(detail), 0);
        EXPECT_EQ(reports.CLOSE_REPORT(r), 0);
        EXPECT_EQ(file("OUT.PRN"), c.after) << c.device;
    }
}

TEST_F(ReportsTest, StarClosesWithoutAFooter) {
    SymbolId detail = 0;
    const SymbolId r = listing(55, &detail);
    set_text(device, "*STAR.PRN");
    set_text(name, "C1");
    reports.OPEN_REPORT(r);
    reports.PRINT_ITEM(detail);
    EXPECT_EQ(reports.CLOSE_REPORT(r), 0);
    // The star stays part of the file name; it does not only suppress the footer.
    EXPECT_EQ(file("*STAR.PRN"), kHead + detail_bytes("C1  "));
    // Header and detail make 6, and without a footer the counter is not moved on.
    EXPECT_EQ(long_of(line), 6);
}

TEST_F(ReportsTest, BlankDeviceNamePrintsOnTheStandardPrinterWithTheErrorSet) {
    SymbolId detail = 0;
    const SymbolId r = listing(55, &detail);
    for (const char* name_text : {"", "+", "+    "}) {
        // The printer collects bytes across the cases, so each starts from an empty buffer.
        hp.printer.bytes.clear();
        set_text(device, name_text);
        const int code = reports.OPEN_REPORT(r);
        // The error does not stop the report: the header goes to the printer all the same, and
        // closing later succeeds.
        EXPECT_NE(code, 0) << '"' << name_text << '"';
        EXPECT_EQ(code, hp.files.last_error());
        EXPECT_EQ(printed(), kHead);
        EXPECT_EQ(reports.CLOSE_REPORT(r), 0);
        EXPECT_EQ(printed(), kHead + footer_bytes(55, "01"));
    }
}

TEST_F(ReportsTest, PlainValuesAndFreeStandingItemsGoStraightToThePrinter) {
    SymbolId detail = 0;
    // This report is declared but not opened. Its line and page variables are the ones that must
    // stay at 0 below.
    listing(55, &detail);
    const SymbolId hello = string_variable(8);
    set_text(hello, "HELLO");
    set_text(name, "D1");
    const SymbolId alone = reports_builder().item(frame::kNoSymbol, Band().text(2, "[").field(3, name, 4).text(7, "]").end("\f"));
    EXPECT_EQ(reports.PRINT_ITEM(hello), 0);
    EXPECT_EQ(reports.PRINT_ITEM(alone), 0);
    // HELLO is padded to its width of eight, and the item adds one more blank because its bracket
    // stands in column 2.
    EXPECT_EQ(printed(), "HELLO    [D1  ]\f");
    EXPECT_EQ(long_of(line), 0);
    EXPECT_EQ(long_of(page), 0);
}

TEST_F(ReportsTest, PrintingAnItemOfAClosedReportOpensIt) {
    // With no header or footer, opening and closing add no bytes, so the file holds just the band.
    const SymbolId title = reports_builder().report({.device = device, .page_length = 59});
    const SymbolId band = reports_builder().item(title, Band().text(4, "TITLE").end("\n\r"));
    set_text(device, "T.PRN");
    EXPECT_EQ(reports.PRINT_ITEM(band), 0);
    EXPECT_EQ(reports.CLOSE_REPORT(title), 0);
    EXPECT_EQ(file("T.PRN"), "   TITLE\n\r");
    EXPECT_EQ(reports.CLOSE_REPORT(title), 0);  // closed already: nothing
}

TEST_F(ReportsTest, AFileAlreadyOpenIsRefusedWithoutTouchingIt) {
    write_file("DATA.DAT", "precious");
    // Entering the file by hand makes the engine take it as open. The canonical name goes in too,
    // since "./DATA.DAT" has to be recognised as the same file.
    engine.files.open_file_table().add({7, dir + "DATA.DAT", hp.files.canonical("DATA.DAT"), frame::kNoSymbol,
                                        files::OpenFileKind::Data});
    SymbolId detail = 0;
    const SymbolId r = listing(0, &detail);
    for (const char* name_text : {"DATA.DAT", "+DATA.DAT", "./DATA.DAT"}) {
        hp.printer.bytes.clear();
        set_text(device, name_text);
        EXPECT_EQ(reports.OPEN_REPORT(r), 51) << name_text;
        // The report is refused the file but still opens, with its output on the printer.
        EXPECT_EQ(printed(), kHead);
        // Without closing, the next OPEN_REPORT would find the report open and print nothing.
        reports.CLOSE_REPORT(r);
    }
    EXPECT_EQ(file("DATA.DAT"), "precious");
}

TEST_F(ReportsTest, AFailingWriteSetsTheErrorAndTheReportStaysOpen) {
    SymbolId detail = 0;
    const SymbolId r = listing(0, &detail);
    // On Linux this device can be opened, but every write to it fails for lack of space, so the
    // fault comes from the header and not from the open.
    set_text(device, "+/dev/full");
    // A full disk is no engine code of its own: 999 "DISK FULL".
    EXPECT_EQ(reports.OPEN_REPORT(r), frame::error::kProgramText);
    EXPECT_EQ(engine.rt.program_text, "DISK FULL");
    EXPECT_EQ(engine.rt.last_dos_error, platform::dos::kDiskFull);
    set_text(name, "E1");
    EXPECT_EQ(reports.PRINT_ITEM(detail), frame::error::kProgramText);
    EXPECT_EQ(engine.files.open_file_table().entries().size(), 1u);
    // The footer fails as well, but the file is still released from the table.
    EXPECT_EQ(reports.CLOSE_REPORT(r), frame::error::kProgramText);
    EXPECT_TRUE(engine.files.open_file_table().entries().empty());
    // A failed write, unlike a failed open, does not turn the output to the printer.
    EXPECT_TRUE(printed().empty());
}

TEST_F(ReportsTest, APrinterFaultIsPutToTheCriticalErrorDialog) {
    SymbolId detail = 0;
    const SymbolId r = listing(0, &detail);
    hp.printer.fail_with = platform::dos::kNotReady;
    std::string shown_rows;
    // Runs while the engine waits for a key, which is when the dialog is on the screen: it notes
    // the dialog's text and then answers Fail.
    on_wait = [&] {
        shown_rows += shown(10, 14, 30);
        hp.keyboard.type("f");
    };
    EXPECT_EQ(reports.OPEN_REPORT(r), frame::error::kProgramText);
    EXPECT_EQ(engine.rt.program_text, "NOT READY");
    EXPECT_NE(shown_rows.find("Printer off-line"), std::string::npos);
    EXPECT_TRUE(printed().empty());
    // Fail holds for the rest of the print job: not asked again.
    shown_rows.clear();
    set_text(name, "F0");
    EXPECT_EQ(reports.PRINT_ITEM(detail), frame::error::kProgramText);
    EXPECT_TRUE(shown_rows.empty());
    // The next job asks again; Retry once the printer is back prints the detail whole.
    hp.printer.end_job();
    // The printer refuses once and then works again, so a single Retry is enough.
    hp.printer.failures_left = 1;
    on_wait = [&] { hp.keyboard.type("r"); };
    set_text(name, "F1");
    EXPECT_EQ(reports.PRINT_ITEM(detail), 0);
    // The header was lost to Fail and is not printed later, and the retried detail comes out once
    // without a repeated part.
    EXPECT_EQ(printed(), detail_bytes("F1  "));
}

TEST_F(ReportsTest, APrintJobEndsWhereTheProgramWaitsForAKey) {
    SymbolId detail = 0;
    const SymbolId r = listing(0, &detail);
    reports.OPEN_REPORT(r);
    reports.PRINT_ITEM(detail);
    // An abort check that finds no key, or takes one already typed, does not wait.
    engine.keyboard.KEY_WAITING();
    EXPECT_EQ(rt.pop_long(), 0);
    hp.keyboard.type("x");
    engine.keyboard.KEY_WAITING();
    // KEY_WAITING leaves its answer on the stack, so it is taken off even though it is not
    // checked.
    rt.pop_long();
    // The typed "x" is still there, so this returns at once and the job goes on.
    engine.keyboard.ASK();
    reports.CLOSE_REPORT(r);
    EXPECT_EQ(hp.printer.jobs_ended, 0);
    // The keyboard is empty now, so the next ASK really waits, and that wait ends the job.
    on_wait = [&] { hp.keyboard.type("y"); };
    engine.keyboard.ASK();
    EXPECT_EQ(hp.printer.jobs_ended, 1);
    // The run's end ends the last job.
    reports.PRINT_ITEM(detail);
    screen.engine_exit();
    EXPECT_EQ(hp.printer.jobs_ended, 2);
}

}  // namespace
}  // namespace velmora::screen
