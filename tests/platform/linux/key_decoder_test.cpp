/*
 * Feeds byte strings, as terminals send them, to decode_key and checks the decoded keys, replies
 * and refusals. Each expected word has the scan code in its high byte and the character in its low
 * byte, much as the PC BIOS reports keys, with the shift flags beside it. decode_all plays the
 * part of the reader: it asks with the final flag off, repeats with it on when more bytes are
 * needed, and moves on by the consumed count. The key tables are run through it, while the timeout
 * and random-byte tests also call decode_key directly.
 */
#include "platform/linux/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::platform {
namespace {

using Kind = Decoded::Kind;
// These are the flags in a decoded event. The modifiers held on the console, passed in as held,
// use the separate mod:: flags.
constexpr std::uint16_t S = shift::kLeftShift;
constexpr std::uint16_t C = shift::kCtrl;
constexpr std::uint16_t A = shift::kAlt;

// The span only points into the string, so it must not outlive it: a call with a literal makes a
// temporary string that lasts just until the end of the full expression.
std::span<const std::uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Decodes all of the bytes as one read followed by the Esc timeout.
std::vector<Decoded> decode_all(const std::string& s, const DecoderSettings& settings = {}, unsigned held = 0) {
    std::vector<Decoded> out;
    auto rest = bytes_of(s);
    while (!rest.empty()) {
        // The first call treats the bytes as possibly unfinished. A lone Esc gives NeedMore there,
        // and only the second call, standing for the timeout, settles it as the Esc key.
        Decoded d = decode_key(rest, false, settings, held);
        if (d.kind == Kind::NeedMore) d = decode_key(rest, true, settings, held);
        if (d.consumed == 0) break;
        out.push_back(d);
        rest = rest.subspan(d.consumed);
    }
    return out;
}

// bytes is a std::string because Ctrl-Space sends a zero byte, which would end a C string at once.
struct KeyCase {
    const char* terminal;
    const char* key;
    std::string bytes;
    std::uint16_t word;
    std::uint16_t shift;
};

void check(const std::vector<KeyCase>& cases, const DecoderSettings& settings = {}, unsigned held = 0) {
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.terminal) + " " + c.key);
        const auto events = decode_all(c.bytes, settings, held);
        // One event that takes all the bytes is required, so a sequence whose tail is typed as
        // extra keys fails here. A failed ASSERT leaves check, and the remaining cases of that
        // table do not run.
        ASSERT_EQ(events.size(), 1u);
        ASSERT_EQ(events[0].kind, Kind::Key);
        EXPECT_EQ(events[0].consumed, c.bytes.size());
        EXPECT_EQ(events[0].event.word, c.word) << std::hex << events[0].event.word;
        EXPECT_EQ(events[0].event.shift, c.shift);
    }
}

