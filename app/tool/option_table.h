#pragma once
#include <span>
#include <string_view>

namespace velmora::app::tool {

// One option of one command: the command line's whole grammar is this
// table, one row an option. A row with no command is an option of every
// command. The same long name may stand in the rows of several commands
// (each with its own values and help), always with or always without a value.
struct OptionRow {
    std::string_view command;  // "" for every command
    std::string_view name;     // the long name, without "--"
    char letter;               // the short letter, 0 for none
    // What follows the option: "" for nothing; the choices "csv|json",
    // which the parser checks; otherwise a placeholder that the command
    // checks (N, D, K), a path that must not be empty (DIR, FILE).
    std::string_view value;
    std::string_view help;  // one line of at most 50 columns
};

std::span<const OptionRow> option_rows();

// The row of the option for the command (or of every command); null for none.
const OptionRow* find_option(std::string_view command, std::string_view name);

// Whether the row takes a value, and whether that value is one of a list of choices.
inline bool takes_value(const OptionRow& row) { return !row.value.empty(); }
inline bool has_choices(const OptionRow& row) { return row.value.find('|') != std::string_view::npos; }

}  // namespace velmora::app::tool
