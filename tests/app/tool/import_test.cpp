/*
 * Runs the import command against files in a scratch directory and judges it by exit code, printed
 * text and the bytes and names left on disk. Most tests first store some records, take a copy of
 * the data or key file's bytes, provoke a refusal, a failed write or a kill, and compare
 * afterwards. The shared printed streams hold the latest run only, so its text has to be checked
 * or copied before the next call. Scratch input goes into the directory other, because several
 * tests list dir and expect just the data and key files there.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <chrono>

#include "tests/app/tool/tool_fixture.h"

namespace velmora::app::tool::testing {
namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(Tool, ImportTakesCsvAsSpreadsheetsWriteIt) {
    // a byte-order mark, empty rows, and standard input
    const std::string csv = "\xEF\xBB\xBFPHO:PHO_LNAME,PHO:PHO_FNAME\r\nsmith,Ann\r\n,\r\n\r\n";
    ASSERT_EQ(tool({"import", "PHONE", "-"}, csv), 0) << printed.err;
    // The two skipped rows are the one holding just a comma and the wholly blank one.
    EXPECT_EQ(printed.out, "Added 1 record to PHONE (2 empty rows skipped).\n");
    ASSERT_EQ(tool({"export", "PHONE", "--record-order"}), 0);
    // Two line ends are the header and the single record.
    EXPECT_EQ(std::count(printed.out.begin(), printed.out.end(), '\n'), 2) << printed.out;
    EXPECT_EQ(printed.out.rfind("PHO:PHO_LNAME,", 0), 0u);

    // a dry run checks every row and writes nothing
    const std::string data = bytes(dir / "PHONE.DAT");
    ASSERT_EQ(tool({"import", "PHONE", "-", "--dry-run"}, "PHO:PHO_LNAME,PHO:PHO_CITY\r\na,\r\n,\r\nb,\r\n"), 0)
        << printed.err;
    EXPECT_EQ(printed.out, "Would add 2 records to PHONE (1 empty row skipped); nothing was written.\n");
    EXPECT_EQ(bytes(dir / "PHONE.DAT"), data);
    // Rows are counted from the header as row 1, so the open quote after the record a is in row 3.
    EXPECT_EQ(tool({"import", "PHONE", "-", "--dry-run"}, "PHO:PHO_LNAME\r\na\r\n\"b\r\n"), 1);
    EXPECT_TRUE(has(printed.err, "row 3: the quoted value in column 1 is never closed")) << printed.err;
    // INVENTOR has no files yet, and a dry run must not create them: the listing below still shows
    // PHONE alone.
    EXPECT_EQ(tool({"import", "INVENTOR", "-", "--dry-run"}, "INV:COST\r\n1\r\n"), 0);
    EXPECT_EQ(tree(dir), (std::vector<std::string>{"PHONE.DAT", "PHONE.K01"}));
}

// One bad value anywhere refuses the whole import, also when good rows come before it, as in the
// cases whose row 2 is fine and row 3 is not.
TEST_F(Tool, RefusedImportLeavesTheFilesUnchanged) {
    import("PHONE", kPhones);
    const std::string data = bytes(dir / "PHONE.DAT"), key = bytes(dir / "PHONE.K01");
    // The message is a part of the expected error text, not all of it. Rows and columns in it
    // count from 1, with the header as row 1.
    struct Case {
        const char* file;
        std::string csv;
        std::string message;
    } cases[] = {
        {"PHONE", "PHO:PHO_LNAME\r\nok\r\nthis name is far too long\r\n",
         "row 3, column 1 (PHO:PHO_LNAME): 'this name is far too long' is too long for the field"},
        {"INVENTOR", "INV:COST,INV:DATE_PURCH\r\n12.50,2026-12-20\r\n1.5,2026-02-30\r\n",
         "row 3, column 2 (INV:DATE_PURCH): '2026-02-30' is not a day of the calendar"},
        {"INVENTOR", "INV:COST\r\n12345678.00\r\n", "row 2, column 1 (INV:COST): '12345678.00' is too large for the field"},
        {"INVENTOR", "INV:COST\r\n1.234\r\n", "has more places than the field"},
        {"INVENTOR", "INV:WARR\r\ntwelve\r\n", "'twelve' is not a number: write 123"},
        {"PHONE", "PHO:NOSUCH\r\nx\r\n", "column 1: 'PHO:NOSUCH' names no field of PHONE ('velmora-tool fields PHONE'"},
        {"PHONE", "PHO:PHO_LNAME,PHO:PHO_FNAME,PHO:PHO_LNAME\r\nx,y,z\r\n",
         "row 1, column 3: 'PHO:PHO_LNAME' names the field of column 1 a second time"},
        {"PHONE", "PHO:PHO_LNAME\r\nok\r\n\"open\r\n", "row 3: the quoted value in column 1 is never closed"},
        {"PHONE", "PHO:PHO_LNAME,PHO:PHO_FNAME\r\nok\r\n", "row 2 has 1 value, the header names 2 fields"},
        {"PHONE", "PHO:PHO_LNAME\r\nSnow \xE2\x98\x83\r\n", "which the files cannot hold: they keep the PC's code page 437"},
        {"PHONE", "PHO:PHO_LNAME\r\n" + std::string(50000, 'x') + "\r\n",
         "'" + std::string(40, 'x') + "...' (50000 bytes) is too long for the field"},
        {"PHONE", "", "no header row"},
        {"SPECIAL", "SPE:LASTN,SPE:DATES\r\nAnn,12/25/89\r\nBob,ab/cd/ef\r\n",
         "row 3, column 2 (SPE:DATES): 'ab/cd/ef' does not fit the picture ##/##/##"},
        {"PHONE", "PHO:PHO_LNAME\r\nok\r\nx" + std::string(200000, ',') + "\r\n",
         "row 3 has more than 1 value, the header names 1 field"},
        {"PHONE", std::string(200000, ',') + "\r\n", "row 1 has more than 9 values, PHONE has 9 fields"},
        {"PHONE", "\x1b[31mPHO:X\x1b]0;title\x07\r\n", "'\\x1b[31mPHO:X\\x1b]0;title\\x07' names no field of PHONE"},
        {"PHONE", "PHO:PHO_LNAME\r\nA\xC0\xAF\r\n",
         "row 2, column 1 (PHO:PHO_LNAME): 'A\\xc0\\xaf' is not UTF-8 text (byte 0xC0 after 1 characters)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv.substr(0, 60));
        write_file(other / "bad.csv", c.csv);
        EXPECT_EQ(tool({"import", c.file, (other / "bad.csv").string()}), 1);
        EXPECT_TRUE(has(printed.err, c.message)) << printed.err;
        EXPECT_TRUE(has(printed.err, "nothing was imported")) << printed.err;
        // Keeps a message from repeating its input at length: the 50000-byte value is cut to 40
        // characters, and the rows of 200000 commas are described by a count.
        EXPECT_LT(printed.err.size(), 400u);
        // Control bytes from the input must reach the terminal as visible text such as \x1b, never
        // as a raw escape that could recolour it or set its title.
        EXPECT_EQ(printed.err.find('\x1b'), std::string::npos);
    }
    EXPECT_EQ(bytes(dir / "PHONE.DAT"), data);
    EXPECT_EQ(bytes(dir / "PHONE.K01"), key);
    // The refused INVENTOR and SPECIAL cases started without files, so this also shows that a
    // refusal creates none.
    EXPECT_EQ(tree(dir), (std::vector<std::string>{"PHONE.DAT", "PHONE.K01"}));
    EXPECT_EQ(tool({"import", "PHONE", (other / "none.csv").string()}), 1);
    EXPECT_TRUE(has(printed.err, "cannot read")) << printed.err;
}

// Pictured fields hold what the form would have stored: the digits alone
// go through the picture, and an empty or left-out field is stored as the
// form stores one passed untouched.
TEST_F(Tool, ImportStoresPicturedFieldsAsTheFormDoes) {
    import("SPECIAL", "SPE:LASTN,SPE:DATES\r\nAnn,122589\r\nBob,\r\nCy,01/02/03   \r\n");
    ASSERT_EQ(tool({"export", "SPECIAL", "--record-order"}), 0);
    // The digits 122589 become 12/25/89, the empty date becomes 00/00/00, and the blanks after
    // 01/02/03 are dropped.
    EXPECT_EQ(printed.out,
              "SPE:LASTN,SPE:FIRSTN,SPE:DATES,SPE:COMMENTS\r\nAnn,,12/25/89,\r\nBob,,00/00/00,\r\nCy,,01/02/03,\r\n");
    import("GAS", "GAS:DAYS,GAS:AMOUNT\r\n30,20.00\r\n");
    ASSERT_EQ(tool({"export", "GAS"}), 0);
    // GAS:BILLING is not in the header at all, yet it gets its picture with zeros, just as an
    // empty cell does.
    EXPECT_EQ(printed.out, "GAS:DAYS,GAS:BILLING,GAS:AMOUNT\r\n30,00/00,20.00\r\n");
    import("PHONE", "PHO:PHO_LNAME,PHO:PHO_PHONE\r\nSmith,5551234567\r\n");
    ASSERT_EQ(tool({"export", "PHONE", "--format", "json"}), 0);
    EXPECT_TRUE(has(printed.out, "\"PHO:PHO_PHONE\": \"(555)-123-4567\"")) << printed.out;
    EXPECT_TRUE(has(printed.out, "\"PHO:PHO_PHONE1\": \"(000)-000-0000 ext 00000\"")) << printed.out;
}

// A CSV of n phone rows, named by number.
std::string phone_rows(int first, int n) {
    // Names run from first to first + n - 1, so calls with adjoining ranges, such as (0, 5) and
    // (5, 5), give ten distinct names.
    std::string csv = "PHO:PHO_LNAME,PHO:PHO_FNAME,PHO:PHO_COMMENTS\r\n";
    for (int i = first; i < first + n; ++i)
        csv += "Name" + std::to_string(i) + ",First,a comment to fill the file quickly\r\n";
    return csv;
}

TEST_F(Tool, ImportIsRefusedWhileAnotherProgramHoldsTheFile) {
    import("PHONE", phone_rows(0, 3));
    const std::string data = bytes(dir / "PHONE.DAT");
    // A flock lock belongs to the open file description, so this separate open conflicts with the
    // import's own even though both are in one process.
    const int held = ::open((dir / "PHONE.DAT").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // LOCK_NB makes the test fail at once, rather than hang, if the lock cannot be had.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(tool({"import", "PHONE", "-"}, phone_rows(3, 2)), 1);
    EXPECT_TRUE(has(printed.err, "held by another program")) << printed.err;
    ::close(held);
    EXPECT_EQ(bytes(dir / "PHONE.DAT"), data);
}

// A full disk in the middle of an import: the files stay as they were.
TEST_F(Tool, ImportThatFillsTheDiskChangesNothing) {
    import("PHONE", phone_rows(0, 10));
    const std::string data = bytes(dir / "PHONE.DAT"), key = bytes(dir / "PHONE.K01");
    // The comments alone are 3000 x 34 = 102000 bytes, well past the 64 KiB limit. The CSV is
    // written before the limit is set, as the limit would stop this write too.
    write_file(other / "many.csv", phone_rows(10, 3000));
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
    // import can handle.
    const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
    // without privileges.
    rlimit small = old;
    small.rlim_cur = 64 * 1024;  // writes past 64 KiB fail as on a full disk
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The exit code is kept and checked after the limit and the signal handler are restored, since
    // both apply to the whole test process.
    const int code = tool({"import", "PHONE", (other / "many.csv").string()});
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(has(printed.err, "nothing was imported")) << printed.err;
    EXPECT_EQ(bytes(dir / "PHONE.DAT"), data);
    EXPECT_EQ(bytes(dir / "PHONE.K01"), key);
    EXPECT_EQ(tree(dir), (std::vector<std::string>{"PHONE.DAT", "PHONE.K01"}));
}

// Killed at any moment, an import has happened wholly or not at all.
TEST_F(Tool, ImportKilledAtAnyMomentIsAllOrNothing) {
    import("PHONE", phone_rows(0, 10));
    const std::string data = bytes(dir / "PHONE.DAT");
    write_file(other / "more.csv", phone_rows(10, 400));
    ASSERT_EQ(tool({"export", "PHONE", "--record-order"}), 0);
    const std::string before = printed.out;
    // How long the whole import takes here: the kills spread over that time.
    fs::create_directory(other / "trial");
    // The timing run works on a copy, so the files in dir keep their ten records for the first
    // kill.
    fs::copy_file(dir / "PHONE.DAT", other / "trial" / "PHONE.DAT");
    fs::copy_file(dir / "PHONE.K01", other / "trial" / "PHONE.K01");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(tool_in(other / "trial", {"import", "PHONE", (other / "more.csv").string()}), 0) << printed.err;
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    int old_seen = 0, new_seen = 0;
    constexpr int kKills = 16;
    // Seventeen runs: k from 0 to 15 is killed after k/14 of the measured time, so k = 7 falls
    // halfway, k = 14 at the full time and k = 15 just beyond. Run 16 ends by itself.
    for (int k = 0; k <= kKills; ++k) {
        // the kills spread over the import and a little past it; the last run is not killed
        const auto delay_us = whole.count() * k / (kKills - 2);
        SCOPED_TRACE(delay_us);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child has its own copy of memory, so its result is seen through the files alone. It
        // leaves by _exit so that it does not run the test program's exit handlers or flush its
        // buffered output a second time.
        if (child == 0) {
            std::istringstream in;
            std::ostringstream out, err;
            Streams io{in, out, err};
            ::_exit(run_tool({"-C", dir.string(), "import", "PHONE", (other / "more.csv").string()}, io));
        }
        if (k < kKills) {
            ::usleep(static_cast<useconds_t>(delay_us));
            ::kill(child, SIGKILL);
        }
        // The child must be gone before the files are examined, or it could still be changing them
        // or holding a lock. Its status is not checked, as the files decide the outcome.
        int status = 0;
        ::waitpid(child, &status, 0);
        // as the program's start finds the files: sound, or mended by a rebuild
        if (tool({"check", "PHONE"}) != 0) {
            ASSERT_EQ(tool({"rebuild", "PHONE"}), 0) << printed.err;
        }
        ASSERT_EQ(tool({"check", "PHONE"}), 0) << printed.out;
        ASSERT_EQ(tool({"export", "PHONE", "--record-order"}), 0);
        const auto lines = std::count(printed.out.begin(), printed.out.end(), '\n');
        // Eleven lines are the header and the ten old records; 411 are the header, those ten and
        // the 400 new ones. Any other count is a partial import and fails below.
        if (lines == 11) {
            EXPECT_EQ(printed.out, before);
            EXPECT_EQ(bytes(dir / "PHONE.DAT"), data);
            ++old_seen;
        } else {
            EXPECT_EQ(lines, 411);
            ++new_seen;
            // back to the old files for the next kill
            ASSERT_EQ(tool({"rebuild", "PHONE"}), 0);
            // The exact old bytes go back because later rounds compare against them. The key file
            // belongs to the 410 records, so it is removed and built anew from the ten.
            write_file(dir / "PHONE.DAT", data);
            fs::remove(dir / "PHONE.K01");
            ASSERT_EQ(tool({"rebuild", "PHONE"}), 0);
        }
    }
    // Both outcomes must occur, or the loop would have proved only one side. The unkilled last run
    // should supply the new one.
    EXPECT_GT(old_seen, 0);
    EXPECT_GT(new_seen, 0);
}

// A kill between the renames of an import leaves the new data file without
// a key file, and what is left of the copies beside it.
TEST_F(Tool, ImportKilledBetweenItsRenamesIsMendedAtTheNextOpen) {
    import("PHONE", phone_rows(0, 5));
    import("PHONE", phone_rows(5, 5));
    // Sets up by hand what such a kill leaves: a data file with all ten records, no key file, and
    // a staging directory still holding the old key file.
    fs::remove(dir / "PHONE.K01");
    fs::create_directory(dir / ".velmora-PHONE.new");
    write_file(dir / ".velmora-PHONE.new" / "old-PHONE.K01", "left over");
    // Export does not mend the files itself; it fails and names the rebuild command to run.
    EXPECT_EQ(tool({"export", "PHONE"}), 1);
    EXPECT_TRUE(has(printed.err, "ERROR 46")) << printed.err;
    EXPECT_TRUE(has(printed.err, "velmora-tool rebuild PHONE")) << printed.err;
    EXPECT_EQ(tool({"check", "PHONE"}), 1);
    EXPECT_TRUE(has(printed.out, ".velmora-PHONE.new/ is left from an import that was stopped")) << printed.out;
    // the next import opens as the program's start does: a rebuild first
    ASSERT_EQ(tool({"import", "PHONE", "-"}, "PHO:PHO_LNAME\r\nLast\r\n"), 0) << printed.err;
    ASSERT_EQ(tool({"check", "PHONE"}), 0) << printed.out;
    EXPECT_FALSE(has(printed.out, "is left from an import")) << printed.out;
    ASSERT_EQ(tool({"export", "PHONE"}), 0);
    // Twelve lines are the header, the ten records from before and the one just added, so the
    // rebuild lost nothing.
    EXPECT_EQ(std::count(printed.out.begin(), printed.out.end(), '\n'), 12);
    EXPECT_EQ(tree(dir), (std::vector<std::string>{"PHONE.DAT", "PHONE.K01"}));
}

}  // namespace
}  // namespace velmora::app::tool::testing
