#pragma once
#include <string>
#include <string_view>

namespace velmora::app::tool {

// What velmora-tool --help prints.
std::string tool_usage();
// What 'velmora-tool COMMAND --help' prints; "" for no such command.
std::string command_help(std::string_view command);
// Every option of the commands, by command, as --help shows them.
std::string option_table();
// The command's synopsis line ("Usage: velmora-tool [-C DIR] list").
std::string command_synopsis(std::string_view command);

}  // namespace velmora::app::tool
