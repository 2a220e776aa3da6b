/*
 * Turns records into key values by a plan worked out once per key. The constructor folds
 * upper-casing and collation into one 256-entry table and lists the components as parts with their
 * places in record and value; encode then walks that list for each record. Numbers are rewritten
 * so that comparing the values byte by byte, unsigned, gives numeric order. While copying, encode
 * gathers any difference from a blank, which becomes its result.
 */
#include "engine/files/compiled_key.h"

#include <cstring>

#include "engine/files/control_blocks.h"

namespace velmora::files {

// The key and the national texts are kept by reference, so both must outlive this object.
CompiledKey::CompiledKey(const KeyShape& key, std::uint16_t record_length, const frame::NationalTexts& national)
    : blank_text_(national.collate(' ')), length_(key.length), key_(key), record_length_(record_length), national_(national) {
    const bool upper = (key.flags & key_flag::kUpperCase) != 0;
    for (int c = 0; c < 256; ++c) {
        // Upper-casing comes before collation, so a small letter gets its capital's key byte.
        const std::uint8_t ch = upper ? national_upper(national, static_cast<std::uint8_t>(c)) : static_cast<std::uint8_t>(c);
        text_[c] = national.collate(ch);
    }
    ascii_upper_ = upper;
    ascii_plain_ = true;
    for (int c = 0; c < 128; ++c)
        ascii_plain_ = ascii_plain_ && text_[c] == (upper && c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    std::size_t at = 0;
    for (const auto& c : key.components) {
        const int fixed = fixed_width(c.encoding);
        const std::size_t width = fixed ? static_cast<std::size_t>(fixed) : c.length;
        // A component that would overrun the key ends the list; encode zeroes the bytes from there
        // on.
        if (at + width > key.length) break;
        if (c.offset + width > record_length) general_ = true;
        // Both eight-byte spans must fit, or the word copies would run past the record or the
        // value. A 5-byte number at place 4 of a 10-byte key needs 12 bytes and so goes byte by
        // byte.
        const bool as_word = c.encoding == KeyEncoding::Decimal && width >= 1 && width <= 8 &&
                             c.offset + 8u <= record_length && at + 8 <= key.length;
        // For width 5 the mask is 0xFFFFFFFFFF. Width 8 is a case of its own because shifting a
        // 64-bit value by 64 is undefined.
        const std::uint64_t mask = width >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * width)) - 1;
        parts_.push_back(Part{c.encoding, c.offset, static_cast<std::uint16_t>(at), static_cast<std::uint16_t>(width),
                              as_word, mask});
        at += width;
    }
    end_ = static_cast<std::uint16_t>(at);
}

