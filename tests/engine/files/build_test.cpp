#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "tests/engine/files/file_fixture.h"
#include "tests/engine/files/inventory_fixture.h"

using namespace velmora;
namespace fs = std::filesystem;

namespace {
using Build = velmora::testing::InventoryFixture;
}  // namespace

TEST_F(Build, EmptyFileGetsAHeaderAndAnEmptyRoot) {
    EXPECT_EQ(engine().files.BUILD(inv().file), 0);
    // A header and one node, 512 bytes each.
    EXPECT_EQ(bytes("INVENTOR.K01").size(), 1024u);
    EXPECT_TRUE(check().ok());
}

TEST_F(Build, SixteenRecordsOnCapacityFifteen) {
    // Added from the highest date down, so record 1 gets 40016 and record 16 gets 40001, and the
    // build has to reverse them.
    for (std::uint32_t r = 16; r >= 1; --r) add(40000 + r, "S" + std::to_string(r));
    const std::uint8_t before_memory = record[83];
    EXPECT_EQ(engine().files.BUILD(inv().file), 0);
    const auto b = bytes("INVENTOR.K01");
    // The header block and three nodes: node 1, the root, starts at 512, and leaves 2 and 3
    // follow.
    ASSERT_EQ(b.size(), 4u * 512);
    const auto h = files::KeyHeader::decode(b.data());
    EXPECT_EQ(h.nodes, 3u);
    EXPECT_EQ(h.last_leaf, 3u);
    EXPECT_EQ(h.depth, 2u);
    EXPECT_EQ(b[512], 2);       // the root holds two entries
    EXPECT_EQ(b[1024], 15);     // leaf 2 is full
    EXPECT_EQ(b[1536], 1);      // leaf 3 holds the rest
    EXPECT_EQ(h.first_record, 16u);  // the lowest date was added last
    EXPECT_EQ(record[83], before_memory);  // the record's memory is restored
    EXPECT_TRUE(check().ok());
}

TEST_F(Build, DeletedSlotsAndBlankKeysGiveNoEntriesAndEqualValuesKeepRecordOrder) {
    add(500, "B");
    add(500, "A");
    add(500, "A");   // equal to record 2
    set(0, "", "0");
    ASSERT_EQ(engine().files.ADD(inv().file), 0);  // all key fields blank: no entry
    add(100, "Z");
    // The number pushed is the one GET takes with kLongTop, and the record it reads is the one
    // DELETE then removes.
    engine().rt.push_long(1);
    ASSERT_EQ(engine().files.GET(inv().file, frame::kLongTop), 0);
    ASSERT_EQ(engine().files.DELETE(inv().file), 0);
    EXPECT_EQ(engine().files.BUILD(inv().file), 0);
    const auto e = entries();
    std::vector<std::uint32_t> records;
    for (const auto& x : e) records.push_back(x.first);
    // Record 5 has the lowest date; 2 and 3 are equal and stay in record order; 1 is deleted and 4
    // is blank.
    EXPECT_EQ(records, (std::vector<std::uint32_t>{5, 2, 3}));
    EXPECT_TRUE(check().ok());
}

TEST_F(Build, SpillingGivesTheSameKeyFileAndLeavesNoRunFile) {
    std::mt19937 random(3);
    for (int i = 0; i < 400; ++i) add(30000 + random() % 200, "S" + std::to_string(random() % 50));
    ASSERT_EQ(engine().files.BUILD(inv().file), 0);
    EXPECT_FALSE(engine().files.last_build_spilled);
    const auto whole = bytes("INVENTOR.K01");
    // The 400 entries make ten full runs and a last one of 30.
    engine().files.sort_ceiling_bytes = 32 * 37;  // runs of 37 entries
    ASSERT_EQ(engine().files.BUILD(inv().file), 0);
    EXPECT_TRUE(engine().files.last_build_spilled);
    EXPECT_EQ(bytes("INVENTOR.K01"), whole);
    EXPECT_FALSE(fs::exists(dir / "INVENTOR.KTP"));
}

