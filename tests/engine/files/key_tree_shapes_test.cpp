// The exact node layout after a split to the left, a rotation into the left
// neighbour, node removal and root collapse, on a key of four entries a node.
#include <gtest/gtest.h>

#include <map>

#include "tests/engine/files/file_fixture.h"

namespace velmora::files {
namespace {

using frame::get16;
using frame::get32;

struct Tree : ::testing::Test {
    Tree() : h({testing::make_file("WIDE", "WID", {testing::text("NAME", 120)}, {1})}) {
        EXPECT_EQ(h.fe.CREATE(h.at(0).file), 0);
    }
    std::uint32_t add(const std::string& name) {
        h.set_text(0, 1, name);
        EXPECT_EQ(h.fe.ADD(h.at(0).file), 0);
        return static_cast<std::uint32_t>(h.pointer(h.at(0).file));
    }
    void remove(std::uint32_t record) {
        ASSERT_EQ(h.fe.GET(h.at(0).file, h.number(static_cast<std::int32_t>(record))), 0);
        ASSERT_EQ(h.fe.DELETE(h.at(0).file), 0);
    }
    // As settled: a change leaves the key header to FLUSH or CLOSE.
    void load() {
        h.fe.FLUSH(h.at(0).file);
        k = testing::file_bytes(h.path("WIDE.K01"));
    }
    const std::uint8_t* node(std::uint32_t n) const { return &k[512 * n]; }
    // The first letters of a node's entries, and its links: "ADE 0 1 3" = entries, left, right, parent.
    std::string describe(std::uint32_t n) const {
        std::string s;
        for (int i = 0; i < node(n)[0]; ++i) {
            const std::uint8_t* e = node(n) + 13 + 124 * i;
            for (int c = 4; c < 124 && e[c] != ' '; ++c) s += static_cast<char>(e[c]);
            s += '/';
        }
        return s + " " + std::to_string(get32(node(n) + 5)) + " " + std::to_string(get32(node(n) + 1)) + " " +
               std::to_string(get32(node(n) + 9));
    }
    bool zero(std::uint32_t n) const {
        for (int i = 0; i < 512; ++i)
            if (node(n)[i] != 0) return false;
        return true;
    }
    testing::Harness h;
    std::vector<std::uint8_t> k;
};

TEST_F(Tree, SplitToTheLeftRotationRemovalAndCollapse) {
    std::map<std::string, std::uint32_t> r;
    for (const char* n : {"D", "E", "F", "G", "H"}) r[n] = add(n);
    load();
    EXPECT_EQ(k[29], 4);  // capacity
    EXPECT_EQ(describe(1), "D/E/F/G/ 0 2 3");
    EXPECT_EQ(describe(2), "H/ 1 0 3");
    EXPECT_EQ(get32(&k[0]), 3u);

    // A into the full leftmost leaf: a new node 4 to its left takes half.
    r["A"] = add("A");
    load();
    EXPECT_EQ(describe(4), "A/D/E/ 0 1 3");
    EXPECT_EQ(describe(1), "F/G/ 4 2 3");
    EXPECT_EQ(get32(&k[20]), r["A"]);  // the first entry's record
    EXPECT_EQ(node(3)[0], 3);
    EXPECT_EQ(get32(node(3) + 13), 4u);
    EXPECT_EQ(get32(node(3) + 13 + 124), 1u);
    EXPECT_EQ(get32(node(3) + 13 + 248), 2u);
    EXPECT_EQ(node(3)[13 + 4], 'E');  // node 4's highest value

    // Fill node 1, then one more into it: its first entry moves left.
    r["FB"] = add("FB");
    r["FD"] = add("FD");
    r["FC"] = add("FC");
    load();
    EXPECT_EQ(describe(4), "A/D/E/F/ 0 1 3");
    EXPECT_EQ(describe(1), "FB/FC/FD/G/ 4 2 3");
    EXPECT_EQ(node(3)[13 + 4], 'F');
    EXPECT_EQ(get32(&k[8]), 4u);

    // H's leaf goes: zero-filled, node 1 is the last leaf, the root loses it.
    remove(r["H"]);
    load();
    EXPECT_TRUE(zero(2));
    EXPECT_EQ(get32(&k[12]), 1u);
    EXPECT_EQ(get32(&k[16]), r["G"]);
    EXPECT_EQ(describe(1), "FB/FC/FD/G/ 4 0 3");
    EXPECT_EQ(node(3)[0], 2);
    // Emptying node 1 collapses the root onto node 4.
    for (const char* n : {"FB", "FC", "FD", "G"}) remove(r[n]);
    load();
    EXPECT_EQ(get32(&k[0]), 4u);
    EXPECT_EQ(get16(&k[33]), 1);
    EXPECT_TRUE(zero(1));
    EXPECT_TRUE(zero(3));
    EXPECT_EQ(describe(4), "A/D/E/F/ 0 0 0");
    EXPECT_EQ(get32(&k[16]), r["F"]);
    for (const char* n : {"A", "D", "E", "F"}) remove(r[n]);
    load();
    EXPECT_EQ(get32(&k[4]), 0u);
    EXPECT_EQ(get32(&k[8]), 4u);  // nodes are never given back
    EXPECT_EQ(get32(&k[16]) | get32(&k[20]), 0u);
    for (std::uint32_t n = 1; n <= 4; ++n) EXPECT_TRUE(zero(n)) << n;
    // And the empty key takes entries again.
    add("Z");
    h.fe.SET(h.at(0).key);
    ASSERT_EQ(h.fe.NEXT(h.at(0).file), 0);
    EXPECT_EQ(h.get_text(0, 1), "Z");
}

TEST_F(Tree, AddingWhileReadingInKeyOrderKeepsThePlace) {
    for (const char* n : {"D", "E", "F", "G"}) add(n);
    h.fe.SET(h.at(0).key);
    ASSERT_EQ(h.fe.NEXT(h.at(0).file), 0);
    ASSERT_EQ(h.fe.NEXT(h.at(0).file), 0);
    EXPECT_EQ(h.get_text(0, 1), "E");
    // Splits and rotations move E to another node; the scan finds it again.
    for (const char* n : {"DA", "EA", "DB", "EB", "A", "B", "C"}) add(n);
    std::string read;
    while (h.fe.NEXT(h.at(0).file) == 0) read += h.get_text(0, 1) + ",";
    EXPECT_EQ(read, "EA,EB,F,G,");
    EXPECT_EQ(h.eof(), 1);
    read.clear();
    while (h.fe.PREVIOUS(h.at(0).file) == 0) read += h.get_text(0, 1) + ",";
    EXPECT_EQ(read, "G,F,EB,EA,E,DB,DA,D,C,B,A,");
}

}  // namespace
}  // namespace velmora::files
