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
    bool framed = false;  // the form's double-line top edge, 49 wide
    r.then([&] {
        for (int line = 1; line <= 25; ++line)
            framed |= r.text_row(line).find("\xC9" + std::string(47, '\xCD') + "\xBB") != std::string::npos;
        add("time", true);
    });
    r.then([&] { add("Newsweek", false); });
    r.then([&] { add("atlantic", false); });
    r.then([&] {
        for (int line = 8; line <= 10; ++line) rows.push_back(r.text_row(line));
        r.key(kw::kEsc);
        r.key(kw::kEsc);
    });
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    EXPECT_TRUE(framed);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NE(rows[0].find("atlantic"), std::string::npos) << rows[0];
    EXPECT_NE(rows[1].find("Newsweek"), std::string::npos) << rows[1];
    EXPECT_NE(rows[2].find("time"), std::string::npos) << rows[2];
}

}  // namespace
}  // namespace velmora::app::testing
