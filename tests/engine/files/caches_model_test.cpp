// The engine's own caches (recent key nodes, the read-ahead of slots read in
// order, a small file's slots held whole) and slot and node reads from
// mappings of the data and key files change only what reaches the file: the same random changes,
// with and without them, leave the same bytes after every step and read the
// same records. Without the flush after each change, the changes they hold reach
// the file by FLUSH and CLOSE, which leave the same bytes again.
#include <gtest/gtest.h>

#include <random>

#include "engine/files/fcb_fields.h"
#include "tests/engine/files/file_fixture.h"

namespace velmora::files {
namespace {

using testing::Harness;

files::FileDeclaration model_file() {
    return testing::make_file("MODEL", "MOD", {testing::text("NAME", 24), testing::text("NOTE", 6)}, {1});
}

// The control block's run-time state (flags, prefix, current record,
// position, counts, SET mode, key place), which no cache may change; the
// flush after each change left out.
std::vector<std::uint8_t> run_state(Harness& h) {
    const std::uint8_t* c = h.fe.record_file(h.at(0).file, "").fcb;
    std::vector<std::uint8_t> state(c + fcb::kOpenState, c + fcb::kRecordBuffer);
    state[fcb::kPositionFlags - fcb::kOpenState] &= static_cast<std::uint8_t>(~position::kFlushAfterChange);
    return state;
}

// What a step of a scan leaves: the name read and that state.
std::string after_step(Harness& h) {
    const auto state = run_state(h);
    return h.get_text(0, 1) + std::string(state.begin(), state.end());
}

// One random step: ADD, GET then PUT or DELETE, or a short scan in record
// order or in key order from a value, every other one followed by steps
// back past where it started. The error code and what each step of a scan
// left.
struct Step {
    unsigned op = 0;
    std::string name;
    std::int32_t record = 0;
    int number = 0;
};
std::pair<int, std::string> apply(Harness& h, const Step& s, std::uint32_t slots) {
    const auto file = h.at(0).file;
    std::string reads;
    int code = 0;
    if (s.op < 4 || slots == 0) {
        h.set_text(0, 1, s.name);
        h.set_text(0, 2, std::to_string(s.number));
        code = h.fe.ADD(file);
    } else if (s.op < 8) {
        code = h.fe.GET(file, h.number(s.record));
        if (code == 0 && s.op < 6) {
            h.set_text(0, 1, s.name);
            code = h.fe.PUT(file);
        } else if (code == 0) {
            code = h.fe.DELETE(file);
        }
    } else {
        if (s.op == 8) {
            h.fe.SET(file);
        } else {
            h.set_text(0, 1, s.name);
            h.fe.SET(h.at(0).key, h.at(0).key);
        }
        for (int n = 0; n < 12 && h.fe.NEXT(file) == 0; ++n) reads += after_step(h);
        if (s.record % 2 == 0)
            for (int n = 0; n < 16 && h.fe.PREVIOUS(file) == 0; ++n) reads += after_step(h);
    }
    return {code, reads};
}

Step random_step(std::mt19937& random, int number, std::uint32_t slots) {
    Step s;
    s.op = random() % 10;
    s.name = "N" + std::to_string(random() % 300);
    s.record = static_cast<std::int32_t>(1 + random() % (slots + 1));
    s.number = number;
    return s;
}

std::uint32_t slots_of(Harness& h) { return Fcb{h.fe.record_file(h.at(0).file, "").fcb}.record_count(); }

TEST(EngineCaches, RandomChangesLeaveTheSameBytesWithAndWithoutThem) {
    // Against neither caches nor mapped reads: each alone, and both.
    Harness plain({model_file()}), cached({model_file()}), mapped({model_file()}), both({model_file()});
    plain.fe.automatic_caches = mapped.fe.automatic_caches = false;
    plain.fe.mapped_reads = cached.fe.mapped_reads = false;
    Harness* const others[] = {&cached, &mapped, &both};
    for (Harness* h : {&plain, &cached, &mapped, &both}) {
        h->fs.skip_flush = true;
        ASSERT_EQ(h->fe.CREATE(h->at(0).file), 0);
    }
    std::mt19937 random(11);
    for (int step = 0; step < 1500; ++step) {
        const Step s = random_step(random, step, slots_of(plain));
        const auto want = apply(plain, s, slots_of(plain));
        for (Harness* h : others) {
            ASSERT_EQ(apply(*h, s, slots_of(*h)), want) << step;
            ASSERT_EQ(run_state(*h), run_state(plain)) << step;
            for (const char* f : {"MODEL.DAT", "MODEL.K01"})
                ASSERT_EQ(testing::file_bytes(plain.path(f)), testing::file_bytes(h->path(f))) << step << " " << f;
        }
    }
    for (Harness* h : {&cached, &both}) {
        EXPECT_GT(h->fe.record_file(h->at(0).file, "").keys[0].file->recent_nodes(), 0u);
        EXPECT_NE(h->fe.record_file(h->at(0).file, "").data.whole_file().slot(1), nullptr);  // a small file, held whole
    }
    EXPECT_EQ(plain.hp.files.mapped_read_count() + cached.hp.files.mapped_read_count(), 0u);
    EXPECT_GT(mapped.hp.files.mapped_read_count(), 1000u);
    EXPECT_GT(both.hp.files.mapped_read_count(), 0u);
    for (Harness* h : {&plain, &cached, &mapped, &both})
        EXPECT_EQ(h->hp.files.reads_mapped(h->fe.record_file(h->at(0).file, "").keys[0].file->handle()),
                  h->fe.mapped_reads);
    for (Harness* h : {&plain, &cached, &mapped, &both}) h->fe.close_all();
    for (Harness* h : others)
        for (const char* f : {"MODEL.DAT", "MODEL.K01"})
            EXPECT_EQ(testing::file_bytes(plain.path(f)), testing::file_bytes(h->path(f))) << f;
}

TEST(EngineCaches, ChangesHeldWithoutTheFlushAfterEachChangeReachTheFileByFlushAndClose) {
    // Written at once; held with room to spare; held in a few nodes, so
    // that changed nodes leave the cache, and in a budget where the memory
    // manager takes the cache back again and again.
    Harness through({model_file()}), held({model_file()}), small({model_file()}), tight({model_file()});
    small.fe.recent_node_limit = 6;
    for (Harness* h : {&through, &held, &small, &tight}) {
        h->fs.skip_flush = true;
        ASSERT_EQ(h->fe.CREATE(h->at(0).file), 0);
        if (h != &through) h->fe.set_flush_after_change(h->at(0).file, false);
    }
    tight.rt.memory.set_budget(tight.rt.memory.used() + 40 * NodeCache::kChargePerNode);
    std::mt19937 random(5);
    std::size_t most_held = 0;
    for (int step = 0; step < 2500; ++step) {
        const Step s = random_step(random, step, slots_of(through));
        const auto want = apply(through, s, slots_of(through));
        ASSERT_EQ(apply(held, s, slots_of(held)), want) << step;
        ASSERT_EQ(apply(small, s, slots_of(small)), want) << step;
        ASSERT_EQ(apply(tight, s, slots_of(tight)), want) << step;
        most_held = std::max(most_held, held.fe.record_file(held.at(0).file, "").keys[0].file->held_changes());
        if (step % 250 != 249) continue;
        for (Harness* h : {&through, &held, &small, &tight}) h->fe.FLUSH(h->at(0).file);
        for (const char* f : {"MODEL.DAT", "MODEL.K01"})
            for (Harness* h : {&held, &small, &tight})
                ASSERT_EQ(testing::file_bytes(h->path(f)), testing::file_bytes(through.path(f))) << step << " " << f;
    }
    EXPECT_GT(most_held, 20u);
    EXPECT_LT(held.fs.writes, through.fs.writes);
    for (Harness* h : {&through, &held, &small, &tight}) h->fe.close_all();
    for (const char* f : {"MODEL.DAT", "MODEL.K01"})
        for (Harness* h : {&held, &small, &tight})
            EXPECT_EQ(testing::file_bytes(h->path(f)), testing::file_bytes(through.path(f))) << f;
}

// The node viewed last is kept in view for the next step along its leaf
// until something is written: an entry added or removed under it is seen
// at once, with and without the recent-node cache.
TEST(EngineCaches, TheLeafInViewFollowsEveryChangeToIt) {
    for (const bool automatic : {false, true}) {
        for (const bool adding : {false, true}) {
            Harness h({model_file()});
            h.fe.automatic_caches = automatic;
            h.fs.skip_flush = true;
            ASSERT_EQ(h.fe.CREATE(h.at(0).file), 0);
            for (int i = 0; i < 20; ++i) {  // a full leaf and one of three
                h.set_text(0, 1, "N" + std::to_string(100 + 2 * i));
                ASSERT_EQ(h.fe.ADD(h.at(0).file), 0);
            }
            KeyFile& key = *h.fe.record_file(h.at(0).file, "").keys[0].file;
            const KeyPlace last = key.last();
            ASSERT_NE(last.node, key.header().root);
            std::vector<std::uint8_t> value(key.key_length()), seen(key.key_length());
            std::uint32_t record = 0, at_one = 0;
            ASSERT_TRUE(key.entry_at(last.node, 1, at_one, value.data()));
            if (adding) {
                value[3] = '5';  // "N135": between the first two
                key.add(value.data(), 99, nullptr);
            } else {
                key.remove(value.data(), at_one, nullptr);
            }
            ASSERT_TRUE(key.entry_at(last.node, 1, record, seen.data()));
            EXPECT_EQ(record, adding ? 99u : at_one + 1) << automatic << adding;
        }
    }
}

// The recent-node cache of a file flushed after each change keeps its
// fixed size; not flushed, it grows with a quarter of the memory that sizes
// caches; a limit asked for stays.
TEST(EngineCaches, TheNodeCacheOfAFileNotFlushedGrowsWithTheMemoryBudget) {
    constexpr std::size_t kFixed = NodeCache::kProtected;
    constexpr std::size_t kBig = 4 * 3 * kFixed * NodeCache::kChargePerNode;  // a quarter holds 3 x
    struct Case {
        const char* name;
        std::size_t budget;  // above what is used; 0: none set
        std::size_t asked;
        bool flush;
        std::size_t low, high;  // the limit's bounds
    } const cases[] = {
        {"flushed, large budget", kBig, 0, true, kFixed, kFixed},
        {"not flushed, no budget", 0, 0, false, kFixed, kFixed},
        {"not flushed, large budget", kBig, 0, false, 3 * kFixed - 200, 3 * kFixed},
        {"not flushed, small budget", kBig / 16, 0, false, kFixed, kFixed},
        {"not flushed, asked for", kBig, 6, false, 6, 6},
    };
    for (const Case& c : cases) {
        Harness h({model_file()});
        h.fs.skip_flush = true;
        h.fe.recent_node_limit = c.asked;
        if (c.budget != 0) h.rt.memory.set_budget(h.rt.memory.used() + c.budget);
        ASSERT_EQ(h.fe.CREATE(h.at(0).file), 0);
        if (!c.flush) h.fe.set_flush_after_change(h.at(0).file, false);
        const std::size_t limit = h.fe.record_file(h.at(0).file, "").keys[0].file->recent_node_limit();
        EXPECT_GE(limit, c.low) << c.name;
        EXPECT_LE(limit, c.high) << c.name;
        h.fe.set_flush_after_change(h.at(0).file, true);
        EXPECT_EQ(h.fe.record_file(h.at(0).file, "").keys[0].file->recent_node_limit(), c.asked ? c.asked : kFixed)
            << c.name;
    }
}

}  // namespace
}  // namespace velmora::files
