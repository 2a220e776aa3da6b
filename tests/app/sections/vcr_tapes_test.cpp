// The tape section on the headless machine: a tape added through its form
// is listed, and F5 prints the label of every tape with its number.
#include <gtest/gtest.h>

#include "tests/app/app_fixture.h"

namespace velmora::app::testing {
namespace {

TEST(VcrTapes, ATapeAddedThroughTheFormIsListedAndLabelled) {
    AppRun r;
    std::string form, row;
    r.then([&] {
        r.key(kw::kDown);  // from Household down to "VCR  Tapes"
        r.key(kw::kEnter);
    });
    r.then([&] {
        for (int line = 1; line <= 25; ++line)
            if (r.text_row(line).find("VCR Tape New/Update File") != std::string::npos) form = r.text_row(line);
        r.type("007");
        r.key(kw::kEnter);
        r.type("HORROR");
        r.key(kw::kEnter);
        r.key(kw::kCtrlEnter);  // the rest of the form as it stands: the tape is added
    });
    r.then([&] {
        for (int line = 8; line <= 21; ++line)
            if (r.text_row(line).find("HORROR") != std::string::npos) row = r.text_row(line);
        r.key(kw::kF5);
    });
    r.then([&] {
        r.key(kw::kEsc);
        r.key(kw::kEsc);
    });
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    EXPECT_NE(form.find("VCR Tape New/Update File"), std::string::npos);
    EXPECT_NE(row.find("  7"), std::string::npos) << row;
    const std::string printed = r.hp.printer.text();
    EXPECT_NE(printed.find(".   Tape No.:   7      Movie Type: HORROR              ."), std::string::npos) << printed;
    EXPECT_NE(printed.find("Elmers Glue Stick. This kind of glue can be removed if needed.\r\n\r"), std::string::npos);
}

// The list's window is black on light grey: the bar over the highlighted
// tape must stand out from the rows around it.
TEST(VcrTapes, TheBarStandsOutFromTheList) {
    AppRun r;
    std::uint8_t bar = 0, row = 0, below = 0;
    r.then([&] {
        r.key(kw::kDown);
        r.key(kw::kEnter);
    });
    r.then([&] {
        r.type("7");
        r.key(kw::kEnter);
        r.key(kw::kCtrlEnter);
    });
    r.then([&] {
        bar = r.engine->screen.text.cell(8, 15).attr;
        below = r.engine->screen.text.cell(9, 15).attr;
        row = r.engine->screen.text.cell(7, 15).attr;
        r.key(kw::kEsc);
        r.key(kw::kEsc);
    });
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    EXPECT_EQ(row, 0x70);
    EXPECT_EQ(below, 0x70);
    EXPECT_NE(bar, 0x70);
}

}  // namespace
}  // namespace velmora::app::testing
