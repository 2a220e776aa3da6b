#include "engine/screen/help_window.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "tests/engine/screen/help_file_bytes.h"
#include "tests/engine/screen/screen_fixture.h"

namespace velmora::screen {
namespace {

using testing::help_file;
using testing::Link;
using testing::plain_topic;

namespace word {
constexpr std::uint16_t kF1 = 0x3B00, kShiftF1 = 0x5400, kF2 = 0x3C00;
constexpr std::uint16_t kEsc = 0x011B, kEnter = 0x1C0D, kCtrlEnter = 0x1C0A, kCtrlQ = 0x1011;
constexpr std::uint16_t kPgUp = 0x4900, kPgDn = 0x5100, kTab = 0x0F09, kShiftTab = 0x0F00;
constexpr std::uint16_t kHome = 0x4700, kEnd = 0x4F00, kUp = 0x4800, kDown = 0x5000, kLeft = 0x4B00,
                        kRight = 0x4D00;
}  // namespace word

constexpr std::uint8_t kBase = 0x1F;
constexpr std::uint8_t kLit = 0x79;  // the base colour reversed (intensity stays)

// The help window driven through the key reader: each step checks the screen
// as it stands while the engine waits, then gives the next key.
struct HelpWindowTest : testing::ScreenFixture {
    std::deque<std::pair<std::function<void()>, std::uint16_t>> steps;

