#include "engine/files/compiled_key.h"

#include <cstring>

#include "engine/files/control_blocks.h"

namespace velmora::files {

CompiledKey::CompiledKey(const KeyShape& key, std::uint16_t record_length, const frame::NationalTexts& national)
    : blank_(key.length, 0), length_(key.length), key_(key), record_length_(record_length), national_(national) {
    const bool upper = (key.flags & key_flag::kUpperCase) != 0;
    for (int c = 0; c < 256; ++c) {
        const std::uint8_t ch = upper ? national_upper(national, static_cast<std::uint8_t>(c)) : static_cast<std::uint8_t>(c);
        text_[c] = national.collate(ch);
    }
    std::size_t at = 0;
    for (const auto& c : key.components) {
        const int fixed = fixed_width(c.encoding);
        const std::size_t width = fixed ? static_cast<std::size_t>(fixed) : c.length;
        if (at + width > key.length) break;
        if (c.offset + width > record_length) general_ = true;
        parts_.push_back(Part{c.encoding, c.offset, static_cast<std::uint16_t>(at), static_cast<std::uint16_t>(width)});
        if (c.encoding == KeyEncoding::String) std::memset(blank_.data() + at, national.collate(' '), width);
        else if (c.encoding != KeyEncoding::Byte && width > 0) blank_[at] = 0x80;
        at += width;
    }
}

bool CompiledKey::encode(const std::uint8_t* record, std::uint8_t* out) const {
    if (general_) {
        build_key_value(key_, record, record_length_, national_, out);
        return !key_value_is_blank(key_, out, national_);
    }
    std::memset(out, 0, length_);
    for (const Part& p : parts_) {
        const std::uint8_t* in = record + p.offset;
        std::uint8_t* o = out + p.at;
        switch (p.encoding) {
            case KeyEncoding::String:
                for (std::size_t i = 0; i < p.width; ++i) o[i] = text_[in[i]];
                break;
            case KeyEncoding::Byte: o[0] = in[0]; break;
            case KeyEncoding::Short:
            case KeyEncoding::Long:
                for (std::size_t i = 0; i < p.width; ++i) o[i] = in[p.width - 1 - i];
                o[0] ^= 0x80;
                break;
            case KeyEncoding::Real: {
                const bool negative = (in[7] & 0x80) != 0;
                for (int i = 0; i < 8; ++i) o[i] = negative ? static_cast<std::uint8_t>(~in[7 - i]) : in[7 - i];
                if (!negative) o[0] ^= 0x80;
                break;
            }
            case KeyEncoding::Decimal: {
                if (p.width == 0) break;
                const bool negative = (in[0] & 0x80) != 0;
                if (negative)
                    for (std::size_t i = 0; i < p.width; ++i) o[i] = static_cast<std::uint8_t>(~in[i]);
                else
                    std::memcpy(o, in, p.width), o[0] |= 0x80;
                break;
            }
        }
    }
    return std::memcmp(out, blank_.data(), length_) != 0;
}

}  // namespace velmora::files
