// fields: the declaration of a file as an import's header row needs it.
#include <cstdio>
#include <ostream>

#include "app/dictionary/household_files.h"
#include "app/tool/field_text.h"
#include "app/tool/file_labels.h"
#include "app/tool/tool_commands.h"

namespace velmora::app::tool {

namespace {

namespace ft = files::field_type;

// The place of field number n (1-based) in the file's key: 1, 2, ... or 0.
std::size_t key_place(const files::FileDeclaration& f, std::size_t n) {
    // Only the first key is looked at, and the file must have one. If its components are fields 3
    // and 1, field 1 has place 2 and field 2 has place 0.
    const auto& components = f.keys.front().components;
    for (std::size_t i = 0; i < components.size(); ++i)
        if (components[i].field_number == n) return i + 1;
    return 0;
}

std::string type_of(const files::FieldDeclaration& field) {
    // A date is a decimal too, so it must be tested before the number; size_of keeps the same
    // order.
    if (is_date_field(field)) return "date";
    if (field.type == ft::kDecimal) return "number";
    return field.type == ft::kPictured ? "pictured" : "text";
}

std::string size_of(const files::FileDeclaration& f, const files::FieldDeclaration& field) {
    // For a date the form to write says more than a count of digits.
    if (is_date_field(field)) return "2026-12-20";
    if (field.type == ft::kDecimal)
        return std::to_string(field.digits) + " digits" +
               (field.places ? ", " + std::to_string(field.places) + " places" : std::string());
    std::string size = std::to_string(field.length) + " characters";
    if (field.type == ft::kPictured && field.picture > 0 && field.picture <= f.pictures.size()) {
        const std::string& picture = f.pictures[field.picture - 1];
        // The picture text is shown without its first and last characters. It must not be empty,
        // or substr throws.
        size += ", shown as " + picture.substr(1, picture.size() - 2);
    }
    return size;
}

void list_the_files(const Invocation& call) {
    char line[120];
    for (const auto& f : household_files()) {
        std::snprintf(line, sizeof line, "%-9s %-13s %2zu fields\n", f.label.c_str(), f.disk_name.c_str(),
                      f.fields.size());
        call.io.out << line;
    }
}

}  // namespace

int show_fields(const Invocation& call) {
    // Without an argument the command lists the files, which is how a user finds the labels it
    // accepts.
    if (call.args.empty()) {
        list_the_files(call);
        return kExitOk;
    }
    const files::FileDeclaration* f = call.file(call.args[0]);
    if (!f) return kExitUsage;
    const auto& key = f->keys.front();
    // Both properties are single bits in the key's flags, so each is masked out by itself.
    const bool upper = (key.flags & files::key_flag::kUpperCase) != 0;
    const bool duplicates = (key.flags & files::key_flag::kDuplicates) != 0;
    call.io.out << f->label << ": " << f->disk_name << " with the key file " << key_file_name(*f) << "; key "
                << key.name << " (" << (upper ? "case ignored" : "case kept") << ", "
                << (duplicates ? "duplicates allowed" : "no duplicates") << ")\n";
    char line[160];
    // The heading uses the same format as the rows below, so a width must be changed in both to
    // keep the columns in line.
    std::snprintf(line, sizeof line, "%-18s %-9s %-4s %s\n", "FIELD", "TYPE", "KEY", "SIZE");
    call.io.out << line;
    for (std::size_t i = 0; i < f->fields.size(); ++i) {
        const auto& field = f->fields[i];
        // Key components count fields from 1, the loop from 0.
        const std::size_t place = key_place(*f, i + 1);
        // The temporary strings behind these c_str() calls live until the end of the statement,
        // which is long enough for snprintf. A row too long for line is cut, and its newline is
        // lost with it.
        std::snprintf(line, sizeof line, "%-18s %-9s %-4s %s\n", field.name.c_str(), type_of(field).c_str(),
                      place ? std::to_string(place).c_str() : "-", size_of(*f, field).c_str());
        call.io.out << line;
    }
    return kExitOk;
}

}  // namespace velmora::app::tool
