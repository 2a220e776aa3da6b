#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/files/key_value.h"

namespace velmora::files {

// A key's value builder prepared once for many records of one length (key
// building): the same bytes as build_key_value, with strings mapped through
// one table that holds upper-casing and collation, and the blank test made
// on the way.
class CompiledKey {
public:
    CompiledKey(const KeyShape& key, std::uint16_t record_length, const frame::NationalTexts& national);

    // Writes the key value of record into out; returns false when it is blank.
    bool encode(const std::uint8_t* record, std::uint8_t* out) const;

private:
    struct Part {
        KeyEncoding encoding;
        std::uint16_t offset;  // in the record
        std::uint16_t at;      // in the value
        std::uint16_t width;
        // A number of at most eight bytes read and written as one word: the
        // record holds eight bytes from its offset and the value from its place
        // (the bytes past its width belong to later parts or are cleared).
        bool as_word;
        std::uint64_t mask;  // the word's bytes of the number
    };
    std::vector<Part> parts_;
    std::array<std::uint8_t, 256> text_{};  // a string byte's key byte
    std::uint8_t blank_text_;               // a blank's key byte
    // Every ASCII byte's key byte is itself, or on an upper-cased key its
    // capital: eight such bytes are mapped at once.
    bool ascii_plain_ = false;
    bool ascii_upper_ = false;
    std::uint16_t length_;
    std::uint16_t end_ = 0;                 // the value's bytes past the components are zero
    // A component reaching past the record: the general builder does it all.
    bool general_ = false;
    const KeyShape& key_;
    std::uint16_t record_length_;
    const frame::NationalTexts& national_;
};

}  // namespace velmora::files
