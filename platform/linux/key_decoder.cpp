// The byte parser: legacy CSI and SS3 forms with modifier parameters, xterm's
// modifyOtherKeys (CSI 27;m;k~), the kitty protocol (CSI k;m u), the Linux
// console's forms, Alt as an Esc prefix, UTF-8 text, and the terminal's
// answers to the start-up queries.
#include <array>

#include "platform/linux/key_decoder.h"

namespace velmora::platform {

namespace {

using Kind = Decoded::Kind;
constexpr std::uint8_t kEsc = 0x1B;
// Longest control sequence accepted, ESC and final byte included; it also caps how much a
// malformed one discards.
constexpr std::size_t kMaxSequence = 64;
// The highest Unicode code point. Larger parameters are held at one above it, so they stay
// recognisable as out of range.
constexpr unsigned kParameterLimit = 0x10FFFF;

Decoded make(Kind kind, std::size_t consumed) { return Decoded{kind, consumed, {}}; }

Decoded with(Decoded d, std::size_t consumed) {
    d.consumed = consumed;
    return d;
}

// Terminal modifier parameter (1 + bits) to mod:: bits; Super, Hyper and the
// lock bits are dropped, Meta counts as Alt.
unsigned modifiers_of(unsigned parameter) {
    // A parameter of 0 would wrap round in the subtraction below.
    if (parameter < 1) return 0;
    const unsigned bits = parameter - 1;
    // Parameter 6 gives bits 5, which is Shift and Ctrl; parameter 33 gives bits 32, which becomes
    // Alt.
    unsigned m = bits & (mod::kShift | mod::kAlt | mod::kCtrl);
    if (bits & 32) m |= mod::kAlt;
    return m;
}

// Leaves the kind to key_word, so the result may be Refused or Ignored instead of Key, then sets
// the length, which key_word cannot know.
Decoded term(TermKey k, unsigned modifiers, std::size_t consumed, char32_t c = 0) {
    return with(key_word(k, c, modifiers), consumed);
}

// A code point as it arrives in CSI u or CSI 27 ~ forms.
Decoded code_point_key(unsigned code, unsigned modifiers, std::size_t consumed) {
    // These must become named keys here: the range checks further down would ignore 27, 13, 9, 8
    // and 127 as control characters.
    switch (code) {
        case 27: return term(TermKey::Esc, modifiers, consumed);
        case 13: return term(TermKey::Enter, modifiers, consumed);
        case 9: return term(TermKey::Tab, modifiers, consumed);
        case 127: case 8: return term(TermKey::Backspace, modifiers, consumed);
        case 32: return term(TermKey::Space, modifiers, consumed);
        default: break;
    }
    // In these forms Ctrl-C arrives as a letter with a modifier and not as byte 0x03, so it has to
    // be recognised separately. Shift makes no difference, but with Alt held it stays an ordinary
    // character key.
    if ((code == 'c' || code == 'C') && (modifiers & mod::kCtrl) && !(modifiers & mod::kAlt))
        return make(Kind::Break, consumed);
    // Keypad digits: 57399 is '0' and 57408 is '9'. They and the keypad codes below lie inside the
    // private-use range, so they must be picked out before that range is ignored.
    if (code >= 57399 && code <= 57408) return term(TermKey::Character, modifiers, consumed, U'0' + (code - 57399));
    switch (code) {
        case 57409: return term(TermKey::Character, modifiers, consumed, U'.');
        case 57410: return term(TermKey::PadSlash, modifiers, consumed);
        case 57411: return term(TermKey::PadStar, modifiers, consumed);
        case 57412: return term(TermKey::PadMinus, modifiers, consumed);
        case 57413: return term(TermKey::PadPlus, modifiers, consumed);
        case 57414: return term(TermKey::PadEnter, modifiers, consumed);
        case 57415: return term(TermKey::Character, modifiers, consumed, U'=');
        case 57416: return term(TermKey::Character, modifiers, consumed, U',');
        case 57417: return term(TermKey::Left, modifiers, consumed);
        case 57418: return term(TermKey::Right, modifiers, consumed);
        case 57419: return term(TermKey::Up, modifiers, consumed);
        case 57420: return term(TermKey::Down, modifiers, consumed);
        case 57421: return term(TermKey::PageUp, modifiers, consumed);
        case 57422: return term(TermKey::PageDown, modifiers, consumed);
        case 57423: return term(TermKey::Home, modifiers, consumed);
        case 57424: return term(TermKey::End, modifiers, consumed);
        case 57425: return term(TermKey::Insert, modifiers, consumed);
        case 57426: return term(TermKey::Delete, modifiers, consumed);
        case 57427: return term(TermKey::Centre, modifiers, consumed);
        default: break;
    }
    if ((code >= 0xE000 && code <= 0xF8FF) || code >= 0xF0000) return make(Kind::Ignored, consumed);  // functional keys, private use
    // A missing code reads as 0 and is dropped here too.
    if (code < 0x20 || (code >= 0x7F && code < 0xA0) || code > kParameterLimit) return make(Kind::Ignored, consumed);
    return term(TermKey::Character, modifiers, consumed, static_cast<char32_t>(code));
}

// A control sequence split into its parts: parameters (with sub-parameters),
// a private marker, and the final byte.
struct Csi {
    static constexpr int kMax = 4;
    std::array<std::array<unsigned, 3>, kMax> p{};  // up to 3 sub-parameters each
    // Tells an omitted parameter from an explicit 0, since both leave 0 in p.
    std::array<bool, kMax> given{};
    int count = 0;
    char marker = 0;  // '?', '>', '<', '=' or 0
    char intermediate = 0;
    char final = 0;
    // Returns the fallback for an omitted parameter, and for a sub-parameter that is 0 or absent.
    // For 1;5:3, get(1, 1) is 5 and get(1, 1, 1) is 3. An explicit 0 as the main value is returned
    // as it is.
    unsigned get(int i, unsigned fallback, int sub = 0) const {
        return (i < count && given[i] && (sub == 0 || p[i][sub] != 0)) ? p[i][sub] : fallback;
    }
};

// Parses ESC [ ... at bytes[0]; returns the length, 0 when incomplete, or
// SIZE_MAX when malformed.
std::size_t parse_csi(std::span<const std::uint8_t> b, Csi& csi) {
    std::size_t i = 2;
    if (i < b.size() && (b[i] == '?' || b[i] == '>' || b[i] == '<' || b[i] == '=')) csi.marker = static_cast<char>(b[i++]);
    int sub = 0;
    bool any = false;
    for (; i < b.size(); ++i) {
        const std::uint8_t c = b[i];
        if (i >= kMaxSequence) return SIZE_MAX;
        if (c >= '0' && c <= '9') {
            // Parameters beyond the fourth and sub-parameters beyond the third are read past but
            // not stored, so a long sequence is still consumed whole.
            if (csi.count < Csi::kMax && sub < 3) {
                unsigned& v = csi.p[csi.count][sub];
                v = v * 10 + (c - '0');
                // Clamped after each digit, so that a long run of digits cannot overflow the
                // multiplication.
                if (v > kParameterLimit) v = kParameterLimit + 1;
                csi.given[csi.count] = true;
            }
            any = true;
        } else if (c == ':') {
            ++sub;
        } else if (c == ';') {
            if (csi.count < Csi::kMax) ++csi.count;
            sub = 0;
            any = true;
        } else if (c >= 0x20 && c <= 0x2F) {
            csi.intermediate = static_cast<char>(c);
        } else if (c >= 0x40 && c <= 0x7E) {
            // The last parameter has no ';' after it, so it is counted here: 1;5A gets one count
            // from the ';' and one from the 'A'. A bare CSI A keeps count 0.
            if (any && csi.count < Csi::kMax) ++csi.count;
            csi.final = static_cast<char>(c);
            return i + 1;
        } else {
            return SIZE_MAX;
        }
    }
    return 0;
}

// Relies on F1 to F12 standing next to each other in TermKey; n must be 1 to 12.
TermKey function_key(int n) { return static_cast<TermKey>(static_cast<int>(TermKey::F1) + n - 1); }

// CSI n ~ forms.
Decoded tilde_key(unsigned n, unsigned modifiers, bool modified, std::size_t len, const DecoderSettings& s) {
    switch (n) {
        case 1: case 7: return term(TermKey::Home, modifiers, len);
        case 2: return term(TermKey::Insert, modifiers, len);
        case 3: return term(TermKey::Delete, modifiers, len);
        case 4: case 8: return term(TermKey::End, modifiers, len);
        case 5: return term(TermKey::PageUp, modifiers, len);
        case 6: return term(TermKey::PageDown, modifiers, len);
        // The numbering skips 16, so F1-F5 are n - 10 and F6-F10 are n - 11: 15 is F5 and 17 is
        // F6.
        case 11: case 12: case 13: case 14: case 15: return term(function_key(static_cast<int>(n) - 10), modifiers, len);
        case 17: case 18: case 19: case 20: case 21: return term(function_key(static_cast<int>(n) - 11), modifiers, len);
        default: break;
    }
    // F11 and F12; on the Linux console 23-34 are also the shifted F1-F10.
    static constexpr int kShifted[] = {1, 2, 3, 4, 0, 5, 6, 0, 7, 8, 9, 10};  // 23..34
    if (n >= 23 && n <= 34) {
        // 23 and 24 are ambiguous: they count as shifted F1 and F2 only while the console reports
        // Shift as held, otherwise as F11 and F12. From 25 on the number alone is enough, so 25 is
        // Shift-F3. An explicit modifier parameter rules out the console's numbering.
        if (s.linux_console && ((modifiers & mod::kShift) || n >= 25) && !modified) {
            const int f = kShifted[n - 23];
            if (f != 0) return term(function_key(f), modifiers | mod::kShift, len);
        }
        if (n == 23) return term(TermKey::F11, modifiers, len);
        if (n == 24) return term(TermKey::F12, modifiers, len);
    }
    return make(Kind::Ignored, len);
}

Decoded decode_csi(std::span<const std::uint8_t> b, bool final, const DecoderSettings& s, unsigned held,
                   unsigned extra) {
    // Must come before parse_csi, which would take the second '[' as a final byte and leave the
    // letter behind to be decoded as typed text.
    if (b.size() >= 3 && b[2] == '[') {  // the Linux console's F1-F5: ESC [ [ A..E
        if (b.size() < 4) return final ? make(Kind::Ignored, 3) : make(Kind::NeedMore, 0);
        if (b[3] >= 'A' && b[3] <= 'E') return term(function_key(b[3] - 'A' + 1), held | extra, 4);
        return make(Kind::Ignored, 4);
    }
    Csi csi;
    const std::size_t len = parse_csi(b, csi);
    // Once no more bytes are due, the unfinished sequence is dropped whole, so its digits do not
    // turn up as typed characters.
    if (len == 0) return final ? make(Kind::Ignored, b.size()) : make(Kind::NeedMore, 0);
    if (len == SIZE_MAX) return make(Kind::Ignored, std::min(b.size(), kMaxSequence));

    // Answers to the start-up queries are told apart by marker and final byte, and are checked
    // before the key forms because CSI u is also a key. Any other marked or intermediate form is
    // dropped, or its final letter could pass for a cursor key.
    if (csi.marker == '?' && csi.final == 'u') return make(Kind::KittyReply, len);
    if (csi.marker == '?' && csi.final == 'c') return make(Kind::DeviceReply, len);
    if (csi.marker == '>' && csi.final == 'm') return make(Kind::ModifyKeysReply, len);
    if (csi.marker != 0 || csi.intermediate != 0) return make(Kind::Ignored, len);

    const bool modified = csi.count >= 2 && csi.given[1];
    // Modifiers sent by the terminal replace the held ones, even when the parameter is 1 for none.
    // The Alt of an ESC prefix, passed in extra, is added in both cases.
    const unsigned m = (modified ? modifiers_of(csi.get(1, 1)) : held) | extra;
    // The second part of the modifier parameter is the event type; 1;5:3 is a release. Presses and
    // repeats go on to be decoded.
    if (csi.count >= 2 && csi.get(1, 1, 1) == 3) return make(Kind::Ignored, len);  // a key release
    switch (csi.final) {
        case 'A': return term(TermKey::Up, m, len);
        case 'B': return term(TermKey::Down, m, len);
        case 'C': return term(TermKey::Right, m, len);
        case 'D': return term(TermKey::Left, m, len);
        case 'E': return term(TermKey::Centre, m, len);
        case 'F': return term(TermKey::End, m, len);
        case 'H': return term(TermKey::Home, m, len);
        // The back-tab sequence means Shift-Tab, though it need not carry a modifier.
        case 'Z': return term(TermKey::Tab, m | mod::kShift, len);
        case 'P': return term(TermKey::F1, m, len);
        case 'Q': return term(TermKey::F2, m, len);
        case 'S': return term(TermKey::F4, m, len);
        case 'R':  // F3 (kitty, and xterm with modifiers); a cursor report has a row above 1
            // An omitted first parameter counts as 1, so a bare CSI R is F3, while a report such
            // as 5;10R is ignored.
            if (csi.get(0, 1) != 1) return make(Kind::Ignored, len);
            return term(TermKey::F3, m, len);
        case '~':
            // The modifyOtherKeys form has its modifiers second and its code point third: 27;5;97~
            // is Ctrl-a. With fewer than three parameters it goes to tilde_key, which ignores 27
            // unless the Linux console forms apply.
            if (csi.get(0, 0) == 27 && csi.count >= 3) return code_point_key(csi.get(2, 0), modifiers_of(csi.get(1, 1)) | extra, len);
            return tilde_key(csi.get(0, 0), m, modified, len, s);
        // Here the code point comes first: 97;5u is Ctrl-a. Held modifiers are not merged into
        // this form.
        case 'u': return code_point_key(csi.get(0, 0), (modified ? modifiers_of(csi.get(1, 1)) : 0) | extra, len);
        default: return make(Kind::Ignored, len);
    }
}

Decoded decode_ss3(std::span<const std::uint8_t> b, bool final, unsigned held, unsigned extra) {
    std::size_t i = 2;
    // An optional modifier may stand between the O and the letter: ESC O 5 A is Ctrl-Up. At most
    // four digits are read, which keeps the value small, and 0 means that none was given.
    unsigned parameter = 0;
    while (i < b.size() && b[i] >= '0' && b[i] <= '9' && i < 6) parameter = parameter * 10 + (b[i++] - '0');
    if (i >= b.size()) return final ? make(Kind::Ignored, b.size()) : make(Kind::NeedMore, 0);
    const unsigned m = (parameter != 0 ? modifiers_of(parameter) : held) | extra;
    const std::size_t len = i + 1;
    const char c = static_cast<char>(b[i]);
    switch (c) {
        case 'A': return term(TermKey::Up, m, len);
        case 'B': return term(TermKey::Down, m, len);
        case 'C': return term(TermKey::Right, m, len);
        case 'D': return term(TermKey::Left, m, len);
        case 'E': return term(TermKey::Centre, m, len);
        case 'F': return term(TermKey::End, m, len);
        case 'H': return term(TermKey::Home, m, len);
        case 'P': return term(TermKey::F1, m, len);
        case 'Q': return term(TermKey::F2, m, len);
        case 'R': return term(TermKey::F3, m, len);
        case 'S': return term(TermKey::F4, m, len);
        case 'M': return term(TermKey::PadEnter, m, len);
        case 'j': return term(TermKey::PadStar, m, len);
        case 'k': return term(TermKey::PadPlus, m, len);
        case 'm': return term(TermKey::PadMinus, m, len);
        case 'o': return term(TermKey::PadSlash, m, len);
        case 'l': return term(TermKey::Character, m, len, U',');
        case 'n': return term(TermKey::Character, m, len, U'.');
        case 'X': return term(TermKey::Character, m, len, U'=');
        default:
            // The keypad's application mode sends 'p' to 'y' for 0 to 9, so 's' is 3.
            if (c >= 'p' && c <= 'y') return term(TermKey::Character, m, len, U'0' + (c - 'p'));
            return make(Kind::Ignored, len);
    }
}

// ESC P ... ESC \ (a device control string, such as a version report).
Decoded skip_string(std::span<const std::uint8_t> b, bool final) {
    for (std::size_t i = 2; i < b.size(); ++i) {
        if (b[i] == 0x07) return make(Kind::Ignored, i + 1);
        if (b[i] == kEsc && i + 1 < b.size() && b[i + 1] == '\\') return make(Kind::Ignored, i + 2);
    }
    return final ? make(Kind::Ignored, b.size()) : make(Kind::NeedMore, 0);
}

Decoded decode_utf8(std::span<const std::uint8_t> b, bool final) {
    const std::uint8_t lead = b[0];
    std::size_t n = 0;
    char32_t c = 0;
    // The lead byte gives the length and the top bits of the code point. C3 A9 leaves 3 from the
    // lead, and 3 shifted by 6 with 0x29 added is 0xE9.
    if ((lead & 0xE0) == 0xC0) n = 2, c = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0) n = 3, c = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0) n = 4, c = lead & 0x07;
    else return make(Kind::Refused, 1);
    for (std::size_t i = 1; i < n; ++i) {
        if (i >= b.size()) return final ? make(Kind::Refused, b.size()) : make(Kind::NeedMore, 0);
        // Consumes only the bytes before the one that does not fit, so that byte is decoded
        // afresh: C3 41 gives one refusal and then 'A'.
        if ((b[i] & 0xC0) != 0x80) return make(Kind::Refused, i);
        c = (c << 6) | (b[i] & 0x3F);
    }
    return term(TermKey::Character, 0, n, c);
}

