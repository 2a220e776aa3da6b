/*
 * Builds the help texts of velmora-tool from three sources: the command table, the option table
 * and the longer descriptions kept in kHelp. tool_usage joins a synopsis of each command, the file
 * labels and the result of option_table; command_help joins one command's synopsis, its
 * description and its own options. The command names link the three sources, so a renamed command
 * must change in each. The functions keep no state and return whole strings; for an unknown
 * command that string is empty.
 */
#include "app/tool/help_texts.h"

#include <array>
#include <vector>

#include "app/tool/command_table.h"
#include "app/tool/file_labels.h"
#include "app/tool/option_table.h"

namespace velmora::app::tool {

namespace {

// Both views point at string literals, so they stay valid for the whole run; a view of a temporary
// string here would dangle.
struct CommandHelp {
    std::string_view name;
    std::string_view text;  // lines of at most 80 columns
};

// The array's length is deduced from its entries, so a new command needs just another entry. A
// command left out still appears in tool_usage, which goes by command_rows, but command_help
// returns "" for it. Each text ends with a line break, because command_help puts the "Options:"
// heading straight after it.
constexpr std::array kHelp = {
    CommandHelp{"list",
                "For each of the eleven files: its live records, deleted slots, key entries,\n"
                "the records that have no key entry (their key is blank), the depth and nodes\n"
                "of its key tree, and the date and time of its last change. Reads the files\n"
                "only; a missing file is reported as missing.\n"},
    CommandHelp{"check",
                "Verifies each data file (or FILE) and its key file: the header against the\n"
                "declaration, the deleted chain, the first and last live records, every\n"
                "invariant of the key tree, and exactly one key entry for each live record\n"
                "with a non-blank key. Reads the files only. Exit 0 when all is well, 1\n"
                "otherwise; a damaged key file, or one that does not describe its data\n"
                "file (another file's, an older copy), is mended by 'velmora-tool rebuild\n"
                "FILE', and velmora rebuilds the latter at its next start.\n"},
    CommandHelp{"fields",
                "Lists the fields of FILE as the program declares them: the name to use in\n"
                "an import's header row, the type, the width (text) or the digits before\n"
                "and after the point (numbers), and the field's place in the key. Without\n"
                "FILE, lists the files.\n"},
    CommandHelp{"export",
                "Writes every live record of FILE to standard output, one column per field with\n"
                "the field names as headers, in key order: the records whose key is blank (and\n"
                "so have no key entry) follow the others in record order; a key file that must\n"
                "be rebuilt is refused, and a live record the key file lacks follows too, with\n"
                "exit 1. With --record-order, all in record order without the key file (also\n"
                "after a stop, before a rebuild). The format is csv (the default), json, ics\n"
                "(SPECIAL only) or vcf (PHONE only). CSV has dates as 2026-12-20, numbers as\n"
                "plain numbers and text without trailing blanks; JSON writes an array of objects\n"
                "with numbers as JSON numbers, dates as \"2026-12-20\" strings (null for no date).\n"
                "ics writes each special date as a yearly all-day event for calendar programs (a\n"
                "29 February on 28 February in other years); vcf writes each entry of the phone\n"
                "list as a vCard 4.0 for address books, with dialable phone numbers. All are\n"
                "UTF-8. Reads the files only.\n"},
    CommandHelp{"import",
                "Adds each row of CSVFILE (- : standard input) to FILE and its key file.\n"
                "The first row names the fields, in any order and any subset, in any case\n"
                "(see 'velmora-tool fields FILE'); fields not named stay blank. The values\n"
                "are separated by commas, semicolons or tabs, as the first row shows. The\n"
                "CSV is UTF-8 (a byte-order mark is skipped); rows whose cells are all\n"
                "empty are skipped. Dates are written 2026-12-20, 1/2/2026 or 1/2/26 (month\n"
                "first; a two-digit year within the hundred years that end 20 years from\n"
                "now), amounts 1234.50, 1,299.00 or $12.50; in a file separated by\n"
                "semicolons a comma in an amount is refused unless --decimal-comma says it\n"
                "is the decimal point (1.299,50). --transliterate writes the characters the\n"
                "files cannot keep as their nearest letters (Wałęsa as Walesa), --truncate\n"
                "cuts a text longer than its field; the last line counts them. The first\n"
                "bad value refuses the whole import with its row and column, and the files\n"
                "stay as they were: the rows go into new files that replace the old ones\n"
                "only when complete. --dry-run checks every row and says what would be\n"
                "added, writing nothing. A file that starts with '[' is read as the JSON\n"
                "that 'export --format json' writes: its first object names the fields,\n"
                "each object is a row.\n"},
    CommandHelp{"delete",
                "Deletes record RECORD of FILE, as velmora's forms delete a record: its slot\n"
                "becomes free and its key entry, when it has one, leaves the key file. Meant\n"
                "for the records with a blank key, which no list of velmora shows and which\n"
                "'velmora-tool list' and 'check' name by their numbers. A number beyond the\n"
                "file's records, or of a slot deleted already, is refused and nothing is\n"
                "changed; so is a file velmora has open. --dry-run checks the number and\n"
                "says what would be deleted, changing nothing.\n"},
    CommandHelp{"due",
                "Lists what comes due within N days (default 30) of today or of the day D\n"
                "(written 2027-01-31), soonest first, and what fell due in the N days before it\n"
                "(marked past): warranties (purchase date + warranty months) and extended\n"
                "warranties ending, subscriptions up for renewal, cards expiring, and the\n"
                "yearly return of special dates (a 29 February falls on 28 February in other\n"
                "years; a date that is no month and day is skipped and counted). K is a\n"
                "comma-separated list of warranty, extended-warranty, renewal, card and date.\n"
                "CSV and JSON rows hold the kind, the date, the days from the start (negative\n"
                "when past), the file, the record number and the description; ics writes a\n"
                "calendar with an alarm a week before each. Reads the files only; exit 0 also\n"
                "when nothing is due.\n"},
    CommandHelp{"report",
                "The household inventory for an insurer: every item with its description,\n"
                "manufacturer, model, serial number, purchase date, warranty end (the later of\n"
                "purchase date + warranty months and extended-warranty date + its months) and\n"
                "cost, in key order, then the items without a key entry; at the end the number\n"
                "of items and the total replacement cost, as the inventory list shows it. The\n"
                "text fits 80 columns; CSV has dates as 2027-01-01 and the count and the total\n"
                "in its last row; PDF has a title, the date printed and page numbers, on the\n"
                "system's paper. -o FILE writes FILE, made whole or not at all, instead of\n"
                "standard output. Reads the files only.\n"},
    CommandHelp{"backup",
                "Copies each data file into DIR/velmora-YYYYMMDD-HHMMSS/ as it stood at one\n"
                "moment, with a key file that describes it (copied when settled, else built\n"
                "in the copy), also while velmora runs, and says what it wrote. --keep N then\n"
                "removes the oldest backups in DIR beyond N.\n"},
    CommandHelp{"restore",
                "Puts the backup in the directory FROM into the current directory (or DIR):\n"
                "the backup is checked first; refused while velmora runs, and unless\n"
                "--replace is given when the directory holds record files (with it, the\n"
                "directory afterwards holds the backup's files and no others). The files are\n"
                "copied beside the old ones, renamed over them, and checked.\n"},
    CommandHelp{"rebuild",
                "Writes the key file of FILE (or of every file) anew from its data file\n"
                "(a missing data file is created empty first) and prints the duplicates\n"
                "report when there is one.\n"},
};

// Compares names exactly, case included, and returns a pointer into kHelp, which the caller must
// not free, or nullptr when no entry matches.
const CommandHelp* find_help(std::string_view command) {
    for (const auto& h : kHelp)
        if (h.name == command) return &h;
    return nullptr;
}

// The words of text as lines of at most width columns, each after indent.
std::string wrapped(std::string_view text, std::size_t width, std::string_view indent) {
    // line starts with the indent each time, so a size above the indent's is the sign that it
    // already holds a word.
    std::string out, line(indent);
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t space = text.find(' ', i);
        // After the last space find gives npos, and a count of npos makes substr take the rest of
        // the text. Only the space separates words: a line break inside text would stay within a
        // word and upset the width count.
        const std::string_view word = text.substr(i, space == std::string_view::npos ? space : space - i);
        // The 1 is the blank before the word. With width 79, a line of 70 characters takes a word
        // of 8 (70 + 1 + 8 = 79), while a word of 9 makes 80 and starts a new line. A word too
        // long for the width stands alone and uncut, since a line without words is not broken.
        if (line.size() > indent.size() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line = indent;
        }
        if (line.size() > indent.size()) line += ' ';
        line += word;
        i = space == std::string_view::npos ? text.size() : space + 1;
    }
    // The last line is still pending here; an empty text gives the indent alone and a line break.
    return out + line + "\n";
}

// "--format csv|json", "-o FILE": the option as the synopsis shows it.
std::string option_form(const OptionRow& row) {
    // A short letter wins over the long name; a zero letter means there is none. The braces
    // matter: they make a string of two characters, while parentheses would take '-' as a count
    // and repeat the letter.
    std::string form = row.letter ? std::string{'-', row.letter} : "--" + std::string(row.name);
    if (takes_value(row)) form += " " + std::string(row.value);
    return form;
}

// The command and its own options, "export FILE [--format csv|json]
// [--record-order]", after lead; lines longer than 79 columns go on below,
// indented under the command.
std::string synopsis(const CommandRow& command, const std::string& lead) {
    // Each piece is kept whole when lines are broken, so an option is not parted from its value.
    // The operands together form one piece.
    std::vector<std::string> pieces;
    if (!command.operands.empty()) pieces.emplace_back(command.operands);
    // Options common to every command have an empty command and so do not show up here.
    for (const auto& row : option_rows())
        if (row.command == command.name) pieces.push_back("[" + option_form(row) + "]");
    std::string text = lead + std::string(command.name);
    std::size_t line_start = 0;
    for (const auto& piece : pieces) {
        // The current line's length is text.size() - line_start, and the 1 is the blank before the
        // piece. With 60 characters on the line, a piece of 18 fits (60 + 1 + 18 = 79) and one of
        // 19 goes below.
        if (text.size() - line_start + 1 + piece.size() > 79) {
            text += "\n";
            line_start = text.size();
            // For a lead of two blanks and "export" this is 2 + 6 = 8 blanks; the blank added with
            // the piece then puts it right under the first piece of the line above.
            text += std::string(lead.size() + command.name.size(), ' ');
        }
        text += " " + piece;
    }
    return text + "\n";
}

// One line of the option table: "  -C, --directory DIR   work on ...".
std::string option_line(const OptionRow& row) {
    // Both forms are six characters wide, so the long names line up whether or not there is a
    // letter.
    std::string left = row.letter ? std::string{' ', ' ', '-', row.letter, ',', ' '} : std::string(6, ' ');
    left += "--" + std::string(row.name);
    if (takes_value(row)) left += " " + std::string(row.value);
    constexpr std::size_t kHelpColumn = 30;
    // At least two blanks part the option from its help. "  -C, --directory DIR" has 21 characters
    // and gets 9 blanks to reach column 30; a left part of 28 still fits with 2, and from 29 on
    // the help goes on a line of its own, after 30 blanks.
    left += left.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - left.size(), ' ') : "\n" + std::string(kHelpColumn, ' ');
    return left + std::string(row.help) + "\n";
}

}  // namespace

