#include <gtest/gtest.h>

#include <random>

#include "tests/engine/files/inventory_fixture.h"

using namespace velmora;

namespace {

class Buffers : public velmora::testing::InventoryFixture {
protected:
    files::RecordFile& file() { return engine().files.record_file(inv().file, "TEST"); }

    // The record numbers a whole scan reads, in order.
    std::vector<std::uint32_t> scan(frame::SymbolId order, bool forward = true) {
        std::vector<std::uint32_t> seen;
        engine().files.SET(order);
        while ((forward ? engine().files.NEXT(inv().file) : engine().files.PREVIOUS(inv().file)) == 0)
            seen.push_back(static_cast<std::uint32_t>(engine().files.POINTER(inv().file)));
        engine().rt.longs.clear();
        return seen;
    }

    void fill(int n, std::uint32_t seed) {
        std::mt19937 random(seed);
        for (int i = 0; i < n; ++i) add(2000 + random() % 90, "S" + std::to_string(random() % 30));
    }

    void budget_for(std::uint32_t records) {
        // room for exactly that many 120-byte slots above the 5000-byte reserve
        engine().rt.memory.set_budget(engine().rt.memory.used() + 5000 + records * 120);
    }
};

}  // namespace

TEST_F(Buffers, NoneForAnAmountOfZeroOrLess) {
    fill(10, 1);
    engine().files.buffer_records(inv().file, 0);
    EXPECT_EQ(file().data.buffer(), nullptr);
    engine().files.buffer_records(inv().file, -2);
    EXPECT_EQ(file().data.buffer(), nullptr);
}

TEST_F(Buffers, AQuarterOfWhatFitsLimitedToTheRecordCount) {
    fill(40, 2);
    budget_for(400);
    engine().files.buffer_records(inv().file, 0.25);
    ASSERT_NE(file().data.buffer(), nullptr);
    EXPECT_EQ(file().data.buffer()->capacity(), 40u);
    engine().files.FLUSH(inv().file);
    EXPECT_EQ(file().data.buffer(), nullptr);
    budget_for(400);
    engine().files.buffer_records(inv().file, 500);
    EXPECT_EQ(file().data.buffer()->capacity(), 40u);
    engine().files.buffer_records(inv().file, 1200);  // bytes: 10 records
    EXPECT_EQ(file().data.buffer()->capacity(), 10u);
}

TEST_F(Buffers, ScansReadTheSameRecordsWithFewerReads) {
    std::mt19937 random(5);
    for (int round = 0; round < 3; ++round) {
        fill(150, static_cast<std::uint32_t>(round));
        // delete some, so that scans step over deleted slots
        for (int d = 0; d < 20; ++d) {
            engine().rt.push_long(static_cast<std::int32_t>(1 + random() % 150));
            if (engine().files.GET(inv().file, frame::kLongTop) == 0) engine().files.DELETE(inv().file);
        }
        // The plain reads counted without the engine's own read-ahead.
        engine().files.automatic_caches = false;
        const auto forward = scan(inv().file), backward = scan(inv().file, false), keyed = scan(inv().key);
        const std::uint64_t plain_reads = file().data.slot_reads();
        engine().files.automatic_caches = true;
        engine().files.buffer_records(inv().file, 0.1 + 0.3 * round);
        engine().files.cache_records(inv().file, 20.0 * (round + 1));
        engine().files.cache_records(inv().key, 1.0);
        const std::uint64_t before = file().data.slot_reads();
        EXPECT_EQ(scan(inv().file), forward);
        EXPECT_LT(file().data.slot_reads() - before, plain_reads / 3 / 4);  // a read per buffer load
        EXPECT_EQ(scan(inv().file, false), backward);
        EXPECT_EQ(scan(inv().key), keyed);
        // a record deleted inside the cached range is skipped as without the cache
        engine().rt.push_long(3);
        if (engine().files.GET(inv().file, frame::kLongTop) == 0) {
            ASSERT_EQ(engine().files.DELETE(inv().file), 0);
            auto expected = forward;
            std::erase(expected, 3u);
            EXPECT_EQ(scan(inv().file), expected);
        }
        engine().files.FLUSH(inv().file);
        engine().files.FLUSH(inv().file);
        engine().files.FLUSH(inv().key);
    }
    EXPECT_TRUE(check().ok());
}

TEST_F(Buffers, KeyCacheOfASingleLeafDoesNothing) {
    fill(10, 3);
    engine().files.cache_records(inv().key, 1.0);
    EXPECT_EQ(file().keys[0].file->cached_nodes(), 0u);
    fill(100, 4);  // depth 2 now
    engine().files.cache_records(inv().key, 1.0);
    EXPECT_GT(file().keys[0].file->cached_nodes(), 0u);
    const std::uint64_t reads = file().keys[0].file->node_reads();
    for (int i = 0; i < 20; ++i) add(2050, "S5");  // descents hit the cache; leaves still come from disk
    EXPECT_TRUE(check().ok());
    EXPECT_GT(file().keys[0].file->node_reads(), reads);
}