// What every terminal sends alike (xterm, VTE, kitty without the protocol, tmux).
TEST(KeyDecoder, CommonLegacyForms) {
    // A letter shows its modifiers in the low byte: a gives 0x1E61, Ctrl-A 0x1E01 and Alt-a
    // 0x1E00, all with scan code 0x1E. In the CSI forms the modifier parameter is 1 plus 1 for
    // Shift, 2 for Alt and 4 for Ctrl, so 5 means Ctrl and 6 means Ctrl with Shift. The Alt-a
    // literal is split in two because the hex escape would otherwise swallow the a.
    check({
        {"all", "Esc", "\x1b", 0x011B, 0},
        {"all", "Enter", "\r", 0x1C0D, 0},
        {"all", "Ctrl-Enter as LF (Ctrl-J)", "\n", 0x1C0A, C},
        {"all", "Tab", "\t", 0x0F09, 0},
        {"all", "Shift-Tab", "\x1b[Z", 0x0F00, S},
        {"all", "Backspace", "\x7f", 0x0E08, 0},
        {"all", "Ctrl-Backspace", "\x08", 0x0E7F, C},
        {"all", "Ctrl-Space", std::string(1, '\0'), 0x3920, C},
        {"all", "Space", " ", 0x3920, 0},
        {"all", "a", "a", 0x1E61, 0},
        {"all", "A", "A", 0x1E41, 0},
        {"all", "1", "1", 0x0231, 0},
        {"all", "Ctrl-A", "\x01", 0x1E01, C},
        {"all", "Ctrl-Q", "\x11", 0x1011, C},
        {"all", "Ctrl-P", "\x10", 0x1910, C},
        {"all", "Ctrl-\\", "\x1c", 0x2B1C, C},
        {"all", "Alt-a", "\x1b" "a", 0x1E00, A},
        {"all", "Alt-Shift-a", "\x1b" "A", 0x1E00, A},
        {"xterm/VTE", "Home", "\x1b[H", 0x47E0, 0},
        {"xterm/VTE", "End", "\x1b[F", 0x4FE0, 0},
        {"DECCKM", "Home", "\x1bOH", 0x47E0, 0},
        {"all", "Ins", "\x1b[2~", 0x52E0, 0},
        {"all", "Del", "\x1b[3~", 0x53E0, 0},
        {"all", "PgUp", "\x1b[5~", 0x49E0, 0},
        {"all", "PgDn", "\x1b[6~", 0x51E0, 0},
        {"all", "Up", "\x1b[A", 0x48E0, 0},
        {"all", "Down", "\x1b[B", 0x50E0, 0},
        {"all", "Right", "\x1b[C", 0x4DE0, 0},
        {"all", "Left", "\x1b[D", 0x4BE0, 0},
        {"all", "Ctrl-Home", "\x1b[1;5H", 0x77E0, C},
        {"all", "Ctrl-End", "\x1b[1;5F", 0x75E0, C},
        {"all", "Ctrl-PgUp", "\x1b[5;5~", 0x84E0, C},
        {"all", "Ctrl-PgDn", "\x1b[6;5~", 0x76E0, C},
        {"all", "Ctrl-Left", "\x1b[1;5D", 0x73E0, C},
        {"all", "Ctrl-Right", "\x1b[1;5C", 0x74E0, C},
        {"all", "Shift-Up", "\x1b[1;2A", 0x48E0, S},
        {"all", "F1", "\x1bOP", 0x3B00, 0},
        {"all", "F2", "\x1bOQ", 0x3C00, 0},
        {"all", "F3", "\x1bOR", 0x3D00, 0},
        {"all", "F4", "\x1bOS", 0x3E00, 0},
        {"all", "F5", "\x1b[15~", 0x3F00, 0},
        {"all", "F6", "\x1b[17~", 0x4000, 0},
        {"all", "F10", "\x1b[21~", 0x4400, 0},
        {"all", "F11", "\x1b[23~", 0x8500, 0},
        {"all", "F12", "\x1b[24~", 0x8600, 0},
        {"all", "Shift-F1", "\x1b[1;2P", 0x5400, S},
        {"all", "Ctrl-F1", "\x1b[1;5P", 0x5E00, C},
        {"all", "Alt-F1", "\x1b[1;3P", 0x6800, A},
        {"all", "Ctrl-F5", "\x1b[15;5~", 0x6200, C},
        {"all", "Ctrl-Shift-F5 (Ctrl wins)", "\x1b[15;6~", 0x6200, C | S},
        {"all", "Alt-F12", "\x1b[24;3~", 0x8C00, A},
        {"all", "Shift-F12", "\x1b[24;2~", 0x8800, S},
        {"xterm", "Shift-F3", "\x1b[1;2R", 0x5600, S},
        {"DECKPAM", "keypad *", "\x1bOj", 0x372A, 0},
        {"DECKPAM", "keypad -", "\x1bOm", 0x4A2D, 0},
        {"DECKPAM", "keypad +", "\x1bOk", 0x4E2B, 0},
        {"DECKPAM", "keypad Enter", "\x1bOM", 0xE00D, 0},
        {"DECKPAM", "keypad /", "\x1bOo", 0xE02F, 0},
        {"UTF-8", "e acute", "\xc3\xa9", 0x0082, 0},
        {"UTF-8", "pound", "\xc2\xa3", 0x009C, 0},
        {"UTF-8", "sharp s", "\xc3\x9f", 0x00E1, 0},
    });
}

