// velmora-tool report: the inventory for an insurer, in key order with the
// items without a key entry last, its count and the list's total.
#include <gtest/gtest.h>

#include <regex>

#include "app/tool/inventory_report.h"
#include "tests/app/app_fixture.h"
#include "tests/app/tool/tool_fixture.h"
#include "tests/support/pdf_reading.h"

namespace velmora::app::tool::testing {
namespace {

// The rows are out of key order on purpose: S-2 comes first and S-1 stands before S-0, while the
// two items without date and serial number are mixed in. The costs add up to 249.90 + 19.99 +
// 1234.56 = 1504.45.
const char* const kItems =
    "INV:DATE_PURCH,INV:MANU_NAME,INV:MODEL_NO,INV:ITEM_DESC,INV:SERIAL_NO,INV:WARR,INV:EXTWARRDATE,"
    "INV:EXTWARRANTY,INV:COST\r\n"
    "2021-03-31,Müller & Söhne,KM-7,\"Kaffeemaschine, groß\",S-2,11,,0,249.90\r\n"
    "2020-01-31,ACME,T-1,TOASTER,S-1,1,2020-06-01,24,19.99\r\n"
    ",,,GRANDMA'S CLOCK,,0,,0,0\r\n"
    "2020-01-31,ACME,T-1,TOASTER,S-0,0,,0,1234.56\r\n"
    ",,,RING,,0,2024-01-01,6,0\r\n";

// Drops the CR of each line, so CRLF and LF output compare alike. A line end at the very end adds
// no empty last line, which is why back() is the total.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

TEST_F(Tool, ReportCsvHasEveryItemInKeyOrderThenTheUnkeyedAndTheTotal) {
    import("INVENTOR", kItems);
    ASSERT_EQ(tool({"report", "inventor", "--format", "csv"}), 0) << printed.err;
    // The warranty end is the later of purchase date plus WARR months and extended date plus
    // EXTWARRANTY months, cut back to the month's last day: 2021-03-31 and 11 months give
    // 2022-02-28. Zero months leave it empty (S-0), and RING has an end without any purchase date:
    // 2024-01-01 and 6 months.
    EXPECT_EQ(lines_of(printed.out), (std::vector<std::string>{
        "description,manufacturer,model,serial_number,purchase_date,warranty_end,cost",
        "TOASTER,ACME,T-1,S-0,2020-01-31,,1234.56",
        // the extended warranty ends later; a month after 31 January is 29 February
        "TOASTER,ACME,T-1,S-1,2020-01-31,2022-06-01,19.99",
        "\"Kaffeemaschine, groß\",Müller & Söhne,KM-7,S-2,2021-03-31,2022-02-28,249.90",
        "GRANDMA'S CLOCK,,,,,,0.00",
        "RING,,,,,2024-07-01,0.00",
        "Total replacement cost of 5 items,,,,,,1504.45",
    }));
    // lines_of has taken the CRs away, so the line ends are looked for in the raw output.
    EXPECT_NE(printed.out.find("\r\n"), std::string::npos);
}

TEST_F(Tool, ReportTextFitsEightyColumns) {
    import("INVENTOR", kItems);
    ASSERT_EQ(tool({"report", "INVENTOR"}), 0) << printed.err;
    const auto lines = lines_of(printed.out);
    ASSERT_GE(lines.size(), 10u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"re(Household inventory +printed \d{4}-\d{2}-\d{2})re"))) << lines[0];
    for (const std::string& line : lines) {
        std::size_t columns = 0;
        // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are
        // skipped, so the two bytes of "ß" make one column.
        for (unsigned char c : line) columns += (c & 0xC0) != 0x80;
        EXPECT_LE(columns, 80u) << line;
    }
    const std::string text = printed.out;
    // The blanks are part of the check. Padding by bytes would count "ß" twice and move the maker
    // one column to the left.
    EXPECT_NE(text.find("Kaffeemaschine, groß               Müller & Söhne"), std::string::npos) << text;
    EXPECT_NE(text.find("  KM-7               S-2                2021-03-31  2022-02-28"), std::string::npos) << text;
    EXPECT_NE(text.find("Without a key entry"), std::string::npos);
    EXPECT_LT(text.find("TOASTER"), text.find("Without a key entry"));
    EXPECT_LT(text.find("Without a key entry"), text.find("GRANDMA'S CLOCK"));
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex(R"re(5 items +Total replacement cost 1,504\.45)re"))) << lines.back();
    // The last line is plain ASCII, so its size in bytes is its width: the total ends exactly at
    // the right edge.
    EXPECT_EQ(lines.back().size(), 80u);
}