TEST_F(Buffers, AKeyCacheTakesTheUpperLevelsFirst) {
    fill(400, 9);
    files::KeyFile& key = *file().keys[0].file;
    key.use_recent_nodes(false);
    ASSERT_EQ(key.header().depth, 3);
    const auto keyed = scan(inv().key);
    const std::uint32_t below_root = static_cast<std::uint32_t>(key.read_node(key.header().root).count());
    // The level below the root, then some leaves, then every node: each
    // scan reads the same records with fewer node reads, none at the end.
    const double amounts[] = {static_cast<double>(below_root), static_cast<double>(below_root + 3), 1.0};
    const std::uint32_t held[] = {below_root, below_root + 3, key.header().nodes - 1};
    std::uint64_t last_reads = ~0ull;
    for (int i = 0; i < 3; ++i) {
        engine().files.cache_records(inv().key, amounts[i]);
        EXPECT_EQ(key.cached_nodes(), held[i]);
        const std::uint64_t before = key.node_reads();
        EXPECT_EQ(scan(inv().key), keyed);
        const std::uint64_t reads = key.node_reads() - before;
        EXPECT_LT(reads, last_reads);
        last_reads = reads;
    }
    EXPECT_EQ(last_reads, 0u);
    // Searches from the root down find the leaves in the cache as well.
    for (int i = 0; i < 30; ++i) add(2000 + i, "S" + std::to_string(i));
    EXPECT_TRUE(check().ok());
}

TEST_F(Buffers, AKeyCacheTakesNodesChangedButNotYetWritten) {
    fill(300, 10);
    engine().files.set_flush_after_change(inv().file, false);
    fill(200, 11);  // splits and new entries wait in the recent nodes
    files::KeyFile& key = *file().keys[0].file;
    ASSERT_GT(key.held_changes(), 0u);
    const auto keyed = scan(inv().key);
    engine().files.cache_records(inv().key, 1.0);
    EXPECT_EQ(scan(inv().key), keyed);
    engine().files.set_flush_after_change(inv().file, true);
    EXPECT_TRUE(check().ok());
}

TEST_F(Buffers, MemoryPressureReleasesBuffersThenCaches) {
    fill(60, 6);
    budget_for(60);
    engine().files.buffer_records(inv().file, 1.0);
    ASSERT_NE(file().data.buffer(), nullptr);
    // another part of the engine needs the memory: the buffer goes
    const auto block = engine().rt.movable.allocate(static_cast<std::uint32_t>(60 * 120));
    EXPECT_NE(block, 0u);
    EXPECT_EQ(file().data.buffer(), nullptr);
    EXPECT_EQ(scan(inv().file).size(), 60u);
}

// With no memory setting, buffers are sized from a default budget of a few
// MiB, not from all the machine has; allocations beyond it still succeed,
// and a memory setting raises it.
TEST_F(Buffers, WithNoMemorySettingAQuarterIsOfTheDefaultBudget) {
    engine().files.set_flush_after_change(inv().file, false);
    constexpr std::uint32_t kRecords = 20000;  // 2.4 MB, more than a quarter of the default
    for (std::uint32_t i = 0; i < kRecords; ++i) add(1000 + i % 5000, "S" + std::to_string(i % 97));
    auto& memory = engine().rt.memory;
    constexpr std::size_t kDefault = store::MemoryManager::kDefaultSizingBudget;

    engine().files.buffer_records(inv().file, 0.25);
    ASSERT_NE(file().data.buffer(), nullptr);
    EXPECT_EQ(file().data.buffer()->capacity(), (kDefault - memory.used() + file().data.buffer()->capacity() * 120 - 5000) / 4 / 120);
    EXPECT_LT(file().data.buffer()->capacity(), kRecords);

    // far more than the default budget is still there to be had
    const auto big = engine().rt.movable.allocate(64u << 20);
    ASSERT_NE(big, 0u);
    engine().files.buffer_records(inv().file, 0.25);
    ASSERT_NE(file().data.buffer(), nullptr);
    EXPECT_GT(file().data.buffer()->capacity(), 0u);
    std::uint32_t scanned = 0;
    engine().files.SET(inv().file);
    while (engine().files.NEXT(inv().file) == 0) ++scanned;
    EXPECT_EQ(scanned, kRecords);
    engine().rt.movable.free(big);

    memory.set_budget(memory.used() + (64u << 20));
    engine().files.buffer_records(inv().file, 0.25);
    ASSERT_NE(file().data.buffer(), nullptr);
    EXPECT_EQ(file().data.buffer()->capacity(), kRecords);
}
