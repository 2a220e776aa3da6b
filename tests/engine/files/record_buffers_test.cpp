#include "engine/files/record_buffers.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace velmora;
using files::nodes_for_amount;
using files::records_for_amount;

TEST(BufferSizes, FromTheAmount) {
    // room for 400 records of 120 bytes above the 5000-byte reserve
    const std::size_t free = 5000 + 400 * 120;
    struct Case {
        double amount;
        std::uint32_t records;
        std::uint32_t expected;
    } cases[] = {
        {0.25, 40, 40},      // a quarter is 100, limited to the record count
        {0.25, 1000, 100},   // a quarter of what fits
        {1.0, 1000, 400},    // all that fits
        {0.0, 1000, 0},      // nothing
        {-3.0, 1000, 0},
        {250, 1000, 250},    // a number of records
        {500, 1000, 400},    // limited to what fits
        {1200, 1000, 10},    // a number of bytes: 1200 / 120
        {1e9, 1000, 400},
    };
    for (const auto& c : cases) EXPECT_EQ(records_for_amount(c.amount, free, 120, c.records), c.expected) << c.amount;
    EXPECT_EQ(records_for_amount(1.0, 4000, 120, 1000), 0u);  // below the reserve
}

TEST(BufferSizes, KeyNodesFromTheAmount) {
    const std::size_t free = 5000 + 100 * 526;
    EXPECT_EQ(nodes_for_amount(1.0, free, 1000), 100u);
    EXPECT_EQ(nodes_for_amount(1.0, free, 3), 2u);  // never the whole key
    EXPECT_EQ(nodes_for_amount(0.5, free, 1000), 50u);
    EXPECT_EQ(nodes_for_amount(5160, free, 1000), 10u);
    EXPECT_EQ(nodes_for_amount(1.0, free, 1), 0u);
}

TEST(SlotBlock, HoldsARunOfSlotsAndTakesWritesThrough) {
    store::MemoryManager memory(10'000);
    store::MovableStore movable(memory);
    files::SlotBlock block(movable, 8);
    ASSERT_TRUE(block.reserve(4));
    int reads = 0;
    auto read = [&](std::uint32_t first, std::uint32_t count, std::uint8_t* out) {
        ++reads;
        for (std::uint32_t i = 0; i < count; ++i) std::memset(out + 8 * i, static_cast<int>(first + i), 8);
        return 0;
    };
    EXPECT_EQ(block.load(3, 10, read), 0);  // the block holds 4: records 3 to 6
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(block.holds(6));
    EXPECT_FALSE(block.holds(7));
    EXPECT_EQ(block.slot(5)[0], 5);
    const std::uint8_t deleted = 0x10;
    block.write_through(5, 0, &deleted, 1);
    EXPECT_EQ(block.slot(5)[0], 0x10);
    block.write_through(9, 0, &deleted, 1);  // not held: ignored
    block.release();
    EXPECT_FALSE(block.holds(5));
    EXPECT_EQ(memory.used(), 0u);
    // a block the memory cannot take
    EXPECT_FALSE(block.reserve(10'000));
}
