/*
 * Runs build_key_file over short lists of slots held in memory and judges it by the bytes of the
 * key file and of the duplicates report. run() supplies the scan and the encoding that a real
 * record file would, and leaf_entries() decodes the leaves again. The file system is wrapped so
 * that a test can hook opens, writes and flushes; the rebuild test uses this to follow the order
 * in which blocks become durable.
 */
#include "engine/files/key_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/temp_dir.h"
#include <fstream>
#include <iterator>

#include "engine/frame/bytes.h"
#include "platform/linux/posix_file_system.h"
#include "tests/engine/files/file_fixture.h"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

// A record file reduced to what a build reads: slots with a 2-byte value,
// some deleted; value 0 is blank.
struct Slot {
    bool live;
    std::uint16_t value;
};

class KeyBuild : public ::testing::Test {
protected:

    // Each call builds F.K01 at the same path, so a second run in one test works over the first
    // one's file. A test that needs the earlier bytes has to copy them before it calls again.
    files::KeyBuildResult run(const std::vector<Slot>& slots, std::uint8_t flags, std::size_t ceiling = 1 << 20) {
        files::KeyBuildSource source;
        source.key_path = (dir / "F.K01").string();
        source.run_path = (dir / "F.KTP").string();
        source.flags = flags;
        source.components = 1;
        source.key_length = 2;
        source.scan = [&](const std::function<int(std::uint32_t, bool, const std::uint8_t*)>& visit) {
            for (std::size_t i = 0; i < slots.size(); ++i) {
                // High byte first, so that comparing the bytes gives the same order as comparing
                // the numbers: 256 becomes 01 00 and sorts after 255, which is 00 FF.
                std::uint8_t data[2] = {static_cast<std::uint8_t>(slots[i].value >> 8),
                                        static_cast<std::uint8_t>(slots[i].value)};
                // Record numbers start at 1, so slot i is record i + 1. A nonzero result from the
                // visitor ends the scan and is handed back as the scan's own.
                if (const int e = visit(static_cast<std::uint32_t>(i + 1), slots[i].live, data)) return e;
            }
            return 0;
        };
        source.encode = [](const std::uint8_t* data, std::uint8_t* out) {
            out[0] = data[0];
            out[1] = data[1];
            // The result tells the build whether the value is to be indexed; two zero bytes count
            // as blank.
            return (data[0] | data[1]) != 0;
        };
        files::DuplicatesReport report(files, (dir / "F.BLD").string());
        auto result = files::build_key_file(files, source, report, ceiling);
        report.close();
        return result;
    }

