#pragma once
#include <string>
#include <vector>

namespace velmora::app::tool {

// Exit codes of velmora-tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // a refused command, a problem found, an engine error
inline constexpr int kExitUsage = 2;   // the command line was not understood

struct Output {
    std::string out;
    std::string err;
};

// Runs one command line (without the program name) in the directory given;
// what it prints goes into output. Returns the exit code.
int run_tool(const std::vector<std::string>& arguments, Output& output);

}  // namespace velmora::app::tool