    void SetUp() override {
        ScreenFixture::SetUp();
        ts.blank_area(1, 1, 25, 80, 0x07);
        on_wait = [this] {
            if (steps.empty()) return;
            auto [check, key] = std::move(steps.front());
            steps.pop_front();
            if (check) check();
            hp.keyboard.push(key);
        };
    }
    void step(std::uint16_t key, std::function<void()> check = nullptr) { steps.emplace_back(std::move(check), key); }
    void install(const testing::Bytes& bytes, const std::string& name = "VELMORA.HLP") {
        testing::write_file(dir + name, bytes);
    }
    // F1 in a field with the topic at row 5, column 10, width 8; returns the
    // key engine_key gave back once the steps ran out (the last step's key).
    KeyCode press_f1(const std::string& topic) {
        screen.help_topic = topic;
        ts.set_area(5, 10, 1, 8);
        hp.keyboard.push(word::kF1);
        return engine.keyboard.engine_key();
    }
    std::string text_at(int row, int column, int count) { return screen_text(row, column, count); }
    std::uint8_t attr(int row, int column) { return ts.cell(row, column).attr; }
    std::size_t beeps() const { return hp.display.tones.size(); }
};

// Three topics: A links to B and C; B to C and A; C to A. Each window is
// 4 x 20 with its name on row 1; next to the field at (5, 10, width 8) it
// lands at row 6, column 18.
testing::Bytes three_topics() {
    const auto topic = [](const std::string& name, const std::string& one, const std::string& two) {
        std::vector<Link> links{{2, 2, 6, one}};
        if (!two.empty()) links.push_back({3, 2, 6, two});
        return plain_topic(4, 20, {name, " go " + one, " go " + two}, kBase, links);
    };
    return help_file(0x49E0, {{"A", topic("TOPIC A", "B", "C")},
                              {"B", topic("TOPIC B", "C", "A")},
                              {"C", topic("TOPIC C", "A", "")}});
}
constexpr int kTop = 6, kLeft = 18;
// The highlighted cross-reference's row inside the window (0: none found).
int lit_row(HelpWindowTest& t) {
    for (int r = 1; r <= 4; ++r)
        if (t.attr(kTop + r - 1, kLeft + 1) == kLit) return r;
    return 0;
}

TEST_F(HelpWindowTest, HistoryBeforeAndAfterFollowingTwoLinks) {
    install(three_topics());
    const auto before = ts.cells();
    const auto shows = [this](const char* name, int lit) {
        return [this, name, lit] {
            EXPECT_EQ(text_at(kTop, kLeft, 7), name);
            EXPECT_EQ(lit_row(*this), lit + 1) << name;
        };
    };
    std::size_t beeps_at_start = 0;
    step(word::kPgUp, [&] { beeps_at_start = beeps(); });
    step(word::kF1, shows("TOPIC A", 1));  // PgUp with no history: nothing
    step(word::kTab, [&] {
        EXPECT_EQ(beeps(), beeps_at_start + 1);  // F1 with no history beeps
        shows("TOPIC A", 1)();
    });
    step(word::kEnter, shows("TOPIC A", 2));   // follow the second link, to C
    step(word::kHome, shows("TOPIC C", 1));
    step(word::kPgDn, shows("TOPIC C", 1));    // follow C's only link, to A
    step(word::kPgUp, shows("TOPIC A", 1));
    step(word::kPgUp, shows("TOPIC C", 1));    // back to C, its link highlighted
    step(word::kPgUp, shows("TOPIC A", 2));    // back to A with the link followed from it
    step(word::kEnter, [&] {                   // history empty again: nothing
        shows("TOPIC A", 2)();
        EXPECT_EQ(beeps(), beeps_at_start + 1);
    });
    step(word::kEnter, shows("TOPIC C", 1));
    step(word::kShiftF1, shows("TOPIC A", 1)); // F1 empties the history, the first topic from its start
    step(word::kPgUp, shows("TOPIC A", 1));
    step(word::kEsc, shows("TOPIC A", 1));
    step('z', [&] {
        EXPECT_EQ(ts.cells(), before);
        EXPECT_EQ(beeps(), beeps_at_start + 1);
    });
    EXPECT_EQ(press_f1("a"), 'z');
    EXPECT_TRUE(steps.empty());
}

// Format 0x49DE by hand: W1, 2 x 3 fixed at row 5, column 10, the first
// row one run, its single link to W2; W2, 1 x 2 next to the field, no
// control block.
const testing::Bytes kWordRunFile = {
    0xDE, 0x49, 56, 0, 0, 0,
    10, 0, 4, 0, 0, 0, 2, 3, 0x85, 10, 1,                    // W1 at 6
    0x00, ' ', 'W', '2', ' ', ' ', ' ', ' ', ' ', ' ',
    0xFF, 'A', 0x1E, 3, 'x', 0x07, 'y', 0x07, 'z', 0x70,
    0xFF, 0x00, 0x00, 3,
    4, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0,                         // W2 at 41
    'o', 0x70, 'k', 0x70,
    'W', '1', ' ', ' ', ' ', ' ', ' ', ' ', 6, 0, 0, 0,
    'W', '2', ' ', ' ', ' ', ' ', ' ', ' ', 41, 0, 0, 0,
};

TEST_F(HelpWindowTest, AWordRunFileShownAndFollowed) {
    install(kWordRunFile);
    step(word::kEnter, [&] {
        EXPECT_EQ(text_at(5, 10, 3), "AAA");
        EXPECT_EQ(text_at(6, 10, 3), "xyz");
        EXPECT_EQ(attr(5, 11), 0x1E);
        EXPECT_EQ(attr(6, 12), 0x70);
    });
    step(word::kPgUp, [&] {
        EXPECT_EQ(text_at(6, 18, 2), "ok");
        EXPECT_EQ(text_at(5, 10, 3), "   ");  // the first window was put back
    });
    step(word::kEsc, [&] { EXPECT_EQ(text_at(5, 10, 3), "AAA"); });
    step('z');
    EXPECT_EQ(press_f1("W1"), 'z');
}

TEST_F(HelpWindowTest, TheSingleTenByteLinkFollowsOnEnterAndIgnoresMovement) {
    for (const std::uint16_t follow : {word::kEnter, word::kPgDn, word::kCtrlEnter}) {
        install(help_file(0x49E0, {{"ONE", plain_topic(3, 12, {"FIRST"}, kBase, {}, "TWO")},
                                   {"TWO", plain_topic(3, 12, {"SECOND"}, kBase, {})}}));
        std::size_t beeps_at_start = 0;
        step(word::kTab, [&] {
            beeps_at_start = beeps();
            EXPECT_EQ(text_at(kTop, kLeft, 5), "FIRST");
        });
        for (const std::uint16_t k : {word::kDown, word::kLeft, word::kHome, word::kShiftTab, std::uint16_t{'s'}})
            step(k);
        step(word::kF2);
        step(follow, [&] {
            EXPECT_EQ(text_at(kTop, kLeft, 5), "FIRST");
            EXPECT_EQ(beeps(), beeps_at_start + 1);  // only the function key beeps
        });
        step(word::kEnter, [&] { EXPECT_EQ(text_at(kTop, kLeft, 6), "SECOND"); });  // no links: Enter leaves
        step('z', [&] { EXPECT_NE(text_at(kTop, kLeft, 6), "SECOND"); });
        EXPECT_EQ(press_f1("ONE"), 'z') << follow;
    }
}

TEST_F(HelpWindowTest, TheThreeMessages) {
    const auto message_then = [&](std::string_view text, std::uint16_t leave) {
        step(leave, [this, text = std::string(text)] {
            EXPECT_EQ(text_at(10, 20 + (40 - static_cast<int>(text.size())) / 2, static_cast<int>(text.size())), text);
            EXPECT_TRUE(ts.cursor_shape().hidden());
        });
        step('z', [this] { EXPECT_EQ(text_at(10, 21, 38), std::string(38, ' ')); });
    };
    // No file: no help, and the next request is a first request again.
    message_then("No help is available", word::kEsc);
    EXPECT_EQ(press_f1("A"), 'z');
    install({0x00, 0x49, 7, 0, 0, 0, 0});  // not a help file
    message_then("No help is available", word::kCtrlQ);
    EXPECT_EQ(press_f1("A"), 'z');
    EXPECT_FALSE(screen.help.index_loaded());

    install(three_topics());
    message_then("No help for this topic can be found", word::kPgDn);
    EXPECT_EQ(press_f1("NOWHERE"), 'z');
    EXPECT_TRUE(screen.help.index_loaded());

    std::filesystem::remove(dir + "VELMORA.HLP");
    message_then("Help file cannot be found", word::kEnter);
    EXPECT_EQ(press_f1("A"), 'z');
}

TEST_F(HelpWindowTest, ReturnTopicAndCrossReferencesToNothing) {
    install(help_file(0x49E0, {{"A", plain_topic(4, 20, {"TOPIC A"}, kBase, {{2, 2, 4, "RETURN"}, {3, 2, 4, "GONE"}})}}));
    const auto before = ts.cells();
    // The reserved topic shows nothing and takes the key.
    step('z', [&] { EXPECT_EQ(ts.cells(), before); });
    EXPECT_EQ(press_f1("return"), 'z');

    // A link to a topic that is not there: the message, then the same window.
    step(word::kTab, [&] { EXPECT_EQ(lit_row(*this), 2); });
    step(word::kEnter, [&] { EXPECT_EQ(lit_row(*this), 3); });
    step(word::kEsc, [&] { EXPECT_EQ(text_at(10, 22, 35), "No help for this topic can be found"); });
    step(word::kShiftTab, [&] {
        EXPECT_EQ(text_at(kTop, kLeft, 7), "TOPIC A");
        EXPECT_EQ(lit_row(*this), 3);
    });
    // RETURN, not in the index, reached through a link: the window closes.
    step(word::kEnter, [&] { EXPECT_EQ(lit_row(*this), 2); });
    step('z', [&] { EXPECT_EQ(ts.cells(), before); });
    EXPECT_EQ(press_f1("A"), 'z');
}

TEST_F(HelpWindowTest, SearchOrder) {
    const auto file_saying = [](const std::string& text) {
        return help_file(0x49E0, {{"A", plain_topic(1, 10, {text}, kBase, {})}});
    };
    const std::string program = dir + "prog/", data = dir + "data/", p1 = dir + "p1/", p2 = dir + "p2/";
    for (const auto& d : {program, data, p1, p2, dir + "sub/"}) std::filesystem::create_directory(d);
    hp.environment.program_dir = program;
    hp.environment.data_dir = data;
    hp.environment.variables["PATH"] = p1 + ":" + p2;
    screen.help.set_file_name("sub/VELMORA");
    struct Place {
        std::string path;
        std::string text;
    };
    // Each round takes away the place that won the last one.
    const std::vector<Place> places = {{dir + "sub/VELMORA.HLP", "AS GIVEN"}, {dir + "VELMORA.HLP", "CURRENT"},
                                       {program + "VELMORA.HLP", "PROGRAM"},  {data + "VELMORA.HLP", "DATA"},
                                       {p1 + "VELMORA.HLP", "PATH ONE"},      {p2 + "VELMORA.HLP", "PATH TWO"}};
    for (const Place& p : places) testing::write_file(p.path, file_saying(p.text));
    for (const Place& p : places) {
        step(word::kEsc, [&] { EXPECT_EQ(text_at(kTop, kLeft, static_cast<int>(p.text.size())), p.text); });
        step('z');
        EXPECT_EQ(press_f1("A"), 'z');
        std::filesystem::remove(p.path);
    }
}

TEST(HelpWindowPlace, NextToTheFieldAboveOrCentred) {
    struct Case {
        int row, column, width, height, window_width;
        int want_row, want_column;
    };
    const Case cases[] = {
        {5, 10, 8, 4, 20, 6, 18},    // right of the field, below it
        {5, 50, 20, 4, 20, 6, 30},   // not right: left of it
        {5, 20, 40, 4, 30, 6, 26},   // neither right nor left: centred (41 - 15)
        {22, 10, 8, 4, 20, 18, 18},  // not below: above
        {12, 10, 8, 15, 20, 6, 18},  // neither below nor above: centred (13 - 7)
        {24, 61, 0, 1, 20, 25, 61},  // just fits right and below
    };
    for (const Case& c : cases) {
        const WindowPlace p = help_window_place(c.row, c.column, c.width, c.height, c.window_width);
        EXPECT_EQ(p.row, c.want_row) << c.row << "," << c.column;
        EXPECT_EQ(p.column, c.want_column) << c.row << "," << c.column;
    }
}

TEST_F(HelpWindowTest, FixedPlaceAndWindowClampedToTheScreen) {
    install(help_file(0x49E0, {{"F", plain_topic(3, 10, {"FIXED"}, kBase, {}, "", 20, 75)}}));
    step(word::kEsc, [&] { EXPECT_EQ(text_at(20, 71, 5), "FIXED"); });  // column 75 pulled back to 71
    step('z');
    EXPECT_EQ(press_f1("F"), 'z');
}

TEST_F(HelpWindowTest, NumLockOffAndBreakPollSuspendedWhileShown) {
    install(three_topics());
    hp.keyboard.set_shift_state(platform::shift::kNumLock);
    step(word::kEsc, [&] {
        EXPECT_EQ(hp.keyboard.shift_state() & platform::shift::kNumLock, 0);
        EXPECT_FALSE(rt.break_callback);
        hp.signals.pending_break = true;
    });
    // The break pressed in the window is acted on at the first wait after it.
    step(testing::kEnterWord, [&] {
        EXPECT_NE(hp.keyboard.shift_state() & platform::shift::kNumLock, 0);
        EXPECT_FALSE(hp.signals.pending_break);
        EXPECT_NE(hp.display.row_text(13).find("Ctrl-Break"), std::string::npos);
    });
    step('z');
    EXPECT_EQ(press_f1("A"), 'z');
    EXPECT_TRUE(rt.break_callback);
}

TEST_F(HelpWindowTest, ControlBytesAndHighlightColours) {
    // 1 x 6 at row 2, column 2 over a screen of 'x' in 0x47: cells 1-2 plain,
    // 3 a see-through space, 4 a see-through space in the screen's colour
    // reversed, 5 'y' in the screen's colour with intensity, 6 a plain space.
    ts.write_text(2, 1, std::string(20, 'x'), 0x47);
    const testing::Bytes record = {
        10, 0, 7, 0, 0, 0, 1, 6, 0x82, 2, 5,
        1, 1, 1, 0x2E, 0x01, ' ', 'S', ' ', ' ', ' ', ' ', ' ', ' ', ' ',   // stored colour 0x2E
        1, 2, 1, 0x00, 0x04, ' ', 'I', ' ', ' ', ' ', ' ', ' ', ' ', ' ',   // intensity on 0x1F: reversed
        1, 5, 1, 0x00, 0x0A, ' ', 'R', ' ', ' ', ' ', ' ', ' ', ' ', ' ',   // reverse and blink of the screen's
        1, 6, 1, 0x00, 0x00, ' ', 'N', ' ', ' ', ' ', ' ', ' ', ' ', ' ',   // no bits: reversed once
        1, 'a', 'b', ' ', ' ', 'y', ' ', 0, 0x1F, 6,                          // characters, colours
        0, 0, 0, 0x20, 0x22, 0x24, 0x00,                                      // control bytes
    };
    install(help_file(0x49E0, {{"C", record}}));
    step(word::kRight, [&] {
        EXPECT_EQ(text_at(2, 2, 6), "abxxy ");
        EXPECT_EQ(attr(2, 4), 0x47);
        EXPECT_EQ(attr(2, 5), 0x74);
        EXPECT_EQ(attr(2, 6), 0x4F);
        EXPECT_EQ(attr(2, 3), 0x1F);
        EXPECT_EQ(attr(2, 2), 0x2E);  // the first link, lit in its stored colour
    });
    step(word::kRight, [&] {
        EXPECT_EQ(attr(2, 2), 0x1F);
        EXPECT_EQ(attr(2, 3), 0x79);
    });
    step(word::kRight, [&] {
        EXPECT_EQ(attr(2, 3), 0x1F);
        EXPECT_EQ(attr(2, 6), 0xFC);  // 0x4F with blink, then reversed
    });
    step(word::kEsc, [&] {
        EXPECT_EQ(attr(2, 6), 0x4F);
        EXPECT_EQ(attr(2, 7), 0x79);
    });
    step('z', [&] {
        EXPECT_EQ(text_at(2, 1, 20), std::string(20, 'x'));
        EXPECT_EQ(attr(2, 7), 0x47);
    });
    EXPECT_EQ(press_f1("C"), 'z');
}

TEST_F(HelpWindowTest, MovementAndLetters) {
    // Four links in a 2 x 2 grid, letters from the screen.
    install(help_file(0x49E0, {{"G", plain_topic(4, 20, {"", " Alpha    Beta", " Gamma    Bravo"}, kBase,
                                                 {{2, 2, 5, "A"}, {2, 11, 4, "A"}, {3, 2, 5, "A"}, {3, 11, 5, "A"}})},
                               {"A", plain_topic(1, 5, {"A"}, kBase, {})}}));
    const auto at = [this](int row, int column) {
        return [this, row, column] { EXPECT_EQ(attr(kTop + row - 1, kLeft + column - 1), kLit) << row << "," << column; };
    };
    std::size_t beeps_at_start = 0;
    step(word::kRight, [&] {
        beeps_at_start = beeps();
        at(2, 2)();
    });
    step(word::kDown, at(2, 11));
    step(word::kDown, at(3, 11));
    step(word::kRight, at(2, 11));   // vertical wrap: the top of the column
    step(word::kEnd, at(2, 2));      // the row wraps
    step('b', at(3, 11));
    step('b', at(2, 11));            // Beta, then Bravo
    step('b', at(3, 11));
    step('g', at(2, 11));
    step('q', at(3, 2));
    step(word::kUp, [&] {            // no such letter: beep, the highlight stays
        at(3, 2)();
        EXPECT_EQ(beeps(), beeps_at_start + 1);
    });
    step(word::kEsc, at(2, 2));
    step('z');
    EXPECT_EQ(press_f1("G"), 'z');
}


TEST_F(HelpWindowTest, TheTopicInForceComesFromASymbol) {
    install(three_topics());
    screen.set_help_topic(text_constant("b"));
    EXPECT_EQ(screen.help_topic, "b");
    step(word::kEsc, [&] { EXPECT_EQ(text_at(kTop, kLeft, 7), "TOPIC B"); });
    step('z');
    ts.set_area(5, 10, 1, 8);
    hp.keyboard.push(word::kF1);
    EXPECT_EQ(engine.keyboard.engine_key(), 'z');
    screen.set_help_topic(frame::kNoSymbol);
    hp.keyboard.push(word::kF1);  // no topic: F1 is an ordinary key
    EXPECT_EQ(engine.keyboard.engine_key(), key::kF1);
}


TEST_F(HelpWindowTest, LowMemoryKeepsOnlyTheNewestHistory) {
    install(three_topics());
    const auto shows = [this](const char* name) { return [this, name] { EXPECT_EQ(text_at(kTop, kLeft, 7), name); }; };
    const std::size_t used = rt.memory.used();
    step(word::kEnter, [&] { rt.memory.set_budget(rt.memory.used() + HelpWindow::kHistoryReserve + 5); });
    step(word::kEnter, shows("TOPIC B"));  // A -> B: pushed, 95 bytes free
    step(word::kPgUp, shows("TOPIC C"));   // B -> C: A dropped first, then B pushed
    step(word::kPgUp, shows("TOPIC B"));
    step(word::kEsc, shows("TOPIC B"));    // nothing older is left
    step('z');
    EXPECT_EQ(press_f1("A"), 'z');
    EXPECT_EQ(rt.memory.used(), used);  // the history gave its memory back
}

}  // namespace
}  // namespace velmora::screen
