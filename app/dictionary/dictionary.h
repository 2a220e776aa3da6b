#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/control_blocks.h"
#include "engine/frame/descriptor_table.h"

namespace velmora::app {

using frame::SymbolId;

// The global symbols of one record file.
struct FileSymbols {
    const files::FileDeclaration* declaration = nullptr;
    SymbolId name = frame::kNoSymbol;    // string constant: the name on disk
    SymbolId record = frame::kNoSymbol;  // group of the fields
    SymbolId file = frame::kNoSymbol;
    SymbolId key = frame::kNoSymbol;
    std::vector<SymbolId> fields;        // in field-number order
    std::uint32_t fcb_offset = 0;        // data offset of the file control block
    std::uint32_t kcb_offset = 0;        // data offset of the key control block
    std::uint32_t record_offset = 0;     // data offset of the record's memory

    // The field's id by its full name ("INV:COST"); kNoSymbol when none.
    SymbolId field(std::string_view full_name) const;
};

// Every global declaration of the application's data.
struct Dictionary {
    std::vector<FileSymbols> files;  // in the order of the file table
    SymbolId G_ACTION = frame::kNoSymbol;
    SymbolId G_SHARED = frame::kNoSymbol;  // the 64-byte group of the next four
    SymbolId G_MESSAGE = frame::kNoSymbol;
    SymbolId G_PAGE = frame::kNoSymbol;
    SymbolId G_LINE = frame::kNoSymbol;
    SymbolId G_DEVICE = frame::kNoSymbol;

    // The file by its label ("INVENTOR"); std::out_of_range when none.
    const FileSymbols& file(std::string_view label) const;
};

// Appends the declarations of every file of the table (the household's
// eleven unless given) and the shared working variables to the global table.
Dictionary declare_dictionary(frame::TableBuilder& global);
Dictionary declare_dictionary(frame::TableBuilder& global, const std::vector<files::FileDeclaration>& table);

}  // namespace velmora::app
