// A key file that does not belong to its data file (another file's, an
// older copy) is answered at OPEN as one that must be rebuilt, whether the
// file is compared whole or, being large, at its ends and at samples; a key
// file that does belong always opens.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>

#include "tests/engine/files/file_fixture.h"

namespace velmora::files {
namespace {

using testing::Harness;

files::FileDeclaration names() { return testing::make_file("NAMES", "NAM", {testing::text("NAME", 12)}, {1}); }

std::string name(const char* prefix, int i) {
    char text[16];
    std::snprintf(text, sizeof text, "%s%05d", prefix, i * 7919 % 100003);  // an order unlike the record order
    return text;
}

// The files of NAMES in a directory, changed by a run of statements.
struct Files {
    testing::TempDir dir;
    void change(const std::function<void(Harness&)>& what) {
        Harness h({names()}, dir.path);
        if (h.fe.OPEN(h.at(0).file) == frame::error::kFileNotFound) {
            EXPECT_EQ(h.fe.CREATE(h.at(0).file), 0);
        }
        h.fe.set_flush_after_change(h.at(0).file, false);
        what(h);
        h.fe.close_all();
    }
    std::vector<std::uint8_t> key() const { return testing::file_bytes(dir.path + "NAMES.K01"); }
    void put_key(const std::vector<std::uint8_t>& bytes) const { testing::write_bytes(dir.path + "NAMES.K01", bytes); }
};

void add(Harness& h, const std::string& value) {
    h.set_text(0, 1, value);
    ASSERT_EQ(h.fe.ADD(h.at(0).file), 0) << value;
}
auto adding(const char* prefix, int from, int to) {
    return [=](Harness& h) {
        for (int i = from; i < to; ++i) add(h, name(prefix, i));
    };
}
auto rewriting(int record, const std::string& value) {
    return [=](Harness& h) {
        ASSERT_EQ(h.fe.GET(h.at(0).file, h.number(record)), 0);
        h.set_text(0, 1, value);
        ASSERT_EQ(h.fe.PUT(h.at(0).file), 0);
    };
}

constexpr int kRecords = 2000;  // more leaves and slots than the samples take

struct Mismatch {
    const char* what;
    // Leaves a key file beside a data file it does not describe.
    std::function<void(Files&)> make;
    bool sampled_finds_it;  // also at the ends or in the samples of a large file
};

// The key file of other files of NAMES put beside these.
auto key_of(const std::function<void(Harness&)>& other) {
    return [=](Files& files) {
        Files donor;
        donor.change(other);
        files.put_key(donor.key());
    };
}
// The key file as it was after `before`, put back after `after`.
auto older_copy(const std::function<void(Harness&)>& before, const std::function<void(Harness&)>& after) {
    return [=](Files& files) {
        files.change(before);
        const auto kept = files.key();
        files.change(after);
        files.put_key(kept);
    };
}

TEST(KeyBinding, AKeyFileThatDoesNotDescribeItsDataFileMustBeRebuilt) {
    const Mismatch cases[] = {
        {"another file's key file, as many records",
         [](Files& f) {
             f.change(adding("A", 0, kRecords));
             key_of(adding("B", 0, kRecords))(f);
         },
         true},
        {"another file's key file, fewer records",
         [](Files& f) {
             f.change(adding("A", 0, kRecords));
             key_of(adding("A", 0, kRecords / 2))(f);
         },
         true},
        {"another file's key file, more records than live ones",
         [](Files& f) {
             f.change(adding("A", 0, kRecords));
             key_of(adding("A", 0, kRecords + 40))(f);
         },
         true},
        {"an empty key file beside records",
         [](Files& f) {
             f.change(adding("A", 0, kRecords));
             key_of([](Harness&) {})(f);
         },
         true},
        {"an older copy, records added since", older_copy(adding("A", 0, kRecords - 10), adding("A", kRecords - 10, kRecords)),
         true},
        {"an older copy, a record deleted and its slot reused since",
         older_copy(adding("A", 0, kRecords),
                    [](Harness& h) {
                        ASSERT_EQ(h.fe.GET(h.at(0).file, h.number(1000)), 0);
                        ASSERT_EQ(h.fe.DELETE(h.at(0).file), 0);
                        add(h, name("A", 5000));
                    }),
         false},
        {"an older copy, a key changed since", older_copy(adding("A", 0, kRecords), rewriting(700, "CHANGED")), false},
        {"an older copy, a blank key filled in since",
         older_copy(
             [](Harness& h) {
                 adding("A", 0, kRecords)(h);
                 add(h, "");
             },
             rewriting(kRecords + 1, "FILLED")),
         false},
    };
    for (const auto& c : cases) {
        for (const bool whole : {true, false}) {
            if (!whole && !c.sampled_finds_it) continue;
            SCOPED_TRACE(std::string(c.what) + (whole ? ", compared whole" : ", compared at samples"));
            Files files;
            c.make(files);
            Harness h({names()}, files.dir.path);
            if (!whole) h.fe.whole_key_check_records = 0;
            int code = -1;
            EXPECT_EQ(h.fatal_code([&] { code = h.fe.OPEN(h.at(0).file); }), -1);
            EXPECT_EQ(code, frame::error::kKeyFileMustBeRebuilt);
            EXPECT_TRUE(h.fe.open_file_table().entries().empty());
            // The start's answer: rebuilt from the data file, then it opens.
            EXPECT_EQ(h.open_as_at_start(), 0);
            h.fe.close_all();
            EXPECT_EQ(h.problems(), std::vector<std::string>{});
            EXPECT_EQ(h.fe.OPEN(h.at(0).file), 0);
        }
    }
}

TEST(KeyBinding, KeyFilesThatBelongOpenWhetherComparedWholeOrAtSamples) {
    const std::pair<const char*, std::function<void(Harness&)>> cases[] = {
        {"empty", [](Harness&) {}},
        {"every key blank", [](Harness& h) {
             for (int i = 0; i < 500; ++i) add(h, "");
         }},
        {"random adds, rewrites and deletes with duplicates and blank keys",
         [](Harness& h) {
             std::mt19937 random(7);
             for (int i = 0; i < 6000; ++i) {
                 const int slots = static_cast<int>(frame::get32(h.fe.record_file(h.at(0).file, "").fcb + fcb::kRecordCount));
                 const unsigned pick = random() % 10;
                 const std::string value = random() % 8 == 0 ? "" : "V" + std::to_string(random() % 300);
                 if (pick < 6 || slots == 0) {
                     add(h, value);
                     continue;
                 }
                 if (h.fe.GET(h.at(0).file, h.number(static_cast<std::int32_t>(1 + random() % slots))) != 0) continue;
                 if (pick < 8) {
                     h.set_text(0, 1, value);
                     ASSERT_EQ(h.fe.PUT(h.at(0).file), 0);
                 } else {
                     ASSERT_EQ(h.fe.DELETE(h.at(0).file), 0);
                 }
             }
         }},
    };
    for (const auto& [what, make] : cases) {
        Files files;
        files.change(make);
        for (const bool whole : {true, false}) {
            SCOPED_TRACE(std::string(what) + (whole ? ", compared whole" : ", compared at samples"));
            Harness h({names()}, files.dir.path);
            if (!whole) h.fe.whole_key_check_records = 0;
            EXPECT_EQ(h.fe.OPEN(h.at(0).file), 0);
            h.fe.close_all();
            EXPECT_EQ(h.problems(), std::vector<std::string>{});
        }
    }
}

}  // namespace
}  // namespace velmora::files
