// The menus when an item's procedure returns to them: the chosen item's text
// is written nowhere else, and the main menu is as it first stood.
#include <gtest/gtest.h>

#include "tests/app/app_fixture.h"

namespace velmora::app::testing {
namespace {

std::vector<std::string> rows(AppRun& r) {
    std::vector<std::string> s;
    for (int row = 1; row <= 25; ++row) s.push_back(r.text_row(row));
    return s;
}

int count(const std::vector<std::string>& rows, const std::string& text) {
    int n = 0;
    for (const auto& row : rows)
        for (auto at = row.find(text); at != std::string::npos; at = row.find(text, at + 1)) ++n;
    return n;
}

TEST(MenuReturn, TheChosenItemIsWrittenNowhereElse) {
    struct Case {
        const char* item;
        bool main_menu;
        std::vector<std::uint16_t> to_menu;  // from the main menu
        std::vector<std::uint16_t> to_item;  // from the menu's first item
        int escapes;                         // back from the item's empty list
    };
    const Case cases[] = {
        {"Phone List", true, {}, {kw::kDown, kw::kDown, kw::kEnter}, 1},
        {"Water Bills", false, {kw::kDown, kw::kDown, kw::kDown, kw::kEnter}, {kw::kEnter}, 1},
        {"View by Dates", false, {kw::kDown, kw::kDown, kw::kDown, kw::kRight, kw::kEnter}, {kw::kEnter}, 1},
    };
    for (const Case& c : cases) {
        AppRun r;
        std::vector<std::string> before, after;
        r.then([&] {
            for (const auto k : c.to_menu) r.key(k);
        });
        r.then([&] {
            before = rows(r);
            for (const auto k : c.to_item) r.key(k);
        });
        r.then([&] {
            for (int i = 0; i < c.escapes; ++i) r.key(kw::kEsc);  // the empty list's form left
        });
        r.then([&] {
            after = rows(r);
            r.ctrl_esc();
        });
        r.then([&] { r.ctrl_esc(); });
        ASSERT_EQ(r.run(), 0) << c.item << r.hp.console.err;
        EXPECT_EQ(count(before, c.item), 1) << c.item;
        EXPECT_EQ(count(after, c.item), 1) << c.item;
        if (!c.main_menu) continue;
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]) << "main menu row " << i + 1;
    }
}

}  // namespace
}  // namespace velmora::app::testing
