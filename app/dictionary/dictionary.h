#pragma once
#include <array>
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
    std::array<FileSymbols, 11> files;
    SymbolId G_ACTION = frame::kNoSymbol;
    SymbolId G_SHARED = frame::kNoSymbol;  // the 64-byte group of the next four
    SymbolId G_MESSAGE = frame::kNoSymbol;
    SymbolId G_PAGE = frame::kNoSymbol;
    SymbolId G_LINE = frame::kNoSymbol;
    SymbolId G_DEVICE = frame::kNoSymbol;

    const FileSymbols& file(std::string_view label) const;
    const FileSymbols& INVENTOR() const { return files[0]; }
    const FileSymbols& VCR_TAPE() const { return files[1]; }
    const FileSymbols& MAGS() const { return files[2]; }
    const FileSymbols& AUTO() const { return files[3]; }
    const FileSymbols& PHONE() const { return files[4]; }
    const FileSymbols& C_CARDS() const { return files[5]; }
    const FileSymbols& WATER() const { return files[6]; }
    const FileSymbols& GAS() const { return files[7]; }
    const FileSymbols& TELEPHON() const { return files[8]; }
    const FileSymbols& ELECT() const { return files[9]; }
    const FileSymbols& SPECIAL() const { return files[10]; }
};

// Appends the declarations of all eleven files and the shared working
// variables to the global table.
Dictionary declare_dictionary(frame::TableBuilder& global);

}  // namespace velmora::app
