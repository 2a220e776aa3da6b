/*
 * Checks the reading of help files from the smallest part upwards: expanding runs, decoding one
 * topic record, reading the header and index, and listing the paths where the file may be. The
 * bytes are mostly laid out by hand, so the expected values come from the layout and not from the
 * reader. read_index yields the format mark and the index, and read_topic needs both. The mark
 * also selects the packing: 0x49DE stores cells as word runs, 0x49E0 as byte runs.
 */
#include "engine/screen/help_file.h"

#include <gtest/gtest.h>

#include "engine/screen/help_file_search.h"
#include "platform/headless/headless_platform.h"
#include "platform/linux/posix_file_system.h"
#include "tests/engine/screen/help_file_bytes.h"
#include "tests/support/temp_dir.h"

namespace velmora::screen {
namespace {

using testing::Bytes;

// A word run is 0xFF, character, colour, count, so FF 'x' 7 3 gives the pair x 7 three times. A
// byte block starts with a switch: after 0 the rest is literal, after 1 a zero byte introduces a
// value and a count, so 0 ' ' 4 gives four spaces.
TEST(HelpBlocks, WordAndByteRunsExpand) {
    struct Case {
        const char* name;
        bool words;
        Bytes stored;
        // nullopt means the stream is refused; an empty Bytes is a valid result, as for a run with
        // count 0.
        std::optional<Bytes> expanded;
    };
    const Case cases[] = {
        {"word literals", true, {'a', 1, 'b', 2}, Bytes{'a', 1, 'b', 2}},
        {"word run", true, {0xFF, 'x', 7, 3, 'y', 8}, Bytes{'x', 7, 'x', 7, 'x', 7, 'y', 8}},
        {"word run of none", true, {0xFF, 'x', 7, 0}, Bytes{}},
        {"word run cut short", true, {'a', 1, 0xFF, 'x', 7}, std::nullopt},
        {"odd word stream", true, {'a', 1, 'b'}, std::nullopt},
        {"byte runs off: zero is a byte", false, {0, 'a', 0, 'b'}, Bytes{'a', 0, 'b'}},
        {"byte run", false, {1, 'a', 0, ' ', 4, 'b'}, Bytes{'a', ' ', ' ', ' ', ' ', 'b'}},
        {"byte run of a zero", false, {1, 0, 0, 2}, Bytes{0, 0}},
        {"byte run cut short", false, {1, 'a', 0, ' '}, std::nullopt},
        {"empty block", false, {}, Bytes{}},
    };
    for (const Case& c : cases) {
        const auto got = c.words ? expand_word_runs(c.stored) : expand_byte_runs(c.stored);
        EXPECT_EQ(got, c.expanded) << c.name;
    }
}

// Format 0x49DE by hand: a 2 x 3 window fixed at row 5, column 10, its first
// row one run of three cells, the single unplaced link to NEXT.
const Bytes kWordFile = {
    0xDE, 0x49, 41, 0, 0, 0,                                     // mark, index at 41
    10, 0, 4, 0, 0, 0, 2, 3, 0x85, 10, 1,                        // head
    0x00, ' ', 'N', 'E', 'X', 'T', ' ', ' ', ' ', ' ',           // the 10-byte link
    0xFF, 'A', 0x1E, 3, 'x', 0x07, 'y', 0x07, 'z', 0x70,         // cells
    0xFF, 0x00, 0x00, 3,                                         // control bytes (not used)
    'W', 'O', 'R', 'D', 'S', ' ', ' ', ' ', 6, 0, 0, 0,          // index
};

// The index offset is the sum of the parts before it: header 6, head 11, link 10, cells 10 and
// control bytes 4 make 41. The topic itself starts at 6, right behind the header.
TEST(HelpFileReader, ReadsAHandMadeWordRunFile) {
    velmora::testing::TempDir dir;
    testing::write_file(dir.string() + "/W.HLP", kWordFile);
    platform::PosixFileSystem files(dir.string());
    HelpFile file(files);
    ASSERT_TRUE(file.open("W.HLP"));
    std::uint16_t format = 0;
    HelpIndex index;
    ASSERT_TRUE(file.read_index(format, index));
    EXPECT_EQ(format, 0x49DE);
    ASSERT_EQ(index.size(), 1u);
    // Index names are padded with spaces to eight characters, so a lookup has to use the padded
    // form.
    ASSERT_EQ(index.count("WORDS   "), 1u);
    const auto topic = file.read_topic(format, index["WORDS   "]);
    ASSERT_TRUE(topic);
    EXPECT_EQ(topic->height, 2);
    EXPECT_EQ(topic->width, 3);
    // The row byte 0x85 carries both facts: the high bit marks a fixed place, the remaining bits
    // give row 5.
    EXPECT_TRUE(topic->fixed);
    EXPECT_EQ(topic->row, 5);
    EXPECT_EQ(topic->column, 10);
    // The run gives three A cells and the three literal pairs follow, which fills the 2 x 3 window
    // exactly.
    EXPECT_EQ(topic->characters, (Bytes{'A', 'A', 'A', 'x', 'y', 'z'}));
    EXPECT_EQ(topic->colours, (Bytes{0x1E, 0x1E, 0x1E, 0x07, 0x07, 0x70}));
    EXPECT_TRUE(topic->controls.empty());
    // A count byte of 1 stands for the single unplaced link. Placed links are stored as their
    // number plus one, which is why the next test has 3 for two links.
    ASSERT_EQ(topic->link_count, 1);
    ASSERT_EQ(topic->links.size(), 1u);
    EXPECT_FALSE(topic->links[0].placed);
    EXPECT_EQ(topic->links[0].topic, "NEXT    ");
}

TEST(HelpFileReader, ByteRunTopicWithControlsAndPlacedLinks) {
    // 1 x 4: "ab" and two spaces, all 0x17; control bytes on the last two cells.
    const Bytes record = {
        9, 0, 5, 0, 0, 0, 1, 4, 0, 0, 3,              // head: three = two placed links
        1, 1, 1, 0x70, 0x01, 'Q', 'A', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
        1, 2, 1, 0x00, 0x06, ' ', 'b', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
        1, 'a', 'b', 0, ' ', 2, 0, 0x17, 4,           // characters, colours
        0, 0, 0, 0x20, 0x22,                          // control bytes, no runs
    };
    // The 9-byte block expands to eight bytes, first the four characters and then the four
    // colours, unlike word runs, where each character is followed by its colour.
    const auto topic = decode_help_topic(0x49E0, record);
    ASSERT_TRUE(topic);
    EXPECT_FALSE(topic->fixed);
    EXPECT_EQ(topic->characters, (Bytes{'a', 'b', ' ', ' '}));
    EXPECT_EQ(topic->colours, (Bytes{0x17, 0x17, 0x17, 0x17}));
    // This block begins with 0, so its further zeros are plain control bytes and do not start
    // runs.
    EXPECT_EQ(topic->controls, (Bytes{0, 0, 0x20, 0x22}));
    ASSERT_EQ(topic->links.size(), 2u);
    EXPECT_TRUE(topic->links[0].placed);
    EXPECT_EQ(topic->links[0].colour, 0x70);
    EXPECT_EQ(topic->links[0].letter, 'Q');
    EXPECT_EQ(topic->links[0].topic, "A       ");
    EXPECT_EQ(topic->links[1].column, 2);
    EXPECT_EQ(topic->links[1].flags, 0x06);
    EXPECT_EQ(topic->links[1].topic, "B       ");  // upper-cased

    // Cut short, or blocks that do not fill the window: no topic.
    EXPECT_FALSE(decode_help_topic(0x49E0, std::span(record).first(record.size() - 1)));
    // Byte 6 is the height. With two rows of four the window needs eight characters and eight
    // colours, but the block expands to four of each.
    Bytes tall = record;
    tall[6] = 2;  // two rows: the cells fill only one
    EXPECT_FALSE(decode_help_topic(0x49E0, tall));
    Bytes no_width = record;
    no_width[7] = 0;
    EXPECT_FALSE(decode_help_topic(0x49E0, no_width));
}

TEST(HelpFileReader, HeaderAndIndexChecks) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool ok;
        std::size_t topics;
    };
    const Bytes good = testing::help_file(0x49E0, {{"ONE", testing::plain_topic(1, 1, {"x"}, 7, {})},
                                                  {"two", testing::plain_topic(1, 1, {"y"}, 7, {})}});
    // Byte 0 is the low half of the mark, so this makes it 0x49DF, which is neither of the two
    // formats.
    Bytes wrong_mark = good;
    wrong_mark[0] = 0xDF;
    Bytes index_at_six = good;
    index_at_six[2] = 6;
    // Bytes 2 to 5 hold the index offset, low byte first. Each topic takes 14 bytes, so the good
    // offset is 6 + 28 = 34 (0x22); this change makes it 0x1022, far beyond the 58 bytes of the
    // file.
    Bytes index_past_end = good;
    index_past_end[3] = 0x10;
    Bytes ragged = good;
    ragged.push_back('Z');  // a partial entry at the end is not an entry
    // The last case puts the index at offset 7 in a file of 7 bytes: an index that starts right at
    // the end is accepted and has no entries.
    const Case cases[] = {
        {"good", good, true, 2},
        {"wrong mark", wrong_mark, false, 0},
        {"index at the header", index_at_six, false, 0},
        {"index past the end", index_past_end, false, 0},
        {"header cut short", Bytes(good.begin(), good.begin() + 5), false, 0},
        {"partial entry", ragged, true, 2},
        {"empty index", Bytes{0xDE, 0x49, 7, 0, 0, 0, 0}, true, 0},
    };
    velmora::testing::TempDir dir;
    platform::PosixFileSystem files(dir.string());
    for (const Case& c : cases) {
        testing::write_file(dir.string() + "/T.HLP", c.bytes);
        HelpFile file(files);
        // Opening succeeds for the damaged files too; it is read_index that judges the contents.
        ASSERT_TRUE(file.open("T.HLP")) << c.name;
        std::uint16_t format = 0;
        HelpIndex index;
        EXPECT_EQ(file.read_index(format, index), c.ok) << c.name;
        EXPECT_EQ(index.size(), c.topics) << c.name;
        // The second name is stored as "two" and found in capitals, so names are upper-cased on
        // reading. After a refusal the index stays empty.
        EXPECT_EQ(index.count("TWO     "), c.topics == 2 ? 1u : 0u) << c.name;
    }
}

