#include "app/tool/command_line.h"

#include <getopt.h>

#include <algorithm>

#include "app/tool/command_table.h"
#include "app/tool/option_table.h"

namespace velmora::app::tool {

namespace {

// getopt_long returns the index of a long option plus this.
constexpr int kLongBase = 256;

// The choices of a row in words: "csv or json", "text, csv, json or ics".
std::string choice_words(const OptionRow& row) {
    std::string words(row.value);
    words.replace(words.rfind('|'), 1, " or ");
    for (std::size_t at = words.find('|'); at != std::string::npos; at = words.find('|', at))
        words.replace(at, 1, ", ");
    return words;
}

// What an option lacks that needs a value: "csv or json", "a directory".
std::string needed(const OptionRow& row) {
    if (has_choices(row)) return choice_words(row);
    if (row.value == "DIR") return "a directory";
    if (row.value == "FILE") return "a file name";
    if (row.value == "N") return "a value: a whole number";
    return "a value (" + std::string(row.value) + ")";
}

// A path can never be empty; other values are the command's to judge.
bool is_path(const OptionRow& row) { return row.value == "DIR" || row.value == "FILE"; }

// The option as the argument wrote it: "-C" or "--directory".
std::string spelling(const OptionRow& row, const std::string& argument) {
    return row.letter && argument.rfind("--", 0) != 0 ? std::string{'-', row.letter} : "--" + std::string(row.name);
}

// The options a scan knows, each long name once (getopt_long takes each
// name once): those of every command and of the command; of all commands
// when the command is not known.
std::vector<const OptionRow*> rows_for(std::string_view command) {
    const bool known = find_command(command) != nullptr;
    std::vector<const OptionRow*> rows;
    for (const auto& row : option_rows())
        if ((!known || row.command.empty() || row.command == command) &&
            std::none_of(rows.begin(), rows.end(), [&](const OptionRow* r) { return r->name == row.name; }))
            rows.push_back(&row);
    return rows;
}

// The long names that begin with the text (for an abbreviation that is not one).
std::vector<std::string_view> names_beginning(std::string_view text, const std::vector<const OptionRow*>& rows) {
    std::vector<std::string_view> names;
    for (const OptionRow* r : rows)
        if (r->name.substr(0, text.size()) == text) names.push_back(r->name);
    return names;
}

// The row getopt_long's answer names: a long option's index, or a letter.
const OptionRow* row_of(int c, const std::vector<const OptionRow*>& rows) {
    if (c >= kLongBase) return rows[static_cast<std::size_t>(c - kLongBase)];
    for (const OptionRow* r : rows)
        if (r->letter == c) return r;
    return nullptr;
}

// What is wrong with an option the scan did not know: it may belong to
// another command, or be a beginning of more than one name.
std::string unknown(const std::string& argument, const std::vector<const OptionRow*>& rows, const std::string& command) {
    const std::vector<const OptionRow*> every = rows_for("");
    if (argument.rfind("--", 0) == 0) {
        const std::string name = argument.substr(2, argument.find('=') - 2);
        const auto names = names_beginning(name, rows);
        if (names.size() > 1) {
            std::string text = "'--" + name + "' could be";
            for (std::size_t i = 0; i < names.size(); ++i)
                text += std::string(i == 0 ? " --" : i + 1 == names.size() ? " or --" : ", --") + std::string(names[i]);
            return text;
        }
        if (names.size() == 1 && argument.find('=') != std::string::npos)
            return "--" + std::string(names[0]) + " takes no value";
        const auto elsewhere = names_beginning(name, every);
        if (elsewhere.size() == 1 && !command.empty()) return command + " does not take --" + std::string(elsewhere[0]);
        return "no option '--" + name + "'; 'velmora-tool --help' lists them";
    }
    if (argument.size() == 2 && !command.empty() && row_of(argument[1], every))
        return command + " does not take " + argument;
    return "no option '" + argument + "'; 'velmora-tool --help' lists them";
}

void add_operand(CommandLine& line, std::string text) {
    if (line.command.empty() && line.operands.empty()) line.command = std::move(text);
    else line.operands.push_back(std::move(text));
}

// One getopt_long scan of the arguments over the rows for the command
// (named in messages); "" or what is wrong.
std::string scan(const std::vector<std::string>& arguments, const std::string& command, CommandLine& line) {
    const std::vector<const OptionRow*> rows = rows_for(command);
    std::vector<option> longs;
    // '-': operands come back in place (whatever POSIXLY_CORRECT says);
    // ':': a missing value is told from an unknown option.
    std::string letters = "-:";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int value = takes_value(*rows[i]) ? required_argument : no_argument;
        longs.push_back({rows[i]->name.data(), value, nullptr, kLongBase + static_cast<int>(i)});
        if (rows[i]->letter) letters += std::string(1, rows[i]->letter) + (value ? ":" : "");
    }
    longs.push_back({nullptr, 0, nullptr, 0});  // the names are string literals, so end in a NUL

