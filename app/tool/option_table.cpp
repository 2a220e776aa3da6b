/*
 * Holds the options of the tool's commands as constant rows and looks one up by command and long
 * name. Both functions hand out views of the same static table, so a returned row stays valid for
 * the whole run and needs no freeing. A new option is a new row; the lookup needs no change.
 */
#include "app/tool/option_table.h"

#include <array>

namespace velmora::app::tool {

namespace {

constexpr std::array kOptions = {
    OptionRow{"", "directory", 'C', "DIR", "the files' directory (else $VELMORA_DIR, else .)"},
    OptionRow{"", "help", 'h', "", "what the program or the command does"},
    OptionRow{"", "version", 0, "", "the version"},

    OptionRow{"export", "format", 0, "csv|json|ics|vcf", "csv (default), json, ics: SPECIAL, vcf: PHONE"},
    OptionRow{"export", "record-order", 0, "", "in record order, not in key order"},

    OptionRow{"import", "dry-run", 0, "", "check every row, write nothing"},
    OptionRow{"import", "decimal-comma", 0, "", "a comma in an amount is its decimal point"},
    OptionRow{"import", "transliterate", 0, "", "nearest letters for what the files lack"},
    OptionRow{"import", "truncate", 0, "", "texts longer than their field cut to it"},

    OptionRow{"delete", "dry-run", 0, "", "check the number, change nothing"},

    OptionRow{"due", "days", 0, "N", "within N days (default 30)"},
    OptionRow{"due", "from", 0, "D", "from the day D (2027-01-31), not from today"},
    OptionRow{"due", "format", 0, "text|csv|json|ics", "the form of the list (default text)"},
    OptionRow{"due", "kinds", 0, "K", "only the kinds K, comma-separated"},

    OptionRow{"backup", "keep", 0, "N", "remove the oldest backups beyond N"},

    OptionRow{"restore", "replace", 0, "", "replace the record files there"},

    OptionRow{"report", "format", 0, "text|csv|pdf", "the form of the report (default text)"},
    OptionRow{"report", "output", 'o', "FILE", "write to FILE, not to standard output"},
};

}  // namespace

std::span<const OptionRow> option_rows() { return kOptions; }

// The first match in table order wins, so a row for every command hides a later row of the same
// name. For "due" and "format" the export row is passed over because its command differs, and the
// due row is returned; "import" and "format" gives null.
const OptionRow* find_option(std::string_view command, std::string_view name) {
    for (const auto& row : kOptions)
        if (row.name == name && (row.command.empty() || row.command == command)) return &row;
    return nullptr;
}

}  // namespace velmora::app::tool
