#pragma once
#include <string>
#include <string_view>

#include "engine/files/control_blocks.h"

namespace velmora::app::tool {

// The household file with this label (INVENTOR, PHONE, ...; any case), or null.
const files::FileDeclaration* find_file(std::string_view label);
// The field of the file with this full name ("PHO:PHO_LNAME"), or null.
const files::FieldDeclaration* find_field(const files::FileDeclaration& file, std::string_view name);
// The labels of the household files, in the order they are declared: "INVENTOR, VCR_TAPE, ...".
std::string file_label_list();
// The names on disk of the file's data file and first key file.
const std::string& data_file_name(const files::FileDeclaration& file);
std::string key_file_name(const files::FileDeclaration& file);

}  // namespace velmora::app::tool