// One byte below 0x80 that is not ESC.
Decoded decode_byte(std::uint8_t c, const DecoderSettings& s, unsigned held) {
    switch (c) {
        // Must be caught before the general control-letter rule below, which would make it an
        // ordinary Ctrl-c key.
        case 0x03: return make(Kind::Break, 1);
        case 0x0D: return term(TermKey::Enter, held, 1);
        case 0x0A: return term(TermKey::Enter, held | mod::kCtrl, 1);  // Ctrl-Enter, as DOS delivers it
        case 0x09: return term(TermKey::Tab, held, 1);
        case 0x00: return term(TermKey::Space, held | mod::kCtrl, 1);
        // These four lie beyond Ctrl-Z, where the letter arithmetic below no longer yields
        // letters: 0x1C would come out as '|'.
        case 0x1C: return term(TermKey::Character, mod::kCtrl, 1, U'\\');
        case 0x1D: return term(TermKey::Character, mod::kCtrl, 1, U']');
        case 0x1E: return term(TermKey::Character, mod::kCtrl, 1, U'6');
        case 0x1F: return term(TermKey::Character, mod::kCtrl, 1, U'-');
        case 0x20: return term(TermKey::Space, held, 1);
        default: break;
    }
    if (c == 0x7F || c == 0x08) {
        // The byte equal to the terminal's erase setting is plain Backspace and the other one gets
        // Ctrl. With erase at 0x08, 0x7F is Ctrl-Backspace. If erase is neither of the two, 0x7F
        // is the plain one.
        const bool backspace = (c == s.erase) || (s.erase != 0x7F && s.erase != 0x08 && c == 0x7F);
        return term(TermKey::Backspace, backspace ? held : (held | mod::kCtrl), 1);
    }
    // 0x01 to 0x1A are Ctrl with a letter: 0x01 is 'a'. The byte cannot show Shift, so that is
    // taken from the held state.
    if (c < 0x20) return term(TermKey::Character, mod::kCtrl | (held & mod::kShift), 1, U'a' + (c - 1));
    // No held modifiers are added, because the byte already reflects Shift: 'A' arrives as 0x41.
    return term(TermKey::Character, 0, 1, c);
}

