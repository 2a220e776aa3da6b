// Terminal keys to PC key words, as the enhanced keyboard functions report
// them, and the alternative chords for keys that terminals cannot send.
#include <string_view>

#include "platform/linux/cp437.h"
#include "platform/linux/key_decoder.h"

namespace velmora::platform {

namespace {

// Scan code in the high byte, character in the low one: word(0x1C, 0x0D) gives 0x1C0D. A zero
// character means the key is known by its scan code alone.
constexpr std::uint16_t word(std::uint8_t scan, std::uint8_t character) {
    return static_cast<std::uint16_t>((scan << 8) | character);
}

// The side of the Shift key is not known here, so any Shift is reported as the left one.
std::uint16_t shift_bits(unsigned modifiers) {
    std::uint16_t s = 0;
    if (modifiers & mod::kShift) s |= shift::kLeftShift;
    if (modifiers & mod::kCtrl) s |= shift::kCtrl;
    if (modifiers & mod::kAlt) s |= shift::kAlt;
    return s;
}

// The modifiers given here become the reported shift state. Chords that stand for another key must
// therefore pass that key's modifiers, not the ones really held.
Decoded key(std::uint16_t w, unsigned modifiers) {
    return Decoded{Decoded::Kind::Key, 0, KeyEvent{w, shift_bits(modifiers)}};
}

Decoded ignored() { return Decoded{Decoded::Kind::Ignored, 0, {}}; }

// Scan codes of the US layout's printable keys, and their shifted characters.
struct Layout {
    // Both tables are indexed by ASCII code. Zero marks a character that no run covers, such as a
    // control code.
    std::uint8_t scan[128]{};
    char shifted[128]{};
    constexpr Layout() {
        struct Run {
            std::uint8_t first;
            std::string_view plain, shift;
        };
        const Run runs[] = {{0x02, "1234567890-=", "!@#$%^&*()_+"},
                            {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
                            {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
                            {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"}};
        // Scan codes rise by one along a run, so the position gives the code: 'e' is at index 2 of
        // the run from 0x10, hence 0x12, and 'E' shares it. The two strings of a run must be
        // equally long, because one index reads both.
        for (const auto& r : runs)
            for (std::size_t i = 0; i < r.plain.size(); ++i) {
                const auto p = static_cast<unsigned char>(r.plain[i]);
                const auto s = static_cast<unsigned char>(r.shift[i]);
                scan[p] = scan[s] = static_cast<std::uint8_t>(r.first + i);
                shifted[p] = r.shift[i];
                // A shifted character maps to itself, so Shift applied to an 'A' that already came
                // shifted leaves it 'A'.
                shifted[s] = r.shift[i];
            }
        scan[' '] = 0x39;
        shifted[' '] = ' ';
    }
};
constexpr Layout kLayout;

// Turns a typed character into a key word: outside printable ASCII through the code page,
// otherwise by the layout table. Alt is tested before Ctrl, so Alt wins when both are held.
Decoded character_key(char32_t c, unsigned modifiers) {
    // These characters have no place in the 128-entry tables, so they must leave before the
    // lookup. They carry scan code 0 and keep only Shift; one without a code page byte is refused.
    if (c >= 0x80 || c < 0x20) {
        auto byte = unicode_to_cp437(c);
        if (!byte) return Decoded{Decoded::Kind::Refused, 0, {}};
        return key(word(0, *byte), modifiers & mod::kShift);
    }
    auto ch = static_cast<unsigned char>(c);
    // Needed for input that names the base key and Shift separately: 'a' with Shift becomes 'A'
    // and yields 0x1E41.
    if ((modifiers & mod::kShift) && kLayout.shifted[ch] != 0) ch = static_cast<unsigned char>(kLayout.shifted[ch]);
    const std::uint8_t scan = kLayout.scan[ch];
    const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    if (modifiers & mod::kAlt) {
        // Relies on F1 to F9 being consecutive in TermKey. Alt-3 becomes F1 + 2, which is F3, word
        // 0x3D00; passing no modifiers makes it a plain F3, not Alt-F3.
        if (ch >= '1' && ch <= '9') return key_word(static_cast<TermKey>(static_cast<int>(TermKey::F1) + (ch - '1')), 0, 0);
        if (ch == '0') return key_word(TermKey::F10, 0, 0);
        if (ch == '`' || ch == '~') return key_word(TermKey::Esc, 0, mod::kShift);
        if (ch == '-' || ch == '_') return key(word(0x82, 0), modifiers);
        if (ch == '=' || ch == '+') return key(word(0x83, 0), modifiers);
        return key(word(scan, 0), modifiers);
    }
    if (modifiers & mod::kCtrl) {
        // Setting bit 0x20 folds the case, so 'c' and 'C' both give 3 and the word 0x2E03.
        if (letter) return key(word(scan, static_cast<std::uint8_t>((ch | 0x20) - 'a' + 1)), modifiers);
        switch (ch) {
            // The shifted twin is listed beside each digit or sign because Shift may already have
            // replaced the character above.
            case '2': case '@': return key(word(0x03, 0x00), modifiers);
            case '6': case '^': return key(word(0x07, 0x1E), modifiers);
            case '-': case '_': return key(word(0x0C, 0x1F), modifiers);
            case '[': case '{': return key(word(0x1A, 0x1B), modifiers);
            case ']': case '}': return key(word(0x1B, 0x1D), modifiers);
            case '\\': case '|': return key(word(0x2B, 0x1C), modifiers);
            default: return key(word(scan, ch), modifiers);
        }
    }
    return key(word(scan, ch), modifiers);
}

// Scan codes of one cursor or editing key. Shift has no column: it uses the plain code and shows
// only in the shift state.
struct Grey {
    std::uint8_t plain, ctrl, alt;
};

}  // namespace

// Entry point for a decoded key. Alt chords are replaced first, then keys with words of their own,
// then the function keys, and last the cursor and editing keys by table; what matches none of them
// is ignored.
Decoded key_word(TermKey k, char32_t character, unsigned modifiers) {
    const bool alt = modifiers & mod::kAlt;
    const bool ctrl = modifiers & mod::kCtrl;
    const bool shift = modifiers & mod::kShift;
    // Alternative chords: Alt with a key whose Alt form the PC keyboard drops.
    if (alt) {
        switch (k) {
            case TermKey::Esc: return key(word(0x01, 0x1B), mod::kCtrl);                 // Ctrl-Esc
            case TermKey::Enter: return key(word(0x1C, 0x0A), mod::kCtrl);               // Ctrl-Enter
            case TermKey::PadEnter: return key(word(0xE0, 0x0A), mod::kCtrl);
            case TermKey::Backspace: return key(word(0x0E, 0x08), mod::kShift);          // Shift-Backspace
            case TermKey::Space: return key(word(0x39, 0x20), mod::kShift);              // Shift-Space
            case TermKey::Tab: return key(word(0x0F, 0x00), mod::kShift);                // Shift-Tab
            case TermKey::Home: case TermKey::End: case TermKey::PageUp: case TermKey::PageDown:
            case TermKey::Left: case TermKey::Right:
                // Alt is left out of the new call, so it cannot come back to this branch. Alt-Home
                // ends as Ctrl-Home, 0x77E0. Up, Down, Insert and Delete are not listed and go on
                // to their own Alt codes.
                return key_word(k, 0, mod::kCtrl);
            default: break;
        }
    }
    switch (k) {
        case TermKey::Character: return character_key(character, modifiers);
        case TermKey::Esc: return key(alt ? word(0x01, 0) : word(0x01, 0x1B), modifiers);
        case TermKey::Enter: return key(ctrl ? word(0x1C, 0x0A) : word(0x1C, 0x0D), modifiers);
        case TermKey::PadEnter: return key(ctrl ? word(0xE0, 0x0A) : word(0xE0, 0x0D), modifiers);
        // Ctrl is tested before Shift, so Ctrl-Shift-Tab gives the Ctrl-Tab word, with both bits
        // still in the shift state.
        case TermKey::Tab: return key(ctrl ? word(0x94, 0) : shift ? word(0x0F, 0) : word(0x0F, 0x09), modifiers);
        case TermKey::Backspace: return key(ctrl ? word(0x0E, 0x7F) : word(0x0E, 0x08), modifiers);
        case TermKey::Space: return key(word(0x39, 0x20), modifiers);
        case TermKey::PadStar: return key(ctrl ? word(0x96, 0) : word(0x37, '*'), modifiers);
        case TermKey::PadMinus: return key(ctrl ? word(0x8E, 0) : word(0x4A, '-'), modifiers);
        case TermKey::PadPlus: return key(ctrl ? word(0x90, 0) : word(0x4E, '+'), modifiers);
        case TermKey::PadSlash: return key(ctrl ? word(0x95, 0) : word(0xE0, '/'), modifiers);
        case TermKey::Centre: return key(ctrl ? word(0x8F, 0) : word(0x4C, 0), modifiers);
        default: break;
    }
    if (k >= TermKey::F1 && k <= TermKey::F12) {
        const int n = static_cast<int>(k) - static_cast<int>(TermKey::F1);  // 0-based
        if (n < 10) {
            // One modifier picks the block of ten codes, in the order Alt, Ctrl, Shift. Ctrl-F3
            // has n = 2, so 0x5E + 2 gives 0x6000.
            const std::uint8_t base = alt ? 0x68 : ctrl ? 0x5E : shift ? 0x54 : 0x3B;
            return key(word(static_cast<std::uint8_t>(base + n), 0), modifiers);
        }
        // F11 and F12 lie outside the blocks of ten and have pairs of their own: Shift-F12 has n =
        // 11, so 0x87 + 1 gives 0x8800.
        const std::uint8_t base = alt ? 0x8B : ctrl ? 0x89 : shift ? 0x87 : 0x85;
        return key(word(static_cast<std::uint8_t>(base + n - 10), 0), modifiers);
    }
    Grey g{};
    switch (k) {
        case TermKey::Home: g = {0x47, 0x77, 0x97}; break;
        case TermKey::Up: g = {0x48, 0x8D, 0x98}; break;
        case TermKey::PageUp: g = {0x49, 0x84, 0x99}; break;
        case TermKey::Left: g = {0x4B, 0x73, 0x9B}; break;
        case TermKey::Right: g = {0x4D, 0x74, 0x9D}; break;
        case TermKey::End: g = {0x4F, 0x75, 0x9F}; break;
        case TermKey::Down: g = {0x50, 0x91, 0xA0}; break;
        case TermKey::PageDown: g = {0x51, 0x76, 0xA1}; break;
        case TermKey::Insert: g = {0x52, 0x92, 0xA2}; break;
        case TermKey::Delete: g = {0x53, 0x93, 0xA3}; break;
        default: return ignored();
    }
    if (alt) return key(word(g.alt, 0), modifiers);
    // The low byte 0xE0 sets these words apart from those with character 0: plain Delete is
    // 0x53E0, while Alt-Delete above is 0xA300.
    return key(word(ctrl ? g.ctrl : g.plain, 0xE0), modifiers);
}

}  // namespace velmora::platform
