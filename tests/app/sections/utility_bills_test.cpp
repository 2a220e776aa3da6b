// The utility bills on the headless machine with real keys: the averages
// kept through adds, changes and deletes, the empty log, and the forms.
#include <gtest/gtest.h>

#include "tests/app/sections/seed_records.h"

namespace velmora::app::testing {
namespace {

Record bill(const std::string& prefix, double days, const std::string& date, double amount) {
    return {{prefix + ":DAYS", days}, {prefix + ":BILLING", date}, {prefix + ":AMOUNT", amount}};
}

// From the main menu into the utilities menu and on to the log of item n.
void open_log(AppRun& r, int n) {
    for (int i = 0; i < 3; ++i) r.key(kw::kDown);
    r.key(kw::kEnter);
    for (int i = 1; i < n; ++i) r.key(kw::kDown);
    r.key(kw::kEnter);
}

// The list window's corner on the screen, and what it shows at a place of it.
constexpr int kTop = 3, kLeft = 16;
std::string at(AppRun& r, int row, int column, int length) {
    return r.text_row(kTop + row - 1).substr(static_cast<std::size_t>(kLeft + column - 2), static_cast<std::size_t>(length));
}

struct Log {
    int item;  // in the utilities menu
    const char* label;
    const char* prefix;
    const char* title;
    int title_column;
    int amount_row;  // of the average amount
};
const Log kLogs[] = {{1, "WATER", "WAT", "Utilities - Water", 18, 15},
                     {2, "GAS", "GAS", "Utilities - Gas", 19, 14},
                     {3, "TELEPHON", "TEL", "Utilities - Telephone", 16, 15},
                     {4, "ELECT", "ELE", "Utilities - Electric", 16, 14}};

struct Averages {
    std::string days, amount;
};
Averages averages(AppRun& r, const Log& g) { return {at(r, 10, 39, 3), at(r, g.amount_row, 37, 8)}; }

// The form's three fields typed and the last completed: the record is stored.
void type_bill(AppRun& r, const std::string& days, const std::string& date, const std::string& amount) {
    for (const auto& field : {days, date, amount}) {
        r.type(field);
        r.key(kw::kEnter);
    }
}

void leave(AppRun& r) {
    r.then([&r] {
        r.key(kw::kEsc);  // the list
        r.key(kw::kEsc);  // the utilities menu
        r.key(kw::kEsc);  // the main menu: the program ends
    });
}

TEST(UtilityBills, TwoBillsTypedInEveryLogGiveTheAverages) {
    for (const Log& g : kLogs) {
        AppRun r;
        std::string title, rows;
        Averages one, two;
        r.then([&] { open_log(r, g.item); });  // the empty log opens its form at once
        r.then([&] { type_bill(r, "030", "0190", "20.00"); });
        r.then([&] {
            one = averages(r, g);
            r.key(kw::kIns);
        });
        r.then([&] { type_bill(r, "031", "0290", "25.50"); });
        r.then([&] {
            two = averages(r, g);
            title = at(r, 2, g.title_column, static_cast<int>(std::string(g.title).size()));
            rows = at(r, 7, 5, 23) + "|" + at(r, 8, 5, 23);
        });
        leave(r);
        ASSERT_EQ(r.run(), 0) << g.label << r.hp.console.err;
        EXPECT_EQ(title, g.title);
        EXPECT_EQ(one.days + one.amount, " 30$  20.00") << g.label;
        EXPECT_EQ(two.days + two.amount, " 31$  22.75") << g.label;  // 30.5 days rounded
        EXPECT_EQ(rows, " 30   01/90   $   20.00|" + std::string(" 31   02/90   $   25.50")) << g.label;
    }
}

TEST(UtilityBills, ChangesAndDeletesMoveTheAveragesAndEscLeavesThem) {
    AppRun r;
    seed_records(r.dir.path, "WATER", {bill("WAT", 30, "01/90", 20.00), bill("WAT", 31, "02/90", 25.50)});
    std::vector<std::string> seen;
    const auto look = [&] { seen.push_back(averages(r, kLogs[0]).days + averages(r, kLogs[0]).amount); };
    r.then([&] { open_log(r, 1); });
    r.then([&] {
        look();
        r.key(kw::kEnter);  // change the 30-day bill
    });
    r.then([&] {
        r.key(kw::kEnter);
        r.key(kw::kEnter);
        r.type("30.00");
        r.key(kw::kEnter);
    });
    r.then([&] {
        look();
        r.key(kw::kEnter);  // a change cancelled
    });
    r.then([&] { r.key(kw::kEsc); });
    r.then([&] {
        look();
        r.key(kw::kDown);
        r.key(kw::kDel);
    });
    r.then([&] { r.key(kw::kEnter); });  // confirmed
    r.then([&] { look(); });
    leave(r);
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    const std::vector<std::string> expected{" 31$  22.75", " 31$  27.75", " 31$  27.75", " 30$  30.00"};
    EXPECT_EQ(seen, expected);
}

// The only bill deleted: the empty log's form opens, and the bill typed
// there is the whole average, so nothing of the deleted one is left.
TEST(UtilityBills, DeletingTheOnlyBillBringsTheAveragesToZero) {
    AppRun r;
    seed_records(r.dir.path, "GAS", {bill("GAS", 45, "03/91", 99.99)});
    Averages after;
    r.then([&] { open_log(r, 2); });
    r.then([&] { r.key(kw::kDel); });
    r.then([&] { r.key(kw::kEnter); });
    r.then([&] { type_bill(r, "010", "0491", "5.00"); });
    r.then([&] { after = averages(r, kLogs[1]); });
    leave(r);
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    EXPECT_EQ(after.days + after.amount, " 10$   5.00");
}

TEST(UtilityBills, EqualBillingDaysAreBothListedAndTheDateDoesNotOrder) {
    AppRun r;
    seed_records(r.dir.path, "ELECT",
                 {bill("ELE", 30, "05/90", 1.00), bill("ELE", 30, "01/90", 2.00), bill("ELE", 29, "12/89", 3.00)});
    std::string rows;
    r.then([&] { open_log(r, 4); });
    r.then([&] {
        for (int row = 7; row <= 10; ++row) rows += at(r, row, 5, 23) + "|";
    });
    leave(r);
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    EXPECT_EQ(rows, " 29   12/89   $    3.00| 30   05/90   $    1.00| 30   01/90   $    2.00|" + std::string(23, ' ') +
                        "|");
}

}  // namespace
}  // namespace velmora::app::testing