// xterm with modifyOtherKeys mode 2; tmux 3.5 with extended keys.
TEST(KeyDecoder, ModifyOtherKeys) {
    // The form is 27, modifier, character code: 27;5;97 is Ctrl with a, the same 0x1E01 as the
    // plain byte 0x01. Shift-Enter differs from Enter only in its shift flags here, while the word
    // stays 0x1C0D.
    check({
        {"xterm mok2", "Shift-Esc", "\x1b[27;2;27~", 0x011B, S},
        {"xterm mok2", "Ctrl-Esc", "\x1b[27;5;27~", 0x011B, C},
        {"xterm mok1", "Ctrl-Enter", "\x1b[27;5;13~", 0x1C0A, C},
        {"xterm mok1", "Shift-Enter", "\x1b[27;2;13~", 0x1C0D, S},
        {"xterm mok2", "Shift-Backspace", "\x1b[27;2;127~", 0x0E08, S},
        {"xterm mok2", "Shift-Space", "\x1b[27;2;32~", 0x3920, S},
        {"xterm mok2", "Ctrl-Space", "\x1b[27;5;32~", 0x3920, C},
        {"xterm mok2", "Shift-a", "\x1b[27;2;65~", 0x1E41, S},
        {"xterm mok2", "Alt-a", "\x1b[27;3;97~", 0x1E00, A},
        {"xterm mok2", "Ctrl-a", "\x1b[27;5;97~", 0x1E01, C},
        {"xterm mok2", "Ctrl-Q", "\x1b[27;5;113~", 0x1011, C},
        {"xterm mok1", "Ctrl-Tab", "\x1b[27;5;9~", 0x9400, C},
        {"tmux 3.5 mok", "Shift-Tab", "\x1b[27;2;9~", 0x0F00, S},
        {"tmux 3.5 mok", "Ctrl-Backspace", "\x1b[27;5;127~", 0x0E7F, C},
        {"tmux 3.5 mok", "Ctrl-Alt-a", "\x1b[27;7;97~", 0x1E00, C | A},
        {"tmux 3.5 mok", "Ctrl-Enter", "\x1b[27;5;13~", 0x1C0A, C},
    });
    // Ctrl-C arrives as a Break and not as a key, so check cannot be used for it.
    const auto ctrl_c = decode_all("\x1b[27;5;99~");
    ASSERT_EQ(ctrl_c.size(), 1u);
    EXPECT_EQ(ctrl_c[0].kind, Kind::Break);
    // An absurd parameter (tmux 3.5 leaked one) is not a key.
    EXPECT_EQ(decode_all("\x1b[27;5;1106361~")[0].kind, Kind::Ignored);
}

