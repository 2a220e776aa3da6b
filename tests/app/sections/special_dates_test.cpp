// The special dates on the headless machine with real keys: the two views
// and their "Find" locators, the form, and the printed list with its page
// numbers, byte for byte.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/app/sections/printed_line.h"
#include "tests/app/sections/seed_records.h"

namespace velmora::app::testing {
namespace {

// The list shows 17 entries at once, on screen rows 6 to 22, and bar_row looks at no others.
constexpr int kFirstRow = 6;
constexpr int kLastRow = 22;

// The pairs follow the order date-independent tests read them in, but each value is stored by its
// field name, so their order here has no effect. An omitted comment is stored as an empty string.
Record person(const std::string& last, const std::string& first, const std::string& date,
              const std::string& comment = "") {
    return {{"SPE:LASTN", last}, {"SPE:FIRSTN", first}, {"SPE:DATES", date}, {"SPE:COMMENTS", comment}};
}

// Only blanks at the end go, since leading ones show where a text stands. A row of nothing but
// blanks gives "", which is how the tests recognise an empty row.
std::string trimmed(const std::string& s) {
    const auto end = s.find_last_not_of(' ');
    return end == std::string::npos ? "" : s.substr(0, end + 1);
}

// From the main menu into the special dates menu and on to one of its items.
enum class View { Dates, LastName };
// The keys only go in when the calling step runs. The date view is the first item of the menu and
// the last name view the second, hence the one extra Down.
void open_view(AppRun& r, View v) {
    for (int i = 0; i < 3; ++i) r.key(kw::kDown);
    r.key(kw::kRight);
    r.key(kw::kEnter);
    if (v == View::LastName) r.key(kw::kDown);
    r.key(kw::kEnter);
}

// Has to be queued after the steps that read the screen, because its three Esc keys close
// everything they look at.
void leave(AppRun& r) {
    r.then([&r] {
        r.key(kw::kEsc);  // the list
        r.key(kw::kEsc);  // the special dates menu
        r.key(kw::kEsc);  // the main menu: the program ends
    });
}

// The row of the bar: the one row of the list in another colour.
int bar_row(AppRun& r) {
    // The attribute at column 5, inside the entry's text, is compared with that of an ordinary
    // row. The first row that differs is the bar, and 0 means none, as rows count from 1.
    for (int row = kFirstRow; row <= kLastRow; ++row)
        if (r.engine->screen.text.cell(row, 5).attr != 0x1B) return row;
    return 0;
}

// Where the bar is in each view: the last name (LNAME) or the date (DATES).
std::string on_bar(AppRun& r, View v) {
    // Row 0 must be caught before text_row is asked for it. The text offsets count from 0: an
    // entry starts at offset 2, and in the date view 8 characters of date and 2 blanks put the
    // last name at offset 12.
    const int row = bar_row(r);
    if (row == 0) return "(no bar)";
    return v == View::LastName ? trimmed(r.text_row(row).substr(2, 18)) : r.text_row(row).substr(2, 8) + " " +
                                                                             trimmed(r.text_row(row).substr(12, 18));
}
// Reads just the 18 places of the locator, so the ignored 19th character of a long name would not
// show here in any case; the expected bar covers the rest.
std::string locator(AppRun& r) { return trimmed(r.text_row(2).substr(9, 18)); }

// Makes 34 entries, twice the 17 rows of the window, so that a search has to move the list and not
// just the bar. The four names in the middle are added out of order, and two differ from each
// other in case.
std::vector<Record> people() {
    std::vector<Record> list;
    for (int i = 1; i <= 20; ++i) {
        char name[16], date[16];
        std::snprintf(name, sizeof name, "Aname%02d", i);
        std::snprintf(date, sizeof date, "02/%02d/50", i);
        list.push_back(person(name, "First", date));
    }
    for (const auto& p : {person("Young", "Amy", "07/04/90"), person("Smith", "John", "12/25/85"),
                          person("smith", "Ann", "03/03/80"), person("Sanders", "Bob", "07/14/66")})
        list.push_back(p);
    // As text "Zed10" sorts between "Zed1" and "Zed2", so the last entry by name is Zed9. By date
    // 01/01/01 comes after the entries of 1990, which puts these ten at the end of that view too.
    for (int i = 1; i <= 10; ++i) list.push_back(person("Zed" + std::to_string(i), "Z", "01/01/01"));
    return list;
}

// Each step's keys typed at once, as a fast typist's keys wait in the buffer.
struct LocatorCase {
    const char* what;
    View view;
    std::vector<std::string> steps;  // "\b" is Backspace
    std::string bar, shown;
};

// Every case gets a fresh machine and the same 34 records. In the date view entries run by year
// first, so "07" finds 07/14/66 before 07/04/90, and only the longer "0704" moves on to the
// latter.
TEST(SpecialDatesFind, PlacesTheBarByWhatWasTyped) {
    const std::vector<LocatorCase> cases{
        {"SM: the first name not less than SM, either case", View::LastName, {"SM"}, "smith", "SM"},
        {"one letter at a time", View::LastName, {"S", "M"}, "smith", "SM"},
        {"a 19th character ignored", View::LastName, {"SMITHXXXXXXXXXXXXXY"}, "Young", "SMITHXXXXXXXXXXXXX"},
        {"past the last name: the last entry", View::LastName, {"ZZZ"}, "Zed9", "ZZZ"},
        {"Backspace back to nothing leaves the list", View::LastName, {"Y", "\b"}, "Young", ""},
        {"a pass ends while keys wait: Y then Backspace at once never moves", View::LastName, {"Y\b"}, "Aname01",
         ""},
        {"the first date beginning with 07", View::Dates, {"07"}, "07/14/66 Sanders", "07"},
        {"typed on: the next entry in list order", View::Dates, {"07", "04"}, "07/04/90 Young", "0704"},
        {"slashes typed or not", View::Dates, {"12/2"}, "12/25/85 Smith", "12/2"},
        {"from the last entries round to the start", View::Dates, {"01/01/0", "\b\b\b\b\b\b\b", "02/1"},
         "02/10/50 Aname10", "02/1"},
        {"a ninth date character ignored", View::Dates, {"03/03/809"}, "03/03/80 smith", "03/03/80"},
        {"a date nobody has: the bar stays", View::Dates, {"09"}, "02/01/50 Aname01", "09"},
    };
    for (const auto& c : cases) {
        AppRun r;
        seed_records(r.dir.path, "SPECIAL", people());
        // Filled in by a step while r.run() is going, so they hold nothing useful until it has
        // returned.
        std::string bar, shown;
        r.then([&] { open_view(r, c.view); });
        // One queued step for each string: {"Y", "\b"} lets the list move to Young before the
        // Backspace, while {"Y\b"} does not. The keys are copied into the step, which runs long
        // after this loop has moved on.
        for (const auto& keys : c.steps)
            r.then([&r, keys] {
                for (char ch : keys) {
                    if (ch == '\b') r.key(kw::kBackspace);
                    else r.type(std::string(1, ch));
                }
            });
        // The screen is read in a step of its own, after the typed keys have been taken in and
        // before leave closes the list.
        r.then([&] {
            bar = on_bar(r, c.view);
            shown = locator(r);
        });
        leave(r);
        ASSERT_EQ(r.run(), 0) << c.what << r.hp.console.err;
        EXPECT_EQ(bar, c.bar) << c.what;
        EXPECT_EQ(shown, c.shown) << c.what;
    }
}

// The two records differ only in their comment. "Birthday" was added first and is expected first,
// although "Anniversary" would precede it by alphabet.
TEST(SpecialDatesFind, EqualLastNamesAreBothListed) {
    AppRun r;
    seed_records(r.dir.path, "SPECIAL",
                 {person("Brown", "Tom", "05/05/55", "Birthday"), person("Brown", "Tom", "05/05/55", "Anniversary")});
    std::vector<std::string> rows;
    r.then([&] { open_view(r, View::LastName); });
    r.then([&] {
        // Three rows are read for two records, so that a third, unexpected entry would show.
        for (int row = kFirstRow; row < kFirstRow + 3; ++row) rows.push_back(trimmed(r.text_row(row).substr(2, 77)));
    });
    leave(r);
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "Brown               Tom           05/05/55  Birthday");
    EXPECT_EQ(rows[1], "Brown               Tom           05/05/55  Anniversary");
    EXPECT_EQ(rows[2], "");
}

// Nothing is seeded, so choosing the view leads straight to the form, and the first key typed
// already belongs to the last name.
TEST(SpecialDatesForm, AnEmptyFileOpensTheFormAndTheRecordIsListed) {
    AppRun r;
    std::string row;
    r.then([&] { open_view(r, View::Dates); });
    r.then([&] {
        // The date goes in as six digits and comes back in the list as 06/25/90. The Enter after
        // the fourth field completes the form and stores the record.
        for (const char* field : {"Jones", "Tom", "062590", "Birthday"}) {
            r.type(field);
            r.key(kw::kEnter);
        }
    });
    r.then([&] { row = trimmed(r.text_row(kFirstRow).substr(2, 77)); });
    leave(r);
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    EXPECT_EQ(row, "06/25/90  Jones               Tom           Birthday");
}

}  // namespace
}  // namespace velmora::app::testing

