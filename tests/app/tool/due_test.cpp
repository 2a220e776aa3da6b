/*
 * Checks how dates fall due, first in the date functions and then through the `due` command. The
 * plain tests cover month arithmetic, conversion of stored day numbers and the reading of special
 * dates. The fixture tests import CSV text into data files, run `due` and compare its exit status,
 * output and messages. Nearly all runs pass a fixed --from, so the expected dates and day counts
 * do not depend on the day the tests are run. DateCases needs an emptied directory before each row
 * of its table, which due_rows provides.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/tool/due_dates.h"
#include "tests/app/tool/tool_fixture.h"

namespace velmora::app::tool::testing {
namespace {

namespace chr = std::chrono;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Dereferences the parse result unchecked, so pass only text that parse_iso_day accepts; refused
// dates are tested on parse_iso_day itself.
Day day(const char* iso) { return *parse_iso_day(iso); }

// The day is clamped only when the target month is too short: 2026-11-30 plus 2 months stays on
// the 30th, though January has 31 days. The longest step, 999 months, is 83 years and 3 months,
// which takes 2099-12-31 to 2183-03-31.
TEST(DueDates, AddingMonthsKeepsTheDayOrTakesTheMonthsLast) {
    const struct {
        const char* from;
        int months;
        const char* to;
    } cases[] = {
        {"2026-01-31", 1, "2026-02-28"}, {"2028-01-31", 1, "2028-02-29"}, {"2026-03-31", 1, "2026-04-30"},
        {"2026-01-15", 1, "2026-02-15"}, {"2026-11-30", 2, "2027-01-30"}, {"2026-12-31", 12, "2027-12-31"},
        {"2028-02-29", 12, "2029-02-28"}, {"2028-02-29", 48, "2032-02-29"}, {"2099-12-31", 999, "2183-03-31"},
        {"2026-05-31", 0, "2026-05-31"},
    };
    for (const auto& c : cases) EXPECT_EQ(iso_text(add_months(day(c.from), c.months)), c.to) << c.from << " + " << c.months;
}

TEST(DueDates, StandardDatesAndWrittenDays) {
    // Day 4 is the first date, so 1801-01-01 plus n days has number n + 4.
    EXPECT_EQ(iso_text(*day_of_standard_date(4)), "1801-01-01");
    // 36221 and 36222 are neighbours, which pins that 1900 has no 29 February; 72746 pins that
    // 2000 has one.
    EXPECT_EQ(iso_text(*day_of_standard_date(36221)), "1900-02-28");
    EXPECT_EQ(iso_text(*day_of_standard_date(36222)), "1900-03-01");
    EXPECT_EQ(iso_text(*day_of_standard_date(72746)), "2000-02-29");
    EXPECT_EQ(iso_text(*day_of_standard_date(109211)), "2099-12-31");
    // Zero, as in an empty date field, gives no day, and neither does 109212, one past the last
    // date of 2099.
    EXPECT_FALSE(day_of_standard_date(0));
    EXPECT_FALSE(day_of_standard_date(109212));
    // The texts fail for different reasons: a day the year lacks, a month 13, missing digits,
    // wrong separators, nothing at all, and a letter after a good start.
    for (const char* bad : {"2027-02-29", "2027-13-01", "2027-1-01", "27-01-01", "2027/01/01", "", "2027-01-0x"})
        EXPECT_FALSE(parse_iso_day(bad)) << bad;
}

// The year in the text plays no part: 02/29/87 is read although 1987 had no such day, and 1/5/ is
// read without a year. Zeros throughout count as blank, but a zero month beside a real day is
// unreadable.
TEST(DueDates, SpecialDateTexts) {
    const struct {
        const char* text;
        SpecialText read;
        unsigned month, day;
    } cases[] = {
        {"12/25/89", SpecialText::MonthDay, 12, 25}, {"02/29/87", SpecialText::MonthDay, 2, 29},
        {" 1/05/89", SpecialText::MonthDay, 1, 5},   {"1/5/", SpecialText::MonthDay, 1, 5},
        {"13/45/90", SpecialText::Unreadable, 0, 0}, {"04/31/90", SpecialText::Unreadable, 0, 0},
        {"02/30/90", SpecialText::Unreadable, 0, 0}, {"00/10/90", SpecialText::Unreadable, 0, 0},
        {"ab/cd/ef", SpecialText::Unreadable, 0, 0}, {"12251989", SpecialText::Unreadable, 0, 0},
        {"", SpecialText::Blank, 0, 0},              {"00/00/00", SpecialText::Blank, 0, 0},
        {"  /  /  ", SpecialText::Blank, 0, 0},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that no case sees the month and day left by the one before.
        MonthDay md;
        EXPECT_EQ(read_special_date(c.text, md), c.read) << c.text;
        if (c.read == SpecialText::MonthDay) {
            // Folds month and day into one number, 12/25 into 1225, so one comparison covers both;
            // days stay below 100, so two different dates cannot give the same number.
            EXPECT_EQ(md.month * 100 + md.day, c.month * 100 + c.day) << c.text;
        }
    }
    // A 29 February falls on the 28th in years without one, so it still comes due yearly.
    EXPECT_EQ(iso_text(in_year({2, 29}, 2027)), "2027-02-28");
    EXPECT_EQ(iso_text(in_year({2, 29}, 2028)), "2028-02-29");
}

// The rows of `due --format csv` after its header, for one record of one file.
class Due : public Tool {
protected:
    // Returns what follows the CSV header, or "" when nothing is due. The arguments are taken by
    // value because the command words are put in front of them.
    std::string due_rows(const std::string& label, const std::string& csv, std::vector<std::string> args) {
        // The table's cases share one directory; records left from an earlier case could show up
        // as extra rows or shift the expected record number 1.
        for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
        import(label, csv);
        args.insert(args.begin(), {"due", "--format", "csv"});
        EXPECT_EQ(tool(args), 0) << printed.err;
        const std::string header = "kind,date,days,file,record,description\r\n";
        EXPECT_EQ(printed.out.substr(0, header.size()), header);
        // EXPECT_EQ does not stop the function, and substr throws when it starts past the end. The
        // min turns output shorter than the header into "", so the failure above is reported
        // without an exception.
        return printed.out.substr(std::min(header.size(), printed.out.size()));
    }
};

// The rows in DateCases follow these column orders, with empty cells kept: "2026-01-31,TV,S1,1,,"
// is one month of warranty and no extended one.
constexpr const char* kItems = "INV:DATE_PURCH,INV:ITEM_DESC,INV:SERIAL_NO,INV:WARR,INV:EXTWARRDATE,INV:EXTWARRANTY\n";
constexpr const char* kMags = "MAG:SUB_DATE,MAG:MAG_NAME,MAG:SUB_TIME\n";
constexpr const char* kCards = "C_C:CARD_NAME,C_C:CARD_BANK,C_C:CARD_EXP\n";
constexpr const char* kDates = "SPE:LASTN,SPE:FIRSTN,SPE:DATES,SPE:COMMENTS\n";

// The window reaches equally far back and ahead, 30 days when --days is absent. From 2027-01-15 a
// card of 2027-02-14 is listed and one of 2027-02-15 is not; 2026-12-15, 31 days back, is left out
// too.
TEST_F(Due, DateCases) {
    const struct {
        const char* name;
        const char* label;
        const char* header;
        const char* row;
        std::vector<std::string> args;
        // An empty string means nothing may be listed. The cases without a term start the window
        // on the base date itself, so a missing length wrongly taken as 0 months would show up as
        // a row with 0 days.
        const char* rows;  // CRLF-separated, without the header
    } cases[] = {
        {"month end to a shorter month", "INVENTOR", kItems, "2026-01-31,TV,S1,1,,",
         {"--from", "2026-02-28", "--days", "0"}, "warranty,2026-02-28,0,INVENTOR,1,\"TV, serial S1\"\r\n"},
        {"month end in a leap year", "INVENTOR", kItems, "2028-01-31,TV,,1,,", {"--from", "2028-02-20"},
         "warranty,2028-02-29,9,INVENTOR,1,TV\r\n"},
        {"31st to a 30-day month", "INVENTOR", kItems, "2026-03-31,TV,,1,,", {"--from", "2026-04-30", "--days", "0"},
         "warranty,2026-04-30,0,INVENTOR,1,TV\r\n"},
        {"across the year end", "INVENTOR", kItems, "2026-11-30,TV,,2,,", {"--from", "2026-12-31", "--days", "30"},
         "warranty,2027-01-30,30,INVENTOR,1,TV\r\n"},
        {"year end exactly", "INVENTOR", kItems, "2025-12-31,TV,,12,,", {"--from", "2026-12-31", "--days", "0"},
         "warranty,2026-12-31,0,INVENTOR,1,TV\r\n"},
        {"blank purchase date", "INVENTOR", kItems, ",TV,,12,,", {"--from", "2026-12-31", "--days", "3660"}, ""},
        {"zero months of warranty", "INVENTOR", kItems, "2026-12-01,TV,,0,,", {"--from", "2026-12-01"}, ""},
        {"extended warranty", "INVENTOR", kItems, ",Fridge,F9,,2026-06-30,8",
         {"--from", "2027-03-01", "--days", "5"}, "extended-warranty,2027-02-28,-1,INVENTOR,1,\"Fridge, serial F9\"\r\n"},
        {"extended warranty without months", "INVENTOR", kItems, "2026-06-30,Fridge,,,2026-06-30,",
         {"--from", "2026-06-30", "--days", "3660"}, ""},
        {"renewal from the menu text", "MAGS", kMags, "2026-08-31,Time,6", {"--from", "2027-02-01"},
         "renewal,2027-02-28,27,MAGS,1,Time\r\n"},
        {"renewal with no length", "MAGS", kMags, "2026-08-31,Time,", {"--from", "2026-08-31", "--days", "3660"}, ""},
        {"card past within the window", "C_CARDS", kCards, "Visa,First Bank,2027-01-05", {"--from", "2027-01-15"},
         "card,2027-01-05,-10,C_CARDS,1,\"Visa, First Bank\"\r\n"},
        {"card past beyond the window", "C_CARDS", kCards, "Visa,First Bank,2026-12-15", {"--from", "2027-01-15"}, ""},
        {"card on the window's last day", "C_CARDS", kCards, "Visa,,2027-02-14", {"--from", "2027-01-15"},
         "card,2027-02-14,30,C_CARDS,1,Visa\r\n"},
        {"card a day after the window", "C_CARDS", kCards, "Visa,,2027-02-15", {"--from", "2027-01-15"}, ""},
        {"card today with --days 0", "C_CARDS", kCards, "Visa,,2027-01-15", {"--from", "2027-01-15", "--days", "0"},
         "card,2027-01-15,0,C_CARDS,1,Visa\r\n"},
        {"card tomorrow with --days 0", "C_CARDS", kCards, "Visa,,2027-01-16", {"--from", "2027-01-15", "--days", "0"},
         ""},
        {"29 February in a year without one", "SPECIAL", kDates, "Lee,Ann,02/29/88,birthday",
         {"--from", "2027-02-27", "--days", "1"}, "date,2027-02-28,1,SPECIAL,1,Ann Lee: birthday\r\n"},
        {"29 February in a leap year", "SPECIAL", kDates, "Lee,Ann,02/29/88,birthday",
         {"--from", "2028-02-27", "--days", "2"}, "date,2028-02-29,2,SPECIAL,1,Ann Lee: birthday\r\n"},
        {"28 February in a leap year", "SPECIAL", kDates, "Lee,Ann,02/28/88,", {"--from", "2028-02-29", "--days", "0"},
         ""},
        {"special date past and next year", "SPECIAL", kDates, "Lee,Ann,12/28/80,", {"--from", "2026-12-30", "--days", "3"},
         "date,2026-12-28,-2,SPECIAL,1,Ann Lee\r\n"},
        {"special date across the year end", "SPECIAL", kDates, "Lee,Ann,01/02/80,", {"--from", "2026-12-30", "--days", "3"},
         "date,2027-01-02,3,SPECIAL,1,Ann Lee\r\n"},
        {"special date each year of a long window", "SPECIAL", kDates, "Lee,,06/01/80,",
         {"--from", "2027-01-01", "--days", "400"},
         "date,2026-06-01,-214,SPECIAL,1,Lee\r\ndate,2027-06-01,151,SPECIAL,1,Lee\r\n"},
        {"special date no month and day", "SPECIAL", kDates, "Lee,Ann,13/45/90,", {"--from", "2027-01-01", "--days", "3660"},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // kItems and its like end in a line feed, so the case's row becomes the second CSV line
        // and record 1.
        EXPECT_EQ(due_rows(c.label, std::string(c.header) + c.row + "\n", c.args), c.rows);
    }
}

// Two records of a file and the note of an unreadable special date, in the
// four forms; nothing due is no failure.
TEST_F(Due, FormsOfTheList) {
    import("SPECIAL", std::string(kDates) +
                          "M\xc3\xbcller,Ann,03/02/80,\"birthday, 47th\"\n"
                          "Lee,Bo,13/45/90,\n"
                          "Day,Cy,03/01/80,name day of a long-named saint\n");
    import("C_CARDS", std::string(kCards) + "Visa,First Bank,2027-02-20\n");
    // Ten days either way of 2027-03-01 gives 2027-02-19 to 2027-03-11, which takes in the card
    // that expired nine days before.
    ASSERT_EQ(tool({"due", "--from", "2027-03-01", "--days", "10"}), 0) << printed.err;
    std::istringstream lines(printed.out);
    std::vector<std::string> text;
    for (std::string line; std::getline(lines, line);) {
        // Counts characters, not bytes: UTF-8 continuation bytes have 10 as their top bits and are
        // passed over, so the two bytes of ü count once towards the 80.
        EXPECT_LE(std::count_if(line.begin(), line.end(), [](char ch) { return (ch & 0xC0) != 0x80; }), 80) << line;
        text.push_back(line);
    }
    ASSERT_EQ(text.size(), 8u) << printed.out;
    EXPECT_EQ(text[0], "Coming due from 2027-03-01 to 2027-03-11, and past since 2027-02-19:");
    // The rows run by date, not by file or record: the card comes first, then Day, who is record
    // 3, then Müller, who is record 1.
    EXPECT_TRUE(has(text[3], "2027-02-20  past, 9 days")) << text[3];
    EXPECT_TRUE(has(text[3], "card expires        Visa, First Bank")) << text[3];
    EXPECT_TRUE(has(text[4], "2027-03-01  today")) << text[4];
    // The description is cut and ended with dots in the text form, which keeps the line within 80
    // characters.
    EXPECT_TRUE(has(text[4], "Cy Day: name day of a long-na...")) << text[4];
    EXPECT_TRUE(has(text[5], "2027-03-02  in 1 day")) << text[5];
    EXPECT_TRUE(has(text[5], "Ann M\xc3\xbcller: birthday, 47th")) << text[5];
    EXPECT_EQ(text[7], "Skipped 1 special date that is no month and day (such as 13/45/90).");

    ASSERT_EQ(tool({"due", "--from", "2027-03-01", "--days", "10", "--format", "json", "--kinds", "date"}), 0);
    const auto rows = nlohmann::json::parse(printed.out);
    ASSERT_EQ(rows.size(), 2u);
    // Compares parsed values, so spacing and key order in the printed JSON do not matter.
    EXPECT_EQ(rows[1], nlohmann::json::parse(R"({"kind":"date","date":"2027-03-02","days":1,"file":"SPECIAL",
                                                 "record":1,"description":"Ann Müller: birthday, 47th"})"));
    // In the JSON form the note about skipped dates goes to the error output, leaving the standard
    // output parseable; the text form prints it below the list.
    EXPECT_TRUE(has(printed.err, "Skipped 1 special date")) << printed.err;

    ASSERT_EQ(tool({"due", "--from", "2027-03-01", "--days", "10", "--format", "csv", "--kinds", "card"}), 0);
    EXPECT_EQ(printed.out, "kind,date,days,file,record,description\r\ncard,2027-02-20,-9,C_CARDS,1,\"Visa, First Bank\"\r\n");
    // The unreadable special date is still in the directory, but with only cards asked for it is
    // not mentioned.
    EXPECT_EQ(printed.err, "");

    ASSERT_EQ(tool({"due", "--from", "2027-06-01", "--days", "0", "--kinds", "card,warranty"}), 0);
    // With --days 0 the window is a single day, and the message names that one date instead of a
    // range.
    EXPECT_EQ(printed.out, "Nothing comes due on 2027-06-01.\n");
    ASSERT_EQ(tool({"due", "--from", "2027-06-01", "--format", "json", "--kinds", "card"}), 0);
    EXPECT_EQ(printed.out, "[]\n");
}

TEST_F(Due, CommandLine) {
    // Runs without --from, so the window depends on the current day; only the start of the message
    // is compared.
    EXPECT_EQ(tool({"due"}), 0) << printed.err;  // no files at all: nothing due
    EXPECT_TRUE(has(printed.out, "Nothing comes due")) << printed.out;
    // Most complaints are matched by their tail alone, which quotes the refused value. A missing
    // value and an empty one differ: --days at the end of the line needs a value, while --kinds=
    // is refused as ''.
    const struct {
        std::vector<std::string> args;
        const char* complaint;
    } bad[] = {
        {{"--days", "-1"}, "--days takes a number of days from 0 to 3660, not '-1'"},
        {{"--days", "3661"}, "not '3661'"},
        {{"--days=x"}, "not 'x'"},
        {{"--days"}, "--days needs a value"},
        {{"--from", "2027-02-29"}, "--from takes a date written 2027-01-31, not '2027-02-29'"},
        {{"--from", "01/31/2027"}, "not '01/31/2027'"},
        {{"--format", "xml"}, "--format takes text, csv, json or ics, not 'xml'"},
        {{"--kinds", "card,birthday"}, "not 'birthday'"},
        {{"--kinds="}, "not ''"},
        {{"INVENTOR"}, "due does not take 'INVENTOR'"},
    };
    for (const auto& b : bad) {
        std::vector<std::string> args{"due"};
        args.insert(args.end(), b.args.begin(), b.args.end());
        // Status 2 marks a command line that was not understood, as against 0 for a run that finds
        // nothing due.
        EXPECT_EQ(tool(args), 2) << b.complaint;
        EXPECT_TRUE(has(printed.err, b.complaint)) << printed.err;
    }
    // The form with an equals sign is accepted for these four options, and 0 is the lowest --days
    // allowed.
    EXPECT_EQ(tool({"due", "--days=0", "--from=2027-01-31", "--format=csv", "--kinds=date"}), 0) << printed.err;
}

}  // namespace
}  // namespace velmora::app::tool::testing
