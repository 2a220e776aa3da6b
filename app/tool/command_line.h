#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::app::tool {

// The options given, by long name, in the order given.
class OptionValues {
public:
    void add(std::string name, std::string value) { given_.emplace_back(std::move(name), std::move(value)); }
    bool has(std::string_view name) const;
    // The value given last; fallback when the option was not given.
    std::string value(std::string_view name, std::string_view fallback = "") const;
    const std::vector<std::pair<std::string, std::string>>& given() const { return given_; }

private:
    std::vector<std::pair<std::string, std::string>> given_;
};

// A command line as read by the option table: options may stand anywhere,
// before or after the command and its operands, up to a "--".
struct CommandLine {
    std::string command;                // the first operand; "" for none
    std::vector<std::string> operands;  // the operands after the command
    OptionValues options;
};

// Reads the arguments (without the program's name) into line; "" or what
// is wrong with them (an option no command has, a missing or extra value).
std::string read_command_line(const std::vector<std::string>& arguments, CommandLine& line);

// "" when the command takes each option given, with one of its choices
// where the row has choices; else what is wrong. Other values are the
// command's to judge.
std::string check_options(const CommandLine& line);

}  // namespace velmora::app::tool
