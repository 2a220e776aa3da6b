// The credits window reached from the main menu's bottom line: its texts
// stay inside its frame.
#include <gtest/gtest.h>

#include "tests/app/app_fixture.h"

namespace velmora::app::testing {
namespace {

TEST(Credits, EveryTextStaysInsideTheFrame) {
    AppRun r;
    int top = 0, left = 0, right = 0;
    std::vector<std::string> broken;
    r.then([&] {
        r.key(kw::kEnd);  // the credits line is the menu's last item
        r.key(kw::kEnter);
    });
    r.then([&] {
        const auto& t = r.engine->screen.text;
        for (int row = 2; row <= 25 && top == 0; ++row)  // row 1: the menu's own frame
            for (int c = 1; c <= 80; ++c)
                if (t.cell(row, c).ch == 0xC9) {  // the double frame's top left corner
                    top = row, left = c;
                    break;
                }
        for (int c = left + 1; top != 0 && c <= 80; ++c)
            if (t.cell(top, c).ch == 0xBB) {
                right = c;
                break;
            }
        for (int row = top + 1; top != 0 && t.cell(row, left).ch == 0xBA; ++row)
            if (t.cell(row, right).ch != 0xBA) broken.push_back(r.text_row(row));
        r.key(kw::kEnter);
        r.key(kw::kEsc);
    });
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    ASSERT_NE(top, 0);
    ASSERT_NE(right, 0);
    EXPECT_TRUE(broken.empty()) << broken.front();
}

}  // namespace
}  // namespace velmora::app::testing
