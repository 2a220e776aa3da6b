#pragma once
#include <cstddef>
#include <span>
#include <string_view>

namespace velmora::app::tool {

struct Invocation;

// One command of velmora-tool: its name, its operands as the synopsis
// shows them, how many it takes, and what runs it. Its options are the
// rows of the option table that name it.
struct CommandRow {
    std::string_view name;
    std::string_view operands;  // "FILE CSVFILE|-", "[FILE]"
    std::size_t least;
    std::size_t most;
    int (*run)(const Invocation&);
};

std::span<const CommandRow> command_rows();
// The command of that name; null for none.
const CommandRow* find_command(std::string_view name);

}  // namespace velmora::app::tool
