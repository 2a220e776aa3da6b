#include "engine/files/node_cache.h"

#include <gtest/gtest.h>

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
        ASSERT_TRUE(cache.hold(n, KeyNode{}));  // the second use protects it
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

}  // namespace
}  // namespace velmora::files
