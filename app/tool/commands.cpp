#include "app/tool/commands.h"

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "app/dictionary/household_files.h"
#include "app/tool/field_text.h"
#include "app/tool/key_encoder.h"
#include "app/tool/record_io.h"
#include "app/tool/tool_session.h"
#include "engine/files/file_check.h"
#include "engine/frame/date_time.h"
#include "engine/frame/national_texts.h"

namespace velmora::app::tool {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "Usage: velmora-tool [-C DIR] COMMAND [ARGUMENTS]\n"
    "Works on the household's data and key files in the current directory (or DIR).\n\n"
    "Commands:\n"
    "  list                  the eleven files: records, deleted slots, key entries, tree depth and nodes, last change\n"
    "  check [FILE]          verify data files and key files; exit 1 when anything is wrong\n"
    "  rebuild FILE|all      rebuild the key file of FILE (or of every file)\n"
    "  export FILE [--format csv|json] [--record-order]\n"
    "                        the live records, in key order, to standard output\n"
    "  import FILE CSVFILE   add the rows of a CSV file (with a header row of field names)\n\n"
    "FILE is a file label such as INVENTOR or PHONE. 'velmora-tool COMMAND --help' tells more.\n"
    "Exit codes: 0 done, 1 refused or a problem found (the reason on standard error), 2 bad command line.\n";

const std::map<std::string, std::string> kCommandHelp = {
    {"list",
     "Usage: velmora-tool [-C DIR] list\n"
     "For each of the eleven files: its record slots, deleted slots, key entries, key tree depth and nodes,\n"
     "and the date and time of its last change. Changes nothing; a missing file is reported as missing.\n"},
    {"check",
     "Usage: velmora-tool [-C DIR] check [FILE]\n"
     "Verifies each data file (or FILE) and its key file: the header against the declaration, the deleted\n"
     "chain, the first and last live records, every invariant of the key tree, and exactly one key entry\n"
     "for each live record with a non-blank key. Changes nothing. Exit 0 when all is well, 1 otherwise.\n"},
    {"rebuild",
     "Usage: velmora-tool [-C DIR] rebuild FILE|all\n"
     "Writes the key file anew from the data file (a missing data file is created first) and prints the\n"
     "duplicates report when there is one.\n"},
    {"export",
     "Usage: velmora-tool [-C DIR] export FILE [--format csv|json] [--record-order]\n"
     "Writes the live records in key order (or record order) to standard output, one column per field with\n"
     "the field names as headers: dates as 2026-12-20, decimals as plain numbers, text without trailing\n"
     "blanks. CSV is the default.\n"},
    {"import",
     "Usage: velmora-tool [-C DIR] import FILE CSVFILE\n"
     "Adds each row of CSVFILE to FILE, keeping its key file current. The first row names the fields\n"
     "(any order, any subset; missing fields are blank). Every value is checked against its field first;\n"
     "the first bad value refuses the whole import with its row and column, and nothing is written.\n"},
};

const files::FileDeclaration* find_file(const std::string& label) {
    for (const auto& f : household_files())
        if (f.label == label) return &f;
    return nullptr;
}

std::string key_path_of(const files::FileDeclaration& f) { return f.disk_name.substr(0, f.disk_name.size() - 4) + ".K01"; }

std::string stamp_text(std::uint32_t date, std::uint32_t time) {
    frame::CalendarDate d;
    frame::TimeOfDay t;
    if (!frame::split_date(static_cast<std::int32_t>(date), d)) return "-";
    char text[32];
    if (frame::split_time(static_cast<std::int32_t>(time), t))
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, t.hours, t.minutes,
                      t.seconds);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    return text;
}

int list(const std::string& dir, Output& o) {
    platform::PosixFileSystem fsys(dir);
    const frame::NationalTexts national;
    char line[160];
    std::snprintf(line, sizeof line, "%-9s %9s %9s %9s %5s %7s  %s\n", "FILE", "RECORDS", "DELETED", "KEYS", "DEPTH",
                  "NODES", "CHANGED");
    o.out += line;
    for (const auto& f : household_files()) {
        if (!fsys.exists(f.disk_name)) {
            std::snprintf(line, sizeof line, "%-9s %s\n", f.label.c_str(), "missing");
            o.out += line;
            continue;
        }
        const auto r = files::check_record_file(fsys, f, f.disk_name, key_path_of(f), key_encoder(f, national));
        if (r.key_present)
            std::snprintf(line, sizeof line, "%-9s %9u %9u %9u %5u %7u  %s\n", f.label.c_str(), r.records, r.deleted,
                          r.key.entries, r.key.depth, r.key.nodes, stamp_text(r.change_date, r.change_time).c_str());
        else
            std::snprintf(line, sizeof line, "%-9s %9u %9u %9s %5s %7s  %s\n", f.label.c_str(), r.records, r.deleted,
                          "missing", "-", "-", stamp_text(r.change_date, r.change_time).c_str());
        o.out += line;
    }
    return kExitOk;
}

