// The auto repair log: a repair of 1,234.56 moves the total both ways; the
// repairs of one car stand together in date order, on the screen and in the
// printed list; a cost wider than the form's picture.
#include <gtest/gtest.h>

#include "tests/app/app_fixture.h"
#include "tests/app/sections/printed_line.h"
#include "tests/app/sections/seed_records.h"

namespace velmora::app::testing {
namespace {

TEST(AutoRepairs, ARepairMovesTheTotalBothWays) {
    AppRun r;
    std::string added, deleted, row;
    const auto total = [&] { return r.text_row(24).substr(69, 9); };
    r.then([&] {
        r.key(kw::kRight);  // "Auto Repair"
        r.key(kw::kEnter);
    });
    r.then([&] {
        for (const char* t : {"030426", "VAN", "045000", "BRAKES", "1234.56"}) {
            r.type(t);
            r.key(kw::kEnter);
        }
    });
    r.then([&] {
        added = total();
        row = r.text_row(7);
        r.key(kw::kDel);
    });
    r.then([&] { r.key(kw::kEnter); });  // the delete confirmed
    r.then([&] {
        deleted = total();
        r.key(kw::kEsc);
        r.key(kw::kEsc);
        r.key(kw::kEsc);
    });
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    EXPECT_EQ(added, " 1,234.56");
    EXPECT_EQ(deleted, "     0.00");
    EXPECT_NE(row.find("VAN"), std::string::npos) << row;
    EXPECT_NE(row.find("BRAKES"), std::string::npos) << row;
    EXPECT_NE(row.find(" 45,000"), std::string::npos) << row;
}


Record repair(const char* car, double date, const char* work, double miles, double cost) {
    return {{"AUT:CAR", car}, {"AUT:AUTO_DATE", date}, {"AUT:AUTO_REP", work}, {"AUT:MILAGE", miles},
            {"AUT:AUTO_COST", cost}};
}

void open_auto(AppRun& r) {
    r.key(kw::kRight);
    r.key(kw::kEnter);
}

TEST(AutoRepairs, OneCarsRepairsStandTogetherInDateOrderOnScreenAndPrinted) {
    AppRun r;
    seed_records(r.dir.path, "AUTO",
                 {repair("VAN", 82246, "BRAKES", 45000, 1234.56), repair("CAR", 82198, "TIRES", 1200, 300),
                  repair("VAN", 82142, "OIL", 44000, 19.99)});
    std::vector<std::string> rows;
    r.then([&] { open_auto(r); });
    r.then([&] {
        for (int n = 7; n <= 9; ++n) rows.push_back(r.text_row(n).substr(2, 76));
        r.key(kw::kF5);
    });
    r.then([&] {
        r.key(kw::kEsc);
        r.key(kw::kEsc);
    });
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], line({{1, "CAR"}, {9, " 1/15/26"}, {19, padded("TIRES", 48)}, {70, "  1,200"}}));
    EXPECT_EQ(rows[1], line({{1, "VAN"}, {9, "11/20/25"}, {19, padded("OIL", 48)}, {70, " 44,000"}}));
    EXPECT_EQ(rows[2], line({{1, "VAN"}, {9, " 3/04/26"}, {19, padded("BRAKES", 48)}, {70, " 45,000"}}));

    const auto detail = [](const char* date, const char* miles, const char* car, const char* work, const char* cost) {
        return line({{4, date}}) + "\n\r" +
               line({{4, miles}, {13, padded(car, 6)}, {22, padded(work, 48)}, {73, cost}}) + "\r\n\n\r";
    };
    std::string expected = line({{4, "Auto Repair List"}}) + "\n\r" + line({{4, std::string(76, '.')}}) + "\r\n\n\r";
    expected += line({{5, "Date"}}) + "\n\r" + line({{4, "Milage"}, {14, "CAR"}, {22, "REPAIR"}, {74, "COST"}}) +
                "\r\n\n\r";
    expected += detail(" 1/15/26", "   1200", "CAR", "TIRES", " 300.00");
    expected += detail("11/20/25", "  44000", "VAN", "OIL", "  19.99");
    expected += detail(" 3/04/26", "  45000", "VAN", "BRAKES", "1234.56");
    // The end band, then the footer padded to the page of 55: the three
    // details are three lines each (the header does not count).
    expected += "\r" + std::string("\r") + std::string(55 - 3 * 3, '\n') + "\r\n\r\f\r";
    EXPECT_EQ(r.hp.printer.text(), expected);
}

// The form's cost picture holds 9999.99; a stored 12,345.67 shows as the
// picture shows what does not fit, and the list's total keeps it, also
// after the form is completed without the cost being typed over.
TEST(AutoRepairs, ACostWiderThanTheFormsPictureShowsAsNotFitting) {
    AppRun r;
    seed_records(r.dir.path, "AUTO", {repair("VAN", 82246, "ENGINE", 45000, 12345.67)});
    std::string total, form, changed;
    bool framed = false;  // the form's double-line top edge, 64 wide
    r.then([&] { open_auto(r); });
    r.then([&] {
        total = r.text_row(24).substr(69, 9);
        r.key(kw::kEnter);
    });
    r.then([&] {
        for (int n = 1; n <= 25; ++n) {
            if (r.text_row(n).find("AUTO COST:") != std::string::npos) form = r.text_row(n);
            framed |= r.text_row(n).find("\xC9" + std::string(62, '\xCD') + "\xBB") != std::string::npos;
        }
        for (int i = 0; i < 5; ++i) r.key(kw::kEnter);  // through every field: the repair is changed
    });
    r.then([&] {
        changed = r.text_row(24).substr(69, 9);
        r.key(kw::kEsc);
        r.key(kw::kEsc);
    });
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    EXPECT_EQ(total, "12,345.67");
    EXPECT_NE(form.find("AUTO COST: *******"), std::string::npos) << form;
    EXPECT_EQ(changed, "12,345.67");
    EXPECT_TRUE(framed);
}

}  // namespace
}  // namespace velmora::app::testing
