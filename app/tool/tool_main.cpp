#include <iostream>
#include <string>
#include <vector>

#include "app/tool/commands.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    velmora::app::tool::Output output;
    const int code = velmora::app::tool::run_tool(args, output);
    std::cout << output.out;
    std::cerr << output.err;
    return code;
}
