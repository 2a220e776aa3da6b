#pragma once
#include <cstdint>
#include <vector>

#include "engine/frame/national_texts.h"

namespace velmora::files {

// How one key component turns its field's bytes into key bytes.
enum class KeyEncoding : std::uint8_t { String, Byte, Short, Long, Real, Decimal };

struct KeyComponent {
    KeyEncoding encoding = KeyEncoding::String;
    std::uint16_t offset = 0;  // in the record data
    std::uint16_t length = 0;
};

// A key as the value builder needs it: flags and components in key order.
struct KeyShape {
    std::uint8_t flags = 0;
    std::uint16_t length = 0;
    std::vector<KeyComponent> components;
};

// The key descriptor's component type (3, 4, 8) as an encoding; byte,
// short, long and real fields are recognised by the declaration kind of the
// component's symbol where one is given (0: none).
KeyEncoding encoding_for(std::uint8_t field_type, std::uint8_t symbol_kind);

// The bytes a component of a fixed-size encoding takes; 0 for strings and
// decimals, which take their field's length.
int fixed_width(KeyEncoding e);

// Builds the key value of a record: length bytes into out. Numbers go most
// significant byte first with the sign arranged so bytes compare in order;
// strings are upper-cased on a case-insensitive key and collated.
void build_key_value(const KeyShape& key, const std::uint8_t* record, std::uint16_t record_length,
                     const frame::NationalTexts& national, std::uint8_t* out);

// A value is blank when every component is blank: spaces, or zero.
bool key_value_is_blank(const KeyShape& key, const std::uint8_t* value, const frame::NationalTexts& national);

using frame::national_upper;

}  // namespace velmora::files
