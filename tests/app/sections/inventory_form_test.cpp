// The item form on the headless machine: the empty list's way into it and
// back out, and a disk that fills up while the form adds a record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/frame/date_time.h"
#include "tests/app/app_fixture.h"

namespace velmora::app::testing {
namespace {

// Types an item into the add form up to its last field; `last` is the key
// that completes the last field (and adds the record).
void type_item(AppRun& r) {
    const char* texts[] = {"010121", "MAKER", "MODEL", "CHAIR", "SN9", "012", "75.00", "", ""};
    for (const char* t : texts) {
        r.type(t);
        r.key(kw::kEnter);
    }
}

TEST(InventoryForm, AnEmptyListOpensTheAddFormAndEscGoesBackToTheMenu) {
    AppRun r;
    std::string form, menu;
    r.then([&] { r.key(kw::kEnter); });  // Household, with no items
    r.then([&] {
        for (int row = 1; row <= 25; ++row)
            if (r.text_row(row).find("New Item Data Entry Window") != std::string::npos) form = r.text_row(row);
        r.key(kw::kEsc);
    });
    r.then([&] {
        menu = r.text_row(3);
        r.key(kw::kEsc);
    });
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    EXPECT_NE(form.find("New Item Data Entry Window"), std::string::npos) << form;
    EXPECT_NE(menu.find("Version 1.3"), std::string::npos) << menu;
}

TEST(InventoryForm, AnAddedItemIsListedWithItsCostAsTheTotal) {
    AppRun r;
    std::string total, row;
    r.then([&] {
        r.key(kw::kEnter);
        type_item(r);
    });
    r.then([&] {
        total = r.text_row(24).substr(56, 10);
        row = r.text_row(6);
        r.key(kw::kEsc);
        r.key(kw::kEsc);
    });
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    EXPECT_EQ(total, "     75.00");
    EXPECT_NE(row.find(" 1/01/21"), std::string::npos) << row;
    EXPECT_NE(row.find("CHAIR"), std::string::npos) << row;
}

// An item with no date, serial number or cost would have no key entry and no
// list could show it: the form refuses it with a beep and the fields to fill
// in, the cursor on the date, the way Enter and Ctrl-Enter reach the action
// alike. Filled in there, it is added.
TEST(InventoryForm, AnItemWithoutADateSerialOrCostIsRefused) {
    for (const bool ctrl_enter : {false, true}) {
        SCOPED_TRACE(ctrl_enter ? "Ctrl-Enter" : "Enter");
        AppRun r;
        std::string message;
        int cursor_row = 0, cursor_column = 0, date_row = -1, date_column = -1;
        std::size_t beeps = 0;
        std::uintmax_t empty_size = 0;
        r.then([&] {
            r.key(kw::kEnter);  // the empty list's add form
            if (ctrl_enter) {
                r.key(kw::kEnter);
                r.type("MAKER");
                r.key(kw::kCtrlEnter);
            } else {
                const char* texts[] = {"", "MAKER", "MODEL", "CHAIR", "", "012", "", "", ""};
                for (const char* t : texts) {
                    r.type(t);
                    r.key(kw::kEnter);
                }
            }
        });
        r.then([&] {
            for (int row = 1; row <= 25; ++row) {
                if (r.text_row(row).find("Fill in") != std::string::npos) message = r.text_row(row);
                if (const auto at = r.text_row(row).find("DATE PURCH:"); at != std::string::npos) {
                    date_row = row - 1;  // 0-based, as the display has the cursor
                    date_column = static_cast<int>(at) + 12;  // the field stands 12 columns after its label
                }
            }
            cursor_row = r.hp.display.cursor_row;
            cursor_column = r.hp.display.cursor_column;
            beeps = r.hp.display.tones.size();
            empty_size = std::filesystem::file_size(r.path("INVENTOR.DAT"));
            r.type("010121");
            r.key(kw::kCtrlEnter);
        });
        r.then([&] {
            r.key(kw::kEsc);
            r.key(kw::kEsc);
        });
        ASSERT_EQ(r.run(), 0) << r.hp.console.err;
        EXPECT_NE(message.find("Fill in DATE, SERIAL or COST"), std::string::npos) << message;
        EXPECT_GE(beeps, 1u);
        EXPECT_EQ(cursor_row, date_row);
        EXPECT_EQ(cursor_column, date_column);
        EXPECT_GT(std::filesystem::file_size(r.path("INVENTOR.DAT")), empty_size);  // added after the date
    }
}

TEST(InventoryForm, AFullDiskDuringAddHaltsAndKeepsEveryEarlierRecord) {
    AppRun r;
    seed_inventory(r.dir.path, {{frame::standard_date(2020, 1, 1), "FIRST", "1", 10.0},
                                {frame::standard_date(2020, 1, 2), "SECOND", "2", 20.0}});
    std::string report;  // the report window's first lines
    r.then([&] { r.key(kw::kEnter); });
    r.then([&] {
        r.key(kw::kIns);
        type_item(r);
        r.fs.writes_before_failure = 0;  // as the form adds, the disk is full
        r.fs.short_write = true;
    });
    r.when_waiting = [&](Engine&) {  // the report waits for a key at the end of the run
        for (int row = 1; row <= 25 && report.empty(); ++row)
            if (r.text_row(row).find("Program Halt") != std::string::npos) {
                for (int line = row + 1; line <= 25; ++line) report += r.text_row(line);
                r.key(kw::kEnter);
            }
    };
    EXPECT_EQ(r.run(), 255);
    // The halt window shows a full disk as one, not as 39 "TOO MANY KEYS".
    EXPECT_NE(report.find("ERROR CODE:999 DISK FULL"), std::string::npos) << report;
    std::ifstream in(r.path("QUENDAL.DMP"), std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("INVENTOR."), std::string::npos) << log;
    EXPECT_NE(log.find(":39 (No space left on device)"), std::string::npos) << log;

    // Both earlier records are there, whole, in key order.
    files::testing::Harness h({files::testing::household("INVENTOR")}, r.dir.path);
    ASSERT_EQ(h.fe.OPEN(h.at(0).file), 0);
    h.fe.SET(h.at(0).key);
    ASSERT_EQ(h.fe.NEXT(h.at(0).file), 0);
    EXPECT_EQ(h.get_text(0, 4), "FIRST");
    ASSERT_EQ(h.fe.NEXT(h.at(0).file), 0);
    EXPECT_EQ(h.get_text(0, 4), "SECOND");
    EXPECT_NE(h.fe.NEXT(h.at(0).file), 0);  // and nothing after them
}

}  // namespace
}  // namespace velmora::app::testing
