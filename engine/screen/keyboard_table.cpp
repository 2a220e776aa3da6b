/*
 * Builds the table that maps key words, a scan code and a character, to key codes, and searches
 * it. The add_ functions each append the rows of one kind of key, and build sorts them by word and
 * copies them into the fixed-size table. lookup_word depends on that order for its binary search,
 * while ctrl_row_for goes through the rows one by one. A row with code 0 is a real result that
 * means the key is to be dropped, which differs from finding no row.
 */
#include "engine/screen/keyboard_table.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace velmora::screen {

namespace {

using Rows = std::vector<TranslationRow>;

// Splits the code into its value and group bytes; TranslationRow's code() puts them together
// again.
void add(Rows& rows, std::uint8_t character, std::uint8_t scan, KeyCode code) {
    rows.push_back({character, scan, static_cast<std::uint8_t>(code & 0xFF), static_cast<std::uint8_t>(code >> 8)});
}

// The printable keys of the main block in scan-code order, unshifted and
// shifted; the first scan code of each run is given.
struct PrintableRun {
    std::uint8_t first_scan;
    std::string_view plain;
    std::string_view shifted;
};
constexpr PrintableRun kPrintable[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

bool is_letter(char c) { return c >= 'a' && c <= 'z'; }

// The scan code follows from the position in the run, so the plain and shifted strings must be
// equally long and in keyboard order. For 'a', at 0x1E, the rows are 0x1E61 for 'a', 0x1E41 for
// 'A', 0x1E00 for Alt-A (0x441) and 0x1E01 for Ctrl-A (0x241).
void add_printable(Rows& rows) {
    for (const auto& run : kPrintable) {
        for (std::size_t i = 0; i < run.plain.size(); ++i) {
            const auto scan = static_cast<std::uint8_t>(run.first_scan + i);
            const auto plain = static_cast<std::uint8_t>(run.plain[i]);
            const auto shifted = static_cast<std::uint8_t>(run.shifted[i]);
            add(rows, plain, scan, plain);
            add(rows, shifted, scan, shifted);
            if (is_letter(run.plain[i])) {
                add(rows, 0, scan, key::alt(static_cast<char>(shifted)));
                add(rows, static_cast<std::uint8_t>(plain - 'a' + 1), scan, key::ctrl(static_cast<char>(shifted)));
            }
        }
    }
    // The space bar, unshifted and shifted: both give the same key word.
    add(rows, ' ', 0x39, ' ');
    add(rows, ' ', 0x39, ' ');
}

// Control characters of keys that are not letters, which the letter branch of add_printable does
// not produce.
void add_control_characters(Rows& rows) {
    add(rows, 0x00, 0x03, key::ctrl('2'));
    add(rows, 0x1E, 0x07, key::ctrl('6'));
    add(rows, 0x1F, 0x0C, key::ctrl('-'));
    add(rows, 0x1B, 0x1A, key::ctrl('['));
    add(rows, 0x1D, 0x1B, key::ctrl(']'));
    add(rows, 0x1C, 0x2B, key::ctrl('\\'));
}

// These rows keep translate from reaching its fallbacks. Without the row for 0x0100, Alt-Esc would
// go on to ctrl_row_for with character 0 and come out as Ctrl-2, the Ctrl row that has this
// character.
void add_dropped(Rows& rows) {
    for (std::uint8_t scan : {0x01, 0x0E, 0x1A, 0x1B, 0x1C, 0x27, 0x28, 0x29, 0x2B, 0x33, 0x34, 0x35, 0x37, 0x4A, 0x4C,
                              0x4E, 0x9B, 0x9D})
        add(rows, 0, scan, 0);
    for (int scan = 0x8D; scan <= 0x99; ++scan) add(rows, 0, static_cast<std::uint8_t>(scan), 0);
    for (int scan = 0x9F; scan <= 0xA6; ++scan) add(rows, 0, static_cast<std::uint8_t>(scan), 0);
    // With 0xE0 as the character these words would otherwise be taken for the printable character
    // 0xE0.
    for (std::uint8_t scan : {0x8D, 0x91, 0x92, 0x93}) add(rows, 0xE0, scan, 0);
}

void add_editing(Rows& rows) {
    add(rows, 0x1B, 0x01, key::kEsc);
    add(rows, 0x08, 0x0E, key::kBackspace);
    add(rows, 0x7F, 0x0E, key::kCtrlBackspace);
    add(rows, 0x09, 0x0F, key::kTab);
    add(rows, 0x00, 0x0F, key::kShiftTab);
    add(rows, 0x0D, 0x1C, key::kEnter);
    add(rows, 0x0A, 0x1C, key::kCtrlEnter);
    // Words with scan code 0xE0 get here only with the enhanced setting; standard_word rewrites
    // them to the main-block form before translation.
    add(rows, 0x0D, 0xE0, key::kEnter);
    add(rows, 0x0A, 0xE0, key::kCtrlEnter);
    add(rows, '/', 0xE0, '/');
    // The scan code tells the keypad from the main block: '*' at 0x37 is kPadStar, while '*' at
    // 0x09 stays a plain character.
    add(rows, '*', 0x37, key::kPadStar);
    add(rows, '-', 0x4A, key::kPadMinus);
    add(rows, '+', 0x4E, key::kPadPlus);
    add(rows, '5', 0x4C, '5');
}

// F1 to F10 lie in four runs of ten scan codes, beginning at 0x3B, 0x54, 0x5E and 0x68. F11 and
// F12 come after them in pairs from 0x85 to 0x8C, so the order of the array matters: index 2, scan
// code 0x87, is Shift-F11.
void add_function_keys(Rows& rows) {
    for (int n = 1; n <= 10; ++n) {
        add(rows, 0, static_cast<std::uint8_t>(0x3A + n), key::f(n));
        add(rows, 0, static_cast<std::uint8_t>(0x53 + n), key::shift_f(n));
        add(rows, 0, static_cast<std::uint8_t>(0x5D + n), key::ctrl_f(n));
        add(rows, 0, static_cast<std::uint8_t>(0x67 + n), key::alt_f(n));
    }
    const KeyCode eleven_twelve[] = {key::f(11),       key::f(12),      key::shift_f(11), key::shift_f(12),
                                     key::ctrl_f(11),  key::ctrl_f(12), key::alt_f(11),   key::alt_f(12)};
    for (int i = 0; i < 8; ++i) add(rows, 0, static_cast<std::uint8_t>(0x85 + i), eleven_twelve[i]);
}

void add_movement(Rows& rows) {
    struct Move {
        std::uint8_t scan;
        KeyCode code;
        char digit;
    };
    constexpr Move kMoves[] = {{0x47, key::kHome, '7'}, {0x48, key::kUp, '8'},    {0x49, key::kPgUp, '9'},
                               {0x4B, key::kLeft, '4'}, {0x4D, key::kRight, '6'}, {0x4F, key::kEnd, '1'},
                               {0x50, key::kDown, '2'}, {0x51, key::kPgDn, '3'},  {0x52, key::kIns, '0'},
                               {0x53, key::kDel, '.'}};
    // Three words share each scan code: 0x4800 and 0x48E0 both give kUp, while 0x4838, with the
    // digit as its character, gives '8'.
    for (const auto& m : kMoves) {
        add(rows, 0x00, m.scan, m.code);
        add(rows, 0xE0, m.scan, m.code);
        add(rows, static_cast<std::uint8_t>(m.digit), m.scan, static_cast<std::uint8_t>(m.digit));
    }
    add(rows, 0, 0x72, key::kCtrlPrtSc);
    const std::pair<std::uint8_t, KeyCode> ctrl_moves[] = {{0x73, key::kCtrlLeft}, {0x74, key::kCtrlRight},
                                                          {0x75, key::kCtrlEnd},  {0x76, key::kCtrlPgDn},
                                                          {0x77, key::kCtrlHome}, {0x84, key::kCtrlPgUp}};
    for (const auto& [scan, code] : ctrl_moves) {
        add(rows, 0x00, scan, code);
        add(rows, 0xE0, scan, code);
    }
}

void add_alt_top_row(Rows& rows) {
    const std::string_view digits = "1234567890";
    // The zero comes last, as on the keyboard, so Alt-0 has scan code 0x81. The engine's own keys
    // use that scan code too, but with characters 0x14 to 0x1F, so the words stay distinct.
    for (std::size_t i = 0; i < digits.size(); ++i) add(rows, 0, static_cast<std::uint8_t>(0x78 + i), key::alt(digits[i]));
    add(rows, 0, 0x82, key::alt('-'));
    add(rows, 0, 0x83, key::alt('='));
}

// Keys that the engine itself puts into the buffer, marked by scan code 0x81
// and a control character.
void add_engine_keys(Rows& rows) {
    const KeyCode codes[] = {key::ctrl('C'),   key::ctrl('P'),   key::ctrl('S'),  key::kCtrlPrtSc,
                             key::f(11),       key::f(12),       key::shift_f(11), key::shift_f(12),
                             key::ctrl_f(11),  key::ctrl_f(12),  key::alt_f(11),   key::alt_f(12)};
    for (int i = 0; i < 12; ++i) add(rows, static_cast<std::uint8_t>(0x14 + i), 0x81, codes[i]);
}

TranslationTable build() {
    Rows rows;
    add_printable(rows);
    add_control_characters(rows);
    add_dropped(rows);
    add_editing(rows);
    add_function_keys(rows);
    add_movement(rows);
    add_alt_top_row(rows);
    add_engine_keys(rows);
    // Equal words keep the order in which they were added, and lower_bound finds the first of
    // them; the two space rows are identical, so either would do.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TranslationRow& a, const TranslationRow& b) { return a.word() < b.word(); });
    TranslationTable table{};
    // The row count and the table size belong together: surplus rows would cut off the highest
    // words, and a shortage would leave empty rows at the end, out of the order the binary search
    // needs.
    std::copy_n(rows.begin(), std::min(rows.size(), table.size()), table.begin());
    return table;
}

}  // namespace

const TranslationTable& translation_table() {
    // Built on the first call and shared, unchanged, by later ones.
    static const TranslationTable table = build();
    return table;
}

std::optional<KeyCode> lookup_word(std::uint16_t word) {
    const auto& table = translation_table();
    const auto it = std::lower_bound(table.begin(), table.end(), word,
                                     [](const TranslationRow& row, std::uint16_t w) { return row.word() < w; });
    // lower_bound stops at the first row not below the word, so the word still has to be compared.
    if (it == table.end() || it->word() != word) return std::nullopt;
    return it->code();
}

// The first match in word order wins. Character 0x14 belongs to both Ctrl-T at scan code 0x14 and
// the engine's Ctrl-C at 0x81, and gives Ctrl-T. The group test passes over Esc, so 0x1B gives
// Ctrl-[.
std::optional<KeyCode> ctrl_row_for(std::uint8_t character) {
    for (const auto& row : translation_table())
        if (row.group == group::kCtrl && row.character == character) return row.code();
    return std::nullopt;
}

}  // namespace velmora::screen