TEST(HelpFileSearch, CandidatesInOrder) {
    platform::FakeEnvironment env;
    env.program_dir = "/opt/velmora/bin/";
    env.data_dir = "/usr/share/velmora";
    // The empty entry adds no path, the trailing slash is not doubled, and the last entry repeats
    // the program directory and is not listed again.
    env.variables["PATH"] = "/usr/bin::/home/me/bin/:/opt/velmora/bin";
    EXPECT_EQ(help_file_candidates("docs/VELMORA", env),
              (std::vector<std::string>{"docs/VELMORA.HLP", "VELMORA.HLP", "/opt/velmora/bin/VELMORA.HLP",
                                        "/opt/velmora/share/velmora/VELMORA.HLP", "/usr/share/velmora/VELMORA.HLP", "/usr/bin/VELMORA.HLP",
                                        "/home/me/bin/VELMORA.HLP"}));
    // a tree installed at the root, and one whose program directory is "/"
    env.program_dir = "/bin/";
    // The name has no directory here, so the path as given and the one in the current directory
    // are the same and take one place; the program directory moves up to position 1.
    EXPECT_EQ(help_file_candidates("VELMORA", env).at(1), "/bin/VELMORA.HLP");
    EXPECT_EQ(help_file_candidates("VELMORA", env).at(2), "/share/velmora/VELMORA.HLP");
    env.program_dir = "/";
    EXPECT_EQ(help_file_candidates("VELMORA", env).at(1), "/VELMORA.HLP");
    // A program directory of "/" has no parent to hold a share directory, so the data directory
    // follows at once.
    EXPECT_EQ(help_file_candidates("VELMORA", env).at(2), "/usr/share/velmora/VELMORA.HLP");
    platform::FakeEnvironment bare;
    EXPECT_EQ(help_file_candidates("HELP.TXT", bare), (std::vector<std::string>{"HELP.TXT"}));
    // Only a dot in the last part of the path counts as an extension; the one in "a.b" does not
    // keep .HLP from being added.
    EXPECT_EQ(help_file_name("a.b/VELMORA"), "a.b/VELMORA.HLP");
    EXPECT_EQ(help_file_name("VELMORA.HLP"), "VELMORA.HLP");
}

}  // namespace
}  // namespace velmora::screen
