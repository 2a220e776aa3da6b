/*
 * Turns a table of file declarations into symbols and data in the global table builder. For each
 * file the descriptors go in dependency order: name and pictures, record memory and its field
 * symbols, then the file and key descriptors that refer to those ids. The ids and data offsets are
 * kept in FileSymbols, where field() and file() later look them up by name and label.
 */
#include "app/dictionary/dictionary.h"

#include <map>
#include <stdexcept>

#include "app/dictionary/household_files.h"
#include "engine/frame/bytes.h"
#include "engine/frame/declaration_kinds.h"
#include "engine/frame/picture_builder.h"

namespace velmora::app {

namespace {

using frame::ByteWriter;
namespace ft = files::field_type;

FileSymbols declare_file(frame::TableBuilder& b, const files::FileDeclaration& decl) {
    FileSymbols s;
    // Only the address is kept, so the table of declarations must outlive the dictionary.
    s.declaration = &decl;
    s.name = b.string_constant(decl.disk_name);

    // Pictures of the pictured fields, before the record (members follow their head).
    std::map<std::uint16_t, SymbolId> pictures;
    // Picture numbers count from 1, so picture 1 reads pictures[0]; a number outside the list
    // throws std::out_of_range. Fields with the same number share one descriptor.
    for (const auto& f : decl.fields)
        if (f.type == ft::kPictured && !pictures.contains(f.picture))
            pictures[f.picture] = b.add(frame::picture_descriptor(decl.pictures.at(f.picture - 1)));

    // The record's memory: blanks in string fields, zeros in decimals.
    std::vector<std::uint8_t> initial(decl.data_length, 0);
    for (const auto& f : decl.fields)
        if (f.type != ft::kDecimal)
            for (std::uint16_t i = 0; i < f.length; ++i) initial[f.offset + i] = ' ';
    s.record_offset = b.data(initial);
    // The group states how many members follow, so the loop below must add exactly one symbol for
    // each field, with nothing in between.
    s.record = b.group(s.record_offset, decl.data_length, static_cast<std::uint16_t>(decl.fields.size()));
    for (const auto& f : decl.fields) {
        const std::uint32_t at = s.record_offset + f.offset;
        switch (f.type) {
            case ft::kDecimal: s.fields.push_back(b.decimal_variable(at, f.digits, f.places)); break;
            case ft::kPictured: s.fields.push_back(b.pictured_variable(at, pictures.at(f.picture))); break;
            default: s.fields.push_back(b.string_variable(at, static_cast<std::uint8_t>(f.length))); break;
        }
    }

    s.fcb_offset = b.data(files::build_file_control_block(decl));
    std::vector<std::uint8_t> file{frame::kind::kFile};
    ByteWriter fw(file);
    fw.u16(static_cast<std::uint16_t>(s.record));
    fw.u16(static_cast<std::uint16_t>(s.name));
    fw.u32(0xFFFFFFFF);
    fw.offset24(s.fcb_offset);
    s.file = b.add(file);

    // The first key is the one declared, so a declaration needs at least one key.
    const files::KeyDeclaration& k = decl.keys.front();
    s.kcb_offset = b.data(files::build_key_control_block(k));
    std::vector<std::uint8_t> key{frame::kind::kKey};
    ByteWriter kw(key);
    kw.offset24(s.kcb_offset);
    kw.u8(1);
    kw.u16(k.length());
    kw.u16(static_cast<std::uint16_t>(s.file));
    kw.u8(static_cast<std::uint8_t>(k.components.size()));
    for (const auto& c : k.components) kw.u16(static_cast<std::uint16_t>(s.fields.at(c.field_number - 1)));
    s.key = b.add(key);
    return s;
}

}  // namespace

// Relies on declare_file pushing one id per declared field, which keeps both lists in step.
SymbolId FileSymbols::field(std::string_view full_name) const {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (declaration->fields[i].name == full_name) return fields[i];
    return frame::kNoSymbol;
}

const FileSymbols& Dictionary::file(std::string_view label) const {
    for (const auto& f : files)
        if (f.declaration->label == label) return f;
    throw std::out_of_range("no such file: " + std::string(label));
}

Dictionary declare_dictionary(frame::TableBuilder& b) { return declare_dictionary(b, household_files()); }

Dictionary declare_dictionary(frame::TableBuilder& b, const std::vector<files::FileDeclaration>& table) {
    Dictionary d;
    for (const auto& decl : table) d.files.push_back(declare_file(b, decl));

    d.G_ACTION = b.short_variable(b.data(2));
    std::vector<std::uint8_t> shared(64, 0);
    for (int i = 0; i < 30; ++i) shared[i] = shared[34 + i] = ' ';
    const std::uint32_t at = b.data(shared);
    d.G_SHARED = b.group(at, 64, 4);
    d.G_MESSAGE = b.string_variable(at, 30);
    d.G_PAGE = b.short_variable(at + 30);
    d.G_LINE = b.short_variable(at + 32);
    d.G_DEVICE = b.string_variable(at + 34, 30);
    return d;
}

}  // namespace velmora::app
