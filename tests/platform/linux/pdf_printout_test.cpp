// The pdf: printer: each print job one PDF file, read back with poppler's
// tools and compared with the printout's own text as a line printer reads it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "platform/linux/paper_size.h"
#include "platform/linux/pdf_file.h"
#include "platform/linux/printer_device.h"
#include "tests/support/pdf_reading.h"
#include "tests/support/temp_dir.h"

namespace velmora::platform {
namespace {

namespace fs = std::filesystem;
using velmora::testing::TextPages;

// Answers device failures from a list, one answer for each call. When the list is used up the
// answer is Fail, so a device that stays broken is not retried for ever, and the call is still
// counted.
struct ScriptedAnswers final : DeviceFailureHandler {
    std::vector<FailureAnswer> answers;
    std::size_t asked = 0;
    std::function<void()> on_ask;
    // on_ask runs before asked goes up, so during the first call it sees 0 and during the second
    // 1.
    FailureAnswer device_failed(const DeviceFailure&) override {
        if (on_ask) on_ask();
        return asked < answers.size() ? answers[asked++] : (++asked, FailureAnswer::Fail);
    }
};

// The printouts get a directory of their own below dir, so the log beside it is not counted as a
// printout. dir has to stay declared before out, which is built from it.
struct PdfPrintout : ::testing::Test {
    velmora::testing::TempDir dir;
    fs::path out = dir / "printouts";

    void SetUp() override {
        // A skip here keeps the test's body from running. Past these checks the paper is fixed to
        // A4, so results do not hang on the machine's own setting.
        if (!pdf_built() || !pdf_problem().empty()) GTEST_SKIP() << "no PDF printing here: " << pdf_problem();
        if (!velmora::testing::poppler_installed()) GTEST_SKIP() << "poppler-utils is not installed";
        ::setenv("PAPERSIZE", "a4", 1);
        fs::create_directory(out);
    }
    void TearDown() override { ::unsetenv("PAPERSIZE"); }