    std::vector<std::string> storage = {"velmora-tool"};
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(storage.size());

    std::string problem;
    opterr = 0;
    optind = 0;  // a full new start of the scan
    for (;;) {
        int index = -1;
        const int c = getopt_long(argc, argv.data(), letters.c_str(), longs.data(), &index);
        if (c == -1) break;
        const std::string argument = optind - 1 < argc ? storage[static_cast<std::size_t>(optind - 1)] : "";
        if (c == 1) {
            add_operand(line, optarg);
            continue;
        }
        if (!problem.empty()) continue;  // the first problem is told; the scan goes on for the command
        if (c == ':') {
            problem = spelling(*row_of(optopt, rows), argument) + " needs " + needed(*row_of(optopt, rows));
        } else if (c == '?' && optopt >= kLongBase) {
            problem = "--" + std::string(row_of(optopt, rows)->name) + " takes no value";
        } else if (c == '?') {
            problem = unknown(optopt ? std::string{'-', static_cast<char>(optopt)} : argument, rows, command);
        } else {
            const OptionRow* row = row_of(c, rows);
            const std::string value = optarg ? optarg : "";
            if (is_path(*row) && value.empty()) problem = spelling(*row, argument) + " needs " + needed(*row);
            else line.options.add(std::string(row->name), value);
        }
    }
    for (int i = optind; i < argc; ++i) add_operand(line, storage[static_cast<std::size_t>(i)]);
    return problem;
}

}  // namespace

bool OptionValues::has(std::string_view name) const {
    return std::any_of(given_.begin(), given_.end(), [&](const auto& g) { return g.first == name; });
}

std::string OptionValues::value(std::string_view name, std::string_view fallback) const {
    for (auto g = given_.rbegin(); g != given_.rend(); ++g)
        if (g->first == name) return g->second;
    return std::string(fallback);
}

std::string read_command_line(const std::vector<std::string>& arguments, CommandLine& line) {
    // The first scan finds the command; the second knows its options only,
    // so that an abbreviation is read among them.
    CommandLine first;
    (void)scan(arguments, "", first);
    line = CommandLine{};
    return scan(arguments, first.command, line);
}

std::string check_options(const CommandLine& line) {
    for (const auto& [name, value] : line.options.given()) {
        const OptionRow* row = find_option(line.command, name);
        if (!row) return line.command + " does not take --" + name;
        if (!has_choices(*row)) continue;
        bool found = false;
        for (std::size_t start = 0; start <= row->value.size();) {
            const auto end = std::min(row->value.find('|', start), row->value.size());
            found = found || row->value.substr(start, end - start) == value;
            start = end + 1;
        }
        if (!found) return "--" + name + " takes " + choice_words(*row) + ", not '" + value + "'";
    }
    return "";
}

}  // namespace velmora::app::tool
