// The printed inventory, byte for byte: its title, the page header again
// after a full page with the footer padded to the page, and Ctrl-Esc
// ending it after the band in print, with the footer.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/frame/date_time.h"
#include "tests/app/app_fixture.h"
#include "tests/app/sections/printed_line.h"

namespace velmora::app::testing {
namespace {

// Builds the expected printout from the same pieces the report prints and compares it with the
// bytes the printer received. The title comes once, the header starts each page, and each item
// adds a detail of three lines. The footer follows enough line feeds to fill 55 lines of details,
// and its form feed ends the page.
const std::string kTitle = line({{4, "Household VELMORA"}, {34, "ITEM INVENTORY"}, {61, "as of"}, {67, "12/20/26"}}) +
                           "\n\r" + line({{4, std::string(76, '.')}}) + "\r\n\n\r";
const std::string kHeader =
    line({{2, "Description"}, {38, "Manufactures Name"}, {64, "Date Purch. War."}}) + "\n\r" +
    line({{27, "Cost"}, {38, "Model Number"}, {57, "Serial Number"}}) + "\r\n\n\r";
const std::string kFooter = "\r\n\r\f\r";

// One line feed after the first line and two after the second make the three lines that the
// padding sums count per item. The blank eighteen characters stand where the model number goes,
// which the seeded items leave empty.
std::string detail(const Item& item, const std::string& date, const std::string& cost) {
    return line({{2, padded(item.description, 34)}, {38, padded(item.maker, 26)}, {66, date}, {76, "  0"}}) + "\n\r" +
           line({{24, cost}, {38, std::string(18, ' ')}, {57, padded(item.serial, 18)}}) + "\r\n\n\r";
}

std::vector<Item> items(int count) {
    std::vector<Item> list;
    for (int i = 0; i < count; ++i) {
        char d[32];
        std::snprintf(d, sizeof d, "THING %02d", i);
        list.push_back({frame::standard_date(2024, 3, 1 + i), d, "SN" + std::to_string(i), 1000.5 + i, "MAKER"});
    }
    return list;
}

// The month is fixed text, so this matches the seeded dates only for i up to 30, the 31st of
// March.
std::string date_of(int i) {
    char d[32];
    std::snprintf(d, sizeof d, " 3/%02d/24", 1 + i);
    return d;
}

std::string cost_of(int i) {
    char c[32];
    // Thousands and remainder are printed apart to place the comma, and %03d keeps the zeros: i =
    // 7 gives " 1,007.50".
    std::snprintf(c, sizeof c, " %d,%03d.50", (1000 + i) / 1000, (1000 + i) % 1000);
    return c;
}

TEST(InventoryPrint, TwoPagesByteForByte) {
    AppRun r;
    const auto list = items(20);
    seed_inventory(r.dir.path, list);
    std::string device_before, device_after;
    int page = 0;
    const auto device = [&] {
        // The value is pushed on the runtime stack and popped again at once, which leaves the
        // stack as it was. It needs the running engine, so it is called from within the steps.
        r.engine->values.PUSH_STRING(r.household->dict.G_DEVICE);
        return r.engine->rt.pop_string();
    };
    r.then([&] { r.key(kw::kEnter); });
    r.then([&] {
        device_before = device();
        r.key(kw::kF5);
    });
    r.then([&] {
        device_after = device();
        r.engine->values.PUSH_LONG(r.household->dict.G_PAGE);
        page = r.engine->rt.pop_long();
        r.key(kw::kEsc);
        r.key(kw::kEsc);
    });
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;

    std::string expected = kTitle + kHeader;
    // Eighteen details take 54 lines, and a nineteenth would need 57, so the page breaks here.
    for (int i = 0; i < 18; ++i) expected += detail(list[i], date_of(i), cost_of(i));
    expected += "\r" + std::string(1, '\n') + kFooter + kHeader;  // 54 of 55 lines: one line of padding
    for (int i = 18; i < 20; ++i) expected += detail(list[i], date_of(i), cost_of(i));
    expected += "\r";                                              // the end band
    // The two details left take six lines, so 49 line feeds fill the last page.
    expected += "\r" + std::string(55 - 6, '\n') + kFooter;       // the last page padded
    EXPECT_EQ(r.hp.printer.text(), expected);
    EXPECT_EQ(page, 2);
    // The printout must leave the device setting as it found it.
    EXPECT_EQ(device_before, device_after);
}

TEST(InventoryPrint, CtrlEscEndsThePrintoutWithTheFooter) {
    AppRun r;
    const auto list = items(5);
    seed_inventory(r.dir.path, list);
    r.then([&] { r.key(kw::kEnter); });
    r.then([&] {
        r.key(kw::kF5);
        r.ctrl_esc();  // waiting while the first record prints
    });
    r.then([&] {
        r.key(kw::kEsc);
        r.key(kw::kEsc);
    });
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    // One detail is printed, so 52 line feeds follow it. The carriage return of the end band,
    // present after a complete printout, is absent here.
    const std::string expected =
        kTitle + kHeader + detail(list[0], date_of(0), cost_of(0)) + "\r" + std::string(55 - 3, '\n') + kFooter;
    EXPECT_EQ(r.hp.printer.text(), expected);
}

TEST(InventoryPrint, APrinterThatCannotBeWrittenIsAskedAboutOncePerPrintout) {
    // Fail or Ignore gives the printout up; the next printout asks again.
    for (const char* answer : {"f", "i"}) {
        AppRun r;
        // At eighteen items a page, 44 would run to three pages, giving a printout that went on
        // after the answer room to ask again.
        seed_inventory(r.dir.path, items(44));
        r.hp.printer.fail_with = platform::dos::kNotReady;
        int dialogs = 0;
        r.when_waiting = [&](Engine&) {
            // An answer still in the keyboard queue means this dialog has been counted already;
            // without the check it could be counted and answered twice.
            if (!r.hp.keyboard.empty() || r.text_row(10).find("Printer off-line") == std::string::npos) return;
            ++dialogs;
            r.type(answer);
        };
        std::string first_row;
        r.then([&] { r.key(kw::kEnter); });
        r.then([&] { r.key(kw::kF5); });
        r.then([&] { r.key(kw::kF5); });
        r.then([&] {
            first_row = r.text_row(6);  // the list is back as it was
            r.key(kw::kEsc);
            r.key(kw::kEsc);
        });
        ASSERT_EQ(r.run(), 0) << answer << r.hp.console.err;
        // Two printouts were started with F5, so two dialogs mean one for each.
        EXPECT_EQ(dialogs, 2) << answer;
        EXPECT_TRUE(r.hp.printer.bytes.empty()) << answer;
        EXPECT_NE(first_row.find("THING "), std::string::npos) << answer << " [" << first_row << "]";
    }
}

}  // namespace
}  // namespace velmora::app::testing
