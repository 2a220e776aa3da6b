// Files left behind by a stop in the middle of a change, damaged key files
// and the cost of a durable change: what OPEN answers, what BUILD mends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "tests/engine/files/file_fixture.h"

namespace velmora::files {
namespace {

using testing::Harness;

// One file with a 12-character text field and a key on that field. Tests that build several
// harnesses on one directory pass this same declaration, so each run sees the files of the run
// before.
files::FileDeclaration names() { return testing::make_file("NAMES", "NAM", {testing::text("NAME", 12)}, {1}); }

// ASSERT_EQ returns from this helper only, so after a failed add the calling test carries on with
// its next statement.
void add(Harness& h, const std::string& name) {
    h.set_text(0, 1, name);
    ASSERT_EQ(h.fe.ADD(h.at(0).file), 0) << name;
}

// SET starts at the beginning of the key and NEXT then reads in key order until it answers
// nonzero. Each name is followed by a comma, the last one too, and a file without records gives an
// empty string. The file must be open, and the record buffer is overwritten.
std::string key_order(Harness& h) {
    std::string out;
    h.fe.SET(h.at(0).key);
    while (h.fe.NEXT(h.at(0).file) == 0) out += h.get_text(0, 1) + ",";
    return out;
}

TEST(SelfMending, AnAddReusingASlotStoppedAtAnyWriteIsMendedAndLaterAddsWork) {
    for (int point = 0; point < 8; ++point) {
        testing::TempDir dir;
        {
            Harness h({names()}, dir.path);
            ASSERT_EQ(h.fe.CREATE(h.at(0).file), 0);
            for (int i = 0; i < 10; ++i) add(h, "R" + std::to_string(i));
            // Records count from 1 and the names from R0, so record 4 is R3. That is why R3 is in
            // neither of the key orders accepted below.
            ASSERT_EQ(h.fe.GET(h.at(0).file, h.number(4)), 0);
            ASSERT_EQ(h.fe.DELETE(h.at(0).file), 0);
            h.fe.close_all();
        }
        {
            Harness h({names()}, dir.path);
            ASSERT_EQ(h.fe.OPEN(h.at(0).file), 0);
            // Set after OPEN, so that the count of writes starts with the ADD.
            h.fs.writes_before_failure = point;
            h.set_text(0, 1, "NEW");
            // The fatal code is not checked, because the test accepts both outcomes: the new
            // record is there or it is not.
            h.fatal_code([&] { h.fe.ADD(h.at(0).file); });
        }  // the run ends here, its files as the failure left them
        Harness h({names()}, dir.path);
        ASSERT_EQ(h.open_as_at_start(), 0) << point;
        h.fe.close_all();
        EXPECT_EQ(h.problems(), std::vector<std::string>{}) << point;
        // A second, plain OPEN must answer 0, which shows that the mending was written to the
        // files and did not last only for the run that did it.
        ASSERT_EQ(h.fe.OPEN(h.at(0).file), 0) << point;
        add(h, "LATER1");
        add(h, "LATER2");
        const std::string keys = key_order(h);
        EXPECT_TRUE(keys == "LATER1,LATER2,R0,R1,R2,R4,R5,R6,R7,R8,R9," ||
                    keys == "LATER1,LATER2,NEW,R0,R1,R2,R4,R5,R6,R7,R8,R9,")
            << point << ": " << keys;
        h.fe.close_all();
        EXPECT_EQ(h.problems(), std::vector<std::string>{}) << point;
    }
}

TEST(SelfMending, AParentLinkThatLoopsEndsAnAddWithTheDamagedKeyFileError) {
    testing::TempDir dir;
    {
        Harness h({names()}, dir.path);
        ASSERT_EQ(h.fe.CREATE(h.at(0).file), 0);
        for (int i = 0; i < 40; ++i) add(h, "N" + std::to_string(100 + i));
        h.fe.close_all();
    }
    // The last leaf names itself as its parent.
    auto key = testing::file_bytes(dir.path + "NAMES.K01");
    // The 32-bit value at offset 12 of the header serves as the number of the last 512-byte block,
    // and the parent link is written 9 bytes into that block.
    const std::uint32_t last = frame::get32(&key[12]);
    frame::put32(&key[512 * last + 9], last);
    testing::write_bytes(dir.path + "NAMES.K01", key);
    {
        Harness h({names()}, dir.path);
        ASSERT_EQ(h.fe.OPEN(h.at(0).file), 0);
        int fatal = -1;
        // The new names start at N200 and sort after N100 to N139, so they go to the end of the
        // key, where the damaged leaf is. Which add meets the bad link is left open: the loop
        // stops at the first code other than -1.
        for (int i = 0; i < 40 && fatal == -1; ++i) {
            h.set_text(0, 1, "N" + std::to_string(200 + i));
            fatal = h.fatal_code([&] { h.fe.ADD(h.at(0).file); });
        }
        EXPECT_EQ(fatal, frame::error::kInvalidKeyFile);
        h.fe.close_all();
    }
    // The damage is marked, so the next start rebuilds the key file.
    Harness h({names()}, dir.path);
    EXPECT_EQ(h.fe.OPEN(h.at(0).file), frame::error::kKeyFileMustBeRebuilt);
    ASSERT_EQ(h.fe.BUILD(h.at(0).file), 0);
    h.fe.close_all();
    EXPECT_EQ(h.problems(), std::vector<std::string>{});
}

TEST(SelfMending, AKeyFileCutShortOrOfGarbageIsRebuiltFromTheDataFile) {
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"0 bytes", [](auto& k) { k.resize(0); }},       {"10 bytes", [](auto& k) { k.resize(10); }},
        {"100 bytes", [](auto& k) { k.resize(100); }},   {"511 bytes", [](auto& k) { k.resize(511); }},
        {"512 bytes", [](auto& k) { k.resize(512); }},   {"1000 bytes", [](auto& k) { k.resize(1000); }},
        {"garbage header", [](auto& k) {
             // The cast keeps the low byte: i = 5 gives 245, and i = 6 gives 276, stored as 20.
             for (int i = 0; i < 35; ++i) k[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0x5A + 31 * i);
         }},
        {"garbage with the right entry size", [](auto& k) {
             // Stops before byte 28, so bytes 28 to 34, which the case above overwrites, keep
             // their written values.
             for (int i = 0; i < 28; ++i) k[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0xA7 ^ i);
         }},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        {
            Harness h({names()}, dir.path);
            ASSERT_EQ(h.fe.CREATE(h.at(0).file), 0);
            // 101 is prime, so the 70 names are all different, and they arrive out of order: N0,
            // N37, N74, N10, N47.
            for (int i = 0; i < 70; ++i) add(h, "N" + std::to_string(i * 37 % 101));
            h.fe.close_all();
        }
        auto key = testing::file_bytes(dir.path + "NAMES.K01");
        c.damage(key);
        testing::write_bytes(dir.path + "NAMES.K01", key);
        Harness h({names()}, dir.path);
        EXPECT_EQ(h.fe.OPEN(h.at(0).file), frame::error::kKeyFileMustBeRebuilt) << c.what;
        ASSERT_EQ(h.fe.BUILD(h.at(0).file), 0) << c.what;
        // BUILD leaves the file open, so the key can be read without another OPEN.
        const std::string keys = key_order(h);
        // No name contains a comma, so 70 commas mean 70 records reached through the key.
        EXPECT_EQ(std::count(keys.begin(), keys.end(), ','), 70) << c.what;
        h.fe.close_all();
        EXPECT_EQ(h.problems(), std::vector<std::string>{}) << c.what;
    }
}

