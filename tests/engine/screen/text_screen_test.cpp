/*
 * Exercises TextScreen on a headless platform: the cell grid in memory, saved regions and windows,
 * the cursor, colours, sound and blanking, and the moment when the grid reaches the display.
 * Writes change only the grid that cell and row_text read; hp.display shows them after flush, or
 * after progress once a change has waited long enough. Positions passed in are 1-based, while
 * cursor_row and cursor_column return 0-based values. Time comes from the headless clock, so tests
 * of waits and idling run without real delay.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/frame/runtime.h"
#include "engine/screen/text_screen.h"
#include "platform/headless/headless_platform.h"

namespace velmora::screen {
namespace {

struct TextScreenTest : ::testing::Test {
    // The order of these members matters: the runtime is built on the platform and the screen on
    // the runtime, and they are destroyed in reverse.
    platform::HeadlessPlatform hp{std::filesystem::temp_directory_path().string() + "/"};
    frame::Runtime rt{hp.platform()};
    TextScreen ts{rt};
    void SetUp() override { ts.start(); }
    std::string row_text(int row, int column, int count) {
        std::string s(count, '\0');
        ts.read_characters(row, column, count, reinterpret_cast<std::uint8_t*>(s.data()));
        return s;
    }
};

TEST_F(TextScreenTest, WriteTextModeBits) {
    struct Case {
        const char* name;
        std::uint8_t screen_attr;
        std::uint8_t given;
        std::uint16_t mode;
        std::uint8_t expected;
    };
    // Reverse swaps the two three-bit colours and leaves bits 0x88 alone: 0x9C has background 1
    // and foreground 4, so it becomes 0xC9. Intensity is added before the swap: 0x17 becomes 0x1F
    // and then 0x79. Keeping the background joins 4 from the screen's 0x47 with E from the given
    // 0x1E.
    const Case cases[] = {
        {"keep screen attribute", 0x1E, 0x70, 0, 0x1E},
        {"take given", 0x1E, 0x70, mode::kAttribute, 0x70},
        {"reverse keeps intensity and blink", 0x1E, 0x9C, mode::kAttribute | mode::kReverse, 0xC9},
        {"intensity", 0x17, 0x00, mode::kIntense, 0x1F},
        {"blink", 0x17, 0x00, mode::kBlink, 0x97},
        {"intensity then reverse", 0x00, 0x17, mode::kAttribute | mode::kIntense | mode::kReverse, 0x79},
        {"keep background", 0x47, 0x1E, mode::kKeepBack, 0x4E},
    };
    for (const Case& c : cases) {
        ts.blank_area(1, 1, 1, 80, c.screen_attr);
        ts.write_text(1, 1, "AB", c.given, c.mode);
        EXPECT_EQ(ts.cell(1, 2).attr, c.expected) << c.name;
        EXPECT_EQ(ts.cell(1, 1).ch, 'A') << c.name;
    }
}

TEST_F(TextScreenTest, ZeroCharactersAndCells) {
    ts.write_text(2, 1, "xxxxxx", 0x07);
    const std::uint8_t src[] = {'a', 0, 'b', 0, 0, 'c'};
    ts.write_text(2, 1, 6, src, 0x07, mode::kAttribute);
    EXPECT_EQ(row_text(2, 1, 6), "axbxxc");  // zero keeps the screen's character
    ts.write_text(2, 1, 6, src, 0x07, mode::kZeroSpace);
    EXPECT_EQ(row_text(2, 1, 6), "a b  c");
    ts.write_text(2, 1, 6, src, 0x07, mode::kZeroRepeat);
    EXPECT_EQ(row_text(2, 1, 6), "aabbbc");
    ts.write_text(2, 1, "zzzzzz", 0x07);
    ts.write_text(2, 1, 6, src, 0x70, mode::kAttribute | mode::kZeroSkips);
    EXPECT_EQ(row_text(2, 1, 6), "azbzzc");
    EXPECT_EQ(ts.cell(2, 2).attr, 0x07);  // a skipped cell keeps its attribute too
    EXPECT_EQ(ts.cell(2, 3).attr, 0x70);

    // Each cell is a character followed by its attribute, so a count of 2 reads four bytes and the
    // attribute argument 0x00 is not used.
    const std::uint8_t cells[] = {'P', 0x1F, 'Q', 0x4E};
    ts.write_text(3, 79, 2, cells, 0x00, mode::kCells);  // wraps to the next row
    EXPECT_EQ(ts.cell(3, 80).ch, 'Q');
    EXPECT_EQ(ts.cell(3, 80).attr, 0x4E);
    EXPECT_EQ(ts.cell(4, 1).ch, ' ');
    // From column 79 the two cells just filled row 3 and left row 4 blank; from column 80 the
    // second one lands at (4, 1).
    ts.write_text(3, 80, 2, cells, 0x00, mode::kCells);
    EXPECT_EQ(ts.cell(4, 1).ch, 'Q');
    // The last cell of the screen is the end: nothing wraps round.
    ts.write_text(25, 80, "XY", 0x07);
    EXPECT_EQ(ts.cell(25, 80).ch, 'X');
    EXPECT_EQ(ts.cell(1, 1).ch, ' ');
    // A zero count writes a string up to its zero byte, and nothing for cells.
    ts.write_text(5, 1, 0, reinterpret_cast<const std::uint8_t*>("hey\0no"), 0x07, mode::kAttribute);
    EXPECT_EQ(row_text(5, 1, 6), "hey   ");
    ts.write_text(5, 1, 0, cells, 0x07, mode::kCells);
    EXPECT_EQ(row_text(5, 1, 1), "h");
}

TEST_F(TextScreenTest, IsBlankAndReads) {
    ts.write_text(6, 10, "   A", 0x07);
    EXPECT_EQ(ts.is_blank(6, 10, 3), 0);
    EXPECT_EQ(ts.is_blank(6, 10, 4), 1);
    const std::uint8_t low[] = {0x01};
    ts.write_text(6, 12, 1, low, 0x07, mode::kAttribute);
    // Column 12 now holds 0x01, which is below a space and comes before the A in column 13, so the
    // result turns from 1 to -1.
    EXPECT_EQ(ts.is_blank(6, 10, 4), -1);
    std::uint8_t buf[4];
    ts.read_cells(6, 13, 2, buf);
    EXPECT_EQ(buf[0], 'A');
    EXPECT_EQ(buf[1], 0x07);
}

TEST_F(TextScreenTest, MonochromeMappingTable) {
    struct Case {
        std::uint8_t in, out;
    };
    // Blink is kept (0x97 gives 0x87), black on a colour becomes reverse (0x10 gives 0x70), equal
    // colours come out as 0x00 (0x44), and blue on black keeps foreground 1.
    const Case cases[] = {
        {0x01, 0x01}, {0x09, 0x09}, {0x81, 0x81}, {0x1E, 0x0F}, {0x7E, 0x78}, {0x1F, 0x0F}, {0x44, 0x00},
        {0x17, 0x07}, {0x70, 0x70}, {0x71, 0x70}, {0x10, 0x70}, {0x07, 0x07}, {0x97, 0x87}, {0x00, 0x00},
        {0x4F, 0x0F}, {0xF0, 0xF0},
    };
    for (const Case& c : cases) EXPECT_EQ(monochrome_attribute(c.in), c.out) << std::hex << int(c.in);
    // Mapping twice must equal mapping once, so an attribute that is already monochrome can pass
    // through again unchanged. The counter is an int because a byte would wrap after 255 and the
    // loop would not end.
    for (int a = 0; a < 256; ++a) {
        const auto once = monochrome_attribute(static_cast<std::uint8_t>(a));
        EXPECT_EQ(monochrome_attribute(once), once);
    }
}

TEST_F(TextScreenTest, MonochromeDisplayMapsWritesAndRestoredColourBlocks) {
    ts.write_text(1, 1, "ab", 0x1E);
    auto colour_block = ts.save_region(1, 1, 1, 2);
    hp.display.depth_ = platform::ColourDepth::Monochrome;
    // start is called again so that the screen takes up the changed colour depth; the block saved
    // before it still holds 0x1E.
    ts.start();
    EXPECT_TRUE(ts.monochrome());
    ts.write_text(2, 1, "cd", 0x1E);
    EXPECT_EQ(ts.cell(2, 1).attr, 0x0F);
    ts.restore_region(colour_block);
    EXPECT_EQ(ts.cell(1, 1).attr, 0x0F);
    EXPECT_EQ(ts.set_border(3), -1);
}

TEST_F(TextScreenTest, RegionBlockLayout) {
    ts.write_text(3, 5, "Hi", 0x1F);
    ts.place_cursor(10, 20);
    ts.cursor_block();
    const auto block = ts.save_region(3, 5, 2, 3);
    // Nine header bytes come first, then two bytes for each of the 2 by 3 cells, 21 in all. The
    // header stores width before height, the reverse of the argument order.
    ASSERT_EQ(block.size(), 9u + 2 * 2 * 3);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[1], 3);
    EXPECT_EQ(block[2], 5);
    EXPECT_EQ(block[3], 3);
    EXPECT_EQ(block[4], 2);
    EXPECT_EQ(block[5], 19);  // column, 0-based, low byte
    EXPECT_EQ(block[6], 9);   // row, high byte
    EXPECT_EQ(block[7], 7);   // last scan line
    EXPECT_EQ(block[8], 1);   // first scan line
    EXPECT_EQ(block[9], 'H');
    EXPECT_EQ(block[10], 0x1F);
    // Zero height and width reach the last row and column.
    const auto rest = ts.save_region(24, 79, 0, 0);
    EXPECT_EQ(rest.size(), 9u + 2 * 2 * 2);
}

TEST_F(TextScreenTest, NestedWindowsRestoreInReverseOrder) {
    // Each row gets its own letter, b to z, so a restore that lands on a wrong row shows up in the
    // comparison.
    for (int r = 1; r <= 25; ++r) ts.write_text(r, 1, std::string(80, static_cast<char>('a' + r % 26)), 0x07);
    const platform::CellGrid original = ts.cells();
    ts.place_cursor(1, 1);
    ts.cursor_normal();

    const std::size_t blocks = rt.movable.blocks_in_use();
    WindowHandle outer = ts.save_window(5, 10, 10, 40);
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer.size, 9u + 2 * 10 * 40);
    ts.blank_area(5, 10, 10, 40, 0x1F);
    ts.place_cursor(6, 11);
    ts.cursor_hidden();
    const platform::CellGrid with_outer = ts.cells();

    // The inner window overlaps the outer one in rows 8 to 14 and columns 30 to 49. Its saved copy
    // holds the outer window's contents there, so it must be restored first; the other order would
    // put pieces of the outer window back on the screen.
    WindowHandle inner = ts.save_window(8, 30, 10, 40);
    ASSERT_TRUE(inner);
    ts.blank_area(8, 30, 10, 40, 0x4E);
    ts.write_text(9, 31, "inner", 0x4E);
    ts.place_cursor(9, 35);
    ts.cursor_block();

    ts.restore_window(inner);
    EXPECT_EQ(ts.cells(), with_outer);
    EXPECT_EQ(ts.cursor_row(), 5);
    EXPECT_EQ(ts.cursor_column(), 10);
    EXPECT_TRUE(ts.cursor_shape().hidden());

    ts.restore_window(outer);
    EXPECT_EQ(ts.cells(), original);
    EXPECT_EQ(ts.cursor_row(), 0);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(ts.cursor_shape(), (ScanLines{6, 7}));
    EXPECT_EQ(rt.movable.blocks_in_use(), blocks);
}

TEST_F(TextScreenTest, WindowFailsWhenTheStoreIsFull) {
    // With 100 bytes left, 10 by 10 cells need 9 + 200 bytes and fail, while 2 by 2 need 17 and
    // fit.
    rt.memory.set_budget(rt.memory.used() + 100);
    EXPECT_FALSE(ts.save_window(1, 1, 10, 10));
    EXPECT_TRUE(ts.save_window(1, 1, 2, 2));
}

TEST_F(TextScreenTest, AreaClamping) {
    struct Case {
        int row, column, height, width;
        Area expected;
    };
    // Row and column are clamped first, then the size is cut to what is left: from (20, 70) there
    // remain 25 - 20 + 1 = 6 rows and 80 - 70 + 1 = 11 columns. Height is at least 1, but width
    // may become 0.
    const Case cases[] = {
        {0, 0, 0, 0, {1, 1, 1, 0}},       {-5, 90, 30, 10, {1, 80, 25, 1}}, {20, 70, 10, 20, {20, 70, 6, 11}},
        {25, 1, 1, 80, {25, 1, 1, 80}},   {30, 5, 3, -4, {25, 5, 1, 0}},
    };
    for (const Case& c : cases) {
        ts.set_area(c.row, c.column, c.height, c.width);
        EXPECT_EQ(ts.area_row(), c.expected.row);
        EXPECT_EQ(ts.area_column(), c.expected.column);
        EXPECT_EQ(ts.area_height(), c.expected.height);
        EXPECT_EQ(ts.area_width(), c.expected.width);
    }
}

TEST_F(TextScreenTest, SetColoursAndOverride) {
    // Only the low four bits reach the border, 0x0C of 0x1C, and a border alone does not start the
    // override.
    ts.set_colours(std::nullopt, std::nullopt, 0x1C);
    EXPECT_EQ(hp.display.border_, 0x0C);
    EXPECT_TRUE(ts.program_border);
    EXPECT_FALSE(ts.override_active());

    ts.set_colours(0x1E, 1, std::nullopt);  // bit 4 of the foreground is blink
    EXPECT_TRUE(ts.override_active());
    EXPECT_EQ(ts.override_attribute(), 0x9E);
    // An omitted foreground counts as 7 and does not keep the earlier 0x1E, so background 4 gives
    // 0x47.
    ts.set_colours(std::nullopt, 4, std::nullopt);
    EXPECT_EQ(ts.override_attribute(), 0x47);
    ts.blank_area(1, 1, 1, 5, 0x07);
    EXPECT_EQ(ts.cell(1, 1).attr, 0x47);

    ts.set_colours(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_FALSE(ts.override_active());
    EXPECT_FALSE(ts.program_border);
    ts.scroll_up(1, 1, 2, 5, 1, 0x07);
    EXPECT_EQ(ts.cell(2, 1).attr, 0x07);
    // Without the override, blanking keeps the colours already on the screen.
    ts.write_text(3, 1, "abc", 0x5E);
    ts.blank_area(3, 1, 1, 3);
    EXPECT_EQ(ts.cell(3, 2).ch, ' ');
    EXPECT_EQ(ts.cell(3, 2).attr, 0x5E);
    EXPECT_EQ(ts.set_border(255), -1);
}

TEST_F(TextScreenTest, BackColourAndCursorOperations) {
    ts.write_text(7, 7, "x", 0x5A);
    EXPECT_EQ(ts.back_colour_at(7, 7), 5);
    EXPECT_EQ(ts.area_row(), 7);
    EXPECT_EQ(ts.area_width(), 1);
    ts.place_cursor_operation(30, 0);
    EXPECT_EQ(ts.cursor_row(), 24);
    EXPECT_EQ(ts.cursor_column(), 0);
    EXPECT_EQ(ts.cursor_shape(), (ScanLines{6, 7}));
    // An omitted row hides the cursor and leaves its row as it was, even when a column is given.
    ts.place_cursor_operation(std::nullopt, 5);
    EXPECT_TRUE(ts.cursor_shape().hidden());
    ts.flush();
    EXPECT_TRUE(hp.display.cursor_shape.hidden);
    EXPECT_EQ(hp.display.cursor_row, 24);
}

TEST_F(TextScreenTest, ToneAndSoundSetting) {
    ts.sound_tone(std::nullopt, std::nullopt);
    ASSERT_EQ(hp.display.tones.size(), 1u);
    EXPECT_EQ(hp.display.tones[0].first, 150);
    EXPECT_GT(hp.clock.elapsed_ms_, 100);
    const auto waited = hp.clock.elapsed_ms_;
    ts.tone(50, 100);  // below 100 Hz: silence, but the wait
    EXPECT_EQ(hp.display.tones.size(), 1u);
    EXPECT_GT(hp.clock.elapsed_ms_, waited + 900);
    // A frequency of -1 sets sound_on from the duration and plays nothing; with sound off, neither
    // error_beep nor a tone of 440 reaches the display.
    ts.sound_tone(-1, 0);
    EXPECT_FALSE(ts.sound_on);
    ts.error_beep();
    ts.sound_tone(440, 10);
    EXPECT_EQ(hp.display.tones.size(), 1u);
    ts.sound_tone(-1, 1);
    ts.error_beep();
    EXPECT_EQ(hp.display.tones.size(), 2u);
}

TEST_F(TextScreenTest, BlankingKeepsAndRestoresCursorAndBorder) {
    ts.cursor_half();
    ts.set_border(2);
    ts.blank_screen();
    EXPECT_TRUE(ts.blanked());
    EXPECT_TRUE(hp.display.blanked_);
    EXPECT_EQ(hp.display.border_, 0);
    const int presents = hp.display.presents;
    ts.flush();  // nothing is shown while dark
    EXPECT_EQ(hp.display.presents, presents);
    ts.unblank_screen();
    EXPECT_FALSE(hp.display.blanked_);
    EXPECT_EQ(hp.display.border_, 2);
    EXPECT_EQ(ts.cursor_shape(), (ScanLines{4, 7}));
    EXPECT_EQ(hp.display.presents, presents + 1);
}

TEST_F(TextScreenTest, BlankerDarkensAfterTheIdleLimit) {
    ts.apply_options();
    ts.reset_idle();
    hp.clock.advance_ms(9 * 60 * 1000);
    ts.idle_poll();
    EXPECT_FALSE(ts.blanked());
    hp.clock.advance_ms(61 * 1000);
    ts.idle_poll();
    EXPECT_TRUE(ts.blanked());
    // wake returns true only when it ended the dark state, so a second call returns false and the
    // next key counts.
    EXPECT_TRUE(ts.wake());  // the waking key is to be dropped
    EXPECT_FALSE(ts.blanked());
    EXPECT_FALSE(ts.wake());

    rt.options.blank_delay_ticks = 0;
    ts.apply_options();
    hp.clock.advance_ms(100 * 60 * 1000);
    ts.idle_poll();
    EXPECT_FALSE(ts.blanked());
}

TEST_F(TextScreenTest, BoxWithTitle) {
    ts.draw_box(8, 10, 12, 63, 0x4F, "Program Halt");
    EXPECT_EQ(ts.cell(8, 10).ch, 0xC9);
    EXPECT_EQ(ts.cell(19, 72).ch, 0xBC);
    EXPECT_EQ(ts.cell(12, 72).ch, 0xBA);
    EXPECT_EQ(ts.cell(12, 40).ch, ' ');
    EXPECT_EQ(ts.cell(12, 40).attr, 0x4F);
    // With a space on each side the title takes 14 columns, and 10 + (63 - 14) / 2 rounds down to
    // column 34.
    EXPECT_EQ(row_text(8, 34, 14), " Program Halt ");
}

TEST_F(TextScreenTest, FlushPresentsOnlyOnDemand) {
    const int before = hp.display.presents;
    ts.write_text(1, 1, "hello", 0x07);
    EXPECT_EQ(hp.display.presents, before);
    ts.flush();
    EXPECT_EQ(hp.display.presents, before + 1);
    EXPECT_EQ(hp.display.row_text(1).substr(0, 5), "hello");
}

TEST_F(TextScreenTest, ProgressShowsOnlyChangesThatHaveWaited) {
    ts.flush();
    const int before = hp.display.presents;
    // A burst of writes within the interval: no present at any progress point.
    for (int i = 0; i < 40; ++i) {
        ts.write_text(2, 1 + i, "x", 0x07);
        hp.clock.advance_ms(1);
        ts.progress();
    }
    EXPECT_EQ(hp.display.presents, before);
    hp.clock.advance_ms(TextScreen::kShowAfterMs - 40);  // since the first write of the burst
    ts.progress();
    EXPECT_EQ(hp.display.presents, before + 1);
    EXPECT_EQ(hp.display.row_text(2).substr(0, 41), std::string(40, 'x') + " ");
    // Nothing changed since: nothing more, however long the work runs.
    hp.clock.advance_ms(10'000);
    ts.progress();
    EXPECT_EQ(hp.display.presents, before + 1);
    // The time counts from the first change after a present, not from the present.
    ts.place_cursor(5, 6);
    hp.clock.advance_ms(TextScreen::kShowAfterMs - 1);
    ts.progress();
    EXPECT_EQ(hp.display.presents, before + 1);
    // The wait is now exactly kShowAfterMs, which is enough; the cursor move alone counted as a
    // change.
    hp.clock.advance_ms(1);
    ts.progress();
    EXPECT_EQ(hp.display.presents, before + 2);
    EXPECT_EQ(hp.display.cursor_row, 4);
    // A dark screen stays dark.
    ts.blank_screen();
    ts.write_text(3, 1, "y", 0x07);
    hp.clock.advance_ms(TextScreen::kShowAfterMs);
    ts.progress();
    EXPECT_EQ(hp.display.presents, before + 2);
}

}  // namespace
}  // namespace velmora::screen