TEST_F(Tool, ReportRefusesWhatItCannotDo) {
    struct Case {
        std::vector<std::string> args;
        // 2 is for a command line that makes no sense, 1 for a sound one that fails while running.
        int code;
        const char* says;
    };
    const Case cases[] = {
        {{"report"}, 2, "report needs INVENTOR"},
        {{"report", "PHONE"}, 2, "household inventory only"},
        {{"report", "NOFILE"}, 2, "no file 'NOFILE'"},
        {{"report", "INVENTOR", "--format", "xml"}, 2, "text, csv or pdf, not 'xml'"},
        {{"report", "INVENTOR", "--format"}, 2, "--format needs text, csv or pdf"},
        {{"report", "INVENTOR", "-o", (first.path() / "no" / "such" / "x.txt").string()}, 1, "cannot be written"},
    };
    import("INVENTOR", kItems);
    // Taken after the import, so the data files are part of it. The unwritable path lies under the
    // same directory, so creating its missing parents would show as well.
    const auto before = tree(dir);
    for (const Case& c : cases) {
        EXPECT_EQ(tool(c.args), c.code) << c.says;
        EXPECT_NE(printed.err.find(c.says), std::string::npos) << printed.err;
        EXPECT_EQ(tree(dir), before);
    }
}

TEST(InventoryReport, MoneyIsWrittenExactly) {
    struct Case {
        std::int64_t cents;
        const char* grouped;
        const char* plain;
    };
    // The cases cover cents below ten, a sign before a grouped number, and an amount in cents too
    // large for 32 bits.
    for (const Case& c : {Case{0, "0.00", "0.00"}, Case{5, "0.05", "0.05"}, Case{123456789, "1,234,567.89", "1234567.89"},
                          Case{-100050, "-1,000.50", "-1000.50"}, Case{99999999999, "999,999,999.99", "999999999.99"}}) {
        EXPECT_EQ(money_text(c.cents, true), c.grouped);
        EXPECT_EQ(money_text(c.cents, false), c.plain);
    }
}

