// The start of the program: the eleven files opened in turn, created when
// missing, their key files rebuilt when stale, and the halt that does not
// let the program run without a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/dictionary/household_files.h"
#include "platform/linux/terminal_picture.h"
#include "platform/linux/terminal_renderer.h"
#include "tests/app/app_fixture.h"
#include "tests/platform/linux/mini_terminal.h"

namespace velmora::app::testing {
namespace {

// Builds a full 80-column row. An odd remainder puts the extra space on the left: "OPENING FILE:
// PHONE" has 19 characters, so 31 spaces go before it and 30 after. Text over 80 characters would
// make the unsigned subtraction wrap.
std::string centred(const std::string& text) {
    const std::size_t left = (80 - text.size() + 1) / 2;
    return std::string(left, ' ') + text + std::string(80 - left - text.size(), ' ');
}

// Row 25 and its colour each time a data file is opened or created.
struct BottomLines {
    // `lines` and `colours` grow together, so one index gives the row and the colour of the same
    // opening. A line is the file name, a bar and the whole row.
    std::vector<std::string> lines;
    std::vector<std::uint8_t> colours;
    // To be called before the run. The callback holds references to this object and to the run, so
    // both must live until the run is over.
    void watch(AppRun& r) {
        r.observed.on_open = [this, &r](const std::string& path, bool) {
            // Until the engine exists and is initialised there is no screen to read.
            if (r.engine == nullptr || !r.engine->rt.engine_initialised) return;
            const std::string name = std::filesystem::path(path).filename().string();
            lines.push_back(name + "|" + r.text_row(25));
            // Column 40 lies inside the centred message, so this is the colour of its text.
            colours.push_back(r.engine->screen.text.cell(25, 40).attr);
        };
    }
    // The complete row has to match, so wrong centring or characters left from a longer message
    // count as absent.
    bool has(const std::string& file, const std::string& text) const {
        for (const auto& l : lines)
            if (l == file + "|" + centred(text)) return true;
        return false;
    }
};

TEST(Start, AFirstStartCreatesEveryFileShowingEachOpeningLineInTurn) {
    AppRun r;
    BottomLines bottom;
    bottom.watch(r);
    r.key(kw::kEsc);
    r.key(kw::kEsc);
    EXPECT_EQ(r.run(), 0) << r.hp.console.err;
    for (const auto& f : household_files()) {
        EXPECT_TRUE(std::filesystem::exists(r.path(f.label + ".DAT"))) << f.label;
        EXPECT_TRUE(std::filesystem::exists(r.path(f.label + ".K01"))) << f.label;
        EXPECT_TRUE(bottom.has(f.label + ".DAT", "OPENING FILE: " + f.label)) << f.label;
    }
    // In the order of the file table.
    std::vector<std::string> order;
    // The .DAT filter drops key files; the OPENING filter drops data files opened under another
    // message.
    for (const auto& l : bottom.lines)
        if (l.find(".DAT|") != std::string::npos && l.find("OPENING") != std::string::npos)
            if (order.empty() || order.back() != l) order.push_back(l.substr(0, l.find('|')));
    std::vector<std::string> expected;
    for (const auto& f : household_files()) expected.push_back(f.label + ".DAT");
    // A file opened several times in succession leaves neighbouring repeats, which are collapsed
    // here. Only neighbours are joined, so a file that came back after another one would still
    // break the comparison.
    order.erase(std::unique(order.begin(), order.end()), order.end());
    EXPECT_EQ(order, expected);
}

TEST(Start, ADeletedKeyFileIsRebuiltUnderItsOwnLineInBlackOnLightGrey) {
    {
        // This run creates a complete set of files in its own directory. They are copied out
        // before the block ends, and the process id in the name keeps test processes running side
        // by side apart.
        AppRun first;
        first.key(kw::kEsc);
        first.key(kw::kEsc);
        ASSERT_EQ(first.run(), 0);
        std::filesystem::copy(first.dir.path, "/tmp/velmora_keep_" + std::to_string(::getpid()),
                              std::filesystem::copy_options::recursive);
    }
    AppRun r;
    const std::string kept = "/tmp/velmora_keep_" + std::to_string(::getpid());
    for (const auto& e : std::filesystem::directory_iterator(kept))
        std::filesystem::copy(e.path(), r.path(e.path().filename().string()));
    std::filesystem::remove_all(kept);
    // Only the key file goes. Its data file and the other ten pairs stay, so exactly one file has
    // a reason to be rebuilt.
    std::filesystem::remove(r.path("MAGS.K01"));
    BottomLines bottom;
    bottom.watch(r);
    r.key(kw::kEsc);
    r.key(kw::kEsc);
    EXPECT_EQ(r.run(), 0) << r.hp.console.err;
    EXPECT_TRUE(std::filesystem::exists(r.path("MAGS.K01")));
    bool rebuilt_line = false;
    for (std::size_t i = 0; i < bottom.lines.size(); ++i)
        if (bottom.lines[i].find(centred("REBUILDING KEY FILES FOR MAGS")) != std::string::npos) {
            rebuilt_line = true;
            EXPECT_EQ(bottom.colours[i], 0x70);
        }
    EXPECT_TRUE(rebuilt_line);
    for (const auto& l : bottom.lines)  // only the one file is rebuilt
        if (l.find("REBUILDING") != std::string::npos) {
            EXPECT_NE(l.find("FOR MAGS"), std::string::npos) << l;
        }
}

// The items seeded in one directory beside the (empty) key file of another.
TEST(Start, AKeyFileOfAnotherDataFileIsRebuiltAtTheStart) {
    AppRun first;
    first.key(kw::kEsc);
    first.key(kw::kEsc);
    ASSERT_EQ(first.run(), 0);
    AppRun r;
    std::vector<Item> items;
    for (int i = 0; i < 23; ++i) items.push_back({0, "ITEM " + std::to_string(i), "SN" + std::to_string(i), 1.0 + i});
    seed_inventory(r.dir.path, items);
    std::filesystem::copy_file(first.path("INVENTOR.K01"), r.path("INVENTOR.K01"),
                               std::filesystem::copy_options::overwrite_existing);
    BottomLines bottom;
    bottom.watch(r);
    r.key(kw::kEsc);
    r.key(kw::kEsc);
    EXPECT_EQ(r.run(), 0) << r.hp.console.err;
    bool rebuilt = false;
    for (const auto& l : bottom.lines) rebuilt = rebuilt || l.find(centred("REBUILDING KEY FILES FOR INVENTOR")) != std::string::npos;
    EXPECT_TRUE(rebuilt);
    const auto key = files::testing::file_bytes(r.path("INVENTOR.K01"));
    ASSERT_GE(key.size(), 8u);
    EXPECT_EQ(frame::get32(&key[4]), 23u);  // one entry a record
}

// 3000 items whose key file is missing, and a clock that moves on 20 ms at
// each reading, so that the rebuild at the start takes long enough to show;
// `building` holds from the key file's creation to its opening afterwards.
void start_with_a_long_rebuild(AppRun& r, bool& building) {
    std::vector<Item> items;
    for (int i = 0; i < 3000; ++i) items.push_back({0, "ITEM " + std::to_string(i), "SN" + std::to_string(i), 1.0 + i});
    seed_inventory(r.dir.path, items);
    std::filesystem::remove(r.path("INVENTOR.K01"));
    r.hp.clock.step_ms = 20;
    r.observed.on_open = [&](const std::string& path, bool created) {
        if (std::filesystem::path(path).filename() == "INVENTOR.K01") building = created;
    };
}

TEST(Start, TheRebuildLineReachesTheTerminalWhileTheRebuildRuns) {
    AppRun r;
    bool building = false;
    start_with_a_long_rebuild(r, building);
    // The frames as a terminal receives them.
    platform::ScreenRenderer renderer{platform::ScreenRenderer::Settings{}};
    std::string terminal;
    bool shown_while_building = false;
    r.hp.display.on_present = [&] {
        const auto& d = r.hp.display;
        const std::string frame = renderer.frame(d.cells(), d.cursor_row, d.cursor_column, d.cursor_shape);
        if (building && frame.find("REBUILDING KEY FILES FOR INVENTOR") != std::string::npos) shown_while_building = true;
        terminal += frame;
    };
    r.key(kw::kEsc);
    r.key(kw::kEsc);
    EXPECT_EQ(r.run(), 0) << r.hp.console.err;
    EXPECT_TRUE(shown_while_building);
    EXPECT_TRUE(std::filesystem::exists(r.path("INVENTOR.K01")));
    EXPECT_NE(terminal.find("Version 1.3"), std::string::npos);  // and then the menu
}

// In a window of 24 rows the start shows its lines on the window's last row
// (the screen's first row is blank then), and the menu, whose row 25 is the
// frame's edge, from its top; never the request for a larger window.
TEST(Start, AWindowOfTwentyFourRowsShowsTheStartLinesAndTheMenu) {
    AppRun r;
    bool building = false;
    start_with_a_long_rebuild(r, building);
    platform::TerminalPicture picture{platform::ScreenRenderer::Settings{}};
    picture.set_size(24, 80);
    platform::testing::MiniTerminal t(24, 80);
    bool rebuild_line = false, menu = false, asked = false;
    r.hp.display.on_present = [&] {
        const auto& d = r.hp.display;
        picture.set_cells(d.cells(), d.cursor_row, d.cursor_column, d.cursor_shape);
        t.feed(picture.draw());
        const std::string last = platform::testing::row_text(t, 23);
        if (building && last.find("REBUILDING KEY FILES FOR INVENTOR") != std::string::npos) rebuild_line = true;
        if (platform::testing::row_text(t, 2).find("Version 1.3") != std::string::npos)
            menu = platform::testing::row_text(t, 0).starts_with("\u2554");  // the frame's top left corner
        if (platform::testing::row_text(t, 0).starts_with("Please make")) asked = true;
    };
    r.key(kw::kEsc);
    r.key(kw::kEsc);
    EXPECT_EQ(r.run(), 0) << r.hp.console.err;
    EXPECT_TRUE(rebuild_line);
    EXPECT_TRUE(menu);
    EXPECT_FALSE(asked);
}

// The files of a first start, in the run's directory, which the run may only read.
void read_only_files(AppRun& r) {
    {
        AppRun first;
        first.key(kw::kEsc);
        first.key(kw::kEsc);
        ASSERT_EQ(first.run(), 0);
        std::filesystem::copy(first.dir.path, "/tmp/velmora_keep_ro_" + std::to_string(::getpid()),
                              std::filesystem::copy_options::recursive);
    }
    const std::string kept = "/tmp/velmora_keep_ro_" + std::to_string(::getpid());
    for (const auto& e : std::filesystem::directory_iterator(kept))
        std::filesystem::copy(e.path(), r.path(e.path().filename().string()));
    std::filesystem::remove_all(kept);
    r.fs.refuse_writers = true;  // as a file the user may only read
}

TEST(Start, AReadOnlyDataFileHaltsWithItsLabelAgainAfterContinue) {
    AppRun r;
    read_only_files(r);
    std::vector<std::string> dialogs;
    r.when_waiting = [&](Engine&) {
        if (!r.hp.keyboard.empty()) return;
        dialogs.push_back(r.text_row(13));
        r.key(dialogs.size() < 3 ? kw::kEnter : kw::kEsc);  // continue twice, then quit
    };
    EXPECT_EQ(r.run(), 0);
    ASSERT_EQ(dialogs.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NE(dialogs[i].find("'INVENTOR: FILE OPENED READ-ONLY'"), std::string::npos) << "[" << dialogs[i] << "]" << r.text_row(12) << r.text_row(14);
    EXPECT_FALSE(std::filesystem::exists(r.path("QUENDAL.DMP")));
}

// Without the stop dialog (option C) the halt is the fatal report, whose
// context is the message without the blanks its variable pads it with.
TEST(Start, WithoutTheStopDialogAReadOnlyDataFileEndsWithTheFatalReport) {
    AppRun r;
    read_only_files(r);
    r.hp.environment.tail = "/C";
    std::vector<std::string> rows;
    r.when_waiting = [&](Engine&) {
        if (!r.hp.keyboard.empty() || !rows.empty()) return;
        for (int row = 10; row <= 17; ++row) rows.push_back(r.text_row(row).substr(11, 59));
        r.key(kw::kEnter);  // the report waits once at exit
    };
    EXPECT_EQ(r.run(), 255);
    const std::string context = "INVENTOR: FILE OPENED READ-ONLY";
    const auto at = std::find_if(rows.begin(), rows.end(), [&](const std::string& row) { return row.starts_with(context); });
    ASSERT_NE(at, rows.end());
    EXPECT_EQ(*at, context + std::string(59 - context.size(), ' '));
    ASSERT_NE(at + 1, rows.end());
    EXPECT_TRUE((at + 1)->starts_with("ERROR CODE:67 FILE OPENED READ-ONLY")) << *(at + 1);
    std::ifstream in(r.path("QUENDAL.DMP"), std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(log.find("\r\n" + context + "\r\nERROR CODE:67 FILE OPENED READ-ONLY\r\n"), std::string::npos);
}

// A data file that cannot be made stops the start at once, as one that
// cannot be opened does, and a full disk reads as a full disk.
TEST(Start, ADataFileThatCannotBeCreatedHaltsWithItsLabelAgainAfterContinue) {
    struct Case {
        int create_error;
        const char* message;
    };
    for (const Case& c : {Case{platform::dos::kAccessDenied, "'INVENTOR: ACCESS DENIED'"},
                          Case{platform::dos::kDiskFull, "'INVENTOR: DISK FULL'"}}) {
        AppRun r;
        r.fs.create_error = c.create_error;
        std::vector<std::string> dialogs;
        r.when_waiting = [&](Engine&) {
            if (!r.hp.keyboard.empty()) return;
            dialogs.push_back(r.text_row(13));
            r.key(dialogs.size() < 3 ? kw::kEnter : kw::kEsc);
        };
        EXPECT_EQ(r.run(), 0);
        ASSERT_EQ(dialogs.size(), 3u) << c.message;
        for (const std::string& d : dialogs) EXPECT_NE(d.find(c.message), std::string::npos) << "[" << d << "]";
        // Nothing after the first file was tried.
        EXPECT_FALSE(std::filesystem::exists(r.path("VCR_TAPE.DAT")));
    }
}

TEST(Start, WithoutTheStopDialogAFullDiskEndsWithReportCode999AndItsOwnText) {
    AppRun r;
    r.fs.create_error = platform::dos::kDiskFull;
    std::ofstream(r.path("QUENDAL.DMP"));  // the log is appended to; no create can succeed
    r.hp.environment.tail = "/C";
    r.when_waiting = [&](Engine&) {
        if (r.hp.keyboard.empty()) r.key(kw::kEnter);
    };
    EXPECT_EQ(r.run(), 255);
    std::ifstream in(r.path("QUENDAL.DMP"), std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(log.find("\r\nINVENTOR: DISK FULL\r\nERROR CODE:999 DISK FULL\r\nDOS ERROR :39 UNKNOWN DOS ERROR\r\n"),
              std::string::npos)
        << log;
}

}  // namespace
}  // namespace velmora::app::testing