std::string option_table() {
    std::string text = "Options of every command:\n";
    for (const auto& row : option_rows())
        if (row.command.empty()) text += option_line(row);
    // Groups follow the order of command_rows, and the options within one keep the order of
    // option_rows.
    for (const auto& command : command_rows()) {
        std::string lines;
        for (const auto& row : option_rows())
            if (row.command == command.name) lines += option_line(row);
        // The lines are gathered first so that a command without options gets no empty heading.
        if (!lines.empty()) text += "Options of " + std::string(command.name) + ":\n" + lines;
    }
    return text;
}

std::string tool_usage() {
    std::string text =
        "Usage: velmora-tool [-C DIR] COMMAND [OPERANDS] [OPTIONS]\n"
        "Keeps the household's data and key files in the current directory, or in\n"
        "$VELMORA_DIR when it is set, or in DIR. Options may stand before or after the\n"
        "command and its operands; after -- every argument is an operand.\n\n"
        "Commands:\n";
    for (const auto& command : command_rows()) text += synopsis(command, "  ");
    // wrapped ends its text with a line break, so the one added here leaves an empty line before
    // the options.
    text += "\nFILE is the label of a file (any case):\n" + wrapped(file_label_list(), 79, "  ") + "\n" +
            option_table() +
            "\n'velmora-tool COMMAND --help' tells more of each command.\n"
            "Exit codes: 0 done, 1 refused or a problem found (the reason on standard\n"
            "error), 2 the command line was not understood.\n";
    return text;
}

std::string command_synopsis(std::string_view command) {
    const CommandRow* c = find_command(command);
    // The long lead also sets the depth of continuation lines: its 29 characters and "list" give
    // 33 blanks.
    return c ? synopsis(*c, "Usage: velmora-tool [-C DIR] ") : "";
}

std::string command_help(std::string_view command) {
    const CommandHelp* h = find_help(command);
    // Returning here keeps a name without an entry from getting a bare synopsis or list of
    // options.
    if (!h) return "";
    std::string lines;
    // The options common to every command are left to tool_usage.
    for (const auto& row : option_rows())
        if (row.command == command) lines += option_line(row);
    return command_synopsis(command) + std::string(h->text) + (lines.empty() ? "" : "Options:\n" + lines);
}

}  // namespace velmora::app::tool
