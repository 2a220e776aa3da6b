/*
 * Takes one command line from its arguments to an exit code. run_tool reads the arguments, answers
 * requests for the version or help, then checks the command, its options, its operand count and
 * the directory, in that order, before it calls the function in the command's row. What fails
 * before the directory check ends in exit code 2 with text on the error stream. The Invocation
 * handed to the command also looks up files by label.
 */
#include "app/tool/commands.h"

#include <ostream>

#include "app/dictionary/household_files.h"
#include "app/tool/command_line.h"
#include "app/tool/command_table.h"
#include "app/tool/file_labels.h"
#include "app/tool/help_texts.h"
#include "app/tool/tool_commands.h"
#include "app/version.h"
#include "platform/linux/directories.h"

namespace velmora::app::tool {

void Invocation::complain(const std::string& text) const { io.err << "velmora-tool: " << text << "\n"; }

// Null means that the complaint is already written, so the caller need not add one.
const files::FileDeclaration* Invocation::file(const std::string& label) const {
    const files::FileDeclaration* f = find_file(label);
    if (!f) complain("no file '" + label + "'; the files are " + file_label_list());
    return f;
}

// For a label other than "all", an empty result means that file() found nothing and has
// complained.
std::vector<const files::FileDeclaration*> Invocation::files_or_all(const std::string& label) const {
    std::vector<const files::FileDeclaration*> which;
    if (label == "all") {
        for (const auto& f : household_files()) which.push_back(&f);
    } else if (const auto* f = file(label)) {
        which.push_back(f);
    }
    return which;
}

namespace {

// Says what is wrong with the command line; exit code 2.
int usage_error(Streams& io, const std::string& text, std::string_view command = "") {
    io.err << "velmora-tool: " << text << "\n";
    // An empty or unknown command has no row, so it gets no synopsis and only the general hint.
    if (find_command(command)) io.err << command_synopsis(command);
    io.err << "Try 'velmora-tool " << (find_command(command) ? std::string(command) + " " : "") << "--help'.\n";
    return kExitUsage;
}

// What the operands lack or have too many of; "" when their count is right.
std::string operand_count_problem(const CommandRow& command, const std::vector<std::string>& operands) {
    const std::string name(command.name);
    if (operands.size() < command.least) return name + " needs " + std::string(command.operands);
    if (operands.size() > command.most) {
        // The first operand past the limit: for "check A B" most is 1, so this is B.
        const std::string& extra = operands[command.most];
        if (command.most == 0) return name + " does not take '" + extra + "': it takes no operand";
        return name + " takes " + std::string(command.operands) + "; '" + extra + "' is one too many";
    }
    return "";
}

}  // namespace

int run_tool(const std::vector<std::string>& arguments, Streams& io, const std::string& default_directory) {
    CommandLine line;
    // The scan goes on after a problem, so line.command is set here too if a command was given.
    if (const std::string problem = read_command_line(arguments, line); !problem.empty())
        return usage_error(io, problem, line.command);
    if (line.options.has("version")) {
        io.out << "velmora-tool " << kVersion << "\n";
        return kExitOk;
    }
    // "help" has no row in the table, so it must be answered before the lookup below would refuse
    // it.
    if (line.command == "help") {
        const std::string about = line.operands.empty() ? "" : line.operands[0];
        io.out << (find_command(about) ? command_help(about) : tool_usage());
        return kExitOk;
    }
    // Comes before the operand count is checked, so that "export --help" works without a FILE.
    if (line.options.has("help")) {
        io.out << (find_command(line.command) ? command_help(line.command) : tool_usage());
        return kExitOk;
    }
    if (line.command.empty()) {
        io.err << tool_usage();
        return kExitUsage;
    }
    const CommandRow* command = find_command(line.command);
    if (!command) return usage_error(io, "no command '" + line.command + "'; 'velmora-tool --help' lists them");
    if (const std::string problem = check_options(line); !problem.empty())
        return usage_error(io, problem, command->name);
    if (const std::string problem = operand_count_problem(*command, line.operands); !problem.empty())
        return usage_error(io, problem, command->name);

    // -C wins over VELMORA_DIR, which wins over the current directory.
    const std::string dir = line.options.value("directory", default_directory.empty() ? "." : default_directory);
    if (!platform::is_directory(dir)) {
        io.err << "velmora-tool: " << dir << " is not a directory\n";
        return kExitFailed;
    }
    // Absolute, so that the engine and the file layer, which join names to
    // it, both see the directory named.
    const Invocation call{platform::absolute_directory(dir), line.operands, line.options, io};
    const int code = command->run(call);
    // A command can itself return the usage code; its synopsis is then added here.
    if (code == kExitUsage) io.err << command_synopsis(command->name);
    return code;
}

}  // namespace velmora::app::tool
