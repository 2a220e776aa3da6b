// The engine's own caches (recent key nodes, the read-ahead of slots read in
// order) change only what reaches the file: the same random changes, with
// and without them, leave the same bytes after every step and read the same
// records.
#include <gtest/gtest.h>

#include <random>

#include "engine/files/fcb_fields.h"
#include "tests/engine/files/file_fixture.h"

namespace velmora::files {
namespace {

using testing::Harness;

TEST(EngineCaches, RandomChangesLeaveTheSameBytesWithAndWithoutThem) {
    const auto decl = testing::make_file("MODEL", "MOD", {testing::text("NAME", 24), testing::text("NOTE", 6)}, {1});
    Harness plain({decl}), cached({decl});
    plain.fe.automatic_caches = false;
    for (Harness* h : {&plain, &cached}) {
        h->fs.skip_flush = true;
        ASSERT_EQ(h->fe.CREATE(h->at(0).file), 0);
    }
    std::mt19937 random(11);
    std::uint32_t slots = 0;
    for (int step = 0; step < 1500; ++step) {
        const unsigned op = random() % 10;
        const std::string name = "N" + std::to_string(random() % 300);
        const std::int32_t record = static_cast<std::int32_t>(1 + random() % (slots + 1));
        std::string reads[2];
        int codes[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            Harness& h = i == 0 ? plain : cached;
            const auto file = h.at(0).file;
            if (op < 4 || slots == 0) {
                h.set_text(0, 1, name);
                h.set_text(0, 2, std::to_string(step));
                codes[i] = h.fe.ADD(file);
            } else if (op < 8) {
                codes[i] = h.fe.GET(file, h.number(record));
                if (codes[i] == 0 && op < 6) {
                    h.set_text(0, 1, name);
                    codes[i] = h.fe.PUT(file);
                } else if (codes[i] == 0) {
                    codes[i] = h.fe.DELETE(file);
                }
            } else {
                // A short scan in record order or in key order from a value.
                if (op == 8) {
                    h.fe.SET(file);
                } else {
                    h.set_text(0, 1, name);
                    h.fe.SET(h.at(0).key, h.at(0).key);
                }
                for (int n = 0; n < 12 && h.fe.NEXT(file) == 0; ++n) reads[i] += h.get_text(0, 1) + ",";
            }
        }
        slots = Fcb{plain.fe.record_file(plain.at(0).file, "").fcb}.record_count();
        ASSERT_EQ(codes[0], codes[1]) << step;
        ASSERT_EQ(reads[0], reads[1]) << step;
        for (const char* f : {"MODEL.DAT", "MODEL.K01"})
            ASSERT_EQ(testing::file_bytes(plain.path(f)), testing::file_bytes(cached.path(f))) << step << " " << f;
    }
    EXPECT_GT(cached.fe.record_file(cached.at(0).file, "").keys[0].file->recent_nodes(), 0u);
    for (Harness* h : {&plain, &cached}) h->fe.close_all();
    for (const char* f : {"MODEL.DAT", "MODEL.K01"})
        EXPECT_EQ(testing::file_bytes(plain.path(f)), testing::file_bytes(cached.path(f))) << f;
}

}  // namespace
}  // namespace velmora::files
