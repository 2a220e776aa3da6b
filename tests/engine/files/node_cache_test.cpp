#include "engine/files/node_cache.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace velmora::files {
namespace {

// With the protected list full, leaves leave before inner nodes, changed
// ones through the write-back; inner nodes go when no leaf is left.
TEST(NodeCacheTest, KeepsInnerNodesAheadOfLeaves) {
    store::MemoryManager memory;
    std::vector<std::uint32_t> written;
    NodeCache cache(memory, [&](std::uint32_t n, const KeyNode&) { written.push_back(n); }, 4);
    for (std::uint32_t n = 1; n <= 3; ++n) cache.insert(n, KeyNode{}, true);
    for (std::uint32_t n = 10; n < 20; ++n) {
        cache.insert(n, KeyNode{});
        ASSERT_TRUE(cache.hold(n, KeyNode{}));
        ASSERT_NE(cache.find(n), nullptr);  // the second read protects it
    }
    for (std::uint32_t n = 1; n <= 3; ++n) EXPECT_NE(cache.peek(n), nullptr) << n;
    EXPECT_NE(cache.peek(19), nullptr);
    EXPECT_EQ(cache.peek(18), nullptr);
    EXPECT_EQ(written, (std::vector<std::uint32_t>{10, 11, 12, 13, 14, 15, 16, 17, 18}));

    // Only inner nodes protected: a new inner node pushes out the oldest one.
    cache.find(19, true);
    cache.insert(4, KeyNode{}, true);
    EXPECT_EQ(cache.peek(1), nullptr);
    EXPECT_NE(cache.peek(19), nullptr);
    EXPECT_NE(cache.peek(4), nullptr);
}

// A leaf changed after the read that took it in stays on probation while
// the protected list is full: it leaves with the probation list's turn,
// changed, and the protected nodes stay.
TEST(NodeCacheTest, ALeafChangedAfterItsFirstReadStaysOnProbationWhileTheRestAreProtected) {
    store::MemoryManager memory;
    std::vector<std::uint32_t> written;
    NodeCache cache(memory, [&](std::uint32_t n, const KeyNode&) { written.push_back(n); }, 4);
    for (std::uint32_t n = 1; n <= 4; ++n) cache.insert(n, KeyNode{}, true);
    const std::uint32_t leaves = NodeCache::kProbation + 3;
    for (std::uint32_t n = 100; n < 100 + leaves; ++n) {
        cache.insert(n, KeyNode{});
        ASSERT_TRUE(cache.hold(n, KeyNode{}));
    }
    for (std::uint32_t n = 1; n <= 4; ++n) EXPECT_NE(cache.peek(n), nullptr) << n;
    EXPECT_EQ(written, (std::vector<std::uint32_t>{100, 101, 102}));
    EXPECT_EQ(cache.size(), 4 + NodeCache::kProbation);
    // With room in the protected list the change after the read protects it.
    NodeCache roomy(memory, {}, 64);
    roomy.insert(7, KeyNode{});
    ASSERT_TRUE(roomy.hold(7, KeyNode{}));
    for (std::uint32_t n = 200; n < 200 + NodeCache::kProbation; ++n) roomy.insert(n, KeyNode{});
    EXPECT_NE(roomy.peek(7), nullptr);
}

// A change made in the held copy is held like a written one: listed as
// changed and written back with its bytes as the node leaves.
TEST(NodeCacheTest, AChangeInTheHeldCopyIsWrittenBackAsItLeaves) {
    store::MemoryManager memory;
    std::vector<std::pair<std::uint32_t, int>> written;
    NodeCache cache(memory, [&](std::uint32_t n, const KeyNode& node) { written.emplace_back(n, node.count()); }, 4);
    EXPECT_EQ(cache.change(5), nullptr);  // not held
    cache.insert(5, KeyNode{});
    KeyNode* held = cache.change(5);
    ASSERT_NE(held, nullptr);
    held->set_count(3);
    EXPECT_EQ(cache.changed(), (std::vector<std::uint32_t>{5}));
    EXPECT_EQ(cache.peek(5)->count(), 3);
    for (std::uint32_t n = 100; n < 105; ++n) {  // read twice: protected, pushing out the oldest
        cache.insert(n, KeyNode{});
        cache.find(n);
    }
    EXPECT_EQ(cache.peek(5), nullptr);
    EXPECT_EQ(written, (std::vector<std::pair<std::uint32_t, int>>{{5, 3}}));
    EXPECT_TRUE(cache.changed().empty());
}

// A child found from a held parent is found again through the parent's note
// of its slot; a note that has gone stale (the child left and its slot holds
// another node, or the parent's entry names another child) finds the node
// the entry names, or nothing.
TEST(NodeCacheTest, AChildIsFoundThroughItsParentOnlyWhileTheNoteHolds) {
    store::MemoryManager memory;
    NodeCache cache(memory, {}, 8);
    KeyNode parent_bytes;
    parent_bytes.set_count(2);
    cache.insert(1, parent_bytes, true);
    const KeyNode& parent = *cache.find(1, true);
    KeyNode child;
    child.set_count(7);
    cache.insert(2, child, true, &parent, 0);
    ASSERT_NE(cache.find_child(parent, 0, 2, true), nullptr);
    EXPECT_EQ(cache.find_child(parent, 0, 2, true)->count(), 7);
    // Entry 0 now names node 3, held elsewhere; node 2 is still found by number.
    KeyNode other;
    other.set_count(5);
    cache.insert(3, other, true);
    ASSERT_NE(cache.find_child(parent, 0, 3, true), nullptr);
    EXPECT_EQ(cache.find_child(parent, 0, 3, true)->count(), 5);
    EXPECT_EQ(cache.find_child(parent, 0, 2, true)->count(), 7);
    // Leaves pushed through probation take the slots of those that left: a
    // note naming such a slot finds nothing for a child no longer held.
    cache.insert(10, KeyNode{}, false, &parent, 1);
    ASSERT_NE(cache.peek(10), nullptr);
    for (std::uint32_t n = 100; n < 100 + NodeCache::kProbation; ++n) cache.insert(n, KeyNode{});
    EXPECT_EQ(cache.peek(10), nullptr);
    EXPECT_EQ(cache.find_child(parent, 1, 10, false), nullptr);
    EXPECT_NE(cache.find_child(parent, 1, 100 + NodeCache::kProbation - 1, false), nullptr);
    // A parent not held here (a copy of its bytes) leads by number alone.
    const KeyNode copy = parent;
    EXPECT_EQ(cache.find_child(copy, 0, 3, true)->count(), 5);
    EXPECT_EQ(cache.find_child(copy, 0, 99, true), nullptr);
}

}  // namespace
}  // namespace velmora::files
