#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/files/control_blocks.h"

namespace velmora::app::tool {

// Fields of the household files as plain text, for export and import:
// strings without trailing blanks, decimals as plain numbers, standard
// dates (the 9.0 decimals) as 2026-12-20 (empty for no date). Text is the
// record's CP437 bytes as UTF-8.
bool is_date_field(const files::FieldDeclaration& field);
std::string field_to_text(const files::FieldDeclaration& field, const std::uint8_t* record);

// Stores the text into the field; returns the empty string, or what is wrong
// with the value, to follow the quoted value ("is not a date of the
// calendar", "is too long for the field (...)", ...).
std::string field_from_text(const files::FieldDeclaration& field, std::string_view text, std::uint8_t* record);

// A value quoted for a message, cut after 40 characters: 'Smith', 'aaaa...'.
std::string quoted_value(std::string_view text);

}  // namespace velmora::app::tool
