#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/files/control_blocks.h"

namespace velmora::app {

// The file table: the eleven record files, in the order G_OPENFILES opens
// them. The dictionary declares what it lists, and nothing else.
const std::vector<files::FileDeclaration>& household_files();

// One field of a row of the table.
struct FieldRow {
    const char* name;  // without the prefix
    std::uint8_t type;
    std::uint16_t length;
    std::uint8_t digits;
    std::uint8_t places;
    std::uint16_t picture;  // 1-based into the row's pictures
};
FieldRow text_field(const char* name, std::uint16_t length);
FieldRow decimal_field(const char* name, std::uint8_t digits, std::uint8_t places);
FieldRow pictured_field(const char* name, std::uint16_t length, std::uint16_t picture);

// A row of the table: the fields laid out one after another, named with the
// prefix, and the key over the fields numbered (1-based) in key order.
files::FileDeclaration file_row(const char* label, const char* prefix, const std::vector<FieldRow>& fields,
                                const char* key_name, const std::vector<int>& key_fields,
                                std::vector<std::string> pictures);

}  // namespace velmora::app
