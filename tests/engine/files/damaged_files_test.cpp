// Damaged and foreign files end with the error code of the damage, never a crash;
// what a rebuild can mend is answered with 46 and mended by BUILD.
#include <gtest/gtest.h>

#include <filesystem>

#include <functional>

#include "tests/engine/files/file_fixture.h"

namespace velmora::files {
namespace {

using frame::SymbolId;
using testing::Harness;

files::FileDeclaration names() {
    return testing::make_file("NAMES", "NAM", {testing::text("NAME", 12)}, {1});
}

// Creates NAMES with a few records, then lets the case damage the files.
struct Damaged {
    // The 40 names are all different, because 37 and 101 share no factor, and they arrive out of
    // key order: N0, N37, N74, then N10 (111 - 101). Forty entries of 16 bytes don't fit in one
    // 512-byte node, so the tree has a root above its leaves, which the tree damages below rely
    // on.
    Damaged() : h({names()}) {
        EXPECT_EQ(h.fe.CREATE(h.at(0).file), 0);
        for (int i = 0; i < 40; ++i) {
            h.set_text(0, 1, "N" + std::to_string(i * 37 % 101));
            EXPECT_EQ(h.fe.ADD(h.at(0).file), 0);
        }
        // Closed before the bytes are read, so that the copies hold the finished files and the
        // case can later open the damaged ones afresh.
        h.fe.close_all();
        data = testing::file_bytes(h.path("NAMES.DAT"));
        key = testing::file_bytes(h.path("NAMES.K01"));
    }
    // Writes both files whole, so a case may shorten or empty either vector. An emptied vector
    // leaves an empty file, not a missing one.
    void save() {
        testing::write_bytes(h.path("NAMES.DAT"), data);
        testing::write_bytes(h.path("NAMES.K01"), key);
    }
    Harness h;
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> key;
};

// Damage of a tree, or of a data file beside its key file, that OPEN's
// comparison of the two answers with a rebuild; where it comes later (or a
// large file's samples miss it), using the file halts.
void child_beyond_the_nodes(Damaged& d) { frame::put32(&d.key[512 * frame::get32(&d.key[0]) + 13], 77); }
// Node n starts at byte 512 * n and its first byte counts its entries. They start 13 bytes in, at
// 16 bytes each (a 4-byte number and the 12-byte name), so at most 31 fit and 200 would run far
// past the node.
void leaf_count_above_capacity(Damaged& d) { d.key[512 * frame::get32(&d.key[12])] = 200; }
void leaf_links_in_a_loop(Damaged& d) {
    const std::uint32_t last = frame::get32(&d.key[12]);
    const std::uint32_t left = frame::get32(&d.key[512 * last + 5]);
    // The last leaf's link at +1 now names the neighbour that its link at +5 names, so a scan that
    // follows +1 goes back and forth between the two.
    frame::put32(&d.key[512 * last + 1], left);
}
void deleted_chain_through_a_live_slot(Damaged& d) {
    // Record 40 deleted, its link naming live record 3.
    const std::size_t slot = d.data.size() - 17;
    // A slot is 17 bytes: a flag byte, a 4-byte link and the 12-byte name. The file ends with slot
    // 40, so its flag byte is 17 from the end.
    d.data[slot] |= 0x10;
    frame::put32(&d.data[slot + 1], 3);
    // The header is made to agree with the false chain: head 40, two deleted slots (40 and 3),
    // last live record 39. The damage then shows only in slot 3 itself and in the key entry that
    // record 40 still has.
    frame::put32(&d.data[33], 40);
    frame::put32(&d.data[9], 2);
    frame::put32(&d.data[25], 39);
}
void entry_naming_another_record(Damaged& d) {
    // Record 1's entry names record 41.
    const std::uint32_t root = frame::get32(&d.key[0]);
    // Nodes are numbered from 1, since the header fills the first 512 bytes. The root is passed
    // over because its entries hold node numbers, where a 1 would be a child and not a record.
    for (std::uint32_t n = 1; n <= frame::get32(&d.key[8]); ++n)
        for (int i = 0; n != root && i < d.key[512 * n]; ++i)
            if (frame::get32(&d.key[512 * n + 13 + 16 * i]) == 1) frame::put32(&d.key[512 * n + 13 + 16 * i], 41);
}

struct OpenCase {
    const char* what;
    std::function<void(Damaged&)> damage;
    int returned;  // OPEN's code, or -1 when it halts
    int fatal;     // the fatal code when it halts
    const char* context_ends_with;
};

// Each case starts from fresh files. A damage either halts OPEN with a fatal code and the name of
// a file, or makes OPEN return a code; after 46, BUILD must leave files that check clean and open
// with 0.
TEST(DamagedFiles, OpenEndsWithTheErrorOfTheDamage) {
    // Offsets in the data file: the field descriptor starts at 85 and takes 27 bytes, so the key
    // descriptor starts at 112. A cut at 90 falls in the first and a cut at 122 in the second.
    // Damage to the key descriptor is reported under the key file's name, though the bytes changed
    // are in NAMES.DAT.
    const OpenCase cases[] = {
        {"truncated header", [](Damaged& d) { d.data.resize(40); }, -1, 36, "NAMES.DAT"},
        {"empty data file", [](Damaged& d) { d.data.clear(); }, -1, 36, "NAMES.DAT"},
        {"wrong signature", [](Damaged& d) { d.data[1] = '4'; }, -1, 36, "NAMES.DAT"},
        {"record length one more", [](Damaged& d) { d.data[19] += 1; }, -1, 47, "NAMES.DAT"},
        {"key count", [](Damaged& d) { d.data[4] = 2; }, -1, 47, "NAMES.DAT"},
        {"scrambled attribute", [](Damaged& d) { d.data[2] |= 0x04; }, -1, 47, "NAMES.DAT"},
        {"foreign attribute", [](Damaged& d) { d.data[2] |= 0x10; }, 27, 0, ""},
        {"field descriptors cut", [](Damaged& d) { d.data.resize(90); }, -1, 47, "NAMES.DAT"},
        {"key descriptor cut", [](Damaged& d) { d.data.resize(85 + 27 + 10); }, -1, 38, "NAMES.K01"},
        {"key length differs", [](Damaged& d) { d.data[85 + 27 + 18] = 11; }, -1, 42, "NAMES.K01"},
        {"key flags differ", [](Damaged& d) { d.data[85 + 27 + 17] = 0x20; }, -1, 42, "NAMES.K01"},
        {"key file missing", [](Damaged& d) { d.key.clear(); }, 46, 0, ""},
        {"key header short", [](Damaged& d) { d.key.resize(20); }, 46, 0, ""},
        {"key entry size", [](Damaged& d) { d.key[31] = 20; }, 46, 0, ""},
        {"key file flags", [](Damaged& d) { d.key[28] = 0x70; }, 46, 0, ""},
        {"root beyond the nodes", [](Damaged& d) { frame::put32(&d.key[0], 99); }, 46, 0, ""},
        {"capacity too large", [](Damaged& d) { d.key[29] = 200; }, 46, 0, ""},
        {"root cut off", [](Damaged& d) { d.key.resize(512 * frame::get32(&d.key[0]) + 100); }, 46, 0, ""},
        {"key file left changing", [](Damaged& d) { d.key[24] = 1; }, 46, 0, ""},
        {"record count beyond the file", [](Damaged& d) { frame::put32(&d.data[5], 50); }, 46, 0, ""},
        {"last slot cut short", [](Damaged& d) { d.data.resize(d.data.size() - 3); }, 46, 0, ""},
        {"deleted head on a live slot", [](Damaged& d) { frame::put32(&d.data[33], 3); }, 46, 0, ""},
        {"last live on a deleted slot", [](Damaged& d) { d.data[d.data.size() - 17] |= 0x10; }, 46, 0, ""},
        {"child beyond the nodes", child_beyond_the_nodes, 46, 0, ""},
        {"leaf count above capacity", leaf_count_above_capacity, 46, 0, ""},
        {"leaf links in a loop", leaf_links_in_a_loop, 46, 0, ""},
        {"deleted slot keeping its entry", deleted_chain_through_a_live_slot, 46, 0, ""},
        {"entry naming another record", entry_naming_another_record, 46, 0, ""},
    };
    for (const auto& c : cases) {
        Damaged d;
        c.damage(d);
        d.save();
        // save() has just written an empty key file, so it is removed here to make it truly
        // missing.
        if (std::string(c.what) == "key file missing") std::filesystem::remove(d.h.path("NAMES.K01"));
        // No case expects -2, so it shows that OPEN never returned.
        int rc = -2;
        const int fatal = d.h.fatal_code([&] { rc = d.h.fe.OPEN(d.h.at(0).file); });
        if (c.returned >= 0) {
            EXPECT_EQ(fatal, -1) << c.what;
            EXPECT_EQ(rc, c.returned) << c.what;
            // An OPEN that returns an error must leave no file open.
            EXPECT_TRUE(d.h.fe.open_file_table().entries().empty()) << c.what;
            // The foreign attribute's 27 ends here; only 46 promises that a rebuild helps.
            if (rc != frame::error::kKeyFileMustBeRebuilt) continue;
            // The start's answer mends both files.
            EXPECT_EQ(d.h.fe.BUILD(d.h.at(0).file), 0) << c.what;
            d.h.fe.close_all();
            EXPECT_EQ(d.h.problems(), std::vector<std::string>{}) << c.what;
            EXPECT_EQ(d.h.fe.OPEN(d.h.at(0).file), 0) << c.what;
            d.h.fe.close_all();
        } else {
            EXPECT_EQ(fatal, c.fatal) << c.what;
            const std::string& ctx = d.h.rt.last_fatal.context;
            const std::string tail = c.context_ends_with;
            // Only the end of the context is compared, since the directory before the name differs
            // from run to run.
            EXPECT_TRUE(ctx.size() >= tail.size() && ctx.compare(ctx.size() - tail.size(), tail.size(), tail) == 0)
                << c.what << ": " << ctx;
        }
    }
}

struct UseCase {
    const char* what;
    std::function<void(Damaged&)> damage;
    std::function<void(Harness&)> use;
    int fatal;
};

TEST(DamagedFiles, ReadingAndChangingDamagedFilesHalts) {
    auto scan = [](Harness& h) {
        h.fe.SET(h.at(0).key);
        // The limit is well above the 40 records, so the scan ends even if a loop in the links
        // goes unnoticed.
        for (int i = 0; i < 200 && h.fe.NEXT(h.at(0).file) == 0; ++i) {
        }
    };
    const UseCase cases[] = {
        {"child beyond the nodes", child_beyond_the_nodes, scan, 38},
        {"leaf count above capacity", leaf_count_above_capacity, scan, 38},
        {"leaf links in a loop", leaf_links_in_a_loop, scan, 38},
        {"deleted chain through a live slot", deleted_chain_through_a_live_slot,
         [](Harness& h) {
             h.fe.ADD(h.at(0).file);
             // The first ADD reuses slot 40, whose link makes record 3 the next free slot; the
             // second would have to overwrite that live record.
             h.fe.ADD(h.at(0).file);
         },
         36},
        {"entry naming another record", entry_naming_another_record,
         [](Harness& h) {
             h.fe.GET(h.at(0).file, h.number(1));
             // DELETE looks for the entry of record 1, but the tree holds that name with record
             // 41.
             h.fe.DELETE(h.at(0).file);
         },
         46},
    };
    for (const auto& c : cases) {
        Damaged d;
        c.damage(d);
        d.save();
        // With the comparison on, OPEN would answer these damages with 46 and the statements under
        // test would never meet them.
        d.h.fe.compare_keys_at_open = false;
        ASSERT_EQ(d.h.fe.OPEN(d.h.at(0).file), 0) << c.what;
        EXPECT_EQ(d.h.fatal_code([&] { c.use(d.h); }), c.fatal) << c.what;
    }
}

// Another program cuts the data file shorter while its slots are read
// through a mapping: the next read past the cut halts as a short file does
// (36), and no signal ends the run.
TEST(DamagedFiles, ADataFileCutUnderItsMappedReadsHaltsWithTheShortFile) {
    Damaged d;
    d.h.fe.automatic_caches = false;  // every slot read from the file
    ASSERT_EQ(d.h.fe.OPEN(d.h.at(0).file), 0);
    ASSERT_EQ(d.h.fe.GET(d.h.at(0).file, d.h.number(40)), 0);
    ASSERT_EQ(d.h.fe.GET(d.h.at(0).file, d.h.number(2)), 0);
    const std::uint64_t mapped = d.h.hp.files.mapped_read_count();
    EXPECT_GT(mapped, 0u);
    // Takes off the last 20 slots, 340 bytes, so records 1 to 20 stay: record 3 can still be read
    // and record 40 lies past the new end.
    std::filesystem::resize_file(d.h.path("NAMES.DAT"), d.data.size() - 20 * 17);
    EXPECT_EQ(d.h.fe.GET(d.h.at(0).file, d.h.number(3)), 0);
    EXPECT_EQ(d.h.fatal_code([&] { d.h.fe.GET(d.h.at(0).file, d.h.number(40)); }), 36);
    // Of the two reads after the cut only one counts as mapped; the one that halts adds nothing.
    EXPECT_EQ(d.h.hp.files.mapped_read_count(), mapped + 1);
}

}  // namespace
}  // namespace velmora::files