namespace velmora::app::testing {
namespace {

// The two line feeds end the line and leave a blank one below it, so a printed entry takes two
// lines.
const std::string kEnd = "\r\n\n\r";
const std::string kTitle =
    line({{6, "Household VELMORA"}, {33, "Special Dates List"}, {64, "12/20/26"}}) + kEnd;
const std::string kHeader = line({{1, "Dates"}, {10, "Name Last"}, {31, "First"}, {43, "Comments"}}) + kEnd;
// The form feed ends the page. The two blanks before the number suit the one-digit pages printed
// here.
std::string footer(int page) {
    return "\n\r" + line({{67, "PAGE"}, {72, "  " + std::to_string(page)}}) + "\r\n\r\f\r";
}

// 27 entries of two lines fill a page of 55; the footer of each page
// carries its number.
TEST(SpecialDatesPrint, ThreePagesNumberedOneTwoThree) {
    AppRun r;
    std::vector<Record> list;
    std::vector<std::string> details;
    for (int i = 0; i < 60; ++i) {
        char name[16], date[16];
        std::snprintf(name, sizeof name, "Name%02d", i);
        // The dates do not rise with i: entry 39 is 04/12/99 and entry 40 is 05/13/60. The
        // expected order therefore holds only if the list is not printed by date.
        std::snprintf(date, sizeof date, "%02d/%02d/%02d", 1 + i % 12, 1 + i % 28, 60 + i % 40);
        const std::string comment = "Comment " + std::to_string(i);
        list.push_back(person(name, "First", date, comment));
        details.push_back(line({{1, date}, {11, padded(name, 18)}, {29, ","}, {30, padded("First", 12)},
                                {43, padded(comment, 32)}}) +
                          kEnd);
    }
    seed_records(r.dir.path, "SPECIAL", list);
    r.then([&] {
        for (int i = 0; i < 3; ++i) r.key(kw::kDown);
        r.key(kw::kRight);
        r.key(kw::kEnter);
        r.key(kw::kDown);
        r.key(kw::kDown);
        r.key(kw::kEnter);  // Print List
    });
    // Two Esc are enough here, as printing leaves no list open to close first.
    r.then([&] {
        r.key(kw::kEsc);
        r.key(kw::kEsc);
    });
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;

    // Joins the entries from "from" up to but not including "to".
    const auto run = [&](int from, int to) {
        std::string s;
        for (int i = from; i < to; ++i) s += details[static_cast<std::size_t>(i)];
        return s;
    };
    // The title stands on the first page only, the column header on each. The 27 entries make 54
    // lines, and the line end after them brings the page to 55.
    std::string expected = kTitle + kHeader + run(0, 27) + "\r\n" + footer(1);
    expected += kHeader + run(27, 54) + "\r\n" + footer(2);
    // The last 6 entries take 12 lines, so 43 line feeds fill the page up to 55 before the footer.
    expected += kHeader + run(54, 60) + "\r" + "\r" + std::string(55 - 12, '\n') + footer(3);
    EXPECT_EQ(r.hp.printer.text(), expected);
}

}  // namespace
}  // namespace velmora::app::testing
