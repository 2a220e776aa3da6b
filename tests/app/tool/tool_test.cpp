/*
 * Runs velmora-tool's commands through the fixture and checks three results: the exit code, the
 * text left in printed.out and printed.err, and the files on disk. The expected codes separate 0
 * for success, 1 for a well-formed command that fails on the files or finds them wrong, and 2 for
 * a command line that can't be understood. Tests that need records import a small CSV text first,
 * then read it back with export, list and check. Several compare a file's bytes before and after a
 * command to prove that it wrote nothing. Damage is simulated by patching single header bytes, so
 * those tests depend on the layout of the data and key files.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/tool/help_texts.h"
#include "tests/app/tool/tool_fixture.h"

namespace velmora::app::tool::testing {
namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(Tool, HelpAndUsage) {
    EXPECT_EQ(tool_in("", {"--help"}), 0);
    EXPECT_TRUE(has(printed.out, "Usage: velmora-tool"));
    EXPECT_EQ(tool_in("", {"--version"}), 0);
    EXPECT_EQ(printed.out, "velmora-tool 1.3\n");
    EXPECT_EQ(tool_in("", {}), 2);
    EXPECT_EQ(tool({"export", "--help"}), 0);
    EXPECT_TRUE(has(printed.out, "--record-order"));
    EXPECT_EQ(tool({"import", "--help"}), 0);
    EXPECT_TRUE(has(printed.out, "velmora-tool fields FILE"));
    EXPECT_EQ(tool({"frobnicate"}), 2);
    EXPECT_EQ(tool({"export", "NOSUCH"}), 2);
    // The refusal of an unknown file name lists the names that are known; two neighbours in that
    // list are matched.
    EXPECT_TRUE(has(printed.err, "INVENTOR, VCR_TAPE")) << printed.err;
    EXPECT_EQ(tool({"export", "PHONE", "--format", "xml"}), 2);
    EXPECT_TRUE(has(printed.err, "--format takes csv, json, ics or vcf, not 'xml'")) << printed.err;
    EXPECT_EQ(tool({"export", "PHONE", "--format"}), 2);
    EXPECT_EQ(tool_in("", {"-C"}), 2);
    EXPECT_TRUE(has(printed.err, "-C needs a directory")) << printed.err;
    // The command line is well formed and only the directory is absent, hence 1 and not 2.
    EXPECT_EQ(tool_in(dir / "nowhere", {"list"}), 1);
}

TEST_F(Tool, HelpTextsFitIn80Columns) {
    std::vector<std::string> texts = {tool_usage()};
    // This list is kept by hand: a new command's help is measured only once its name is added
    // here.
    for (const char* c : {"list", "check", "fields", "export", "import", "delete", "rebuild", "due", "backup", "restore"}) {
        ASSERT_FALSE(command_help(c).empty()) << c;
        texts.push_back(command_help(c));
    }
    for (const auto& text : texts) {
        std::istringstream lines(text);
        // getline drops the newline, so the limit applies to the visible line alone; size() counts
        // bytes, so a non-ASCII character would count more than once.
        for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
    }
}

// Each command works on exactly the directory named, however it is spelled.
TEST_F(Tool, EveryCommandWorksOnTheDirectoryNamed) {
    const fs::path home = dir / "home", sub = home / "sub";
    fs::create_directories(sub);
    write_file(dir / "in.csv", kPhones);
    // Pairs a current directory with a spelling that leads from there to home: ".." from home/sub
    // and "./home" from dir both mean dir/home.
    struct Spelling {
        const char* name;
        fs::path cwd;
        std::string directory;
    } spellings[] = {
        {"relative", dir, "home"},
        {"dot-dot", sub, ".."},
        {"dot-slash", dir, "./home"},
        {"absolute", other, home.string()},
    };
    for (const auto& s : spellings) {
        SCOPED_TRACE(s.name);
        // Each round must start without records, or the second import would bring the count to 6
        // and the listing below would not show 3. Removing a file that isn't there is no error, so
        // the first round passes too.
        fs::remove(home / "PHONE.DAT");
        fs::remove(home / "PHONE.K01");
        WorkingDirectory cd(s.cwd);
        // The CSV path is given in full because the current directory differs from round to round.
        ASSERT_EQ(tool_in(s.directory, {"import", "PHONE", (dir / "in.csv").string()}), 0) << printed.err;
        EXPECT_EQ(printed.out, "Added 3 records to PHONE.\n");
        EXPECT_EQ(tool_in(s.directory, {"export", "PHONE"}), 0) << printed.err;
        EXPECT_TRUE(has(printed.out, "Jones,Bob")) << printed.out;
        EXPECT_EQ(tool_in(s.directory, {"check", "PHONE"}), 0) << printed.out << printed.err;
        EXPECT_EQ(tool_in(s.directory, {"rebuild", "PHONE"}), 0) << printed.err;
        EXPECT_EQ(tool_in(s.directory, {"list"}), 0);
        EXPECT_TRUE(has(printed.out, "PHONE            3")) << printed.out;
        EXPECT_EQ(tool_in(s.directory, {"fields", "PHONE"}), 0);
        // the records are in the directory named and nowhere else
        EXPECT_EQ(tree(home), (std::vector<std::string>{"PHONE.DAT", "PHONE.K01", "sub"}));
        // Looks at the parent as well, since two of the spellings run from there and a file
        // written to the current directory would show up here.
        EXPECT_EQ(tree(dir), (std::vector<std::string>{"home", "home/PHONE.DAT", "home/PHONE.K01", "home/sub", "in.csv"}));
        EXPECT_TRUE(fs::is_empty(other));
    }
}

TEST_F(Tool, ReadingCommandsCreateAndChangeNothing) {
    EXPECT_EQ(tool({"list"}), 0);
    EXPECT_TRUE(has(printed.out, "INVENTOR  missing"));
    // missing data files are created at start: reported, not wrong
    EXPECT_EQ(tool({"check"}), 0);
    EXPECT_TRUE(has(printed.out, "INVENTOR: missing (velmora creates it empty at its start)"));
    // Unlike list and check, export needs the records themselves, so a missing data file is a
    // failure.
    EXPECT_EQ(tool({"export", "PHONE"}), 1);
    EXPECT_TRUE(has(printed.err, "there is no PHONE.DAT")) << printed.err;
    EXPECT_TRUE(fs::is_empty(dir));

    import("PHONE", kPhones);
    const std::string data = bytes(dir / "PHONE.DAT"), key = bytes(dir / "PHONE.K01");
    // The time catches a file rewritten with identical bytes, which the comparison of contents
    // would miss.
    const auto data_time = fs::last_write_time(dir / "PHONE.DAT");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"list"}, {"check"}, {"export", "PHONE"}, {"export", "PHONE", "--format", "json"}}) {
        SCOPED_TRACE(args.front());
        EXPECT_EQ(tool(args), 0) << printed.err;
    }
    EXPECT_EQ(bytes(dir / "PHONE.DAT"), data);
    EXPECT_EQ(bytes(dir / "PHONE.K01"), key);
    EXPECT_EQ(fs::last_write_time(dir / "PHONE.DAT"), data_time);
    EXPECT_EQ(tree(dir), (std::vector<std::string>{"PHONE.DAT", "PHONE.K01"}));

    // a key file left in the middle of a change is not called sound
    {
        std::string marked = key;
        // Offset 24 lies in the 32-bit changing mark of the key file's header, which is nonzero
        // while a change is under way.
        marked[24] = 1;
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before the tool reads them.
        std::ofstream(dir / "PHONE.K01", std::ios::binary).write(marked.data(), static_cast<std::streamsize>(marked.size()));
        EXPECT_EQ(tool({"check", "PHONE"}), 1);
        EXPECT_TRUE(has(printed.out, "PHONE: the key file was left in the middle of a change")) << printed.out;
        EXPECT_FALSE(has(printed.out, "sound")) << printed.out;
        std::ofstream(dir / "PHONE.K01", std::ios::binary).write(key.data(), static_cast<std::streamsize>(key.size()));
    }

    // a missing key file is reported with its mending, not rebuilt
    fs::remove(dir / "PHONE.K01");
    EXPECT_EQ(tool({"export", "PHONE"}), 1);
    EXPECT_TRUE(has(printed.err, "velmora-tool rebuild PHONE")) << printed.err;
    EXPECT_FALSE(fs::exists(dir / "PHONE.K01"));
    EXPECT_EQ(bytes(dir / "PHONE.DAT"), data);
}

TEST_F(Tool, ImportExportRoundTrip) {
    import("PHONE", kPhones);
    EXPECT_EQ(tool({"check", "PHONE"}), 0) << printed.out;
    ASSERT_EQ(tool({"export", "PHONE"}), 0) << printed.err;
    // Copied because the next run of the tool replaces printed.
    const std::string exported = printed.out;
    // key order: the case-insensitive last name, then record number
    const auto jones = exported.find("Jones"), smith = exported.find("smith"), big = exported.find("SMITH");
    EXPECT_LT(jones, smith);
    EXPECT_LT(smith, big);
    EXPECT_TRUE(has(exported, "\"neighbour, left\""));
    // A quote inside a field is doubled and the whole field quoted: says "hi" becomes "says
    // ""hi""".
    EXPECT_TRUE(has(exported, "\"says \"\"hi\"\"\""));
    ASSERT_EQ(tool({"export", "PHONE", "--record-order"}), 0);
    // The reverse of the key order above, which shows that the option takes effect.
    EXPECT_LT(printed.out.find("smith"), printed.out.find("Jones"));
    ASSERT_EQ(tool({"export", "PHONE", "--format=json"}), 0);
    EXPECT_TRUE(has(printed.out, "\"PHO:PHO_FNAME\": \"Bob\""));

    // what was exported imports into empty files as the same records
    write_file(other / "again.csv", exported);
    ASSERT_EQ(tool_in(other, {"import", "PHONE", (other / "again.csv").string()}), 0) << printed.err;
    ASSERT_EQ(tool_in(other, {"export", "PHONE"}), 0);
    // The second file numbers its records in key order, not in the first file's order. The text
    // still matches, because records with equal keys keep their relative order.
    EXPECT_EQ(printed.out, exported);
}

// Records whose key is blank have no key entry; a backup keeps them all.
TEST_F(Tool, ExportKeepsTheRecordsWithoutAKeyEntry) {
    import("PHONE",
           "PHO:PHO_LNAME,PHO:PHO_FNAME\r\n"
           ",First\r\nsmith,Ann\r\n,Second\r\nAdams,Al\r\n");
    ASSERT_EQ(tool({"export", "PHONE"}), 0) << printed.err;
    // Skips the heading line by going 2 past its CR LF, then compares the first 5 characters of
    // the first record.
    EXPECT_EQ(printed.out.compare(printed.out.find("\r\n") + 2, 5, "Adams"), 0) << printed.out;
    const auto adams = printed.out.find("Adams"), smith = printed.out.find("smith"),
               first = printed.out.find("First"), second = printed.out.find("Second");
    // With the last position known to be real, the chain of comparisons below also proves the
    // other three: a text not found gives npos, which is less than nothing.
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(adams, smith);
    EXPECT_LT(smith, first);
    EXPECT_LT(first, second);
    ASSERT_EQ(tool({"export", "PHONE", "--format", "json"}), 0);
    EXPECT_EQ(nlohmann::json::parse(printed.out).size(), 4u);
    ASSERT_EQ(tool({"export", "PHONE", "--record-order"}), 0);
    EXPECT_LT(printed.out.find("First"), printed.out.find("smith"));
    EXPECT_TRUE(has(printed.out, "Second"));
    ASSERT_EQ(tool({"list"}), 0);
    // The columns are live records, deleted records, key entries and blank keys. Live records
    // equal entries plus blank keys: 4 = 2 + 2 here.
    EXPECT_TRUE(has(printed.out, "PHONE            4        0        2       2")) << printed.out;
    // no list of the program shows them: the tool names them by record number
    const std::string named = "PHONE: 2 records have a blank key and show in no list (record numbers 1, 3)";
    EXPECT_TRUE(has(printed.out, named)) << printed.out;
    // Blank keys are mentioned but are no fault: check still returns 0.
    ASSERT_EQ(tool({"check", "PHONE"}), 0) << printed.out;
    EXPECT_TRUE(has(printed.out, named)) << printed.out;
    EXPECT_TRUE(has(printed.out, "PHONE is sound.")) << printed.out;
}

// A record with a blank key, which no list shows, is deleted by its number;
// numbers that name no live record are refused, changing nothing.
TEST_F(Tool, DeleteTakesARecordOutByItsNumber) {
    EXPECT_EQ(tool({"delete", "PHONE", "1"}), 1);
    EXPECT_TRUE(has(printed.err, "there is no PHONE.DAT")) << printed.err;
    EXPECT_TRUE(fs::is_empty(dir));

    import("PHONE",
           "PHO:PHO_LNAME,PHO:PHO_FNAME\r\n"
           ",First\r\nsmith,Ann\r\n,Second\r\nAdams,Al\r\n");
    ASSERT_EQ(tool({"delete", "PHONE", "3"}), 0) << printed.err;
    EXPECT_EQ(printed.out, "Deleted record 3 of PHONE.\n");
    ASSERT_EQ(tool({"list"}), 0);
    // Record 3 had no key entry, so the entries stay at 2 while the live records fall to 3 and the
    // blank keys to 1.
    EXPECT_TRUE(has(printed.out, "PHONE            3        1        2       1")) << printed.out;
    EXPECT_TRUE(has(printed.out, "PHONE: 1 record has a blank key and shows in no list (record 1)")) << printed.out;
    ASSERT_EQ(tool({"check", "PHONE"}), 0) << printed.out;
    EXPECT_TRUE(has(printed.out, "PHONE is sound.")) << printed.out;

    // Taken after the first deletion and compared after all the refusals and the dry run.
    const std::string data = bytes(dir / "PHONE.DAT"), key = bytes(dir / "PHONE.K01");
    struct Refusal {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    // Code 1 is for a number that names no live record, code 2 for arguments that don't parse or
    // an unknown file. The range stays 1 to 4 after a deletion because deleted slots keep their
    // numbers. A number too large for 32 bits is reported as 4294967295. The "--" ends the
    // options, so that "-1" is taken as RECORD.
    const Refusal refusals[] = {
        {{"delete", "PHONE", "0"}, 1, "PHONE has no record 0: its records are 1 to 4; nothing was changed"},
        {{"delete", "PHONE", "5"}, 1, "PHONE has no record 5: its records are 1 to 4"},
        {{"delete", "PHONE", "99999999999999"}, 1, "PHONE has no record 4294967295"},
        {{"delete", "PHONE", "3"}, 1, "record 3 of PHONE is deleted already; nothing was changed"},
        {{"delete", "PHONE", "3", "--dry-run"}, 1, "record 3 of PHONE is deleted already"},
        {{"delete", "PHONE", "--", "-1"}, 2, "RECORD is a record number (1, 2, ...)"},
        {{"delete", "PHONE", "2x"}, 2, "not '2x'"},
        {{"delete", "NOSUCH", "1"}, 2, "no file 'NOSUCH'"},
        {{"delete", "PHONE"}, 2, ""},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.args.back());
        EXPECT_EQ(tool(r.args), r.code) << printed.err;
        EXPECT_TRUE(has(printed.err, r.says)) << printed.err;
        EXPECT_EQ(printed.out, "");
    }
    {
        // velmora holds the files it has open
        const int held = ::open((dir / "PHONE.DAT").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(held, 0);
        // flock conflicts between separate opens of a file, even within one process, so this
        // descriptor can stand for the running program. LOCK_NB makes a lock that can't be had
        // fail the test instead of hanging it.
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        EXPECT_EQ(tool({"delete", "PHONE", "1"}), 1);
        EXPECT_TRUE(has(printed.err, "held by another program")) << printed.err;
        ::close(held);
    }
    ASSERT_EQ(tool({"delete", "PHONE", "1", "--dry-run"}), 0) << printed.err;
    EXPECT_EQ(printed.out, "Would delete record 1 of PHONE.\n");
    EXPECT_EQ(bytes(dir / "PHONE.DAT"), data);
    EXPECT_EQ(bytes(dir / "PHONE.K01"), key);

    // the last blank key, then a record with a key entry, which leaves the key file
    ASSERT_EQ(tool({"delete", "PHONE", "1"}), 0) << printed.err;
    ASSERT_EQ(tool({"delete", "PHONE", "2"}), 0) << printed.err;
    ASSERT_EQ(tool({"list"}), 0);
    // Only Adams is left: 1 live record with 1 entry, and 3 deleted slots.
    EXPECT_TRUE(has(printed.out, "PHONE            1        3        1       0")) << printed.out;
    EXPECT_FALSE(has(printed.out, "blank key")) << printed.out;
    ASSERT_EQ(tool({"check", "PHONE"}), 0) << printed.out;
    EXPECT_EQ(printed.out, "PHONE is sound.\n");
    ASSERT_EQ(tool({"export", "PHONE"}), 0) << printed.err;
    EXPECT_TRUE(has(printed.out, "Adams"));
    EXPECT_FALSE(has(printed.out, "smith"));
}

TEST_F(Tool, JsonHasNumbersAsNumbersAndDatesAsStrings) {
    import("INVENTOR",
           "INV:DATE_PURCH,INV:MANU_NAME,INV:WARR,INV:COST\r\n"
           "2026-12-20,Acme,12,-1234.5\r\n"
           ",Blank,,\r\n");
    ASSERT_EQ(tool({"export", "INVENTOR", "--format", "json", "--record-order"}), 0) << printed.err;
    const auto records = nlohmann::json::parse(printed.out);
    // Must stop the test on failure, as indexing a const JSON array past its end is undefined.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["INV:DATE_PURCH"], "2026-12-20");
    // The type is checked apart from the value because the JSON library holds 12 and 12.0 to be
    // equal.
    EXPECT_TRUE(records[0]["INV:WARR"].is_number_integer());
    EXPECT_EQ(records[0]["INV:WARR"], 12);
    EXPECT_TRUE(records[0]["INV:COST"].is_number_float());
    EXPECT_DOUBLE_EQ(records[0]["INV:COST"].get<double>(), -1234.5);
    // A blank date becomes null, whereas a blank number becomes 0.
    EXPECT_TRUE(records[1]["INV:DATE_PURCH"].is_null());
    EXPECT_EQ(records[1]["INV:COST"], 0);
    EXPECT_EQ(records[1]["INV:MANU_NAME"], "Blank");
}

TEST_F(Tool, FieldsListsTheDeclaration) {
    // File names are accepted in lower case.
    ASSERT_EQ(tool({"fields", "inventor"}), 0);
    // the key runs over the purchase date, the serial number and the cost
    EXPECT_TRUE(has(printed.out, "INV:DATE_PURCH     date      1    2026-12-20")) << printed.out;
    // The third column is the field's place in the key, with "-" for a field outside it.
    EXPECT_TRUE(has(printed.out, "INV:SERIAL_NO      text      2    18 characters"));
    EXPECT_TRUE(has(printed.out, "INV:COST           number    3    7 digits, 2 places"));
    EXPECT_TRUE(has(printed.out, "INV:WARR           number    -    3 digits"));
    ASSERT_EQ(tool({"fields", "PHONE"}), 0);
    EXPECT_TRUE(has(printed.out, "PHO:PHO_PHONE      pictured  -    14 characters, shown as (###)-###-####"));
    ASSERT_EQ(tool({"fields"}), 0);
    EXPECT_TRUE(has(printed.out, "SPECIAL   SPECIAL.DAT"));
}

TEST_F(Tool, RebuildAndCheck) {
    import("PHONE", kPhones);
    fs::remove(dir / "PHONE.K01");
    // A missing key file beside existing data fails the check, unlike a missing data file.
    EXPECT_EQ(tool({"check", "PHONE"}), 1);
    ASSERT_EQ(tool({"rebuild", "PHONE"}), 0) << printed.err;
    EXPECT_EQ(printed.out, "Rebuilt the key file of PHONE.\n");
    EXPECT_EQ(tool({"check", "PHONE"}), 0) << printed.out;
    // a damaged key file is found, and the way to mend it named
    std::fstream f(dir / "PHONE.K01", std::ios::binary | std::ios::in | std::ios::out);
    // Offset 4 is in the header's entry count. The file was opened for reading and writing, so the
    // rest of it is kept.
    f.seekp(4);
    f.put(9);
    // Closing writes the buffered byte out; without it check could still read the sound header.
    f.close();
    EXPECT_EQ(tool({"check", "PHONE"}), 1);
    EXPECT_TRUE(has(printed.out, "PHONE: the header counts 9 entries")) << printed.out;
    EXPECT_TRUE(has(printed.out, "velmora-tool rebuild PHONE")) << printed.out;
    // A damaged key file does not keep list from succeeding.
    EXPECT_EQ(tool({"list"}), 0);
    EXPECT_TRUE(has(printed.out, "PHONE"));
    ASSERT_EQ(tool({"rebuild", "all"}), 0) << printed.err;
    EXPECT_EQ(tool({"check"}), 0) << printed.out;
}

TEST_F(Tool, EngineErrorsArriveAsTheirTextNotAsACrash) {
    import("PHONE", kPhones);
    // a record length that is not the declaration's
    std::fstream f(dir / "PHONE.DAT", std::ios::binary | std::ios::in | std::ios::out);
    // Offset 19 lies in the record length in the data file's header.
    f.seekp(19);
    f.put(7);
    f.close();
    EXPECT_EQ(tool({"export", "PHONE"}), 1);
    EXPECT_TRUE(has(printed.err, "ERROR 47: INVALID RECORD DECLARATION")) << printed.err;
    // The same damage stops export with the engine's error on printed.err, while check reports it
    // as a finding on printed.out.
    EXPECT_EQ(tool({"check", "PHONE"}), 1);
    EXPECT_TRUE(has(printed.out, "the record length is"));
}

}  // namespace
}  // namespace velmora::app::tool::testing
