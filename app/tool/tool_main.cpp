#include <iostream>
#include <string>
#include <vector>

#include "app/tool/commands.h"
#include "platform/linux/linux_system.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // A file grown past the size limit fails its write, told as an error.
    velmora::platform::ignore_file_size_signal();
    const std::vector<std::string> args(argv + 1, argv + argc);
    velmora::app::tool::Streams io{std::cin, std::cout, std::cerr};
    velmora::platform::ProcessEnvironment environment(args);
    const int code = velmora::app::tool::run_tool(args, io, environment.get("VELMORA_DIR").value_or(""));
    std::cout.flush();
    return code;
}
