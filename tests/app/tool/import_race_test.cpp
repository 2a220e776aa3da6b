// Two imports of one file at once, in many pairs started with random
// delays: each imports all of its rows or is refused before it touches
// anything, and no staging directory or key file is left broken.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "tests/app/tool/tool_fixture.h"

namespace velmora::app::tool::testing {
namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

constexpr int kRows = 40;

// The CSV of one side of a pair: rows named SIDE-PAIR-i.
std::string rows_of(char side, int pair) {
    std::string csv = "PHO:PHO_LNAME,PHO:PHO_FNAME,PHO:PHO_PHONE\r\n";
    for (int i = 0; i < kRows; ++i)
        csv += std::string(1, side) + std::to_string(pair) + "-" + std::to_string(i) + ",First,5551234567\r\n";
    return csv;
}

// Starts an import in a child process after a delay; its standard error goes to err.
pid_t start_import(const fs::path& dir, const fs::path& csv, const fs::path& err, long delay_us) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    ::usleep(static_cast<useconds_t>(delay_us));
    std::istringstream in;
    std::ostringstream out, errors;
    Streams io{in, out, errors};
    const int code = run_tool({"-C", dir.string(), "import", "PHONE", csv.string()}, io);
    write_file(err, errors.str());
    ::_exit(code);
}

TEST_F(Tool, ImportsRacingInPairsEachImportWhollyOrAreRefused) {
    constexpr int kPairs = 120;
    // How long one import in a child takes here: the delays spread over a
    // little more than that, so that some pairs overlap and some do not.
    write_file(other / "trial.csv", rows_of('T', 0));
    fs::create_directory(other / "trial");
    long whole_us = 0;
    for (int trial = 0; trial < 2; ++trial) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = start_import(other / "trial", other / "trial.csv", other / "trial.err", 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << bytes(other / "trial.err");
        whole_us = static_cast<long>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    }
    whole_us = whole_us * 3 / 2;

    std::mt19937 random(20270102);
    std::uniform_int_distribution<long> delay(0, whole_us);
    int both = 0, one = 0, none = 0, from_nothing = 0;
    std::size_t records = 0;
    for (int pair = 0; pair < kPairs; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        if (pair % 4 == 0) {
            // every fourth pair starts where no data file is yet
            fs::remove(dir / "PHONE.DAT");
            fs::remove(dir / "PHONE.K01");
            records = 0;
            ++from_nothing;
        }
        const char sides[] = {'A', 'B'};
        pid_t children[2];
        for (int s = 0; s < 2; ++s) {
            write_file(other / (std::string(1, sides[s]) + ".csv"), rows_of(sides[s], pair));
            children[s] = start_import(dir, other / (std::string(1, sides[s]) + ".csv"),
                                       other / (std::string(1, sides[s]) + ".err"), delay(random));
            ASSERT_GT(children[s], 0);
        }
        int imported = 0;
        bool side_imported[2] = {false, false};
        for (int s = 0; s < 2; ++s) {
            int status = 0;
            ASSERT_EQ(::waitpid(children[s], &status, 0), children[s]);
            ASSERT_TRUE(WIFEXITED(status));
            const std::string err = bytes(other / (std::string(1, sides[s]) + ".err"));
            if (WEXITSTATUS(status) == 0) {
                side_imported[s] = true;
                ++imported;
                continue;
            }
            ASSERT_EQ(WEXITSTATUS(status), 1) << err;
            // refused as busy, with nothing done
            EXPECT_TRUE(has(err, "is held by another program") || has(err, "is in use by another import")) << err;
            EXPECT_TRUE(has(err, "nothing was imported")) << err;
        }
        both += imported == 2;
        one += imported == 1;
        none += imported == 0;
        records += static_cast<std::size_t>(imported) * kRows;
        // nothing left behind, and the files sound as they are
        ASSERT_EQ(tree(dir), (std::vector<std::string>{"PHONE.DAT", "PHONE.K01"})) << "after pair " << pair;
        ASSERT_EQ(tool({"check", "PHONE"}), 0) << printed.out << printed.err;
        ASSERT_EQ(tool({"export", "PHONE", "--record-order"}), 0) << printed.err;
        const std::string& exported = printed.out;
        EXPECT_EQ(static_cast<std::size_t>(std::count(exported.begin(), exported.end(), '\n')), records + 1);
        for (int s = 0; s < 2; ++s) {
            const std::string first = "\n" + std::string(1, sides[s]) + std::to_string(pair) + "-0,";
            const std::string last = "\n" + std::string(1, sides[s]) + std::to_string(pair) + "-" +
                                     std::to_string(kRows - 1) + ",";
            EXPECT_EQ(has(exported, first), side_imported[s]) << sides[s];
            EXPECT_EQ(has(exported, last), side_imported[s]) << sides[s];
        }
    }
    // every pair imported at least one side; the delays made both kinds of pair
    EXPECT_EQ(none, 0);
    EXPECT_GT(one, 0);
    EXPECT_GT(both, 0);
    std::printf("%d pairs (%d from no data file), one import %ld us: %d both imported, %d one refused\n", kPairs,
                from_nothing, whole_us, both, one);
}

}  // namespace
}  // namespace velmora::app::tool::testing
