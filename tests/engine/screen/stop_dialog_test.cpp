/*
 * Checks the dialog that a program stop or a break opens: its text, its keys, and how the run goes
 * on or ends. The on_wait callback acts while the dialog waits for a key, so it can copy what is
 * displayed and then push the answering key. In these tests ends_with gives -1 where the run
 * continues and the exit code where it ends. Keys pushed beforehand are read without that callback
 * having to supply them.
 */
#include <gtest/gtest.h>

#include "engine/frame/error_table.h"
#include "engine/screen/stop_dialog.h"
#include "tests/engine/screen/screen_fixture.h"

namespace velmora::screen {
namespace {

using testing::kEnterWord;
using testing::kEscWord;

// A fixture type of its own, because googletest does not allow TEST and TEST_F to share one suite
// name.
struct StopDialogTest : testing::ScreenFixture {};

TEST(StopDialogText, TrimmedAndCut) {
    EXPECT_EQ(stop_dialog_text("   Ctrl-Break   "), "Ctrl-Break");
    EXPECT_EQ(stop_dialog_text(std::string(60, 'y')), std::string(46, 'y'));
    // The text is cut to 46 characters before the blanks at its end are removed: the cut leaves 45
    // letters and one blank, and that blank then goes too.
    EXPECT_EQ(stop_dialog_text(std::string(45, 'y') + "  z"), std::string(45, 'y'));
    EXPECT_EQ(stop_dialog_text("    "), "");
}

TEST_F(StopDialogTest, ShowsTheMessageCentredAndEnterContinues) {
    struct Case {
        std::optional<std::string> message;
        std::string shown;
    };
    // A given message is put in quotes before it is cut to 46 characters, so the 60 letters keep
    // the opening quote and 45 letters but lose the closing quote.
    const Case cases[] = {
        {std::nullopt, "NO REASON GIVEN"},
        {"Disk full", "'Disk full'"},
        {std::string(60, 'm'), "'" + std::string(45, 'm')},
    };
    for (const Case& c : cases) {
        // Fills the message row with marks, so that cells the dialog fails to blank, or fails to
        // restore, show up.
        ts.write_text(13, 1, std::string(80, '#'), 0x07);
        const platform::CellGrid before = ts.cells();
        std::string row13, row15, title;
        // The rows are copied during the wait because the dialog is gone once stop_program
        // returns.
        on_wait = [&] {
            row13 = shown(13, 17, 48);
            row15 = shown(15, 18, 46);
            title = shown(10, 16, 50);
            hp.keyboard.push(kEnterWord);
        };
        EXPECT_EQ(ends_with([&] { stop_program(c.message); }), -1);
        // Centres the text in columns 18 to 64. The quoted \"Disk full\" has 11 characters and
        // starts at 18 + (47 - 11) / 2 = 36, which is index 19 of a row read from column 17.
        const int column = 18 + (47 - static_cast<int>(c.shown.size())) / 2;
        std::string expected(48, ' ');
        expected.replace(static_cast<std::size_t>(column - 17), c.shown.size(), c.shown);
        EXPECT_EQ(row13, expected);
        EXPECT_EQ(row15, " Press Esc to quit program, Enter to continue ");
        EXPECT_NE(title.find(" Program Stop  1.00 "), std::string::npos);
        EXPECT_EQ(ts.cells(), before);
    }
}

TEST_F(StopDialogTest, QuitKeysEndTheRunWithExitCodeZero) {
    struct Case {
        std::uint16_t word, shift;
    };
    const Case cases[] = {{kEscWord, 0}, {kEscWord, platform::shift::kCtrl}, {0x1011, platform::shift::kCtrl}};
    for (const Case& c : cases) {
        hp.keyboard.push(c.word, c.shift);
        EXPECT_EQ(ends_with([&] { stop_program("why"); }), 0) << std::hex << c.word;
    }
}

TEST_F(StopDialogTest, OtherKeysBeep) {
    hp.keyboard.type("x");
    hp.keyboard.push(kEnterWord);
    EXPECT_EQ(ends_with([&] { stop_program(std::nullopt); }), -1);
    EXPECT_EQ(hp.display.tones.size(), 1u);
    // Both keys must have been taken: the letter was refused with one tone, and Enter then closed
    // the dialog.
    EXPECT_TRUE(hp.keyboard.empty());
}

TEST_F(StopDialogTest, OptionCSkipsTheDialog) {
    rt.options.no_stop_dialog = true;
    // This key would end the run if a dialog read it. It must still be waiting after both calls.
    hp.keyboard.push(kEscWord);
    EXPECT_EQ(ends_with([&] { stop_program("ignored"); }), -1);
    // The break poll goes on too.
    rt.break_flag = true;
    EXPECT_EQ(ends_with([&] { rt.break_poll(); }), -1);
    EXPECT_FALSE(hp.keyboard.empty());
    EXPECT_EQ(hp.display.presents, 0);
}

TEST_F(StopDialogTest, BreakInsideTheDialogEndsWithErrorCode70) {
    // Raises the break while the dialog waits and supplies no key, so only the break can end the
    // wait.
    on_wait = [&] { hp.signals.pending_break = true; };
    EXPECT_EQ(ends_with([&] { stop_program("x"); }), 0);
    EXPECT_EQ(rt.error_code, frame::error::kUserAbort);
    EXPECT_TRUE(rt.in_error);
    EXPECT_FALSE(rt.break_flag);
}

TEST_F(StopDialogTest, BreakPollOpensTheDialogAndRestoresItsCallback) {
    std::string row13;
    on_wait = [&] {
        row13 = shown(13, 18, 46);
        hp.keyboard.push(kEnterWord);
    };
    rt.break_flag = true;
    // Blanks the screen first, since the dialog has to make it visible again to be read.
    ts.blank_screen();
    EXPECT_EQ(ends_with([&] { rt.break_poll(); }), -1);
    EXPECT_FALSE(ts.blanked());
    EXPECT_NE(row13.find("Ctrl-Break"), std::string::npos);
    // The break poll is the callback again: a new break opens a new dialog.
    hp.keyboard.push(kEscWord);
    hp.signals.pending_break = true;
    on_wait = nullptr;
    EXPECT_EQ(ends_with([&] { rt.break_callback(); }), 0);
}

}  // namespace
}  // namespace velmora::screen
