// The auto repair log: a repair of 1,234.56 moves the total both ways.
#include <gtest/gtest.h>

#include "tests/app/app_fixture.h"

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

}  // namespace
}  // namespace velmora::app::testing