    std::vector<std::uint8_t> bytes(const char* name) {
        std::ifstream in(dir / name, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    // The (record, value) pairs of the leaves, left to right.
    std::vector<std::pair<std::uint32_t, std::uint16_t>> leaf_entries() {
        const auto b = bytes("F.K01");
        const auto h = files::KeyHeader::decode(b.data());
        std::vector<std::pair<std::uint32_t, std::uint16_t>> out;
        // walk left from the last leaf
        for (std::uint32_t node = h.last_leaf; node != 0;) {
            const std::uint8_t* n = b.data() + 512 * node;
            std::vector<std::pair<std::uint32_t, std::uint16_t>> here;
            for (int i = 0; i < n[0]; ++i) {
                const std::uint8_t* e = n + 13 + 6 * i;
                here.emplace_back(frame::get32(e), static_cast<std::uint16_t>(e[4] << 8 | e[5]));
            }
            out.insert(out.begin(), here.begin(), here.end());
            node = frame::get32(n + 5);
        }
        return out;
    }

    velmora::testing::TempDir temp;
    // The order of these members matters, since each is initialized from the one above it.
    fs::path dir = temp.path();
    platform::PosixFileSystem fsys{dir.string()};
    files::testing::FaultyFileSystem files{fsys};
};

}  // namespace

TEST_F(KeyBuild, LiveNonBlankRecordsOnlyInKeyThenRecordOrder) {
    // Record 2 is deleted, 3 is blank and 6 is both. That leaves value 2 in record 5, then value 5
    // in records 1, 4 and 7, where the record number breaks the tie.
    const auto r = run({{true, 5}, {false, 1}, {true, 0}, {true, 5}, {true, 2}, {false, 0}, {true, 5}}, 0x30);
    EXPECT_EQ(r.error, 0);
    EXPECT_FALSE(r.duplicates);
    EXPECT_EQ(leaf_entries(), (std::vector<std::pair<std::uint32_t, std::uint16_t>>{{5, 2}, {1, 5}, {4, 5}, {7, 5}}));
    EXPECT_EQ(r.header.first_record, 5u);
    EXPECT_EQ(r.header.last_record, 7u);
    // A node has 512 - 13 = 499 bytes for entries, and 499 / 6 gives 83.
    EXPECT_EQ(r.header.capacity, 83u);
    EXPECT_FALSE(fs::exists(dir / "F.BLD"));
}

TEST_F(KeyBuild, AllBlankGivesAnEmptyKeyFile) {
    const auto r = run({{true, 0}, {true, 0}, {false, 3}}, 0x30);
    EXPECT_EQ(r.error, 0);
    // The header block and one empty node, 512 bytes each: even an empty key has a root.
    EXPECT_EQ(bytes("F.K01").size(), 1024u);
    EXPECT_EQ(r.header.entries, 0u);
}

TEST_F(KeyBuild, DuplicatesReportOnAKeyThatForbidsThem) {
    const auto r = run({{true, 9}, {true, 4}, {true, 9}, {true, 9}, {true, 4}}, 0x20);
    EXPECT_EQ(r.error, 0);
    EXPECT_TRUE(r.duplicates);
    const auto report = bytes("F.BLD");
    const std::string path = (dir / "F.K01").string();
    // Groups come in value order, not in the order the records were met: value 4 (records 2 and 5)
    // precedes value 9 (records 1, 3 and 4). The first record of a group is listed along with the
    // later ones.
    EXPECT_EQ(std::string(report.begin(), report.end()),
              "The Following record numbers are duplicates for:\r\n" + path +
                  "\r\n"
                  "\r\nRECORD NUMBER: 2\r\nRECORD NUMBER: 5\r\n"
                  "\r\nRECORD NUMBER: 1\r\nRECORD NUMBER: 3\r\nRECORD NUMBER: 4\r\n");
    // the key file is complete all the same
    EXPECT_EQ(r.header.entries, 5u);
}

TEST_F(KeyBuild, SpilledBuildLeavesNoRunFileAndTheSameKeyFile) {
    std::vector<Slot> slots;
    // The + 1 keeps values in 1 to 1000, so none is blank. Over 3000 slots each value occurs three
    // times, which makes the spilled build get the order of equal values right as well.
    for (int i = 0; i < 3000; ++i) slots.push_back({i % 7 != 0, static_cast<std::uint16_t>((i * 7919) % 1000 + 1)});
    run(slots, 0x30);
    const auto whole = bytes("F.K01");
    // 6 * 50 is the size of 50 entries, far below the 2571 live ones, so the build cannot hold
    // them all within the ceiling.
    const auto r = run(slots, 0x30, 6 * 50);
    EXPECT_TRUE(r.spilled);
    EXPECT_EQ(bytes("F.K01"), whole);
    EXPECT_FALSE(fs::exists(dir / "F.KTP"));
}

namespace {
std::vector<Slot> slots_of(int n, int step) {
    std::vector<Slot> slots;
    // Every fifth slot is deleted, starting with the first, and values stay within 1 to 4000, so
    // none is blank.
    for (int i = 0; i < n; ++i) slots.push_back({i % 5 != 0, static_cast<std::uint16_t>((i * step) % 4000 + 1)});
    return slots;
}
}  // namespace

// A rebuild writes over what the key file held before. Whatever that was,
// the result is the file built from nothing, and at no point could a power
// cut leave the old header over new nodes: as far as the syncs order the
// writes, block 0 on disk is void whenever a node is written, the nodes are
// synced before the new header is written, and that header is synced last.
TEST_F(KeyBuild, ARebuildOverAnyOldFileGivesTheSameBytesAndNeverPairsTheOldHeaderWithNewNodes) {
    const std::vector<Slot> wanted = slots_of(2000, 7919);
    run(wanted, 0x30);
    const auto built = bytes("F.K01");
    const std::string key_path = (dir / "F.K01").string();
    const std::vector<std::pair<const char*, std::function<void()>>> before = {
        {"no file", [&] { fs::remove(dir / "F.K01"); }},
        {"an empty file", [&] { std::ofstream(dir / "F.K01", std::ios::binary | std::ios::trunc); }},
        {"a longer key file of other values", [&] { run(slots_of(5000, 31), 0x30); }},
        {"a shorter key file of other values", [&] { run(slots_of(300, 31), 0x30); }},
        {"the same key file", [] {}},
        {"700 bytes of nothing in particular",
         [&] { std::ofstream(dir / "F.K01", std::ios::binary | std::ios::trunc) << std::string(700, '\xAB'); }},
    };
    for (const auto& [what, make] : before) {
        SCOPED_TRACE(what);
        // Every case starts from the wanted file, so make() changes a known state and the case
        // that does nothing really is a rebuild over identical bytes. The hooks are set after it,
        // so they see the last build only.
        run(wanted, 0x30);
        make();
        platform::Handle key = platform::kNoHandle;
        std::vector<std::uint8_t> durable, written;  // block 0 as synced, and as last written
        bool unsynced_nodes = false;
        int early_headers = 0, nodes_under_old_header = 0;
        files.on_opened = [&](const std::string& path, platform::Handle h) {
            if (path != key_path) return;
            key = h;
            durable = bytes("F.K01");
            // For a missing or empty file this leaves no bytes at all, which the all-zero test
            // below accepts as void. The 700-byte file leaves 512 nonzero bytes, so the build has
            // to void them before its first node.
            durable.resize(std::min<std::size_t>(durable.size(), 512));
            written = durable;
        };
        files.on_written = [&](platform::Handle h, std::uint64_t at, const void* b, std::size_t n) {
            if (h != key) return;
            if (at == 0) {
                // Adds 1 if nodes are still waiting for a sync. Voiding block 0 before the first
                // node is not counted, as the flag is still false then.
                early_headers += unsynced_nodes;
                const auto* from = static_cast<const std::uint8_t*>(b);
                written.assign(from, from + std::min<std::size_t>(n, 512));
            } else {
                // Judged by the synced copy of block 0, not the last written one: a void header
                // that has not been flushed protects nothing in a power cut.
                nodes_under_old_header +=
                    !std::all_of(durable.begin(), durable.end(), [](std::uint8_t c) { return c == 0; });
                unsynced_nodes = true;
            }
        };
        files.on_flushed = [&](platform::Handle h) {
            if (h != key) return;
            durable = written;
            unsynced_nodes = false;
        };
        const auto r = run(wanted, 0x30);
        // The hooks hold references to locals of this loop pass, while the file system object
        // lives on into the next pass and its first run().
        files.on_opened = nullptr;
        files.on_written = nullptr;
        files.on_flushed = nullptr;
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(bytes("F.K01"), built);
        EXPECT_EQ(nodes_under_old_header, 0) << "nodes written while an older header is on disk";
        EXPECT_EQ(early_headers, 0) << "the header written before the nodes were synced";
        EXPECT_FALSE(unsynced_nodes);
        EXPECT_EQ(durable, std::vector<std::uint8_t>(built.begin(), built.begin() + 512))
            << "the header is synced last";
    }
}