// kitty with the disambiguate flag; tmux 3.3a with extended keys (CSI k;m u).
TEST(KeyDecoder, CsiU) {
    // The first parameter is the key's code and the second the modifiers, again plus 1. Caps Lock
    // adds 64 and Num Lock 128, which must not reach the shift flags: 133 = 1 + 4 + 128 and 69 = 1
    // + 4 + 64 are both plain Ctrl. Alt-Enter stands for Ctrl-Enter, so 13;7 (Ctrl and Alt)
    // reports Ctrl alone.
    check({
        {"kitty", "Esc", "\x1b[27u", 0x011B, 0},
        {"kitty/tmux 3.3a", "Shift-Esc", "\x1b[27;2u", 0x011B, S},
        {"kitty/tmux 3.3a", "Ctrl-Esc", "\x1b[27;5u", 0x011B, C},
        {"kitty/tmux 3.3a", "Ctrl-Enter", "\x1b[13;5u", 0x1C0A, C},
        {"kitty/tmux 3.3a", "Shift-Enter", "\x1b[13;2u", 0x1C0D, S},
        {"kitty/tmux 3.3a", "Shift-Tab", "\x1b[9;2u", 0x0F00, S},
        {"kitty/tmux 3.3a", "Ctrl-Backspace", "\x1b[127;5u", 0x0E7F, C},
        {"kitty/tmux 3.3a", "Shift-Backspace", "\x1b[127;2u", 0x0E08, S},
        {"tmux 3.3a", "Shift-Space", "\x1b[32;2u", 0x3920, S},
        {"kitty", "Ctrl-Space", "\x1b[32;5u", 0x3920, C},
        {"kitty", "Alt-a", "\x1b[97;3u", 0x1E00, A},
        {"kitty", "Ctrl-a", "\x1b[97;5u", 0x1E01, C},
        {"kitty", "Ctrl-Shift-a", "\x1b[97;6u", 0x1E01, C | S},
        {"kitty", "Ctrl-a with Num Lock", "\x1b[97;133u", 0x1E01, C},
        {"kitty", "Ctrl-a with Caps Lock", "\x1b[97;69u", 0x1E01, C},
        {"kitty", "F1", "\x1b[P", 0x3B00, 0},
        {"kitty 0.26", "F3", "\x1b[R", 0x3D00, 0},
        {"kitty", "F3", "\x1b[13~", 0x3D00, 0},
        {"kitty", "F4", "\x1b[S", 0x3E00, 0},
        {"kitty", "Shift-F1", "\x1b[1;2P", 0x5400, S},
        {"kitty", "keypad Enter", "\x1b[57414u", 0xE00D, 0},
        {"kitty", "Ctrl keypad +", "\x1b[57413;5u", 0x9000, C},
        {"kitty", "keypad 1 with Num Lock", "\x1b[57400;129u", 0x0231, 0},
        {"kitty", "Ctrl-Alt-Enter with sub-fields", "\x1b[13;7:1u", 0x1C0A, C},
    });
    // The sub-field after the colon is the event type: 1 is a press and 3 a release, so 5:3 is
    // dropped where 7:1 above is a key.
    EXPECT_EQ(decode_all("\x1b[97;5:3u")[0].kind, Kind::Ignored);   // a release
    EXPECT_EQ(decode_all("\x1b[57441;2u")[0].kind, Kind::Ignored);  // Shift pressed alone
    EXPECT_EQ(decode_all("\x1b[99;5u")[0].kind, Kind::Break);       // Ctrl-C
}

TEST(KeyDecoder, LinuxConsole) {
    // The first setting is the byte that the erase key sends, the second turns on the Linux
    // console's own sequences.
    DecoderSettings linux_console{0x7F, true};
    check({
              {"linux", "F1", "\x1b[[A", 0x3B00, 0},
              {"linux", "F5", "\x1b[[E", 0x3F00, 0},
              {"linux", "F6", "\x1b[17~", 0x4000, 0},
              {"linux", "Home", "\x1b[1~", 0x47E0, 0},
              {"linux", "End", "\x1b[4~", 0x4FE0, 0},
              {"linux", "Shift-Tab", "\x1b\t", 0x0F00, S},
              {"linux", "Shift-F3", "\x1b[25~", 0x5600, S},
              {"linux", "Shift-F10", "\x1b[34~", 0x5D00, S},
          },
          linux_console);
    // The console's shift state (TIOCLINUX) is merged into keys without modifiers.
    check({
              {"linux + Ctrl held", "Ctrl-Up", "\x1b[A", 0x8DE0, C},
              {"linux + Ctrl held", "Ctrl-PgUp", "\x1b[5~", 0x84E0, C},
              {"linux + Ctrl held", "Ctrl-Enter", "\r", 0x1C0A, C},
              {"linux + Ctrl held", "Ctrl-Esc", "\x1b", 0x011B, C},
              {"linux + Ctrl held", "Ctrl-F1", "\x1b[[A", 0x5E00, C},
          },
          linux_console, mod::kCtrl);
    // 23~ is F11 in the common table, but with Shift held on the console it is Shift-F1, so the
    // number alone does not settle the key.
    check({
              {"linux + Shift held", "Shift-Esc", "\x1b", 0x011B, S},
              {"linux + Shift held", "Shift-Tab", "\t", 0x0F00, S},
              {"linux + Shift held", "Shift-F1", "\x1b[23~", 0x5400, S},
          },
          linux_console, mod::kShift);
}

