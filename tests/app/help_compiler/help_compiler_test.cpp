/*
 * Compiles help sources into help-file bytes and reads them back with the engine's own reader, so
 * writer and reader must agree on the format. Parsing yields either topics or an error with a line
 * number; the topics go to the writer, its bytes to a temporary file, and what the reader returns
 * is compared with what the source asked for. Separate cases cover the run encoding and the source
 * errors. The program's own help source is compared with the built file, which is then walked by
 * keyboard on a screen.
 */
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <iterator>

#include "app/help_compiler/help_source.h"
#include "app/help_compiler/help_writer.h"
#include "engine/screen/help_file.h"
#include "platform/linux/posix_file_system.h"
#include "tests/engine/screen/help_file_bytes.h"
#include "tests/engine/screen/screen_fixture.h"
#include "tests/support/temp_dir.h"

namespace velmora::help_compiler {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A source error becomes a recorded failure and an empty list. A fatal assertion cannot be used in
// a function that returns a value, so callers check the number of topics before indexing.
std::vector<Topic> compile(const std::string& source) {
    auto parsed = parse_help_source(source);
    if (auto* e = std::get_if<SourceError>(&parsed)) ADD_FAILURE() << "line " << e->line << ": " << e->message;
    return std::get_if<std::vector<Topic>>(&parsed) ? std::get<std::vector<Topic>>(parsed) : std::vector<Topic>{};
}

// The engine's reader over a file the compiler wrote.
struct ReadBack {
    // Order matters: the file system is rooted at the directory and the reader works on the file
    // system. Destruction in reverse order takes the reader down first.
    velmora::testing::TempDir dir;
    platform::PosixFileSystem files{dir.string()};
    screen::HelpFile file{files};
    std::uint16_t format = 0;
    screen::HelpIndex index;

