/*
 * Turns record fields into key bytes whose plain unsigned byte order is the order of the values.
 * build_key_value() lays the components end to end, each converted by its encoding, and
 * key_value_is_blank() walks the same layout to recognise the bytes that blank fields produce. The
 * two must agree on widths and on the form of zero, so a change to one encoding has to be made in
 * both.
 */
#include "engine/files/key_value.h"

#include <cstring>

#include "engine/files/control_blocks.h"
#include "engine/frame/declaration_kinds.h"

namespace velmora::files {

namespace {

// Stores the big-endian bytes of v with the top bit inverted.
void put_signed(std::uint8_t* out, std::uint64_t v, int bytes) {
    // Inverting the top bit puts negatives below positives: as shorts, -1 becomes 7F FF, 0 becomes
    // 80 00 and 1 becomes 80 01.
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * (bytes - 1 - i)));
    out[0] ^= 0x80;
}

std::uint64_t get_le(const std::uint8_t* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

int fixed_width(KeyEncoding e) {
    switch (e) {
        case KeyEncoding::Byte: return 1;
        case KeyEncoding::Short: return 2;
        case KeyEncoding::Long: return 4;
        case KeyEncoding::Real: return 8;
        default: return 0;
    }
}

// The symbol kind decides where it is one of those listed; the field type is consulted only for
// the rest, and whatever is not decimal there becomes a string.
KeyEncoding encoding_for(std::uint8_t field_type, std::uint8_t symbol_kind) {
    switch (symbol_kind) {
        case frame::kind::kByteVariable: return KeyEncoding::Byte;
        case frame::kind::kShortVariable: return KeyEncoding::Short;
        case frame::kind::kLongVariable: return KeyEncoding::Long;
        case frame::kind::kRealVariable: return KeyEncoding::Real;
        case frame::kind::kDecimalVariable: return KeyEncoding::Decimal;
        case frame::kind::kStringVariable:
        case frame::kind::kPicturedVariable:
        case frame::kind::kGroup: return KeyEncoding::String;
        default: break;
    }
    return field_type == field_type::kDecimal ? KeyEncoding::Decimal : KeyEncoding::String;
}

void build_key_value(const KeyShape& key, const std::uint8_t* record, std::uint16_t record_length,
                     const frame::NationalTexts& national, std::uint8_t* out) {
    const bool upper = (key.flags & key_flag::kUpperCase) != 0;
    std::size_t at = 0;
    for (const auto& c : key.components) {
        const int fixed = fixed_width(c.encoding);
        const std::size_t width = fixed ? static_cast<std::size_t>(fixed) : c.length;
        // A component that does not fit whole ends the value. With a key length of 6, a 4-byte
        // string followed by a long leaves bytes 4 and 5 to the zero fill at the end.
        if (at + width > key.length) break;
        // A component that reaches past the record reads blanks/zeros there.
        std::uint8_t field[300 + 8];
        const std::size_t take = std::min<std::size_t>(width, sizeof field);
        for (std::size_t i = 0; i < take; ++i) {
            const std::size_t src = c.offset + i;
            field[i] = src < record_length ? record[src] : (c.encoding == KeyEncoding::String ? ' ' : 0);
        }
        std::uint8_t* o = out + at;
        switch (c.encoding) {
            case KeyEncoding::String:
                for (std::size_t i = 0; i < take; ++i) {
                    std::uint8_t ch = field[i];
                    // Upper-casing works on the character itself, so it has to precede collate(),
                    // which replaces it.
                    if (upper) ch = national_upper(national, ch);
                    o[i] = national.collate(ch);
                }
                break;
            case KeyEncoding::Byte: o[0] = field[0]; break;
            case KeyEncoding::Short:
            case KeyEncoding::Long: put_signed(o, get_le(field, fixed), fixed); break;
            case KeyEncoding::Real: {
                const std::uint64_t bits = get_le(field, 8);
                // A negative real has all its bits inverted, since a larger magnitude must sort
                // lower; a positive one only has its sign bit set. So 1.0 (3F F0 ..) starts BF F0
                // and -1.0 (BF F0 ..) starts 40 0F.
                const bool negative = (bits >> 63) != 0;
                for (int i = 0; i < 8; ++i) o[i] = static_cast<std::uint8_t>(bits >> (8 * (7 - i)));
                if (negative)
                    for (int i = 0; i < 8; ++i) o[i] = static_cast<std::uint8_t>(~o[i]);
                else
                    o[0] ^= 0x80;
                break;
            }
            case KeyEncoding::Decimal: {
                // The top bit of the first byte marks a negative decimal, whose bytes are
                // inverted: 81 23 becomes 7E DC, while positive 01 23 becomes 81 23.
                const bool negative = take > 0 && (field[0] & 0x80) != 0;
                for (std::size_t i = 0; i < take; ++i) o[i] = negative ? static_cast<std::uint8_t>(~field[i]) : field[i];
                if (!negative && take > 0) o[0] |= 0x80;
                break;
            }
        }
        at += width;
    }
    if (at < key.length) std::memset(out + at, 0, key.length - at);
}

bool key_value_is_blank(const KeyShape& key, const std::uint8_t* value, const frame::NationalTexts& national) {
    std::size_t at = 0;
    const std::uint8_t blank = national.collate(' ');
    for (const auto& c : key.components) {
        const int fixed = fixed_width(c.encoding);
        const std::size_t width = fixed ? static_cast<std::size_t>(fixed) : c.length;
        if (at + width > key.length) break;
        const std::uint8_t* v = value + at;
        for (std::size_t i = 0; i < width; ++i) {
            std::uint8_t zero = 0;
            // Blank is the collated space for strings and 80 00 .. for signed numbers, whose zero
            // has its top bit set; a byte is stored unchanged, so its zero stays 00.
            if (c.encoding == KeyEncoding::String) zero = blank;
            else if (i == 0 && c.encoding != KeyEncoding::Byte) zero = 0x80;
            if (v[i] != zero) return false;
        }
        at += width;
    }
    return true;
}

}  // namespace velmora::files
