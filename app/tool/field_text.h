#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/control_blocks.h"

namespace velmora::app::tool {

// Fields of the household files as plain text, for export and import:
// strings without trailing blanks, decimals as plain numbers, standard
// dates (the 9.0 decimals) as 2026-12-20 (empty for no date). Text is the
// record's CP437 bytes as UTF-8.
bool is_date_field(const files::FieldDeclaration& field);
std::string field_to_text(const files::FieldDeclaration& field, const std::uint8_t* record);
// The same text added to the end of out.
void append_field_text(const files::FieldDeclaration& field, const std::uint8_t* record, std::string& out);
// The most bytes of that text; put_field_text writes it at out, which has
// that room, and returns its end.
std::size_t field_text_room(const files::FieldDeclaration& field);
char* put_field_text(const files::FieldDeclaration& field, const std::uint8_t* record, char* out);
// A text field's CP437 bytes without the trailing blanks.
std::string_view text_bytes(const files::FieldDeclaration& field, const std::uint8_t* record);

// The picture record of a pictured field (the descriptor's bytes after its
// kind byte), built from the file's picture text; empty for other fields.
std::vector<std::uint8_t> field_picture(const files::FileDeclaration& file, const files::FieldDeclaration& field);

// Stores the text into the field; returns the empty string, or what is wrong
// with the value, to follow the quoted value ("is not a date of the
// calendar", "is too long for the field (...)", ...). A pictured field needs
// its picture record and takes what the form could store: an empty text (as
// an untouched field), the picture's own text, or the digits alone, which
// go through the picture. Trailing blanks of a text count for nothing.
std::string field_from_text(const files::FieldDeclaration& field, std::string_view text, std::uint8_t* record,
                            const std::uint8_t* picture = nullptr);
// The field as the entry form stores it when the user passes it untouched:
// blanks, zero, no date, a pictured field's picture holding zero.
void untouched_field(const files::FieldDeclaration& field, std::uint8_t* record, const std::uint8_t* picture = nullptr);

// A value quoted for a message, cut after 40 characters: 'Smith', 'aaaa...'.
// Control bytes and bytes that are no UTF-8 are shown escaped (\x1b), so
// that a message never carries them to the terminal.
std::string quoted_value(std::string_view text);
// The text with those bytes escaped, not cut.
std::string escaped(std::string_view text);

}  // namespace velmora::app::tool