// Chords that stand in for keys a terminal cannot send.
TEST(KeyDecoder, AlternativeChords) {
    // For the navigation keys Alt is turned into Ctrl, in the word as well as in the flags: 5;3~
    // and 5;5~ both give 0x84E0 with Ctrl. The digit chords drop Alt entirely, so Alt-1 is a plain
    // F1 with no flags.
    check({
        {"alt", "Alt-Esc (Esc twice quickly) is Ctrl-Esc", "\x1b\x1b", 0x011B, C},
        {"alt", "Alt-Enter is Ctrl-Enter", "\x1b\r", 0x1C0A, C},
        {"alt", "Alt-` is Shift-Esc", "\x1b`", 0x011B, S},
        {"alt", "Alt-Backspace is Shift-Backspace", "\x1b\x7f", 0x0E08, S},
        {"alt", "Alt-PgUp is Ctrl-PgUp", "\x1b[5;3~", 0x84E0, C},
        {"alt", "Alt-PgDn is Ctrl-PgDn", "\x1b[6;3~", 0x76E0, C},
        {"alt", "Alt-Home is Ctrl-Home", "\x1b[1;3H", 0x77E0, C},
        {"alt", "Alt-End is Ctrl-End", "\x1b[1;3F", 0x75E0, C},
        {"alt", "Alt-Left is Ctrl-Left", "\x1b[1;3D", 0x73E0, C},
        {"alt", "Esc-prefixed Alt-PgUp", "\x1b\x1b[5~", 0x84E0, C},
        {"alt", "Alt-1 is F1", "\x1b" "1", 0x3B00, 0},
        {"alt", "Alt-0 is F10", "\x1b" "0", 0x4400, 0},
        {"alt", "Alt-Space is Shift-Space", "\x1b ", 0x3920, S},
        {"kitty", "Alt-Esc", "\x1b[27;3u", 0x011B, C},
    });
}

TEST(KeyDecoder, EscTimeoutAndSplitReads) {
    const DecoderSettings s;
    // A lone Esc waits for the timeout; then it is the Esc key.
    EXPECT_EQ(decode_key(bytes_of("\x1b"), false, s).kind, Kind::NeedMore);
    EXPECT_EQ(decode_key(bytes_of("\x1b"), true, s).event.word, 0x011B);
    // Sequences split across reads wait for the rest.
    for (const char* prefix : {"\x1b[", "\x1b[1;5", "\x1b[27;5;1", "\x1bO", "\x1b\x1b", "\x1b\x1b[", "\xc3", "\x1b[["})
        EXPECT_EQ(decode_key(bytes_of(prefix), false, s).kind, Kind::NeedMore) << prefix;
    // Esc then a key after the timeout: two keys.
    const auto two = decode_all("\x1b");
    ASSERT_EQ(two.size(), 1u);
    // Esc, then a sequence in the same read: Alt with the key.
    const auto alt_up = decode_all("\x1b\x1b[A");
    ASSERT_EQ(alt_up.size(), 1u);
    EXPECT_EQ(alt_up[0].event.word, 0x9800);
    // Several keys in one read.
    const auto many = decode_all("ab\x1b[A\r");
    ASSERT_EQ(many.size(), 4u);
    EXPECT_EQ(many[2].event.word, 0x48E0);
    EXPECT_EQ(many[3].event.word, 0x1C0D);
    // An unfinished sequence at the timeout is dropped, not typed.
    const auto cut = decode_all("\x1b[1;5");
    // All five bytes go as one ignored event; dropping only the Esc would leave [1;5 to be typed
    // as four keys.
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].kind, Kind::Ignored);
}

