#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace velmora::app::tool {

// Exit codes of velmora-tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // a refused command, a problem found, an engine error
inline constexpr int kExitUsage = 2;   // the command line was not understood

// Where a command reads its input (import from "-") and writes its output.
struct Streams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

// Runs one command line (without the program name) on the files of -C's
// directory, else of default_directory ($VELMORA_DIR), else of the current
// directory. Returns the exit code.
int run_tool(const std::vector<std::string>& arguments, Streams& io, const std::string& default_directory = "");

}  // namespace velmora::app::tool