// A number is blank exactly when its field's bytes are all zero, a string
// when every byte maps to the blank's key byte; both are gathered on the way.
bool CompiledKey::encode(const std::uint8_t* record, std::uint8_t* out) const {
    if (general_) {
        build_key_value(key_, record, record_length_, national_, out);
        return !key_value_is_blank(key_, out, national_);
    }
    // Locals, since the stores through out could alias the members.
    const std::uint8_t* const text = text_.data();
    const unsigned blank = blank_text_;
    const std::uint64_t blanks = 0x0101010101010101ull * blank;
    const bool ascii_plain = ascii_plain_;
    const std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    const std::uint64_t lower_case = ascii_upper_ ? highs : 0;
    // Both collect differences by OR, one from single bytes and one from words; the value is blank
    // if both end at zero.
    unsigned differs = 0;
    std::uint64_t words_differ = 0;
    for (const Part& p : parts_) {
        const std::uint8_t* in = record + p.offset;
        std::uint8_t* o = out + p.at;
        const std::size_t width = p.width;
        switch (p.encoding) {
            case KeyEncoding::String: {
                // Eight bytes at a time, the blank test one comparison for them.
                std::size_t i = 0;
                for (; i + 8 <= width; i += 8) {
                    if (ascii_plain) {
                        std::uint64_t w;
                        std::memcpy(&w, in + i, 8);
                        // A byte of 0x80 or more would carry into its neighbour in the sums below,
                        // so such a group takes the table path.
                        if ((w & highs) == 0) {
                            // The top bit of each byte from 'a' up and of each past 'z' (no
                            // carries: every byte is below 0x80); a small letter loses 0x20.
                            const std::uint64_t from_a = w + ones * (0x80 - 'a');
                            const std::uint64_t past_z = w + ones * (0x80 - 'z' - 1);
                            // For 'b', 0x62 + 0x1F = 0x81 has the top bit and 0x62 + 0x05 = 0x67
                            // has not, so 0x80 >> 2 = 0x20 is removed, giving 0x42. For '{', 0x7B
                            // + 0x05 = 0x80 and the byte stays.
                            w ^= ((from_a & ~past_z & lower_case) >> 2);
                            std::memcpy(o + i, &w, 8);
                            words_differ |= w ^ blanks;
                            continue;
                        }
                    }
                    std::uint8_t t[8];
                    for (int b = 0; b < 8; ++b) t[b] = text[in[i + b]];
                    std::memcpy(o + i, t, 8);
                    std::uint64_t w;
                    std::memcpy(&w, t, 8);
                    words_differ |= w ^ blanks;
                }
                for (; i < width; ++i) {
                    const std::uint8_t v = text[in[i]];
                    o[i] = v;
                    differs |= v ^ blank;
                }
                // Skips the zero test after the switch, since a string is measured against the
                // blank's key byte.
                continue;
            }
            case KeyEncoding::Byte: o[0] = in[0]; break;
            case KeyEncoding::Short:
            case KeyEncoding::Long:
                // High byte first with the sign bit flipped: a short -1 becomes 7F FF and 1
                // becomes 80 01, so they sort in order.
                for (std::size_t i = 0; i < width; ++i) o[i] = in[width - 1 - i];
                o[0] ^= 0x80;
                break;
            case KeyEncoding::Real: {
                const bool negative = (in[7] & 0x80) != 0;
                // Inverting a negative number makes larger magnitudes sort lower: -1.0 starts 40
                // 0F, 1.0 starts BF F0.
                for (int i = 0; i < 8; ++i) o[i] = negative ? static_cast<std::uint8_t>(~in[7 - i]) : in[7 - i];
                if (!negative) o[0] ^= 0x80;
                break;
            }
            case KeyEncoding::Decimal: {
                if (p.as_word) {
                    // The bytes in memory order, the first the lowest.
                    std::uint64_t w;
                    std::memcpy(&w, in, 8);
                    w &= p.mask;
                    words_differ |= w;
                    // The mask limits the inversion to the number's own bytes: 80 12 34 becomes 7F
                    // ED CB, while 00 12 34 becomes 80 12 34.
                    if (w & 0x80) w ^= p.mask;
                    else w |= 0x80;
                    // This may write zeros past the number's width, so parts must be handled in
                    // value order for the later ones to overwrite them.
                    std::memcpy(o, &w, 8);
                    continue;
                }
                if (width == 0) break;
                // A negative number's bytes inverted; a positive one's sign bit set.
                const std::uint8_t flip = (in[0] & 0x80) != 0 ? 0xFF : 0x00;
                for (std::size_t i = 0; i < width; ++i) {
                    differs |= in[i];
                    o[i] = static_cast<std::uint8_t>(in[i] ^ flip);
                }
                if (flip == 0) o[0] |= 0x80;
                continue;
            }
        }
        // Tests the record's bytes, not the output, where a zero short already reads 80 00.
        for (std::size_t i = 0; i < width; ++i) differs |= in[i];
    }
    // Clears the tail so that leftovers in out cannot make equal keys differ.
    if (end_ < length_) std::memset(out + end_, 0, length_ - end_);
    return (differs | words_differ) != 0;
}

}  // namespace velmora::files