TEST(KeyDecoder, BreakRefusalsAndReplies) {
    EXPECT_EQ(decode_all("\x03")[0].kind, Kind::Break);
    const auto euro = decode_all("\xe2\x82\xac" "a");  // the euro sign is not in code page 437
    // The three UTF-8 bytes of the sign count as one refusal, and the a after them is still
    // decoded.
    ASSERT_EQ(euro.size(), 2u);
    EXPECT_EQ(euro[0].kind, Kind::Refused);
    EXPECT_EQ(euro[1].event.word, 0x1E61);
    EXPECT_EQ(decode_all("\xff")[0].kind, Kind::Refused);
    // Replies from the terminal come in on the same input as keys and differ by their marks: ?
    // with u, > with m, and ? with c. Each has its own kind, so the reader can tell which question
    // was answered.
    EXPECT_EQ(decode_all("\x1b[?1u")[0].kind, Kind::KittyReply);
    EXPECT_EQ(decode_all("\x1b[>4;2m")[0].kind, Kind::ModifyKeysReply);
    EXPECT_EQ(decode_all("\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c")[0].kind, Kind::DeviceReply);
    const auto version = decode_all("\x1bP>|XTerm(379)\x1b\\");
    // The whole device control string up to its closing Esc and backslash is one event; otherwise
    // the version text would be typed.
    ASSERT_EQ(version.size(), 1u);
    EXPECT_EQ(version[0].kind, Kind::Ignored);
    // An R at the end also closes F3, as in 1;2R above for Shift-F3; the first parameter 12 makes
    // this one a cursor report.
    EXPECT_EQ(decode_all("\x1b[12;40R")[0].kind, Kind::Ignored);  // a cursor report
    EXPECT_EQ(decode_all("\x1b[I")[0].kind, Kind::Ignored);       // focus in
}

TEST(KeyDecoder, EraseCharacterDecidesBackspace) {
    const DecoderSettings erase_bs{0x08, false};
    // The two bytes change places: with the default settings 0x7F is Backspace and 0x08 is
    // Ctrl-Backspace.
    check({{"VERASE ^H", "Backspace", "\x08", 0x0E08, 0}, {"VERASE ^H", "Ctrl-Backspace", "\x7f", 0x0E7F, C}}, erase_bs);
}

}  // namespace
}  // namespace velmora::platform