    explicit ReadBack(const Bytes& bytes) {
        screen::testing::write_file(dir.string() + "/H.HLP", bytes);
        EXPECT_TRUE(file.open("H.HLP"));
        EXPECT_TRUE(file.read_index(format, index));
    }
    screen::HelpTopic topic(const std::string& name) {
        // The name is converted to the form of the index keys, so "second" finds SECOND. An
        // unknown name records a failure and yields an empty topic.
        const auto at = index.find(screen::help_topic_name(name));
        if (at == index.end()) {
            ADD_FAILURE() << "no topic " << name;
            return {};
        }
        auto t = file.read_topic(format, at->second);
        EXPECT_TRUE(t) << name;
        return t ? *t : screen::HelpTopic{};
    }
};

// Rows count from 1 and characters are stored row after row: with width 20, row 2 is characters 20
// to 39. The row must lie within the topic's height.
std::string row_of(const screen::HelpTopic& t, int row) {
    return std::string(t.characters.begin() + (row - 1) * t.width, t.characters.begin() + row * t.width);
}

TEST(HelpCompiler, WhatTheSourceSaysTheReaderReads) {
    const auto topics = compile(R"(# two topics
topic first
size 5 20
colour 0x1E
frame double "Hi"
text
 Go to Second
 Café  x
end
paint 3 2 4 0x4F
control 3 8 2 0x20
link "Second" SECOND letter s
link 4 8 1 RETURN colour 0x70

topic Second
size 2 6
at 3 70
text
back
end
next FIRST
)");
    ASSERT_EQ(topics.size(), 2u);
    ReadBack back(write_help_file(topics));
    EXPECT_EQ(back.format, 0x49E0);
    EXPECT_EQ(back.index.size(), 2u);

    const screen::HelpTopic first = back.topic("FIRST");
    EXPECT_EQ(first.height, 5);
    EXPECT_EQ(first.width, 20);
    EXPECT_FALSE(first.fixed);
    // The title is centred with a space on each side: a corner, 7 bars, 4 characters, 7 bars and a
    // corner make 20.
    EXPECT_EQ(row_of(first, 1), "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD Hi \xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
    EXPECT_EQ(row_of(first, 2), "\xBA Go to Second     \xBA");
    EXPECT_EQ(row_of(first, 3), "\xBA Caf\x82  x          \xBA");  // UTF-8 to code page 437
    EXPECT_EQ(row_of(first, 5).front(), '\xC8');
    EXPECT_EQ(first.colours[0], 0x1E);
    // Row 3 begins at index 40. Painting 4 columns from column 2 covers 41 to 44, so 45 keeps the
    // topic's colour. The control covers columns 8 and 9, indexes 47 and 48, and leaves 49 at
    // zero.
    EXPECT_EQ(first.colours[2 * 20 + 1], 0x4F);
    EXPECT_EQ(first.colours[2 * 20 + 5], 0x1E);
    EXPECT_EQ(first.controls[2 * 20 + 7], 0x20);
    EXPECT_EQ(first.controls[2 * 20 + 9], 0x00);
    // The stored count is not the size of the list: two placed links give 3 here, while the single
    // unplaced link of the other topic gives 1.
    EXPECT_EQ(first.link_count, 3);
    ASSERT_EQ(first.links.size(), 2u);
    EXPECT_EQ(first.links[0].row, 2);
    // This link names a text instead of a position, so its place is searched for: frame in column
    // 1, a space in 2, "Go to " in 3 to 8, and Second from 9.
    EXPECT_EQ(first.links[0].column, 9);
    EXPECT_EQ(first.links[0].width, 6);
    EXPECT_EQ(first.links[0].letter, 'S');
    // 0x02 goes with the link that has a letter, 0x01 below with the one that has its own colour.
    EXPECT_EQ(first.links[0].flags, 0x02);
    EXPECT_EQ(first.links[0].topic, "SECOND  ");
    EXPECT_EQ(first.links[1].flags, 0x01);
    EXPECT_EQ(first.links[1].colour, 0x70);
    EXPECT_EQ(first.links[1].topic, "RETURN  ");

    const screen::HelpTopic second = back.topic("second");
    EXPECT_TRUE(second.fixed);
    EXPECT_EQ(second.row, 3);
    EXPECT_EQ(second.column, 70);
    EXPECT_EQ(row_of(second, 1), "back  ");
    EXPECT_EQ(second.colours[0], 0x07);
    EXPECT_EQ(second.link_count, 1);
    ASSERT_EQ(second.links.size(), 1u);
    // `next` makes a link that has no place in the window.
    EXPECT_FALSE(second.links[0].placed);
    EXPECT_EQ(second.links[0].topic, "FIRST   ");
}

TEST(HelpCompiler, ByteRunsExpandToWhatWasEncoded) {
    Bytes mixed;
    // 300 equal bytes, then a stretch where no byte equals its neighbour, so a run must be
    // followed by single bytes. Other cases have lengths beyond 255, the most a byte can hold, and
    // zeros, the value that precedes the run in the last expectation.
    for (int i = 0; i < 600; ++i) mixed.push_back(static_cast<std::uint8_t>(i < 300 ? ' ' : i % 7));
    const std::vector<Bytes> cases = {
        {},
        {'a', 'b', 'c'},
        {0, 0, 'x', 0},
        Bytes(256, 0),
        Bytes(1000, 0x1F),
        mixed,
    };
    for (const Bytes& bytes : cases) {
        const Bytes stored = encode_byte_runs(bytes);
        EXPECT_EQ(screen::expand_byte_runs(stored), bytes) << bytes.size();
        // Bytes that gain nothing are kept as they are behind a leading 0, so encoding may cost
        // one byte but no more.
        EXPECT_LE(stored.size(), bytes.size() + 1);
    }
    EXPECT_EQ(encode_byte_runs(Bytes{'a', 'b'}), (Bytes{0, 'a', 'b'}));  // nothing to gain: no runs
    EXPECT_EQ(encode_byte_runs(Bytes(5, 'z')), (Bytes{1, 0, 'z', 5}));
}

TEST(HelpCompiler, SourceErrorsNameTheirLine) {
    struct Case {
        std::string source;
        int line;
        std::string says;
    };
    const std::string head = "topic A\nsize 3 10\n";
    // Which line is named depends on the error: an overlong text line is named itself, too many
    // text lines are reported at `text`, and a missing size or an undefined `next` at the `topic`
    // line. A frame takes a column on each side, so width 10 leaves 8. `topic a` after `topic A`
    // is a duplicate because case is ignored.
    const Case cases[] = {
        {"size 3 10\n", 1, "before the first topic"},
        {"topic TOOLONGNAME\n", 1, "1 to 8 characters"},
        {"topic A-B\n", 1, "letters, digits"},
        {"topic A\n", 1, "has no size"},
        {"topic A\nsize 30 10\n", 2, "outside 1..25"},
        {"topic A\nsize three 10\n", 2, "not a number"},
        {head + "text\n0123456789X\nend\n", 4, "longer than the window"},
        {head + "text\na\nb\nc\nd\nend\n", 3, "the window holds 3"},
        {head + "text\nnever ends\n", 3, "no 'end'"},
        {head + "frame single\ntext\n123456789\nend\n", 5, "longer than the window's 8"},
        {head + "link \"nowhere\" A\n", 3, "no \"nowhere\""},
        {head + "link 3 8 4 A\n", 3, "outside the 3 x 10 window"},
        {head + "paint 1 1 2\n", 3, "ROW COLUMN WIDTH VALUE"},
        {head + "next B\n", 1, "links to B, which is not defined"},
        {head + "next A\nlink 1 1 1 A\n", 3, "no other links"},
        {head + "blink 1\n", 3, "unknown directive"},
        {head + "text\ntab\there\nend\n", 4, "a tab"},
        {head + "text\n\xE2\x82\xAC\nend\n", 4, "code page 437"},
        {head + "text\n\xC3\nend\n", 4, "not UTF-8"},
        {head + "topic a\nsize 1 1\n", 3, "defined twice (first on line 1)"},
        {"# nothing\n", 1, "no topic"},
    };
    for (const Case& c : cases) {
        const auto parsed = parse_help_source(c.source);
        const auto* e = std::get_if<SourceError>(&parsed);
        // Fatal, because `e` is dereferenced next.
        ASSERT_NE(e, nullptr) << c.source;
        EXPECT_EQ(e->line, c.line) << c.source;
        EXPECT_NE(e->message.find(c.says), std::string::npos) << c.source << " -> " << e->message;
    }
}

// Binary mode keeps the bytes as stored, which the comparison with compiled output needs. A file
// that cannot be opened yields an empty string.
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(HelpCompiler, TheProgramsHelpSourceLinksTheMovieTypeBothWays) {
    const auto topics = compile(read_all(VELMORA_HELP_SOURCE));
    ASSERT_EQ(topics.size(), 2u);
    EXPECT_EQ(topics[0].name, "VRC_NHLP");
    ASSERT_EQ(topics[0].links.size(), 1u);
    EXPECT_EQ(topics[0].links[0].topic, topics[1].name);
    const auto back = std::find_if(topics[1].links.begin(), topics[1].links.end(),
                                   [](const Link& l) { return l.topic == "VRC_NHLP"; });
    EXPECT_NE(back, topics[1].links.end());
    // The built file is this source compiled.
    const std::string built = read_all(std::string(VELMORA_HELP_DIRECTORY) + "VELMORA.HLP");
    // The comparison is exact, so a help file built before the last change to its source or to the
    // writer's output fails here.
    const Bytes expected = write_help_file(topics);
    EXPECT_EQ(built, std::string(expected.begin(), expected.end()));
}

// F1 in the tape form's movie type finds the built help file beside the
// program and walks both topics.
struct BuiltHelpTest : screen::testing::ScreenFixture {};

TEST_F(BuiltHelpTest, MovieTypeHelpFromTheFileBesideTheProgram) {
    hp.environment.program_dir = VELMORA_HELP_DIRECTORY;
    // One entry per wait for a key: an optional check of the screen as it stands, then the key
    // that answers the wait.
    std::deque<std::pair<std::function<void()>, std::uint16_t>> steps;
    on_wait = [&] {
        if (steps.empty()) return;
        // The step is moved out before `pop_front` destroys it. Its check runs before its key is
        // pushed, so it sees the screen left by the previous key.
        auto [check, key] = std::move(steps.front());
        steps.pop_front();
        if (check) check();
        hp.keyboard.push(key);
    };
    // Returns a check to run later; `text` is captured by value because the argument is gone by
    // then.
    const auto shows = [this](int row, int column, std::string text) {
        return [this, row, column, text] { EXPECT_EQ(screen_text(row, column, static_cast<int>(text.size())), text); };
    };
    // The field at row 6, column 48, width 18: the 46-column window goes left of it, below its row.
    steps.emplace_back(shows(12, 4, "For example:"), screen::testing::kEnterWord);
    steps.emplace_back(shows(8, 6, "Comedy"), 0x0F09);                                 // Tab to Done
    steps.emplace_back(nullptr, 0x0F00);                                                // Shift-Tab: Back
    steps.emplace_back(nullptr, screen::testing::kEnterWord);                           // back to the first
    steps.emplace_back(shows(12, 4, "For example:"), 0x4900);                            // PgUp
    steps.emplace_back(shows(8, 6, "Comedy"), 'd');                                     // the letter of Done
    steps.emplace_back(nullptr, screen::testing::kEnterWord);                           // RETURN closes
    // Help is closed by now, so its area must be blank again, and `z` goes through to the caller.
    steps.emplace_back([this] { EXPECT_EQ(screen_text(12, 4, 12), std::string(12, ' ')); }, 'z');
    screen.help_topic = "VRC_NHLP";
    ts.set_area(6, 48, 1, 18);
    hp.keyboard.push(0x3B00);
    EXPECT_EQ(engine.keyboard.engine_key(), 'z');
    // Steps left over would mean that their checks never ran.
    EXPECT_TRUE(steps.empty());
}

}  // namespace
}  // namespace velmora::help_compiler