// 10,000 items: the report counts them all and its total is the one the
// inventory list shows; the PDF, read back, has the same items on numbered
// pages with the title and the date.
TEST(InventoryReport, TenThousandItemsAndTheListsTotal) {
    using app::testing::AppRun;
    namespace kw = app::testing::kw;
    AppRun r;
    std::string csv = "INV:DATE_PURCH,INV:ITEM_DESC,INV:SERIAL_NO,INV:MANU_NAME,INV:COST\r\n";
    for (int i = 0; i < 10000; ++i) {
        // 7919 shares no factor with 10000, so the remainders run through 0 to 9999 without a
        // repeat and the costs spread over 0.01 to 100.00 in no order.
        const int cents = (i * 7919) % 10000 + 1;
        char row[160];
        // True for 999, 1999 and so on up to 9999: ten items, leaving 9990 with a key entry.
        if (i % 1000 == 999) {  // no date, serial or cost: no key entry
            std::snprintf(row, sizeof row, ",UNKEYED %05d,,MAKER,0\r\n", i);
        } else {
            // Days stop at 28 so that every month has them. Years run from 2010 to 2024, and the
            // file order is not the date order.
            std::snprintf(row, sizeof row, "20%02d-%02d-%02d,ITEM %05d,SN%05d,MAKER %d,%d.%02d\r\n", 10 + i % 15,
                          1 + i % 12, 1 + i % 28, i, i, i % 7, cents / 100, cents % 100);
        }
        csv += row;
    }
    write_file(r.dir.path + "in.csv", csv);
    std::istringstream in;
    std::ostringstream out, err;
    Streams io{in, out, err};
    ASSERT_EQ(run_tool(std::vector<std::string>{"-C", r.dir.path, "import", "INVENTOR", r.dir.path + "in.csv"}, io), 0) << err.str();

    std::string shown;
    r.then([&] { r.key(kw::kEnter); });
    r.then([&] {
        shown = r.text_row(24).substr(56, 10);
        r.key(kw::kEsc);
        r.key(kw::kEsc);
    });
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    // The number is right-aligned in its ten columns. If they were all blank, this erases
    // everything and the next check fails.
    shown.erase(0, shown.find_first_not_of(' '));
    ASSERT_FALSE(shown.empty());

    std::ostringstream csv_out, text_out;
    Streams csv_io{in, csv_out, err}, text_io{in, text_out, err};
    ASSERT_EQ(run_tool(std::vector<std::string>{"-C", r.dir.path, "report", "INVENTOR", "--format=csv"}, csv_io), 0) << err.str();
    ASSERT_EQ(run_tool(std::vector<std::string>{"-C", r.dir.path, "report", "INVENTOR"}, text_io), 0) << err.str();
    const auto rows = lines_of(csv_out.str());
    // 10000 items, the heading row and the total row.
    ASSERT_EQ(rows.size(), 10002u);
    // The list groups the total with commas but the CSV writes it plain, so the commas go before
    // comparing.
    std::string plain = shown;
    plain.erase(std::remove(plain.begin(), plain.end(), ','), plain.end());
    EXPECT_EQ(rows.back(), "Total replacement cost of 10000 items,,,,,," + plain);
    EXPECT_NE(text_out.str().find("10000 items"), std::string::npos);
    EXPECT_NE(text_out.str().find("Total replacement cost " + shown + "\n"), std::string::npos) << shown;
    // key order: dates never go back among the keyed rows; the unkeyed last
    std::string last;
    for (std::size_t i = 1; i + 1 < rows.size(); ++i) {
        const bool unkeyed = rows[i].starts_with("UNKEYED");
        // Row 0 is the heading, so the keyed items fill rows 1 to 9990 and the unkeyed ones rows
        // 9991 to 10000.
        EXPECT_EQ(unkeyed, i > 10000 - 10) << rows[i];
        // The purchase date is the first value in a row that starts with "20", and + 1 steps over
        // the comma found with it. Dates written year first sort as text the way they sort in
        // time.
        const std::string date = unkeyed ? "" : rows[i].substr(rows[i].find(",20") + 1, 10);
        if (!unkeyed) {
            EXPECT_LE(last, date) << rows[i];
            last = date;
        }
    }

    // Skipping comes this late so that the CSV, text and list totals are still checked where PDFs
    // cannot be made or read.
    if (!platform::pdf_built() || !platform::pdf_problem().empty() || !velmora::testing::poppler_installed())
        GTEST_SKIP() << "no PDF here";
    const std::string pdf = r.dir.path + "inventory.pdf";
    ASSERT_EQ(run_tool(std::vector<std::string>{"-C", r.dir.path, "report", "INVENTOR", "--format", "pdf", "-o", pdf}, text_io), 0) << err.str();
    const int pages = velmora::testing::pdf_pages(pdf);
    // Integer division makes the bounds 338 and 346 pages, which is about 29 items to a page.
    EXPECT_GE(pages, 10000 * 2 / 59);
    EXPECT_LE(pages, 10000 / 29 + 2);
    const std::string text = velmora::testing::command_output("pdftotext -layout " + velmora::testing::quoted(pdf) + " -");
    EXPECT_NE(text.find("Page 1 of " + std::to_string(pages)), std::string::npos);
    EXPECT_NE(text.find("Page " + std::to_string(pages) + " of " + std::to_string(pages)), std::string::npos);
    EXPECT_NE(text.find("Total replacement cost " + shown), std::string::npos);
    EXPECT_NE(text.find("10000 items"), std::string::npos);
    std::size_t titles = 0, items = 0;
    for (std::size_t at = text.find("Household inventory"); at != std::string::npos; at = text.find("Household inventory", at + 1)) ++titles;
    for (std::size_t at = text.find("ITEM "); at != std::string::npos; at = text.find("ITEM ", at + 1)) ++items;
    EXPECT_EQ(titles, static_cast<std::size_t>(pages));
    // The unkeyed items are named "UNKEYED", so the ten of them are not counted here.
    EXPECT_EQ(items, 9990u);
    EXPECT_TRUE(velmora::testing::pdf_fonts_embedded(pdf));
}

}  // namespace
}  // namespace velmora::app::tool::testing