// Declared ahead because decode_after_esc calls it before its definition.
Decoded decode_sequence(std::span<const std::uint8_t> b, bool final, const DecoderSettings& s, unsigned held,
                        unsigned extra);

Decoded decode_after_esc(std::span<const std::uint8_t> b, bool final, const DecoderSettings& s, unsigned held) {
    // b[0] is ESC and b[1] exists and starts no sequence: Alt with the key.
    const std::uint8_t c = b[1];
    if (c == kEsc) {
        if (b.size() >= 3 && (b[2] == '[' || b[2] == 'O')) {  // Alt with a key sequence
            // Decodes from the second ESC on with Alt as the extra modifier, then counts the first
            // ESC too: ESC ESC [ A takes 3 bytes inside and 4 in all, and is Alt-Up. NeedMore is
            // passed on unchanged, because its consumed must stay 0.
            Decoded inner = decode_sequence(b.subspan(1), final, s, held, mod::kAlt);
            if (inner.kind == Kind::NeedMore) return inner;
            return with(inner, inner.consumed + 1);
        }
        // Two ESCs may still grow into an Alt sequence, so they count as Alt-Esc only when another
        // byte rules that out or the timeout has passed.
        if (b.size() < 3 && !final) return make(Kind::NeedMore, 0);
        return term(TermKey::Esc, held | mod::kAlt, 2);
    }
    if (c >= 0x80) {
        Decoded inner = decode_utf8(b.subspan(1), final);
        if (inner.kind == Kind::NeedMore) return inner;
        return with(inner, inner.consumed + 1);
    }
    switch (c) {
        case 0x0D: return term(TermKey::Enter, held | mod::kAlt, 2);
        case 0x0A: return term(TermKey::Enter, held | mod::kAlt | mod::kCtrl, 2);
        case 0x09: return term(TermKey::Tab, held | mod::kAlt, 2);
        case 0x7F: case 0x08: return term(TermKey::Backspace, held | mod::kAlt, 2);
        case 0x20: return term(TermKey::Space, held | mod::kAlt, 2);
        // Ctrl-C stays a break even behind an ESC.
        case 0x03: return make(Kind::Break, 2);
        default: break;
    }
    if (c < 0x20) return term(TermKey::Character, mod::kAlt | mod::kCtrl, 2, U'a' + (c - 1));
    return term(TermKey::Character, mod::kAlt, 2, c);
}