TEST_F(Build, RebuiltKeyListsWhatTheMaintainedOneListed) {
    std::mt19937 random(11);
    std::uint32_t records = 0;
    for (int step = 0; step < 1500; ++step) {
        // Out of ten values, 0 to 5 add a record, 6 and 7 change one, and 8 and 9 delete one.
        const int op = static_cast<int>(random() % 10);
        if (op < 6 || records == 0) {
            add(1000 + random() % 300, random() % 5 == 0 ? "" : "S" + std::to_string(random() % 40),
                std::to_string(random() % 3) + ".00");
            // Counts the slots ever added and does not go down on a delete. A number drawn from it
            // may therefore name a deleted record, which GET refuses and the loop passes over.
            ++records;
            continue;
        }
        engine().rt.push_long(static_cast<std::int32_t>(1 + random() % records));
        if (engine().files.GET(inv().file, frame::kLongTop) != 0) continue;
        if (op < 8) {
            frame::decimal_from_real(record, {9, 0}, 1000 + random() % 300);
            ASSERT_EQ(engine().files.PUT(inv().file), 0);
        } else {
            ASSERT_EQ(engine().files.DELETE(inv().file), 0);
        }
    }
    ASSERT_TRUE(check().ok()) << check().problems.front();
    const auto maintained = entries();
    // Makes sure the tree grew a level between the root and the leaves, so that the comparison
    // covers more than a small key.
    ASSERT_GT(files::KeyHeader::decode(bytes("INVENTOR.K01").data()).depth, 2u);
    ASSERT_EQ(engine().files.BUILD(inv().file), 0);
    // Only the entries are compared, not the bytes of the two files.
    EXPECT_EQ(entries(), maintained);
    const auto r = check();
    EXPECT_TRUE(r.ok()) << r.problems.front();
}

TEST_F(Build, RefusedCases) {
    // Gives the code of the fatal error that ended the call, or 0 when the call returned normally.
    auto fatal_code = [&](const std::function<void()>& f) {
        try {
            f();
        } catch (const frame::RunEnded&) {
            return engine().rt.last_fatal.code;
        }
        return 0;
    };
    // a symbol that is neither a file nor a key
    EXPECT_EQ(fatal_code([&] { engine().files.BUILD(inv().fields[0]); }), 47);
    EXPECT_EQ(engine().rt.last_fatal.context, "ERROR IN BUILD");
    // a change log beside the data file
    std::ofstream(dir / "INVENTOR.LOG") << "";
    EXPECT_EQ(fatal_code([&] { engine().files.BUILD(inv().file); }), 59);
}

namespace {
// FNV-1a over a file's bytes: a fingerprint of a whole key file.
std::uint64_t fingerprint(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    // The product is meant to wrap at 64 bits, which unsigned arithmetic guarantees.
    for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}
}  // namespace

// The bytes of a built key file are fixed by the format alone; the figures
// pin them for a file with mixed case, negative costs, equal values, blank
// keys and deleted slots, built in memory and from spilled runs.
TEST_F(Build, BuiltKeyFileBytesStayAsTheyAre) {
    // The generator's sequence for a seed is fixed by the standard, while the results of the
    // library's distributions are not; the values are therefore cut down with a plain remainder.
    std::mt19937 random(2024);
    const char* const kSerials[] = {"ab", "AB", "aB", "zz", "Zy", "", "  x", "m-1", "M-1", "\x81q"};
    for (int i = 0; i < 2500; ++i) {
        const std::string serial = std::string(kSerials[random() % 10]) + std::to_string(random() % 30);
        const int cents = static_cast<int>(random() % 2001) - 1000;
        // The sign is written separately because whole units alone would lose it: -5 cents becomes
        // "-0.05".
        const std::string cost = (cents < 0 ? "-" : "") + std::to_string(std::abs(cents) / 100) + "." +
                                 std::to_string(std::abs(cents) % 100 / 10) + std::to_string(std::abs(cents) % 10);
        if (i % 97 == 0) set(0, "", "0");
        else set(30000 + random() % 40, serial, cost);
        ASSERT_EQ(engine().files.ADD(inv().file), 0);
    }
    for (int r = 1; r <= 2500; r += 13) {
        engine().rt.push_long(r);
        ASSERT_EQ(engine().files.GET(inv().file, frame::kLongTop), 0);
        ASSERT_EQ(engine().files.DELETE(inv().file), 0);
    }
    ASSERT_EQ(engine().files.BUILD(inv().file), 0);
    const auto whole = bytes("INVENTOR.K01");
    // Of 2500 records 26 are blank and 193 deleted, two of them both, which leaves 2283 entries.
    // At 15 to a node that is 153 leaves, 11 nodes above them and a root; with the header, 166
    // blocks of 512 bytes.
    EXPECT_EQ(whole.size(), 84992u);
    EXPECT_EQ(fingerprint(whole), 9550297324466397655ull);
    // Runs of 101 entries, so the 2283 entries spill into 23 runs.
    engine().files.sort_ceiling_bytes = 32 * 101;
    ASSERT_EQ(engine().files.BUILD(inv().file), 0);
    EXPECT_TRUE(engine().files.last_build_spilled);
    EXPECT_EQ(bytes("INVENTOR.K01"), whole);
    EXPECT_TRUE(check().ok());
}

