#include "app/tool/commands.h"

#include <filesystem>
#include <ostream>

#include "app/dictionary/household_files.h"
#include "app/tool/file_labels.h"
#include "app/tool/help_texts.h"
#include "app/tool/tool_commands.h"
#include "app/version.h"

namespace velmora::app::tool {

namespace {

namespace fs = std::filesystem;

struct Command {
    std::string_view name;
    int (*run)(const Invocation&);
};

constexpr Command kCommands[] = {
    {"list", list_files},     {"check", check_files},   {"fields", show_fields},
    {"export", export_file},  {"import", import_file},  {"rebuild", rebuild_files},
    {"due", due_items},
};

const Command* find_command(std::string_view name) {
    for (const auto& c : kCommands)
        if (c.name == name) return &c;
    return nullptr;
}

// The directory as an absolute path ending in '/', so that the engine and
// the file layer, which join names to it, both see the directory named.
std::string absolute_directory(const std::string& dir) {
    std::string out = fs::absolute(dir).lexically_normal().string();
    if (out.empty() || out.back() != '/') out += '/';
    return out;
}

}  // namespace

void Invocation::complain(const std::string& text) const { io.err << "velmora-tool: " << text << "\n"; }

const files::FileDeclaration* Invocation::file(const std::string& label) const {
    const files::FileDeclaration* f = find_file(label);
    if (!f) complain("no file '" + label + "'; the files are " + file_label_list());
    return f;
}

std::vector<const files::FileDeclaration*> Invocation::files_or_all(const std::string& label) const {
    std::vector<const files::FileDeclaration*> which;
    if (label == "all") {
        for (const auto& f : household_files()) which.push_back(&f);
    } else if (const auto* f = file(label)) {
        which.push_back(f);
    }
    return which;
}

int run_tool(const std::vector<std::string>& arguments, Streams& io) {
    std::vector<std::string> args = arguments;
    std::string dir = ".";
    if (!args.empty() && args[0] == "-C") {
        if (args.size() < 2 || args[1].empty()) {
            io.err << "velmora-tool: -C needs a directory: velmora-tool -C DIR COMMAND\n";
            return kExitUsage;
        }
        dir = args[1];
        args.erase(args.begin(), args.begin() + 2);
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) {
            io.err << "velmora-tool: " << dir << " is not a directory\n";
            return kExitFailed;
        }
    }
    if (args.empty()) {
        io.err << tool_usage();
        return kExitUsage;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        if (args.size() > 1 && find_command(args[1])) io.out << command_help(args[1]);
        else io.out << tool_usage();
        return kExitOk;
    }
    if (args[0] == "--version") {
        io.out << "velmora-tool " << kVersion << "\n";
        return kExitOk;
    }
    const Command* command = find_command(args[0]);
    if (!command) {
        io.err << "velmora-tool: no command '" << args[0] << "'; 'velmora-tool --help' lists them\n";
        return kExitUsage;
    }
    args.erase(args.begin());
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            io.out << command_help(command->name);
            return kExitOk;
        }
    const Invocation call{absolute_directory(dir), args, io};
    const int code = command->run(call);
    if (code == kExitUsage) io.err << command_synopsis(command->name);
    return code;
}

}  // namespace velmora::app::tool
