// The menus when an item's procedure returns to them: the chosen item's text
// is written nowhere else, the main menu is as it first stood, and a small
// menu comes back from a list where it stood, over the main menu.
#include <gtest/gtest.h>

#include <algorithm>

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

// Every cell, character and colour, row after row.
std::vector<std::string> cells(AppRun& r) {
    std::vector<std::string> s;
    for (int row = 1; row <= 25; ++row) {
        std::string line;
        for (int c = 1; c <= 80; ++c) {
            const auto& cell = r.engine->screen.text.cell(row, c);
            line += static_cast<char>(cell.ch);
            line += static_cast<char>(cell.attr);
        }
        s.push_back(line);
    }
    return s;
}

// Names the first cell of each row that differs.
void expect_same(const std::vector<std::string>& after, const std::vector<std::string>& before, const char* what,
                 const char* item) {
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        const auto [a, b] = std::mismatch(after[i].begin(), after[i].end(), before[i].begin());
        if (a == after[i].end()) continue;
        const auto at = static_cast<std::size_t>(a - after[i].begin()) / 2 * 2;
        ADD_FAILURE() << item << ", " << what << ": row " << i + 1 << " column " << at / 2 + 1 << " shows '"
                      << after[i][at] << "' in " << int(static_cast<std::uint8_t>(after[i][at + 1])) << ", was '"
                      << before[i][at] << "' in " << int(static_cast<std::uint8_t>(before[i][at + 1]));
    }
}

TEST(MenuReturn, ASmallMenuComesBackFromAListWhereItStood) {
    struct Case {
        const char* item;
        std::vector<std::uint16_t> to_menu;  // moves in the main menu
        std::vector<std::uint16_t> to_item;  // moves in the small menu
    };
    const Case cases[] = {
        {"View by Dates", {kw::kDown, kw::kDown, kw::kDown, kw::kRight}, {}},
        {"View by Last Name", {kw::kDown, kw::kDown, kw::kDown, kw::kRight}, {kw::kDown}},
        {"Water Bills", {kw::kDown, kw::kDown, kw::kDown}, {}},
    };
    for (const Case& c : cases) {
        AppRun r;
        std::vector<std::string> main_before, main_after, menu_before, menu_after;
        r.then([&] {
            for (const auto k : c.to_menu) r.key(k);
        });
        r.then([&] {
            main_before = cells(r);
            r.key(kw::kEnter);
        });
        r.then([&] {
            for (const auto k : c.to_item) r.key(k);
        });
        r.then([&] {
            menu_before = cells(r);
            r.key(kw::kEnter);
        });
        r.then([&] { r.key(kw::kEsc); });  // the empty list's form left
        r.then([&] {
            menu_after = cells(r);
            r.key(kw::kEsc);
        });
        r.then([&] {
            main_after = cells(r);
            r.ctrl_esc();
        });
        r.then([&] { r.ctrl_esc(); });
        ASSERT_EQ(r.run(), 0) << c.item << r.hp.console.err;
        expect_same(menu_after, menu_before, "small menu", c.item);
        expect_same(main_after, main_before, "main menu", c.item);
    }
}

}  // namespace
}  // namespace velmora::app::testing
