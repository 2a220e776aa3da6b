/*
 * Tests a list of fixed-size records and a store of memory blocks, both of which charge what they
 * hold to a MemoryManager, and the manager's own sizing figures. Nodes and blocks are known by
 * handles, and 0 stands for none or for a failed request. Freeing gives the bytes back to the
 * manager, which the tests see in its free and used counts.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/store/list_store.h"
#include "engine/store/movable_store.h"

using namespace velmora::store;

TEST(ListStore, NodesStayValidAcrossInsertsAndDeletes) {
    MemoryManager memory;
    ListStore list(memory, 4);
    // Returns the same static buffer on each call, so the list has to copy the record at once: c
    // still reads 3 below, although the buffer has since held 2 and 0.
    auto rec = [](int v) {
        static std::uint8_t b[4];
        std::memcpy(b, &v, 4);
        return b;
    };
    const auto a = list.append(rec(1));
    const auto c = list.append(rec(3));
    const auto b = list.insert_before(c, rec(2));
    const auto z = list.insert_before(a, rec(0));
    EXPECT_EQ(list.count(), 4u);
    EXPECT_EQ(list.first(), z);
    // The order is now z, a, b, c and numbers start at 1, so b is 3; it becomes 2 once a is
    // removed.
    EXPECT_EQ(list.number_of(b), 3u);
    EXPECT_EQ(list.node_for_number(2), a);
    EXPECT_TRUE(list.remove(a));
    EXPECT_EQ(list.number_of(b), 2u);
    EXPECT_EQ(list.next(z), b);
    EXPECT_EQ(list.previous(b), z);
    EXPECT_EQ(list.last(), c);
    int v = 0;
    ASSERT_TRUE(list.read(c, &v));
    EXPECT_EQ(v, 3);
    // a removed node cannot be numbered
    EXPECT_EQ(list.number_of(a), 0u);
    EXPECT_EQ(list.last_error(), kListBadNode);
    // Three nodes are left, so there is no number 4.
    EXPECT_EQ(list.node_for_number(4), 0u);
    list.free_all();
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(memory.used(), 0u);
}

TEST(ListStore, AllocationBeyondTheBudgetIsError8) {
    // Two records of 4 bytes fit into 10; a third would need 12.
    MemoryManager memory(10);
    ListStore list(memory, 4);
    EXPECT_NE(list.append(nullptr), 0u);
    EXPECT_NE(list.append(nullptr), 0u);
    EXPECT_EQ(list.append(nullptr), 0u);
    EXPECT_EQ(list.last_error(), kListOutOfMemory);
}

TEST(MovableStore, BlocksAndTheFailureHandler) {
    MemoryManager memory(1000);
    MovableStore store(memory);
    const auto cache = store.allocate(600);
    ASSERT_NE(cache, 0u);
    EXPECT_EQ(store.free_memory(), 400u);
    const std::uint8_t text[] = "abc";
    // 597 + 3 ends exactly at the block's 600 bytes; from 598 the last byte would fall outside.
    EXPECT_TRUE(store.write(cache, 597, text, 3));
    EXPECT_FALSE(store.write(cache, 598, text, 3));  // past the end
    std::uint8_t out[3];
    EXPECT_TRUE(store.read(cache, 597, out, 3));
    EXPECT_EQ(std::memcmp(out, text, 3), 0);
    // without a handler a request too big fails; with one that frees the cache it succeeds
    EXPECT_EQ(store.allocate(500), 0u);
    // Returning true has the request tried again. With the 600 bytes of the cache gone, 500 of the
    // 1000 fit, and the new block is the one left in use.
    memory.set_failure_handler([&](std::size_t) {
        store.free(cache);
        return true;
    });
    EXPECT_NE(store.allocate(500), 0u);
    EXPECT_EQ(store.blocks_in_use(), 1u);
}

TEST(MemoryManager, SizingFollowsTheBudgetOrTheDefault) {
    constexpr std::size_t kDefault = MemoryManager::kDefaultSizingBudget;
    MemoryManager unset;
    EXPECT_EQ(unset.sizing_free(), kDefault);
    ASSERT_TRUE(unset.charge(kDefault / 2));
    EXPECT_EQ(unset.sizing_free(), kDefault / 2);
    // the default sizes, it does not refuse; beyond it a quarter stays
    ASSERT_TRUE(unset.charge(kDefault * 8));
    EXPECT_EQ(unset.sizing_free(), kDefault / 4);

    MemoryManager set(1000);
    ASSERT_TRUE(set.charge(600));
    EXPECT_EQ(set.sizing_free(), 400u);
    // A budget includes what is already used, so that amount is added to leave three times the
    // default free.
    unset.set_budget(unset.used() + 3 * kDefault);
    EXPECT_EQ(unset.sizing_free(), 3 * kDefault);
}