TEST(SelfMending, ADurableChangeSyncsOnlyTheDataFileAndCloseSettlesTheKeyFile) {
    Harness h({names()});
    ASSERT_EQ(h.fe.CREATE(h.at(0).file), 0);
    add(h, "FIRST");  // the first change also makes the key file's mark durable
    struct Change {
        const char* what;
        std::function<void()> run;
    };
    // The order matters: PUT renames record 1, DELETE removes record 2, which SECOND filled, and
    // the last ADD needs that free slot.
    const Change changes[] = {
        {"ADD", [&] { add(h, "SECOND"); }},
        {"PUT with a new key", [&] {
             ASSERT_EQ(h.fe.GET(h.at(0).file, h.number(1)), 0);
             h.set_text(0, 1, "THIRD");
             ASSERT_EQ(h.fe.PUT(h.at(0).file), 0);
         }},
        {"DELETE", [&] {
             ASSERT_EQ(h.fe.GET(h.at(0).file, h.number(2)), 0);
             ASSERT_EQ(h.fe.DELETE(h.at(0).file), 0);
         }},
        {"ADD into the deleted slot", [&] { add(h, "FOURTH"); }},
    };
    for (const auto& c : changes) {
        const int before = h.fs.flushes;
        c.run();
        // Exactly one flush is the data file's; syncing the key file as well would raise the
        // difference.
        EXPECT_EQ(h.fs.flushes - before, 1) << c.what;
    }
    // Reads the key file from disk at each call. The mark at offset 24 is nonzero while changes
    // are unsettled and zero after FLUSH or CLOSE.
    auto mark = [&] { return frame::get32(testing::file_bytes(h.path("NAMES.K01")).data() + 24); };
    EXPECT_NE(mark(), 0u);
    // FLUSH settles the key file, as CLOSE does.
    h.fe.FLUSH(h.at(0).file);
    EXPECT_EQ(mark(), 0u);
    add(h, "FIFTH");
    EXPECT_NE(mark(), 0u);
    h.fe.close_all();
    EXPECT_EQ(mark(), 0u);
    EXPECT_EQ(h.problems(), std::vector<std::string>{});
}

TEST(SelfMending, ABuildThatCannotWriteSaysWhatTheSystemSaid) {
    // A missing key file that cannot be created, and one that is there and
    // cannot be written over.
    for (const bool key_file_there : {false, true}) {
        SCOPED_TRACE(key_file_there);
        Harness h({names()});
        ASSERT_EQ(h.fe.CREATE(h.at(0).file), 0);
        add(h, "A");
        // Closed before the failure is set up, so that BUILD is the statement that meets it.
        h.fe.close_all();
        if (key_file_there) {
            h.fs.writes_before_failure = 0;
            h.fs.write_error = platform::dos::kWriteProtect;
        } else {
            std::filesystem::remove(h.path("NAMES.K01"));
            h.fs.create_error = platform::dos::kWriteProtect;
        }
        h.fs.error_text = "Read-only file system";
        EXPECT_EQ(h.fatal_code([&] { h.fe.BUILD(h.at(0).file); }), frame::error::kProgramText);
        EXPECT_EQ(h.rt.program_text, "WRITE-PROTECTED DISK");
        EXPECT_EQ(h.rt.last_dos_error, platform::dos::kWriteProtect);
        const std::string& context = h.rt.last_fatal.context;
        EXPECT_EQ(context, "ERROR IN BUILD " + h.path("NAMES.K01") + " :19 (Read-only file system)");
    }
}

}  // namespace
}  // namespace velmora::files