int check(const std::string& dir, const std::vector<const files::FileDeclaration*>& which, Output& o) {
    platform::PosixFileSystem fsys(dir);
    const frame::NationalTexts national;
    bool all_well = true;
    for (const auto* f : which) {
        if (!fsys.exists(f->disk_name)) {
            o.out += f->label + ": missing (velmora creates it empty at start)\n";
            continue;
        }
        const auto r = files::check_record_file(fsys, *f, f->disk_name, key_path_of(*f), key_encoder(*f, national));
        if (r.ok()) continue;
        all_well = false;
        for (const auto& p : r.problems) o.out += f->label + ": " + p + "\n";
    }
    if (all_well) o.out += which.size() == 1 ? which.front()->label + " is sound.\n" : "All files are sound.\n";
    return all_well ? kExitOk : kExitFailed;
}

}  // namespace

int run_tool(const std::vector<std::string>& arguments, Output& o) {
    std::vector<std::string> args = arguments;
    std::string dir = fs::current_path().string();
    if (args.size() >= 2 && args[0] == "-C") {
        dir = args[1];
        args.erase(args.begin(), args.begin() + 2);
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) {
            o.err += "velmora-tool: " + dir + " is not a directory\n";
            return kExitFailed;
        }
    }
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        (args.empty() ? o.err : o.out) += kUsage;
        return args.empty() ? kExitUsage : kExitOk;
    }
    const std::string command = args[0];
    args.erase(args.begin());
    const auto help = kCommandHelp.find(command);
    if (help == kCommandHelp.end()) {
        o.err += "velmora-tool: no command '" + command + "'\n" + kUsage;
        return kExitUsage;
    }
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            o.out += help->second;
            return kExitOk;
        }
    auto usage = [&] {
        o.err += help->second;
        return kExitUsage;
    };
    auto file_arg = [&](const std::string& label, const files::FileDeclaration*& out) {
        out = find_file(label);
        if (!out) o.err += "velmora-tool: no file '" + label + "' (one of INVENTOR, VCR_TAPE, MAGS, AUTO, PHONE, C_CARDS, WATER, GAS, TELEPHON, ELECT, SPECIAL)\n";
        return out != nullptr;
    };

    if (command == "list") {
        if (!args.empty()) return usage();
        return list(dir, o);
    }
    if (command == "check") {
        if (args.size() > 1) return usage();
        std::vector<const files::FileDeclaration*> which;
        if (args.empty()) {
            for (const auto& f : household_files()) which.push_back(&f);
        } else {
            const files::FileDeclaration* f = nullptr;
            if (!file_arg(args[0], f)) return kExitUsage;
            which.push_back(f);
        }
        return check(dir, which, o);
    }
    if (command == "rebuild") {
        if (args.size() != 1) return usage();
        std::vector<const files::FileDeclaration*> which;
        if (args[0] == "all") {
            for (const auto& f : household_files()) which.push_back(&f);
        } else {
            const files::FileDeclaration* f = nullptr;
            if (!file_arg(args[0], f)) return kExitUsage;
            which.push_back(f);
        }
        return rebuild(dir, which, o);
    }
    if (command == "export") {
        if (args.empty()) return usage();
        const files::FileDeclaration* f = nullptr;
        if (!file_arg(args[0], f)) return kExitUsage;
        std::string format = "csv";
        bool record_order = false;
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--record-order") record_order = true;
            else if (args[i] == "--format" && i + 1 < args.size()) format = args[++i];
            else if (args[i].rfind("--format=", 0) == 0) format = args[i].substr(9);
            else return usage();
        }
        if (format != "csv" && format != "json") return usage();
        return export_records(dir, *f, format == "json", record_order, o);
    }
    if (command == "import") {
        if (args.size() != 2) return usage();
        const files::FileDeclaration* f = nullptr;
        if (!file_arg(args[0], f)) return kExitUsage;
        return import_records(dir, *f, args[1], o);
    }
    return usage();
}

}  // namespace velmora::app::tool