namespace {

using files::testing::Harness;

files::FileDeclaration named_file(std::uint8_t key_flags) {
    return files::testing::make_file("MODEL", "MOD", {files::testing::text("NAME", 24)}, {1}, key_flags);
}

std::vector<std::string> names_in_key_order(Harness& h) {
    std::vector<std::string> names;
    h.set_text(0, 1, "");
    h.fe.SET(h.at(0).key, h.at(0).key);
    while (h.fe.NEXT(h.at(0).file) == 0) names.push_back(h.get_text(0, 1));
    return names;
}

int add_name(Harness& h, const std::string& name) {
    h.set_text(0, 1, name);
    return h.fe.ADD(h.at(0).file);
}

}  // namespace

// An import's ADDs leave their key entries to one BUILD at the end: the key
// file carries the changing mark meanwhile, so a stop before the BUILD makes
// OPEN ask for a rebuild, and the BUILD lists what ADDs made one by one
// list. A key that refuses duplicates needs the tree at each ADD: not left.
TEST(DeferredKeys, AddsLeftToOneBuildListWhatAddsOneByOneList) {
    constexpr std::uint8_t kDuplicates = files::key_flag::kDuplicates | files::key_flag::kUpperCase;
    Harness one_by_one({named_file(kDuplicates)}), deferred({named_file(kDuplicates)});
    std::mt19937 random(3);
    for (Harness* h : {&one_by_one, &deferred}) {
        h->fs.skip_flush = true;
        ASSERT_EQ(h->fe.CREATE(h->at(0).file), 0);
        h->fe.set_flush_after_change(h->at(0).file, false);
    }
    ASSERT_TRUE(deferred.fe.defer_keys(deferred.at(0).file));
    for (int i = 0; i < 400; ++i) {
        const std::string name = "N" + std::to_string(random() % 150);
        ASSERT_EQ(add_name(deferred, name), add_name(one_by_one, name)) << i;
    }
    deferred.fe.FLUSH(deferred.at(0).file);
    const auto marked = files::testing::file_bytes(deferred.path("MODEL.K01"));
    ASSERT_GE(marked.size(), 28u);
    EXPECT_NE(frame::get32(marked.data() + 24), 0u);  // FLUSH leaves the mark

    EXPECT_EQ(deferred.fe.BUILD(deferred.at(0).file), 0);
    EXPECT_EQ(deferred.problems(), std::vector<std::string>{});
    EXPECT_EQ(names_in_key_order(deferred), names_in_key_order(one_by_one));
    ASSERT_EQ(add_name(deferred, "N77"), add_name(one_by_one, "N77"));  // after the BUILD, entries at once
    EXPECT_EQ(names_in_key_order(deferred), names_in_key_order(one_by_one));

    Harness stopped({named_file(kDuplicates)});
    ASSERT_EQ(stopped.fe.CREATE(stopped.at(0).file), 0);
    ASSERT_TRUE(stopped.fe.defer_keys(stopped.at(0).file));
    ASSERT_EQ(add_name(stopped, "A"), 0);
    stopped.fe.CLOSE(stopped.at(0).file);
    EXPECT_NE(frame::get32(files::testing::file_bytes(stopped.path("MODEL.K01")).data() + 24), 0u);
    EXPECT_EQ(stopped.fe.OPEN(stopped.at(0).file), frame::error::kKeyFileMustBeRebuilt);

    Harness unique({named_file(files::key_flag::kUpperCase)});
    ASSERT_EQ(unique.fe.CREATE(unique.at(0).file), 0);
    EXPECT_FALSE(unique.fe.defer_keys(unique.at(0).file));
    ASSERT_EQ(add_name(unique, "A"), 0);
    EXPECT_EQ(add_name(unique, "A"), frame::error::kDuplicateKey);
    EXPECT_EQ(names_in_key_order(unique), std::vector<std::string>{"A"});
}