namespace velmora::platform {
namespace {

// Every key the application uses, as each terminal sends it (xterm with
// modifyOtherKeys 2 and DECKPAM, VTE, kitty with the protocol on, tmux 3.3a
// with extended keys, the Linux console with its shift state). Where a
// terminal cannot send the key, the alternative chord is given (marked *).
TEST(KeyDecoder, ApplicationKeysInEveryTerminal) {
    // One row is a key with the result it should give and the bytes each terminal sends.
    // linux_held carries Ctrl for the console, whose bytes for Ctrl-Home and Home are the same.
    struct Row {
        const char* key;
        std::uint16_t word, shift;
        std::string xterm, vte, kitty, tmux, linux_bytes;
        unsigned linux_held;
    };
    const std::string esc = "\x1b";
    const std::vector<Row> rows = {
        {"Esc", 0x011B, 0, esc, esc, "\x1b[27u", esc, esc, 0},
        {"Enter", 0x1C0D, 0, "\r", "\r", "\r", "\r", "\r", 0},
        {"Ctrl-Esc", 0x011B, C, "\x1b[27;5;27~", "\x1b\x1b" /* * */, "\x1b[27;5u", "\x1b[27;5u", esc, mod::kCtrl},
        {"Ctrl-Enter", 0x1C0A, C, "\x1b[27;5;13~", "\n" /* * */, "\x1b[13;5u", "\x1b[13;5u", "\r", mod::kCtrl},
        {"Tab", 0x0F09, 0, "\t", "\t", "\t", "\t", "\t", 0},
        {"Shift-Tab", 0x0F00, S, "\x1b[Z", "\x1b[Z", "\x1b[9;2u", "\x1b[Z", "\x1b\t", 0},
        {"Backspace", 0x0E08, 0, "\x7f", "\x7f", "\x7f", "\x7f", "\x7f", 0},
        {"F1", 0x3B00, 0, "\x1bOP", "\x1bOP", "\x1b[P", "\x1bOP", "\x1b[[A", 0},
        {"F5", 0x3F00, 0, "\x1b[15~", "\x1b[15~", "\x1b[15~", "\x1b[15~", "\x1b[[E", 0},
        {"Up", 0x48E0, 0, "\x1b[A", "\x1b[A", "\x1b[A", "\x1b[A", "\x1b[A", 0},
        {"Down", 0x50E0, 0, "\x1b[B", "\x1b[B", "\x1b[B", "\x1b[B", "\x1b[B", 0},
        {"Left", 0x4BE0, 0, "\x1b[D", "\x1b[D", "\x1b[D", "\x1b[D", "\x1b[D", 0},
        {"Right", 0x4DE0, 0, "\x1b[C", "\x1b[C", "\x1b[C", "\x1b[C", "\x1b[C", 0},
        {"Home", 0x47E0, 0, "\x1b[H", "\x1b[H", "\x1b[H", "\x1b[1~", "\x1b[1~", 0},
        {"End", 0x4FE0, 0, "\x1b[F", "\x1b[F", "\x1b[F", "\x1b[4~", "\x1b[4~", 0},
        {"PgUp", 0x49E0, 0, "\x1b[5~", "\x1b[5~", "\x1b[5~", "\x1b[5~", "\x1b[5~", 0},
        {"PgDn", 0x51E0, 0, "\x1b[6~", "\x1b[6~", "\x1b[6~", "\x1b[6~", "\x1b[6~", 0},
        {"Ins", 0x52E0, 0, "\x1b[2~", "\x1b[2~", "\x1b[2~", "\x1b[2~", "\x1b[2~", 0},
        {"Del", 0x53E0, 0, "\x1b[3~", "\x1b[3~", "\x1b[3~", "\x1b[3~", "\x1b[3~", 0},
        {"Ctrl-PgUp", 0x84E0, C, "\x1b[5;5~", "\x1b[5;3~" /* * */, "\x1b[5;5~", "\x1b[5;5~", "\x1b[5~", mod::kCtrl},
        {"Ctrl-PgDn", 0x76E0, C, "\x1b[6;5~", "\x1b[6;3~" /* * */, "\x1b[6;5~", "\x1b[6;5~", "\x1b[6~", mod::kCtrl},
        {"Ctrl-Home", 0x77E0, C, "\x1b[1;5H", "\x1b[1;5H", "\x1b[1;5H", "\x1b[1;5H", "\x1b[1~", mod::kCtrl},
        {"Ctrl-End", 0x75E0, C, "\x1b[1;5F", "\x1b[1;5F", "\x1b[1;5F", "\x1b[1;5F", "\x1b[4~", mod::kCtrl},
        {"Ctrl-Left", 0x73E0, C, "\x1b[1;5D", "\x1b[1;5D", "\x1b[1;5D", "\x1b[1;5D", "\x1b[D", mod::kCtrl},
        {"Ctrl-Right", 0x74E0, C, "\x1b[1;5C", "\x1b[1;5C", "\x1b[1;5C", "\x1b[1;5C", "\x1b[C", mod::kCtrl},
        {"Ctrl-Q", 0x1011, C, "\x1b[27;5;113~", "\x11", "\x1b[113;5u", "\x11", "\x11", 0},
        {"a", 0x1E61, 0, "a", "a", "a", "a", "a", 0},
        {"Space", 0x3920, 0, " ", " ", " ", " ", " ", 0},
        {"keypad Enter", 0xE00D, 0, "\x1bOM", "\x1bOM", "\x1b[57414u", "\x1bOM", "\r" /* the main Enter */, 0},
    };
    const DecoderSettings plain;
    const DecoderSettings linux_console{0x7F, true};
    for (const Row& row : rows) {
        // The references point into row and the two settings above, which outlive the inner loop,
        // so no strings are copied.
        struct Sent {
            const char* terminal;
            const std::string& bytes;
            const DecoderSettings& settings;
            unsigned held;
        };
        for (const Sent& sent : {Sent{"xterm", row.xterm, plain, 0}, Sent{"VTE", row.vte, plain, 0},
                                 Sent{"kitty", row.kitty, plain, 0}, Sent{"tmux", row.tmux, plain, 0},
                                 Sent{"linux", row.linux_bytes, linux_console, row.linux_held}}) {
            SCOPED_TRACE(std::string(row.key) + " in " + sent.terminal);
            const auto events = decode_all(sent.bytes, sent.settings, sent.held);
            ASSERT_EQ(events.size(), 1u);
            ASSERT_EQ(events[0].kind, Kind::Key);
            // The console sends keypad Enter as the same carriage return as the main Enter, so
            // 0x1C0D is expected there. The names are compared as std::string because == on two
            // char pointers compares addresses.
            const bool main_enter = std::string(sent.terminal) == "linux" && row.word == 0xE00D;
            EXPECT_EQ(events[0].event.word, main_enter ? 0x1C0D : row.word) << std::hex << events[0].event.word;
            EXPECT_EQ(events[0].event.shift, row.shift);
        }
    }
}

}  // namespace
}  // namespace velmora::platform

