#pragma once
// The command line of a figures program: a table of options, --help, and
// a refusal (exit code 2) of anything it does not understand.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace velmora::bench {

struct Option {
    std::string name;        // "--runs"
    std::string value_name;  // "N"; empty for a flag
    std::string help;
    // Takes the value (the empty string for a flag); false: a bad value.
    std::function<bool(const std::string&)> take;
};

// A whole number of at least 1.
inline bool parse_count(const std::string& text, std::size_t& out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 12) return false;
    out = std::strtoull(text.c_str(), nullptr, 10);
    return out > 0;
}

// Whole numbers separated by commas: "10000,100000".
inline bool parse_counts(const std::string& text, std::vector<std::size_t>& out) {
    out.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        std::size_t n = 0;
        if (!parse_count(text.substr(start, comma == std::string::npos ? comma : comma - start), n)) return false;
        out.push_back(n);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

inline void print_usage(std::FILE* to, const char* program, const std::string& about, const std::vector<Option>& options) {
    std::string synopsis;
    for (const auto& o : options) synopsis += " [" + o.name + (o.value_name.empty() ? "" : " " + o.value_name) + "]";
    std::fprintf(to, "Usage: %s%s\n%s\nOptions:\n", program, synopsis.c_str(), about.c_str());
    for (const auto& o : options) {
        const std::string left = o.name + (o.value_name.empty() ? "" : " " + o.value_name);
        std::fprintf(to, "  %-22s %s\n", left.c_str(), o.help.c_str());
    }
    std::fprintf(to, "  %-22s %s\n", "--help", "this text");
}

// Reads the arguments by the table. --help prints the usage and what the
// program measures, and exits 0; an unknown option, a missing or a bad
// value is named on standard error and exits 2.
inline void read_options(int argc, char** argv, const std::string& about, const std::vector<Option>& options) {
    auto refuse = [&](const std::string& why) {
        std::fprintf(stderr, "%s: %s\n", argv[0], why.c_str());
        print_usage(stderr, argv[0], about, options);
        std::exit(2);
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            print_usage(stdout, argv[0], about, options);
            std::exit(0);
        }
        const Option* option = nullptr;
        for (const auto& o : options)
            if (o.name == a) option = &o;
        if (!option) refuse("unknown argument '" + a + "'");
        std::string value;
        if (!option->value_name.empty()) {
            if (i + 1 == argc) refuse(a + " needs a value (" + option->value_name + ")");
            value = argv[++i];
        }
        if (!option->take(value)) refuse("'" + value + "' is not a value for " + a + " (" + option->value_name + ")");
    }
}

}  // namespace velmora::bench
