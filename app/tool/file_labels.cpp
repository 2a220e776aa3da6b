/*
 * Finds household files by label and their fields by name with a plain search in declaration
 * order, and derives the names on disk from a file's declaration.
 */
#include "app/tool/file_labels.h"

#include <cctype>

#include "app/dictionary/household_files.h"
#include "engine/files/file_names.h"

namespace velmora::app::tool {

const files::FileDeclaration* find_file(std::string_view label) {
    std::string upper(label);
    // toupper needs a value in the range of unsigned char; a plain char may be negative.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const auto& f : household_files())
        if (f.label == upper) return &f;
    return nullptr;
}

const files::FieldDeclaration* find_field(const files::FileDeclaration& file, std::string_view name) {
    // Unlike the label, the name must match exactly, case included.
    for (const auto& f : file.fields)
        if (f.name == name) return &f;
    return nullptr;
}

std::string file_label_list() {
    std::string list;
    for (const auto& f : household_files()) list += (list.empty() ? "" : ", ") + f.label;
    return list;
}

const std::string& data_file_name(const files::FileDeclaration& file) { return file.disk_name; }

// The 1 asks for the first key file.
std::string key_file_name(const files::FileDeclaration& file) { return files::key_file_path(file.disk_name, 1); }

}  // namespace velmora::app::tool
