// Imports as spreadsheets write them: each form gives the same stored
// record as the plain form, and what stays ambiguous or unkeepable is
// refused with its reason.
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>

#include "tests/app/tool/tool_fixture.h"

namespace velmora::app::tool::testing {
namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The year of the UTC date. The two-digit year cases are built from it, so they go on holding as
// the years pass.
int this_year() {
    const auto today = std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    return static_cast<int>(today.year());
}

// Keeps the leading zero, since 2007 has to become "07": a single "7" would be another form of
// date.
std::string two_digits(int year) {
    const int yy = year % 100;
    return (yy < 10 ? "0" : "") + std::to_string(yy);
}

// One form: the options, the CSV as a spreadsheet writes it, the record in
// its plain form (date, maker, cost), and what the last line says of it.
struct Form {
    const char* name;
    std::vector<std::string> options;
    // Written to the file byte for byte, so it carries its own separators, quotes and line ends.
    std::string csv;
    // The maker is put between quotes in the plain file, so it may hold a comma but no quote.
    std::string date, maker, cost;
    // Follows "Added 1 record to INVENTOR" directly, so it brings its own leading blank and the
    // closing full stop.
    const char* says;
};

std::vector<Form> forms() {
    const std::string header = "INV:DATE_PURCH,INV:MANU_NAME,INV:COST\r\n";
    const int last = this_year() + 20;  // the last year a two-digit year can name
    // If this year is 2025, last is 2045: "45" means 2045, but "46" goes back to 1946, which is
    // last - 99. The maker field holds 26 characters, so the 27 umlauts lose one, though 26 of
    // them take 52 bytes in UTF-8. With both options the text is transliterated before it is cut:
    // "Łódź" first becomes "Lódz", keeping the "ó" that the files can hold.
    return {
        {"semicolons", {}, "INV:DATE_PURCH;INV:MANU_NAME;INV:COST\r\n2025-01-02;Acme;12.50\r\n", "2025-01-02", "Acme",
         "12.50", " (values separated by semicolons)."},
        {"tabs", {}, "INV:DATE_PURCH\tINV:MANU_NAME\tINV:COST\r\n2025-01-02\tAcme, Inc.\t12.50\r\n", "2025-01-02",
         "Acme, Inc.", "12.50", " (values separated by tabs)."},
        {"header in another case, blanks around", {}, " inv:date_purch ,Inv:Manu_Name,\tINV:cost \r\n2025-01-02,Acme,1\r\n",
         "2025-01-02", "Acme", "1", "."},
        {"m/d/yyyy", {}, header + "1/2/2025,Acme,1\r\n", "2025-01-02", "Acme", "1", "."},
        {"mm/dd/yyyy", {}, header + "12/31/1999,Acme,1\r\n", "1999-12-31", "Acme", "1", "."},
        {"m/d/yy, last year of the window", {}, header + "2/3/" + two_digits(last) + ",Acme,1\r\n",
         std::to_string(last) + "-02-03", "Acme", "1", "."},
        {"m/d/yy, first year of the window", {}, header + "2/3/" + two_digits(last + 1) + ",Acme,1\r\n",
         std::to_string(last - 99) + "-02-03", "Acme", "1", "."},
        {"grouping commas", {}, header + "2025-01-02,Acme,\"1,299.00\"\r\n", "2025-01-02", "Acme", "1299.00", "."},
        {"two groups", {}, header + "2025-01-02,Acme,\"1,234,567\"\r\n", "2025-01-02", "Acme", "1234567", "."},
        {"dollar sign", {}, header + "2025-01-02,Acme,$12.50\r\n", "2025-01-02", "Acme", "12.50", "."},
        {"minus before the dollar", {}, header + "2025-01-02,Acme,\"-$1,299.50\"\r\n", "2025-01-02", "Acme",
         "-1299.50", "."},
        {"minus after the dollar", {}, header + "2025-01-02,Acme,$-5\r\n", "2025-01-02", "Acme", "-5", "."},
        {"decimal comma", {"--decimal-comma"}, "INV:DATE_PURCH;INV:MANU_NAME;INV:COST\r\n2025-01-02;Acme;12,50\r\n",
         "2025-01-02", "Acme", "12.50", " (values separated by semicolons)."},
        {"decimal comma, point grouping", {"--decimal-comma"},
         "INV:DATE_PURCH;INV:MANU_NAME;INV:COST\r\n2025-01-02;Acme;$1.299,50\r\n", "2025-01-02", "Acme", "1299.50",
         " (values separated by semicolons)."},
        {"transliterated", {"--transliterate"}, header + "2025-01-02,Wałęsa Łukasz,1\r\n", "2025-01-02",
         "Walesa Lukasz", "1", " (1 text transliterated)."},
        {"transliterated, letters code page 437 has kept", {"--transliterate"}, header + "2025-01-02,Müller €,1\r\n",
         "2025-01-02", "Müller EUR", "1", " (1 text transliterated)."},
        {"nothing to transliterate", {"--transliterate"}, header + "2025-01-02,Müller,1\r\n", "2025-01-02", "Müller",
         "1", "."},
        {"truncated", {"--truncate"}, header + "2025-01-02,Acme Household Appliances Limited,1\r\n", "2025-01-02",
         "Acme Household Appliances ", "1", " (1 text cut to the field)."},
        {"truncated in characters, not bytes", {"--truncate"}, header + "2025-01-02,ÄÖÜÄÖÜÄÖÜÄÖÜÄÖÜÄÖÜÄÖÜÄÖÜÄÖÜ,1\r\n",
         "2025-01-02", "ÄÖÜÄÖÜÄÖÜÄÖÜÄÖÜÄÖÜÄÖÜÄÖÜÄÖ", "1", " (1 text cut to the field)."},
        {"all at once", {"--transliterate", "--truncate", "--decimal-comma"},
         "inv:date_purch;inv:manu_name;inv:cost\r\n1/2/2025;Łódź Electrical Appliances Company;1.299,00\r\n",
         "2025-01-02", "Lódz Electrical Appliances", "1299.00",
         " (values separated by semicolons; 1 text transliterated; 1 text cut to the field)."},
    };
}

TEST_F(Tool, EachSpreadsheetFormStoresThePlainRecord) {
    for (const Form& form : forms()) {
        SCOPED_TRACE(form.name);
        // Both directories start empty for each form. Records left from the form before would
        // change the export and hide which form went wrong.
        fs::remove_all(dir);
        fs::remove_all(other);
        fs::create_directories(dir);
        fs::create_directories(other);
        write_file(dir / "form.csv", form.csv);
        // The quotes keep a maker such as "Acme, Inc." in one column. The cost needs none, as its
        // plain form has no comma.
        write_file(other / "plain.csv", "INV:DATE_PURCH,INV:MANU_NAME,INV:COST\r\n" + form.date + ",\"" + form.maker +
                                            "\"," + form.cost + "\r\n");
        std::vector<std::string> args = {"import", "INVENTOR", (dir / "form.csv").string()};
        args.insert(args.end(), form.options.begin(), form.options.end());
        ASSERT_EQ(tool(args), 0) << printed.err;
        // Compares the whole output, so an extra remark, such as a transliteration count where
        // nothing was changed, fails too.
        EXPECT_EQ(printed.out, "Added 1 record to INVENTOR" + std::string(form.says) + "\n");
        ASSERT_EQ(tool({"export", "INVENTOR"}), 0) << printed.err;
        // Copied because the next run overwrites printed.
        const std::string stored = printed.out;
        ASSERT_EQ(tool_in(other, {"import", "INVENTOR", (other / "plain.csv").string()}), 0) << printed.err;
        ASSERT_EQ(tool_in(other, {"export", "INVENTOR"}), 0) << printed.err;
        // Both sides went through the same export, so a difference can only come from what the two
        // imports stored.
        EXPECT_EQ(stored, printed.out);
    }
}

// Without the option that says how, or where a form is ambiguous, the
// value is refused with its row and column and nothing is imported.
TEST_F(Tool, SpreadsheetFormsThatAreRefused) {
    const std::string header = "INV:DATE_PURCH,INV:MANU_NAME,INV:COST\r\n";
    const std::string semicolons = "INV:DATE_PURCH;INV:MANU_NAME;INV:COST\r\n";
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string csv;
        // Only a part of the message is compared. The first case spells out row, column, value and
        // advice in full; row 2 is the first record, as the heading counts as row 1.
        const char* says;
    } cases[] = {
        {"a comma in a file of semicolons", {}, semicolons + "2025-01-02;Acme;12,50\r\n",
         "row 2, column 3 (INV:COST): '12,50' has a comma, which a file separated by semicolons may mean as the "
         "decimal point: give --decimal-comma"},
        {"grouping in a file of semicolons", {}, semicolons + "2025-01-02;Acme;1,299.00\r\n", "give --decimal-comma"},
        {"a group of two", {}, header + "2025-01-02,Acme,\"12,50\"\r\n", "commas only between groups of three"},
        {"a short inner group", {}, header + "2025-01-02,Acme,\"1,29.00\"\r\n", "commas only between groups of three"},
        {"a leading comma", {}, header + "2025-01-02,Acme,\",299\"\r\n", "commas only between groups of three"},
        {"a point with the decimal comma", {"--decimal-comma"}, semicolons + "2025-01-02;Acme;12.50\r\n",
         "'12.50' is not an amount written like 1.299,50 or 12,50"},
        {"two dollar signs", {}, header + "2025-01-02,Acme,$$5\r\n", "'$$5' is not"},
        {"a month that is none", {}, header + "13/45/90,Acme,1\r\n", "(INV:DATE_PURCH): '13/45/90'"},
        {"a day past the month", {}, header + "2/30/2025,Acme,1\r\n", "(INV:DATE_PURCH): '2/30/2025'"},
        {"a three-digit year", {}, header + "1/2/025,Acme,1\r\n", "'1/2/025' is not a date"},
        {"a letter the files lack", {}, header + "2025-01-02,Wałęsa,1\r\n",
         "'Wałęsa' holds 'ł' (U+0142), which the files cannot hold"},
        {"no nearer letters than '?'", {"--transliterate"}, header + "2025-01-02,日本,1\r\n",
         "'日本' holds '日' (U+65E5), which the files cannot hold"},
        {"too long", {}, header + "2025-01-02,Acme Household Appliances Limited,1\r\n", "is too long for the field"},
        {"too long once transliterated, without --truncate", {"--transliterate"},
         header + "2025-01-02,€€€€€€€€€,1\r\n", "is too long for the field (27 characters, at most 26)"},
    };
    // The cases share one data directory without clearing it, which works because a refused import
    // must leave it empty. The CSV therefore goes into the other directory. The last case measures
    // the text after transliteration: nine "€" become nine times "EUR", 27 characters for a field
    // of 26.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(other / "in.csv", c.csv);
        std::vector<std::string> args = {"import", "INVENTOR", (other / "in.csv").string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        EXPECT_EQ(tool(args), 1);
        EXPECT_TRUE(has(printed.err, c.says)) << printed.err;
        EXPECT_TRUE(has(printed.err, "nothing was imported")) << printed.err;
        // Stronger than finding no records: a refusal may not even create the data files.
        EXPECT_TRUE(fs::is_empty(dir));
    }
}

// The transliteration is the same whatever locale the caller runs in.
TEST_F(Tool, TransliterationIgnoresTheCallersLocale) {
    // One column is enough for a record. "Wałęsa" has two letters that need replacing, "ł" and
    // "ę".
    write_file(other / "in.csv", "PHO:PHO_LNAME\r\nWałęsa\r\n");
    for (const char* locale : {"C", "POSIX", "C.UTF-8"}) {
        SCOPED_TRACE(locale);
        ::setenv("LC_ALL", locale, 1);
        // Setting the variable does not change a running program; the empty name makes the C
        // library read LC_ALL again.
        std::setlocale(LC_ALL, "");
        ASSERT_EQ(tool({"import", "PHONE", (other / "in.csv").string(), "--transliterate"}), 0) << printed.err;
        ASSERT_EQ(tool({"export", "PHONE", "--record-order"}), 0);
        // The line end before and the comma after pin the name to a whole first column, so a "?"
        // in place of a letter would not match.
        EXPECT_TRUE(has(printed.out, "\r\nWalesa,")) << printed.out;
    }
    ::unsetenv("LC_ALL");
    // The locale belongs to the whole process and stays after the variable is gone, so it is set
    // back for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace velmora::app::tool::testing
