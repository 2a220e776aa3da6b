/*
 * Checks the node numbering of a compact key tree, then whole key files built from unsorted
 * entries. Entries go through the sort, which hands them in order to the tree writer, and the
 * finished file is read back as raw bytes. The tests compare those bytes with the expected
 * 512-byte header and nodes, where node n starts at n * 512.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"
#include <fstream>
#include <iterator>
#include <random>

#include "engine/files/compact_tree.h"
#include "engine/files/key_sort.h"
#include "engine/frame/bytes.h"
#include "platform/linux/posix_file_system.h"

using namespace velmora;
using files::CompactShape;
using files::KeyHeader;
namespace fs = std::filesystem;

namespace {

class TreeFiles : public ::testing::Test {
protected:

    // The record number takes the first four bytes and the value the last four, with zeros
    // between. With 32-byte entries, value 150 puts 150 in byte 31 and zeros in bytes 28 to 30.
    std::vector<std::uint8_t> entry(std::uint32_t record, std::uint32_t value) {
        std::vector<std::uint8_t> e(entry_size, 0);
        frame::put32(e.data(), record);
        // value most significant byte first, so bytes compare in value order
        for (int i = 0; i < 4; ++i) e[entry_size - 1 - i] = static_cast<std::uint8_t>(value >> (8 * i));
        return e;
    }

    // Builds a key file from unsorted entries through the sort; returns its bytes.
    std::vector<std::uint8_t> build(const std::vector<std::vector<std::uint8_t>>& entries, std::size_t ceiling,
                                    bool* spilled = nullptr) {
        files::KeySort sort(fsys, "T.KTP", entry_size, ceiling);
        // EXPECT, not ASSERT, throughout this method: ASSERT needs a void function, and this one
        // returns the bytes.
        for (const auto& e : entries) EXPECT_EQ(sort.add(e.data()), 0);
        if (spilled) *spilled = sort.spilled();
        platform::Handle h;
        EXPECT_EQ(fsys.create("T.K01", h), 0);
        KeyHeader header;
        header.flags = 0x30;
        // A 512-byte node spends 13 bytes on its count and three links, leaving 499 for entries:
        // 499 / 32 = 15.
        header.capacity = static_cast<std::uint8_t>(499 / entry_size);
        header.components = 1;
        header.entry_size = static_cast<std::uint16_t>(entry_size);
        // The count must be final here, so every add comes first: the root is node 1 and the
        // leaves come last, so their numbers depend on the total.
        files::CompactTreeWriter writer(fsys, h, header, sort.count());
        EXPECT_EQ(sort.start(), 0);
        // A short take is turned into a read fault, so the writer is never told that a partly
        // filled buffer is complete.
        EXPECT_EQ(writer.write([&](std::uint8_t* out, std::uint32_t n) {
                      std::size_t taken = 0;
                      EXPECT_EQ(sort.take(out, n, taken), 0);
                      return taken == n ? 0 : platform::dos::kReadFault;
                  }),
                  0);
        fsys.close(h);
        sort.discard_runs();
        std::ifstream in(dir / "T.K01", std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    // Declaration order matters: dir is initialised from temp and fsys from dir, and temp is
    // destroyed last.
    velmora::testing::TempDir temp;
    fs::path dir = temp.path();
    platform::PosixFileSystem fsys{dir.string()};
    std::size_t entry_size = 32;  // capacity 15
};

}  // namespace

TEST(CompactShape, LevelsAndNumbering) {
    auto s = CompactShape::for_entries(16, 15);
    EXPECT_EQ(s.level_nodes, (std::vector<std::uint32_t>{2, 1}));
    EXPECT_EQ(s.first_node(1), 1u);
    EXPECT_EQ(s.first_node(0), 2u);
    auto big = CompactShape::for_entries(1'000'000, 15);
    EXPECT_EQ(big.level_nodes, (std::vector<std::uint32_t>{66667, 4445, 297, 20, 2, 1}));
    // Level 0 is the leaves, numbered after all upper levels: 71432 nodes in total, so the first
    // leaf is 71432 - 66667 + 1 = 4766.
    EXPECT_EQ(big.first_node(0), big.node_count() - 66667 + 1);
    EXPECT_EQ(CompactShape::for_entries(0, 15).node_count(), 1u);
}

TEST_F(TreeFiles, EmptyKeyIsAHeaderAndAnEmptyRoot) {
    const auto bytes = build({}, 1 << 20);
    // ASSERT stops the test before the decoding and the loop below could read past a shorter file.
    ASSERT_EQ(bytes.size(), 1024u);
    const auto h = KeyHeader::decode(bytes.data());
    EXPECT_EQ(h.root, 1u);
    EXPECT_EQ(h.nodes, 1u);
    EXPECT_EQ(h.last_leaf, 1u);
    EXPECT_EQ(h.depth, 1u);
    EXPECT_EQ(h.entries, 0u);
    EXPECT_EQ(h.capacity, 15u);
    for (std::size_t i = 512; i < 1024; ++i) ASSERT_EQ(bytes[i], 0);
}

TEST_F(TreeFiles, SixteenEntriesOnCapacityFifteen) {
    std::vector<std::vector<std::uint8_t>> entries;
    // Added in descending order, so the ascending leaves checked below come from the sort.
    for (std::uint32_t r = 16; r >= 1; --r) entries.push_back(entry(r, r * 10));
    const auto bytes = build(entries, 1 << 20);
    ASSERT_EQ(bytes.size(), 4u * 512);
    const auto h = KeyHeader::decode(bytes.data());
    EXPECT_EQ(h.nodes, 3u);
    EXPECT_EQ(h.last_leaf, 3u);
    EXPECT_EQ(h.depth, 2u);
    EXPECT_EQ(h.first_record, 1u);
    EXPECT_EQ(h.last_record, 16u);
    const std::uint8_t* root = bytes.data() + 512;
    const std::uint8_t* leaf2 = bytes.data() + 1024;
    const std::uint8_t* leaf3 = bytes.data() + 1536;
    EXPECT_EQ(root[0], 2);
    EXPECT_EQ(frame::get32(root + 1) | frame::get32(root + 5) | frame::get32(root + 9), 0u);
    EXPECT_EQ(frame::get32(root + 13), 2u);
    EXPECT_EQ(frame::get32(root + 13 + 32), 3u);
    // the root's entries carry each child's highest value
    const auto e15 = entry(15, 150);
    // The first four bytes are left out: the root holds a child's node number there, a leaf entry
    // its record number.
    EXPECT_EQ(std::vector<std::uint8_t>(root + 13 + 4, root + 13 + 32), std::vector<std::uint8_t>(e15.begin() + 4, e15.end()));
    EXPECT_EQ(leaf2[0], 15);
    EXPECT_EQ(leaf3[0], 1);
    EXPECT_EQ(frame::get32(leaf2 + 1), 3u);  // right link
    EXPECT_EQ(frame::get32(leaf2 + 5), 0u);
    EXPECT_EQ(frame::get32(leaf3 + 5), 2u);  // left link
    EXPECT_EQ(frame::get32(leaf2 + 9), 1u);  // parent
    EXPECT_EQ(frame::get32(leaf3 + 9), 1u);
}

TEST_F(TreeFiles, SpillingGivesTheSameFileByteForByte) {
    std::mt19937 random(42);
    std::vector<std::vector<std::uint8_t>> entries;
    for (std::uint32_t r = 1; r <= 5000; ++r) entries.push_back(entry(r, random() % 700));  // many duplicates
    bool spilled = true;
    const auto in_memory = build(entries, 1 << 24, &spilled);
    // The flag starts as true, so this also shows that build set it.
    EXPECT_FALSE(spilled);
    const auto merged = build(entries, 32 * 100, &spilled);  // runs of 100 entries
    EXPECT_TRUE(spilled);
    // Fifty runs must merge with ties in the same order as the in-memory sort, or the bytes would
    // differ.
    EXPECT_EQ(in_memory, merged);
    EXPECT_FALSE(fs::exists(dir / "T.KTP"));
    // equal values stay in record-number order
    const auto h = KeyHeader::decode(merged.data());
    EXPECT_EQ(h.entries, 5000u);
    // 5000 entries need 334 leaves, then 23, 2 and 1 nodes above them: four levels.
    EXPECT_EQ(h.depth, 4u);
}