Decoded decode_sequence(std::span<const std::uint8_t> b, bool final, const DecoderSettings& s, unsigned held,
                        unsigned extra) {
    // b[0] is ESC and b[1] is '[' or 'O'.
    if (b[1] == '[') {
        // With nothing following before the timeout, ESC [ was typed as Alt-[ and is no sequence.
        // Until then decode_csi asks for more bytes.
        if (b.size() == 2 && final) return term(TermKey::Character, mod::kAlt, 2, U'[');
        return decode_csi(b, final, s, held, extra);
    }
    // Likewise Alt-Shift-O, given as a lower-case letter with the Shift bit.
    if (b.size() == 2 && final) return term(TermKey::Character, mod::kAlt | mod::kShift, 2, U'o');
    return decode_ss3(b, final, held, extra);
}

}  // namespace

// Entry point; it takes one item from the front of the buffer and keeps no state between calls. On
// NeedMore the caller keeps the bytes and calls again with more of them, or with final set once
// the wait is over. On any other kind it drops consumed bytes and may call again for the rest.
Decoded decode_key(std::span<const std::uint8_t> b, bool final, const DecoderSettings& s, unsigned held) {
    // Answers NeedMore even when final is set, so a caller that drains the buffer has to stop when
    // it is empty.
    if (b.empty()) return make(Kind::NeedMore, 0);
    const std::uint8_t c = b[0];
    if (c != kEsc) {
        if (c >= 0x80) return decode_utf8(b, final);
        return decode_byte(c, s, held);
    }
    // A lone ESC may be the Esc key or the start of a sequence; only the timeout decides.
    if (b.size() == 1) return final ? term(TermKey::Esc, held, 1) : make(Kind::NeedMore, 0);
    if (b[1] == '[' || b[1] == 'O') return decode_sequence(b, final, s, held, 0);
    // ESC P opens a device control string, unless the timeout shows that it was typed as
    // Alt-Shift-P.
    if (b[1] == 'P') {
        if (b.size() == 2 && final) return term(TermKey::Character, mod::kAlt | mod::kShift, 2, U'p');
        return skip_string(b, final);
    }
    return decode_after_esc(b, final, s, held);
}

}  // namespace velmora::platform
