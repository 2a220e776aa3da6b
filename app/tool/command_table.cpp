/*
 * Holds the fixed table that ties each command word to its operand counts and the function that
 * runs it, and finds a row by its exact name.
 */
#include "app/tool/command_table.h"

#include <array>

#include "app/tool/tool_commands.h"

namespace velmora::app::tool {

namespace {

// Both counts are inclusive: check, with 0 and 1, may go without its file.
constexpr std::array kCommands = {
    CommandRow{"list", "", 0, 0, list_files},
    CommandRow{"check", "[FILE]", 0, 1, check_files},
    CommandRow{"fields", "[FILE]", 0, 1, show_fields},
    CommandRow{"export", "FILE", 1, 1, export_file},
    CommandRow{"import", "FILE CSVFILE|-", 2, 2, import_file},
    CommandRow{"delete", "FILE RECORD", 2, 2, delete_record},
    CommandRow{"rebuild", "FILE|all", 1, 1, rebuild_files},
    CommandRow{"due", "", 0, 0, due_items},
    CommandRow{"report", "INVENTOR", 1, 1, report_inventory},
    CommandRow{"backup", "DIR", 1, 1, backup_files},
    CommandRow{"restore", "FROM", 1, 1, restore_files},
};

}  // namespace

std::span<const CommandRow> command_rows() { return kCommands; }

// The rows are static constants, so the pointer stays valid.
const CommandRow* find_command(std::string_view name) {
    for (const auto& c : kCommands)
        if (c.name == name) return &c;
    return nullptr;
}

}  // namespace velmora::app::tool
