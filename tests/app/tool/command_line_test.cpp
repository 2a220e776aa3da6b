/*
 * Exercises the tool's command line from parsing to exit code: where options may stand, how
 * mistakes are reported, how help is reached and which directory is used. Most tests pass complete
 * argument lists and compare the exit code with the text printed to each stream. The last one
 * walks the option table itself and holds it against the usage text, the command help and the man
 * page, so a new option has to be added to all of them.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <set>

#include "app/tool/command_table.h"
#include "app/tool/help_texts.h"
#include "app/tool/option_table.h"
#include "tests/app/tool/tool_fixture.h"

namespace velmora::app::tool::testing {
namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

using Args = std::vector<std::string>;

// Options stand anywhere: before the command, between it and the file
// label, after the label; short, long, joined or apart, abbreviated.
TEST_F(Tool, OptionsBeforeAndAfterTheFileLabelMeanTheSame) {
    import("PHONE", kPhones);
    const std::string d = dir.string();
    // The plain spelling, whose output every other form has to reproduce exactly. The directory is
    // given by -C alone, so the position of that option is tested too.
    ASSERT_EQ(tool_in("", {"-C", d, "export", "PHONE", "--record-order", "--format", "json"}), 0) << printed.err;
    const std::string plain = printed.out;
    const Args forms[] = {
        {"--record-order", "-C", d, "export", "PHONE", "--format=json"},
        {"export", "--record-order", "PHONE", "-C" + d, "--format", "json"},
        {"export", "--format=json", "PHONE", "--directory", d, "--record-order"},
        {"export", "PHONE", "--directory=" + d, "--re", "--form=json"},
        {"-C", "/", "export", "PHONE", "--record-order", "-C", d, "--format", "csv", "--format", "json"},
    };
    // The forms include the abbreviations --re and --form. In the last one -C and --format are
    // given twice and the later value wins: the root directory and csv would give another result.
    for (const auto& args : forms) {
        SCOPED_TRACE(::testing::PrintToString(args));
        EXPECT_EQ(tool_in("", args), 0) << printed.err;
        EXPECT_EQ(printed.out, plain);
    }
    // with POSIXLY_CORRECT set, options after an operand are still options
    ::setenv("POSIXLY_CORRECT", "1", 1);
    // getopt stops at the first operand when this variable is set, which would leave -C and the
    // rest unread. The exit code is kept so that the variable is gone again before anything is
    // checked.
    const int code = tool_in("", {"export", "PHONE", "-C", d, "--record-order", "--format", "json"});
    ::unsetenv("POSIXLY_CORRECT");
    EXPECT_EQ(code, 0) << printed.err;
    EXPECT_EQ(printed.out, plain);

    // after "--" every argument is an operand: here a CSV named like an option
    write_file(dir / "--dry-run", "PHO:PHO_LNAME\r\nAdams\r\n");
    // The CSV is named without a directory, so it is found only from inside dir.
    WorkingDirectory cd(dir);
    ASSERT_EQ(tool({"import", "PHONE", "--", "--dry-run"}), 0) << printed.err;
    // A record added, rather than a trial run reported, shows that the name was taken as a file.
    EXPECT_EQ(printed.out, "Added 1 record to PHONE.\n");
}

// A command line that is not understood says what is wrong and exits 2,
// with the command's synopsis where the command is known.
TEST_F(Tool, CommandLineErrorsSayWhatIsWrong) {
    // says is a part of the expected error text; synopsis tells whether a usage line must appear
    // with it or must be absent.
    struct Case {
        Args args;
        const char* says;
        bool synopsis;
    } cases[] = {
        {{"list", "extra"}, "list does not take 'extra': it takes no operand", true},
        {{"export"}, "export needs FILE", true},
        {{"import", "PHONE"}, "import needs FILE CSVFILE|-", true},
        {{"rebuild", "PHONE", "GAS"}, "rebuild takes FILE|all; 'GAS' is one too many", true},
        {{"export", "PHONE", "--", "--record-order"}, "'--record-order' is one too many", true},
        {{"export", "PHONE", "--dry-run"}, "export does not take --dry-run", true},
        {{"list", "--format", "csv"}, "list does not take --format", true},
        {{"export", "PHONE", "--bogus"}, "no option '--bogus'", true},
        {{"export", "PHONE", "-x"}, "no option '-x'", true},
        {{"export", "PHONE", "--record-order=yes"}, "--record-order takes no value", true},
        {{"--dry-run", "export", "PHONE"}, "export does not take --dry-run", true},
        {{"export", "PHONE", "--dry"}, "export does not take --dry-run", true},
        {{"export", "PHONE", "-o", "out"}, "export does not take -o", true},
        {{"import", "PHONE", "in.csv", "--d"}, "'--d' could be --directory, --dry-run or --decimal-comma", true},
        {{"export", "PHONE", "--format"}, "--format needs csv, json, ics or vcf", true},
        {{"export", "PHONE", "--format="}, "--format takes csv, json, ics or vcf, not ''", true},
        {{"export", "PHONE", "--format", "xml"}, "--format takes csv, json, ics or vcf, not 'xml'", true},
        {{"export", "PHONE", "--format", "JSON"}, "--format takes csv, json, ics or vcf, not 'JSON'", true},
        {{"list", "-C"}, "-C needs a directory", true},
        {{"list", "--directory"}, "--directory needs a directory", true},
        {{"list", "-C", ""}, "-C needs a directory", true},
        {{"-Cdata"}, "Usage: velmora-tool [-C DIR] COMMAND", true},
        {{"frobnicate", "PHONE"}, "no command 'frobnicate'", false},
        {{"export", "NOSUCH"}, "no file 'NOSUCH'; the files are INVENTOR, VCR_TAPE", true},
    };
    // Some neighbouring cases differ on purpose. An unknown option is reported as such, while one
    // that belongs to another command is named as not taken here. The abbreviation --dry is unique
    // and reported under its full name, but --d fits three options and all three are listed. An
    // empty value for --format is a wrong value, whereas an empty one for -C counts as none.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(tool_in("", c.args), 2);
        EXPECT_TRUE(has(printed.err, c.says)) << printed.err;
        // Compared for equality, so a synopsis shown where none belongs fails as well.
        EXPECT_EQ(has(printed.err, "Usage: velmora-tool [-C DIR] "), c.synopsis) << printed.err;
        // Errors go to the error stream alone; a caller that redirects the output gets nothing
        // mixed into it.
        EXPECT_EQ(printed.out, "");
    }
    EXPECT_TRUE(fs::is_empty(dir));
}

// A well-formed command that is refused exits 1, not 2.
TEST_F(Tool, RefusedCommandsExitOne) {
    // In turn: a directory that does not exist, a record file that does not exist, and a CSV that
    // does not exist.
    const Args refused[] = {
        {"-C", (dir / "nowhere").string(), "list"},
        {"-C", dir.string(), "export", "PHONE"},
        {"-C", dir.string(), "import", "PHONE", (dir / "missing.csv").string()},
    };
    for (const auto& args : refused) {
        SCOPED_TRACE(::testing::PrintToString(args));
        EXPECT_EQ(tool_in("", args), 1);
        EXPECT_TRUE(has(printed.err, "velmora-tool: ")) << printed.err;
        // The command line itself was right, so repeating the synopsis would mislead.
        EXPECT_FALSE(has(printed.err, "Usage:")) << printed.err;
    }
}

TEST_F(Tool, HelpAndVersionWhereverTheyStand) {
    // Help comes before the checks on operands: export without its FILE is an error elsewhere, but
    // not beside -h.
    for (const Args& args : {Args{"export", "PHONE", "--help"}, Args{"-h", "export"}, Args{"help", "export"},
                             Args{"export", "--format", "json", "-h"}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        EXPECT_EQ(tool_in("", args), 0);
        EXPECT_TRUE(has(printed.out, "Usage: velmora-tool [-C DIR] export FILE [--format csv|json|ics|vcf]\n"))
            << printed.out;
        EXPECT_TRUE(has(printed.out, "--record-order          in record order")) << printed.out;
    }
    // The version is printed in place of the list, although a command is given.
    EXPECT_EQ(tool_in("", {"list", "--version"}), 0);
    EXPECT_EQ(printed.out, "velmora-tool 1.3\n");
}

// $VELMORA_DIR names the files' directory; -C wins over it; a path on the
// command line stays relative to the shell's directory.
TEST_F(Tool, VelmoraDirKeepsTheFilesAndMinusCWins) {
    fs::create_directories(dir / "kept");
    write_file(dir / "in.csv", kPhones);
    WorkingDirectory cd(dir);
    // A relative value, so it is resolved from the working directory set above.
    velmora_dir = "kept";
    // in.csv lies beside kept, not in it: the import succeeds only if the CSV path is not taken
    // from the files' directory.
    ASSERT_EQ(tool_in("", {"import", "PHONE", "in.csv"}), 0) << printed.err;
    EXPECT_TRUE(fs::exists(dir / "kept" / "PHONE.DAT"));
    EXPECT_FALSE(fs::exists(dir / "PHONE.DAT"));
    EXPECT_EQ(tool_in("", {"list"}), 0);
    EXPECT_TRUE(has(printed.out, "PHONE            3")) << printed.out;
    // The variable is still set here, yet PHONE is missing: the listing is of the other, empty
    // directory. A missing file is listed, not treated as an error, so the exit code is 0.
    EXPECT_EQ(tool_in("", {"-C", other.string(), "list"}), 0);
    EXPECT_TRUE(has(printed.out, "PHONE     missing")) << printed.out;
    velmora_dir = (dir / "not-there").string();
    EXPECT_EQ(tool_in("", {"list"}), 1);
    EXPECT_TRUE(has(printed.err, "not-there is not a directory")) << printed.err;
}

// The table is the whole grammar: each long name means one thing to getopt,
// and --help and the man page show every option of every command.
TEST(OptionTable, OneMeaningForEachNameAndShownEverywhere) {
    // Compares each row with every row, itself included.
    for (const auto& a : option_rows())
        for (const auto& b : option_rows()) {
            // Commands may share an option name, but then it must agree on taking a value and on
            // its letter.
            if (a.name == b.name) {
                EXPECT_EQ(takes_value(a), takes_value(b)) << a.name;
                EXPECT_EQ(a.letter, b.letter) << a.name;
            }
            // A zero letter means there is no short form, so such rows are not compared by letter.
            if (a.letter && a.letter == b.letter) {
                EXPECT_EQ(a.name, b.name) << a.letter;
            }
            // Rows are told apart by address, so option_rows() has to give the same storage on
            // each call; with copies a row would meet its own twin and fail.
            EXPECT_FALSE(&a != &b && a.name == b.name && a.command == b.command) << a.name;
        }
    const std::string usage = tool_usage();
    // The macro is joined to the file name as a string literal, so it has to end with a slash.
    const std::string page = bytes(VELMORA_MAN_DIRECTORY "velmora-tool.1");
    ASSERT_FALSE(page.empty());
    for (const auto& row : option_rows()) {
        if (!row.command.empty() && !find_command(row.command)) continue;  // a command still to come
        SCOPED_TRACE(std::string(row.command) + " --" + std::string(row.name));
        // The page writes each hyphen with a backslash before it: --record-order is searched for
        // as \-\-record\-order.
        std::string escaped = "\\-\\-";
        for (char c : row.name) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_TRUE(has(usage, "--" + std::string(row.name))) << usage;
        EXPECT_TRUE(has(page, escaped)) << escaped;
        // Rows with an empty command belong to no single command, so there is no command help to
        // look in.
        if (!row.command.empty()) {
            EXPECT_TRUE(has(command_help(row.command), std::string(row.help)));
        }
    }
}

}  // namespace
}  // namespace velmora::app::tool::testing