namespace velmora::platform {
namespace {

// Whatever arrives, the decoder moves on: every call on final bytes consumes
// at least one byte and never more than it was given.
TEST(KeyDecoder, AnyBytesAreConsumed) {
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        // Unsigned arithmetic wraps without error, and bits 16 to 23 are taken because the low
        // bits of such a generator repeat after few steps.
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::uint8_t>(seed >> 16);
    };
    // These bytes start, continue or end escape sequences and UTF-8 characters, so the strings
    // reach deep into the decoder more often than even noise would.
    const std::uint8_t interesting[] = {0x1B, '[', 'O', ';', ':', '~', 'u', '2', '7', '5', '?', '>', 0xC3, 0xE2, 0x80};
    for (int round = 0; round < 3000; ++round) {
        std::string s;
        const int n = 1 + next() % 24;
        // About two bytes in three come from the list, the rest from the whole range 0 to 255.
        for (int i = 0; i < n; ++i) s += static_cast<char>(next() % 3 ? interesting[next() % sizeof interesting] : next());
        for (bool linux_console : {false, true}) {
            const DecoderSettings settings{0x7F, linux_console};
            auto rest = bytes_of(s);
            while (!rest.empty()) {
                const Decoded d = decode_key(rest, true, settings, mod::kCtrl);
                // The loop ends only because this holds: with nothing consumed the same bytes
                // would come round again, and ASSERT leaves the test instead of hanging.
                ASSERT_GE(d.consumed, 1u);
                ASSERT_LE(d.consumed, rest.size());
                // Without the final flag the decoder may still wait for more, so only the upper
                // limit is checked, and the final result alone moves the loop on.
                const Decoded partial = decode_key(rest, false, settings);
                ASSERT_LE(partial.consumed, rest.size());
                rest = rest.subspan(d.consumed);
            }
        }
    }
}

}  // namespace
}  // namespace velmora::platform
