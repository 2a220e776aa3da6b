#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/files/control_blocks.h"

namespace velmora::app::tool {

// How an import reads the forms that spreadsheets write beside the plain
// ones (2026-12-20, 1234.50): dates as 1/2/2025 or 1/2/25, amounts as
// 1,299.00 or $12.50, and, when asked, a decimal comma, text with
// characters the files cannot keep, text longer than its field.
struct CellForms {
    char separator = ',';        // of the file: in a ';' file a comma in an amount is no grouping
    bool decimal_comma = false;  // the comma is the decimal point, '.' groups thousands
    bool transliterate = false;  // nearest code page 437 letters
    bool truncate = false;       // text cut to its field
    int this_year = 2026;        // for two-digit years
};

// What the forms changed, for the import's last line.
struct CellChanges {
    std::size_t transliterated = 0;
    std::size_t truncated = 0;
};

// The cell in the plain form that the field takes; "" or what is wrong
// with it (to follow the quoted value). A cell in no form of its own is
// handed on as it is, for the field to judge.
std::string plain_cell(const files::FieldDeclaration& field, std::string_view cell, const CellForms& forms,
                       std::string& plain, CellChanges& changes);

}  // namespace velmora::app::tool
