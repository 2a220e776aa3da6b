// The tape section on the headless machine: a tape added through its form
// is listed with what its menus showed, and F5 prints, byte for byte, the
// label of every tape with the highlighted number.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/app/app_fixture.h"
#include "tests/app/sections/printed_line.h"
#include "tests/app/sections/seed_records.h"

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


namespace velmora::app::testing {
namespace {

struct Tape {
    double number;
    std::string name, movie, rating, mode, stereo, dolby;
};

Record record(const Tape& t) {
    return {{"VCR:TAPE_NO", t.number},     {"VCR:TAPE_NAME", t.name},   {"VCR:VCR_ITEM1", t.movie},
            {"VCR:ITEM1_RAT", t.rating},   {"VCR:VCR_MODE", t.mode},    {"VCR:VCR_STEREO", t.stereo},
            {"VCR:VCR_DOLBY", t.dolby}};
}

// The cut-out label of one tape, byte for byte.
std::string label(const Tape& t) {
    const std::string nl = "\n\r";
    char no[8];
    std::snprintf(no, sizeof no, "%3d", static_cast<int>(t.number));
    const std::string name = padded(t.name, 18);
    const std::string dots56(56, '.'), dots36(36, '.'), dots63(63, '.');
    const std::string side54 = "." + std::string(54, ' ') + ".", side61 = "." + std::string(61, ' ') + ".";
    std::string s;
    s += line({{4, "CUT OUT ALONG DOTTED LINE AND"}}) + nl + nl;
    s += line({{4, "Tape this portion to the edge of the tape where label belongs or"}}) + nl;
    s += line({{4, "on bottom of box."}}) + nl + nl;
    s += line({{4, dots56}}) + nl + line({{4, side54}}) + nl;
    s += line({{4, ".   Tape No.:"}, {18, no}, {27, "Movie Type:"}, {39, name}, {59, "."}}) + nl;
    s += line({{4, dots56}}) + nl + nl;
    s += line({{4, "Tape this portion to small side edge of box"}}) + nl + nl;
    s += line({{4, dots36}}) + nl;
    s += line({{4, ".   Tape No.  :"}, {20, no}, {39, "."}}) + nl;
    s += line({{4, ".   Movie Type:"}, {20, name}, {39, "."}}) + nl;
    s += line({{4, dots36}}) + nl + nl;
    s += line({{4, "Tape this portion to the side of the box"}}) + nl + nl;
    s += line({{4, dots63}}) + nl + line({{4, side61}}) + nl;
    s += line({{4, ".  Tape No.:"}, {17, no}, {23, "Movie Type:"}, {35, name}, {66, "."}}) + nl;
    s += line({{4, side61}}) + nl;
    for (int n = 1; n <= 4; ++n) {
        const std::string movie = n == 1 ? t.movie : "", rating = n == 1 ? t.rating : "";
        s += line({{4, ".  Movie " + std::to_string(n) + ":"}, {16, padded(movie, 34)}, {53, "Rating:"},
                   {61, padded(rating, 4)}, {66, "."}}) +
             nl;
    }
    s += line({{4, side61}}) + nl;
    s += line({{4, ".  Recorded in"}, {19, padded(t.mode, 1)}, {21, "hr Mode - Stereo ("}, {39, padded(t.stereo, 3)},
               {42, ") - Dolby ("}, {53, padded(t.dolby, 3)}, {56, ")"}, {66, "."}}) +
         nl;
    s += line({{4, dots63}}) + nl + nl;
    s += line({{4, "A good way of attaching the labels is to use a stick glue like"}}) + nl;
    s += line({{4, "Elmers Glue Stick. This kind of glue can be removed if needed."}}) + "\r\n\r";
    return s;
}

void open_tapes(AppRun& r) {
    r.key(kw::kDown);
    r.key(kw::kEnter);
}
void leave(AppRun& r) {
    r.then([&] {
        r.key(kw::kEsc);
        r.key(kw::kEsc);
    });
}

const Tape kHorror{7, "HORROR", "ALIEN", "R", "4", "YES", "NO"};
const Tape kSports{7, "SPORTS", "FINAL", "G", "2", "NO", "YES"};
const Tape kHome{8, "HOME", "PICNIC", "", "6", "YES", "YES"};

// Either record of tape 7 highlighted, both of its records are labelled and
// tape 8 is not.
TEST(VcrTapesPrint, EveryRecordOfTheHighlightedNumberIsLabelled) {
    for (int downs : {0, 1}) {
        SCOPED_TRACE(downs);
        AppRun r;
        seed_records(r.dir.path, "VCR_TAPE", {record(kHome), record(kSports), record(kHorror)});
        r.then([&] { open_tapes(r); });
        r.then([&] {
            for (int i = 0; i < downs; ++i) r.key(kw::kDown);
            r.key(kw::kF5);
        });
        leave(r);
        ASSERT_EQ(r.run(), 0) << r.hp.console.err;
        const std::string printed = r.hp.printer.text();
        // A label is 33 lines, two do not fit a page of 59: each is followed
        // by the footer (a carriage return, the padding, the footer's CR),
        // and the second by the end band first.
        const std::string padding(59 - 33, '\n');
        const std::string expected = "\r\r" + label(kHorror) + "\r" + padding + "\r" + "\r" + label(kSports) + "\r" +
                                     "\r" + padding + "\r";
        EXPECT_EQ(printed, expected);
    }
}

// The refresh after a printout keeps the bar on the tape it was on: a
// second F5 labels the same tape again.
TEST(VcrTapesPrint, TheBarStaysOnTheTapeItLabelled) {
    AppRun r;
    const Tape five{5, "DRAMA", "CASABLANCA", "PG", "2", "YES", "NO"};
    const Tape six{6, "COMEDY", "AIRPLANE", "PG", "2", "YES", "NO"};
    const Tape nine{9, "NEWS", "ELECTION", "", "2", "NO", "NO"};
    seed_records(r.dir.path, "VCR_TAPE", {record(five), record(six), record(kHome), record(nine)});
    r.then([&] { open_tapes(r); });
    r.then([&] {
        r.key(kw::kDown);
        r.key(kw::kDown);  // tape 8, the third row
        r.key(kw::kF5);
    });
    r.then([&] { r.key(kw::kF5); });
    leave(r);
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    const std::string printed = r.hp.printer.text();
    const std::string one = label(kHome);
    ASSERT_NE(printed.find(one), std::string::npos) << printed;
    EXPECT_NE(printed.find(one, printed.find(one) + one.size()), std::string::npos) << printed;
    EXPECT_EQ(printed.find("ELECTION"), std::string::npos) << printed;
}

// The menus of a new tape left as they open store the item shown as chosen:
// the first of each.
TEST(VcrTapesForm, UntouchedMenusStoreTheItemShownAsChosen) {
    AppRun r;
    std::string row;
    r.then([&] { open_tapes(r); });
    r.then([&] {
        r.type("009");
        r.key(kw::kEnter);
        r.type("DRAMA");
        r.key(kw::kCtrlEnter);
    });
    r.then([&] {
        for (int n = 8; n <= 21; ++n)
            if (r.text_row(n).find("DRAMA") != std::string::npos) row = r.text_row(n);
        r.key(kw::kF1);
    });
    leave(r);
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    const std::size_t name = row.find("DRAMA");  // window column 10
    ASSERT_NE(name, std::string::npos);
    EXPECT_EQ(row.substr(name + 32, 16), "2    YES     YES") << row;
    const std::string printed = r.hp.printer.text();
    EXPECT_NE(printed.find(line({{25, padded("", 34)}, {61, "    "}, {67, "TV  "}})), std::string::npos) << printed;
}

}  // namespace
}  // namespace velmora::app::testing
