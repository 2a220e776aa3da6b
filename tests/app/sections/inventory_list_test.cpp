// The item list on the headless machine with real keys: its pages, its
// scrolling, equal keys, a record deleted behind its back, and the total.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/frame/date_time.h"
#include "tests/app/app_fixture.h"

namespace velmora::app::testing {
namespace {

// Both ends are inclusive, so a page holds 21 - 6 + 1 = 16 records; the page arithmetic in the
// tests below rests on that number.
constexpr int kFirstRow = 6;
constexpr int kLastRow = 21;

// Each item is dated one day after the one before it, so date order and number order agree and no
// two items share a key. The two-digit number keeps descriptions at one width for counts up to
// 100.
std::vector<Item> numbered(int count) {
    std::vector<Item> items;
    for (int i = 0; i < count; ++i) {
        char d[32];
        std::snprintf(d, sizeof d, "ITEM %02d", i);
        items.push_back({frame::standard_date(2020, 1, 1) + i, d, "S" + std::to_string(i), 10.0 + i});
    }
    return items;
}

// The description shown in a row of the list.
std::string description(AppRun& r, int row) {
    std::string s = r.text_row(row).substr(14, 34);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
    // empty string.
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

// The row the bar is on: the one row of the list in another colour.
int bar_row(AppRun& r) {
    for (int row = kFirstRow; row <= kLastRow; ++row)
        if (r.engine->screen.text.cell(row, 20).attr != 0x1B) return row;
    // 0 lies outside the list's rows, so a missing bar cannot be mistaken for a position.
    return 0;
}

struct Seen {
    std::string top, bottom;
    int bar;
};
// Reads the live screen, so it has to be called from inside a step, while the program is running.
Seen seen(AppRun& r) { return {description(r, kFirstRow), description(r, kLastRow), bar_row(r)}; }

// Queues one more step, so it must come after a test's other steps and before run().
void leave(AppRun& r) {
    r.then([&r] {
        r.key(kw::kEsc);  // the list
        r.key(kw::kEsc);  // the menu: the program ends
    });
}

// Each step records the screen before it presses its own key, so a label names the key pressed in
// the step before. With 45 items the last full page starts at 45 - 16 = 29: PgDn from ITEM 16
// stops there instead of at 32, and PgUp from it goes back 16, to ITEM 13.
TEST(InventoryList, PagesScrollsAndKeepsItsEnds) {
    AppRun r;
    seed_inventory(r.dir.path, numbered(45));
    std::vector<std::pair<const char*, Seen>> got;
    const auto look = [&](const char* what) { got.emplace_back(what, seen(r)); };
    r.then([&] { r.key(kw::kEnter); });  // Household
    r.then([&] { look("first page"); r.key(kw::kPgDn); });
    r.then([&] { look("PgDn"); r.key(kw::kPgDn); });
    r.then([&] { look("PgDn to the end"); r.key(kw::kPgDn); });
    r.then([&] { look("PgDn on the last page"); r.key(kw::kPgUp); });
    r.then([&] { look("PgUp"); r.key(kw::kCtrlPgUp); });
    r.then([&] { look("Ctrl-PgUp"); r.key(kw::kUp); });
    r.then([&] { look("Up on the first"); r.key(kw::kCtrlPgDn); });
    r.then([&] { look("Ctrl-PgDn"); r.key(kw::kDown); });
    r.then([&] {
        look("Down on the last");
        r.key(kw::kCtrlPgUp);
        // Fifteen Downs take the bar from row 6 to row 21 without scrolling; the next one has to
        // move the list by a record.
        for (int i = 0; i < 15; ++i) r.key(kw::kDown);
    });
    r.then([&] { look("bar at the bottom"); r.key(kw::kDown); });
    r.then([&] { look("Down at the bottom"); r.key(kw::kUp); });
    leave(r);
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;

    const std::vector<std::pair<std::string, Seen>> expected{
        {"first page", {"ITEM 00", "ITEM 15", 6}},
        {"PgDn", {"ITEM 16", "ITEM 31", 6}},
        {"PgDn to the end", {"ITEM 29", "ITEM 44", 6}},
        {"PgDn on the last page", {"ITEM 29", "ITEM 44", 6}},
        {"PgUp", {"ITEM 13", "ITEM 28", 6}},
        {"Ctrl-PgUp", {"ITEM 00", "ITEM 15", 6}},
        {"Up on the first", {"ITEM 00", "ITEM 15", 6}},
        {"Ctrl-PgDn", {"ITEM 29", "ITEM 44", 21}},
        {"Down on the last", {"ITEM 29", "ITEM 44", 21}},
        {"bar at the bottom", {"ITEM 00", "ITEM 15", 21}},
        {"Down at the bottom", {"ITEM 01", "ITEM 16", 21}},
    };
    // Stops the test before the loop can index one list past the other's end.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].second.top, expected[i].second.top) << expected[i].first;
        EXPECT_EQ(got[i].second.bottom, expected[i].second.bottom) << expected[i].first;
        EXPECT_EQ(got[i].second.bar, expected[i].second.bar) << expected[i].first;
    }
}

TEST(InventoryList, EqualKeysAreListedInRecordOrderAcrossPages) {
    AppRun r;
    std::vector<Item> items;
    for (int i = 0; i < 20; ++i) {
        char d[32];
        std::snprintf(d, sizeof d, "SAME %02d", i);
        // Date, serial number and cost are all the same, so only the record order is left to tell
        // the items apart.
        items.push_back({frame::standard_date(2021, 5, 5), d, "SER", 99.5});
    }
    seed_inventory(r.dir.path, items);
    std::vector<std::string> rows;
    r.then([&] { r.key(kw::kEnter); });
    r.then([&] {
        for (int row = kFirstRow; row <= kLastRow; ++row) rows.push_back(description(r, row));
        r.key(kw::kPgDn);
    });
    r.then([&] {
        for (int row = kFirstRow; row <= kLastRow; ++row) rows.push_back(description(r, row));
        r.key(kw::kEsc);
        r.key(kw::kEsc);
    });
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    ASSERT_EQ(rows.size(), 32u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(rows[i], items[i].description);
    // The second page is filled back from the end: 20 - 16 = 4, so it opens with SAME 04 and
    // repeats twelve rows of the first.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(rows[16 + i], items[i + 4].description);
}

// The total line: "$" at column 55, the total at 57 under ###,###.##.
std::string total(AppRun& r) { return r.text_row(24).substr(56, 10); }

TEST(InventoryList, TheTotalIsTheSumOfEveryCost) {
    AppRun r;
    seed_inventory(r.dir.path, {{frame::standard_date(2020, 1, 1), "A", "1", 100.00},
                                {frame::standard_date(2020, 1, 2), "B", "2", 1234.56},
                                {frame::standard_date(2020, 1, 3), "C", "3", 0.44}});
    std::string shown;
    r.then([&] { r.key(kw::kEnter); });
    r.then([&] {
        shown = total(r);
        r.key(kw::kEsc);
        r.key(kw::kEsc);
    });
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    // 100.00 + 1,234.56 + 0.44 = 1,335.00, right-aligned in ten columns, hence the two leading
    // blanks.
    EXPECT_EQ(shown, "  1,335.00");
}

// The list is already drawn when the record goes, so the key acts on a row whose record no longer
// exists. Enter and Del are each tried on a fresh run.
TEST(InventoryList, AHighlightedRecordDeletedBehindItsBack) {
    for (const std::uint16_t key : {kw::kEnter, kw::kDel}) {
        AppRun r;
        seed_inventory(r.dir.path, numbered(3));
        std::string form_title, top_after;
        r.then([&] { r.key(kw::kEnter); });
        r.then([&] { r.key(kw::kDown); });  // the bar on ITEM 01
        r.then([&] {
            Engine& e = *r.engine;
            const auto& inv = r.household->dict.file("INVENTOR");
            // ITEM 01 was seeded second, so it is record 2. GET takes that number from the
            // runtime's stack, and must come first because DELETE removes the record just fetched.
            e.rt.push_long(2);
            e.files.GET(inv.file, frame::kLongTop);
            e.files.DELETE(inv.file);
            r.key(key);
        });
        r.then([&] {
            form_title = r.text_row(2);
            top_after = description(r, kFirstRow) + "|" + description(r, kFirstRow + 1) + "|" +
                        description(r, kFirstRow + 2);
            r.key(kw::kEsc);
            r.key(kw::kEsc);
        });
        ASSERT_EQ(r.run(), 0) << r.hp.console.err;
        // Enter on the vanished record must not fall into the form for a new item.
        EXPECT_EQ(form_title.find("New Item Data Entry Window"), std::string::npos) << form_title;
        // After Enter the list is read again and its third row is empty, which leaves nothing
        // behind the last bar; after Del the rows still show the page as drawn before.
        if (key == kw::kEnter) EXPECT_EQ(top_after, "ITEM 00|ITEM 02|");  // repositioned
        else EXPECT_EQ(top_after, "ITEM 00|ITEM 01|ITEM 02");              // nothing happens
    }
}

}  // namespace
}  // namespace velmora::app::testing
