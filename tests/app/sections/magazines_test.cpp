// Magazine subscriptions: added through the form, listed by name whatever
// the case, the length taken from the menu as shown.
#include <gtest/gtest.h>

#include "tests/app/app_fixture.h"

namespace velmora::app::testing {
namespace {

TEST(Magazines, ListedByNameRegardlessOfCase) {
    AppRun r;
    std::vector<std::string> rows;
    const auto add = [&](const char* name, bool first) {
        if (!first) r.key(kw::kIns);
        r.type("010126");
        r.key(kw::kEnter);
        r.type(name);
        r.key(kw::kEnter);
        r.key(kw::kEnter);  // the length menu: the item it shows
    };
    r.then([&] {
        r.key(kw::kDown);
        r.key(kw::kRight);  // "Magazine Subs"
        r.key(kw::kEnter);
    });
    r.then([&] { add("time", true); });
    r.then([&] { add("Newsweek", false); });
    r.then([&] { add("atlantic", false); });
    r.then([&] {
        for (int line = 8; line <= 10; ++line) rows.push_back(r.text_row(line));
        r.key(kw::kEsc);
        r.key(kw::kEsc);
    });
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NE(rows[0].find("atlantic"), std::string::npos) << rows[0];
    EXPECT_NE(rows[1].find("Newsweek"), std::string::npos) << rows[1];
    EXPECT_NE(rows[2].find("time"), std::string::npos) << rows[2];
}

}  // namespace
}  // namespace velmora::app::testing