    PrinterSettings pdf_settings() const {
        PrinterSettings s;
        s.destination = {PrinterDestination::Kind::Pdf, out.string()};
        s.log_path = (dir / "velmora-print.log").string();
        return s;
    }
    static void print(Printer& p, std::string_view s) {
        p.write({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
    }
    // Directory order is unspecified, hence the sort. The directory must exist, or the iterator
    // throws.
    std::vector<fs::path> pdfs() const {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(out)) found.push_back(e.path());
        std::sort(found.begin(), found.end());
        return found;
    }
    static TextPages expected(std::string_view job) {
        return velmora::testing::as_utf8(
            read_as_line_printer({reinterpret_cast<const std::uint8_t*>(job.data()), job.size()}));
    }
};

// A job with what a printout can hold: code page 437 letters and box
// drawing, both line ends, a line printed over, a full page of 66 lines of
// 80 columns ended by a form feed, and a page ended by its 67th line.
std::string sample_job() {
    std::string job = "   Household VELMORA        ITEM INVENTORY       as of  1/01/27\n\r";
    job += "   \xC9\xCD\xCD\xCD\xCB\xCD\xCD\xBB  M\x81ller  Gr\x94\xE1" "e  caf\x82  \xB1\xF8\xAB\r\n\n\r";
    job += "Cost      1,234.56\rCOST\r\n";
    for (int i = 5; i <= 66; ++i) {
        std::string line = std::to_string(i);
        // Fills the line to 80 columns: for i = 5 that is 1 digit, 78 dots and the bar.
        line += std::string(80 - line.size() - 1, '.') + "|";
        job += line + (i == 66 ? "\r" : "\r\n");
    }
    job += "\f\r";
    for (int i = 1; i <= 70; ++i) job += "      tape line " + std::to_string(i) + "\n\r";
    return job;
}

TEST_F(PdfPrintout, EachJobIsOnePdfWhoseTextIsThePrintouts) {
    const std::string job = sample_job();
    PrinterDevice printer(pdf_settings());
    printer.name_job("ITEM_PRINT");
    // The cut falls inside the second line, so text must carry over from one write to the next.
    print(printer, job.substr(0, 100));
    print(printer, job.substr(100));
    EXPECT_TRUE(pdfs().empty());  // nothing is written before the job ends
    printer.end_job();
    ASSERT_EQ(pdfs().size(), 1u);
    const fs::path pdf = pdfs()[0];
    EXPECT_TRUE(std::regex_match(pdf.filename().string(), std::regex(R"re(ITEM_PRINT-\d{8}-\d{6}\.pdf)re"))) << pdf;
    EXPECT_EQ((fs::status(pdf).permissions() & fs::perms::all), fs::perms::owner_read | fs::perms::owner_write);

    const TextPages want = expected(job);
    ASSERT_EQ(want.size(), 3u);
    EXPECT_EQ(velmora::testing::pdf_pages(pdf.string()), 3);
    // The grid is read with the layout for the same paper the job was printed on; another paper
    // setting would put the text in the wrong cells.
    EXPECT_EQ(velmora::testing::pdf_grid(pdf.string(), pdf_layout(system_paper())), want);
    EXPECT_EQ(velmora::testing::pdf_page_size(pdf.string()), "595.276 x 841.89 pts (A4)");
    EXPECT_TRUE(velmora::testing::pdf_fonts_embedded(pdf.string()));
    const std::string info = velmora::testing::command_output("pdfinfo " + velmora::testing::quoted(pdf.string()));
    EXPECT_NE(info.find("ITEM_PRINT"), std::string::npos) << info;
}

// Two jobs in one second get two files; a job that prints nothing on any
// sheet writes none; a job without a name is a PRINT.
TEST_F(PdfPrintout, JobsInOneSecondGetFilesOfTheirOwn) {
    PrinterDevice printer(pdf_settings());
    for (int i = 0; i < 3; ++i) {
        printer.name_job("PRINT_MES");
        print(printer, "JOB " + std::to_string(i) + "\r\n\f\r");
        printer.end_job();
    }
    // Carriage returns alone put nothing on paper, so this job adds no file to the four counted
    // below.
    print(printer, "\r\r");
    printer.end_job();
    // No name_job call comes before this one: the name PRINT_MES went with its job and is not used
    // again.
    print(printer, "NAMELESS");
    printer.end_job();
    std::size_t mes = 0, nameless = 0;
    std::set<std::string> texts;
    for (const fs::path& p : pdfs()) {
        const std::string name = p.filename().string();
        if (name.starts_with("PRINT_MES-")) ++mes;
        if (std::regex_match(name, std::regex(R"re(PRINT-\d{8}-\d{6}\.pdf)re"))) ++nameless;
        // The jobs print different texts, so four distinct texts in four files show that no job
        // took the place of another.
        texts.insert(velmora::testing::command_output("pdftotext -layout " + velmora::testing::quoted(p.string()) + " -"));
    }
    EXPECT_EQ(mes, 3u);
    EXPECT_EQ(nameless, 1u);
    EXPECT_EQ(pdfs().size(), 4u);
    EXPECT_EQ(texts.size(), 4u);  // none was written over
}

TEST_F(PdfPrintout, ADirectoryThatCannotBeWrittenIsAPrinterOffLine) {
    fs::remove(out);
    PrinterDevice printer(pdf_settings());
    ScriptedAnswers answers;
    // The first failure is answered Retry with the directory still missing; at the second, asked
    // is 1, the hook makes the directory, and the third try succeeds. So asked ends at 2.
    answers.answers = {FailureAnswer::Retry, FailureAnswer::Retry};
    answers.on_ask = [&] {
        if (answers.asked == 1) fs::create_directory(out);  // the user mends it, then retries
    };
    printer.set_failure_handler(&answers);
    printer.name_job("AUTO_PRINT");
    print(printer, "REPAIRS\r\n");
    printer.end_job();
    EXPECT_EQ(answers.asked, 2u);
    ASSERT_EQ(pdfs().size(), 1u);
    std::ifstream log(dir / "velmora-print.log");
    const std::string logged((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(logged.find("pdf:" + out.string() + ": " + out.string() + "/AUTO_PRINT-"), std::string::npos) << logged;
    EXPECT_NE(logged.find("No such file or directory"), std::string::npos) << logged;
}

// On A4 and on Letter the 66 lines of 80 columns stand inside margins of
// half an inch, in a font of a readable size.
TEST_F(PdfPrintout, SixtySixLinesOfEightyColumnsFitTheSheet) {
    std::string job;
    for (int i = 1; i <= 66; ++i) job += std::string(80, i % 2 ? '\xDB' : 'W') + "\r\n";
    for (const char* paper : {"a4", "letter"}) {
        ::setenv("PAPERSIZE", paper, 1);
        const PaperSize size = system_paper();
        const PdfLayout l = pdf_layout(size);
        // 36 points are half an inch. On A4 that leaves 523.276 points for 80 columns, at most
        // 6.54 each; on Letter it leaves 720 points for 66 lines, at most 10.9 each. A4 is the
        // tighter one in width and Letter in height, so both are tried.
        EXPECT_GE(l.left, 36.0) << paper;
        EXPECT_LE(l.left + 80 * l.column_advance, size.width - 36.0 + 1e-6) << paper;
        EXPECT_GE(l.top, 36.0) << paper;
        EXPECT_LE(l.top + 66 * l.line_pitch, size.height - 36.0 + 1e-6) << paper;
        EXPECT_GE(l.font_size, 9.0) << paper;

        // Both papers print into the same directory, so the former turn's file has to go before
        // pdfs()[0] can be taken as this one's.
        for (const auto& p : pdfs()) fs::remove(p);
        PrinterDevice printer(pdf_settings());
        print(printer, job);
        printer.end_job();
        ASSERT_EQ(pdfs().size(), 1u);
        const std::string pdf = pdfs()[0].string();
        EXPECT_EQ(velmora::testing::pdf_pages(pdf), 1) << paper;
        EXPECT_EQ(velmora::testing::pdf_grid(pdf, l), expected(job)) << paper;
        // With -bbox pdftotext gives the box of each word in points, so the margins are checked on
        // the finished page and not just in the layout's numbers.
        const std::string html = velmora::testing::command_output("pdftotext -bbox " + velmora::testing::quoted(pdf) + " -");
        const std::regex box(R"re(xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)")re");
        for (std::sregex_iterator it(html.begin(), html.end(), box), end; it != end; ++it) {
            EXPECT_GE(std::stod((*it)[1]), 36.0 - 0.5) << paper;
            EXPECT_GE(std::stod((*it)[2]), 36.0 - 0.5) << paper;
            EXPECT_LE(std::stod((*it)[3]), size.width - 36.0 + 0.5) << paper;
            EXPECT_LE(std::stod((*it)[4]), size.height - 36.0 + 0.5) << paper;
        }
    }
    // PAPERSIZE is still "letter" from the last turn: system_paper follows the environment as it
    // is at the call.
    EXPECT_EQ(system_paper().name, "Letter");
}

TEST(PaperSize, FromLibpaperThenTheLocale) {
    if (!pdf_built()) GTEST_SKIP() << "built without libpaper";
    velmora::testing::TempDir dir;
    const std::string conf = (dir / "papersize").string();
    // The comment line has to be passed over to reach the paper's name.
    std::ofstream(conf) << "# the household's paper\nletter\n";
    ::unsetenv("PAPERSIZE");
    ::setenv("PAPERCONF", conf.c_str(), 1);
    EXPECT_EQ(system_paper().name, "Letter");
    ::setenv("PAPERSIZE", "A4", 1);  // PAPERSIZE first
    EXPECT_EQ(system_paper().name, "A4");
    EXPECT_NEAR(system_paper().width, 595.276, 0.01);
    ::setenv("PAPERSIZE", "no-such-paper", 1);
    ::setenv("PAPERCONF", (dir / "none").c_str(), 1);
    ::setenv("LC_ALL", "C", 1);  // glibc's C locale: A4
    // An unknown paper name and a configuration file that does not exist both count as no answer,
    // which leaves the locale to decide.
    EXPECT_EQ(system_paper().name, "A4");
    ::unsetenv("PAPERSIZE");
    ::unsetenv("PAPERCONF");
    ::unsetenv("LC_ALL");
    struct Case {
        int width, height;
        const char* name;
        double points_wide;
    };
    // 216 mm would come to 612.28 points, outside the tolerance, so a size recognised as Letter
    // must take its exact 612. A size without a known name is called by its measures and
    // converted: 148 / 25.4 * 72 = 419.528.
    for (const Case& c : {Case{210, 297, "A4", 595.276}, Case{216, 279, "Letter", 612}, Case{148, 210, "148x210mm", 419.528}}) {
        const PaperSize p = paper_of_millimetres(c.width, c.height);
        EXPECT_EQ(p.name, c.name);
        EXPECT_NEAR(p.width, c.points_wide, 0.01) << c.name;
    }
}

TEST(PdfPrinterSetting, IsReadAndRefusedWithoutADirectory) {
    const PrinterDestination d = PrinterDestination::from_setting("pdf:/tmp/out");
    EXPECT_EQ(d.kind, PrinterDestination::Kind::Pdf);
    EXPECT_EQ(d.target, "/tmp/out");
    ::setenv("VELMORA_PRINTER", "pdf:", 1);
    EXPECT_NE(PrinterSettings::from_environment().problem.find("names no directory"), std::string::npos);
    ::setenv("VELMORA_PRINTER", "pdf:/tmp", 1);
    // With a directory given, the one problem left is whatever pdf_problem reports, so this holds
    // whether or not PDF printing is available.
    EXPECT_EQ(PrinterSettings::from_environment().problem, pdf_problem());
    ::unsetenv("VELMORA_PRINTER");
    EXPECT_EQ(job_file_stem("MAIN MODULE"), "MAIN_MODULE");
    // Dots and slashes become underscores one for one, so a job's name cannot lead out of the
    // printout directory.
    EXPECT_EQ(job_file_stem("../x"), "___x");
    EXPECT_EQ(job_file_stem(""), "PRINT");
}

}  // namespace
}  // namespace velmora::platform
