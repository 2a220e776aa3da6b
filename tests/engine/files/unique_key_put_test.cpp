// PUT on a key without duplicates finds the new value's place in the tree
// before it takes the old entry out. Renames that empty leaves, whole
// branches and the root's children must leave the same tree as taking the
// entry out first (DELETE, then ADD into the same slot), and a sound file.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <random>

#include "tests/engine/files/file_fixture.h"

namespace velmora::files {
namespace {

using frame::SymbolId;

constexpr int kRecords = 3000;

// Names of 120 characters: four entries to a node, so the tree is deep.
FileDeclaration unique_names() {
    return testing::make_file("UNIQ", "UNQ", {testing::text("NAME", 120)}, {1}, key_flag::kUpperCase);
}

std::string name(char prefix, int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%c%07d", prefix, v);
    return b;
}

// A file of kRecords names M0000000, M0000002, ... in records 1, 2, ...,
// renamed either by PUT or by DELETE and an ADD that takes the freed slot.
class Renames {
public:
    explicit Renames(bool by_put) : by_put_(by_put) {
        h_.fs.skip_flush = true;
        EXPECT_EQ(h_.fe.CREATE(file_), 0);
        for (int i = 0; i < kRecords; ++i) {
            h_.set_text(0, 1, name('M', 2 * i));
            EXPECT_EQ(h_.fe.ADD(file_), 0);
            place(static_cast<std::uint32_t>(h_.pointer(file_)), name('M', 2 * i));
        }
    }

    const std::map<std::uint32_t, std::string>& names() const { return name_of_; }
    bool taken(const std::string& n) const { return record_of_.contains(n); }
    std::uint16_t depth() { return tree().header().depth; }
    int shrinks() const { return shrinks_; }

    void rename(std::uint32_t r, const std::string& to) {
        const std::uint16_t before = depth();
        ASSERT_EQ(h_.fe.GET(file_, h_.number(static_cast<std::int32_t>(r))), 0);
        ASSERT_EQ(h_.get_text(0, 1), name_of_.at(r));
        if (by_put_) {
            h_.set_text(0, 1, to);
            ASSERT_EQ(h_.fe.PUT(file_), 0) << to;
        } else {
            ASSERT_EQ(h_.fe.DELETE(file_), 0);
            h_.set_text(0, 1, to);
            ASSERT_EQ(h_.fe.ADD(file_), 0) << to;
            ASSERT_EQ(static_cast<std::uint32_t>(h_.pointer(file_)), r);
        }
        record_of_.erase(name_of_.at(r));
        place(r, to);
        if (depth() < before) ++shrinks_;
    }

    void drop(std::uint32_t r) {
        ASSERT_EQ(h_.fe.GET(file_, h_.number(static_cast<std::int32_t>(r))), 0);
        ASSERT_EQ(h_.fe.DELETE(file_), 0);
        record_of_.erase(name_of_.at(r));
        name_of_.erase(r);
    }

    std::vector<std::uint8_t> key_bytes() {
        h_.fe.FLUSH(file_);
        return testing::file_bytes(h_.path("UNIQ.K01"));
    }

    // The file check passes, key order gives every record once, and GET
    // by each name finds its record.
    void expect_sound(const std::string& what) {
        h_.fe.FLUSH(file_);
        EXPECT_EQ(h_.problems(), std::vector<std::string>{}) << what;
        std::vector<std::uint32_t> want, read;
        for (const auto& [n, r] : record_of_) want.push_back(r);
        h_.fe.SET(key_);
        while (h_.fe.NEXT(file_) == 0) read.push_back(static_cast<std::uint32_t>(h_.pointer(file_)));
        EXPECT_EQ(read, want) << what;
        for (const auto& [n, r] : record_of_) {
            h_.set_text(0, 1, n);
            ASSERT_EQ(h_.fe.GET(file_, key_), 0) << what << ": " << n;
            ASSERT_EQ(static_cast<std::uint32_t>(h_.pointer(file_)), r) << what << ": " << n;
        }
    }

private:
    void place(std::uint32_t r, const std::string& n) {
        name_of_[r] = n;
        record_of_[n] = r;
    }
    KeyFile& tree() { return *h_.fe.record_file(file_, "").keys.at(0).file; }

    testing::Harness h_{{unique_names()}};
    SymbolId file_ = h_.at(0).file;
    SymbolId key_ = h_.at(0).key;
    bool by_put_;
    std::map<std::uint32_t, std::string> name_of_;
    std::map<std::string, std::uint32_t> record_of_;
    int shrinks_ = 0;
};

struct Pattern {
    const char* what;
    // Each call renames some records; the same calls on both runs.
    std::function<void(Renames&)> apply;
};

std::vector<Pattern> patterns() {
    return {
        {"a run of leaves renamed above everything",
         [](Renames& f) {
             for (std::uint32_t r = 1001; r <= 1400; ++r) f.rename(r, name('Z', static_cast<int>(r)));
         }},
        {"the top of the tree renamed below everything, emptying the root's right side",
         [](Renames& f) {
             for (std::uint32_t r = kRecords; r >= 1; --r) f.rename(r, name('A', static_cast<int>(r)));
         }},
        {"each name moved just past its neighbour, out of its own leaf",
         [](Renames& f) {
             for (std::uint32_t r = 500; r <= 900; ++r) f.rename(r, name('M', 2 * static_cast<int>(r)) + "X");
         }},
        {"the bottom renamed above everything, leaf by leaf from the left",
         [](Renames& f) {
             for (std::uint32_t r = 1; r <= 2800; ++r) f.rename(r, name('Z', static_cast<int>(r)));
         }},
        {"the last entries of the root's right child renamed into gaps on its left, so the root gives way",
         [](Renames& f) {
             // The root has three children of 1024, 1024 and 952 entries. Half
             // of the first one's entries go, and all of the other two's but
             // ten, which are renamed into the gaps: the last rename empties
             // the right child and the first child becomes the root.
             for (std::uint32_t r = 2; r <= 1024; r += 2) f.drop(r);
             for (std::uint32_t r = 1025; r <= 2990; ++r) f.drop(r);
             for (int j = 0; j < 10; ++j) f.rename(static_cast<std::uint32_t>(2991 + j), name('M', 8 * j + 2));
         }},
        {"entries alone in their leaves renamed just below themselves",
         [](Renames& f) {
             for (std::uint32_t r = 1; r <= 2000; ++r)
                 if (r % 4 != 3) f.drop(r);
             for (std::uint32_t r = 3; r <= 2000; r += 4) f.rename(r, name('M', 2 * static_cast<int>(r) - 3));
         }},
        {"random renames",
         [](Renames& f) {
             std::mt19937 rng(77);
             for (int i = 0; i < 3000; ++i) {
                 const auto r = static_cast<std::uint32_t>(1 + rng() % kRecords);
                 const char prefix = "AMZ"[rng() % 3];
                 std::string to = name(prefix, static_cast<int>(rng() % (4 * kRecords)));
                 if (!f.taken(to)) f.rename(r, to);
             }
         }},
    };
}

TEST(UniqueKeyPut, RenamesLeaveTheTreeAsRemovingFirstWould) {
    int shrinks = 0;
    for (const Pattern& p : patterns()) {
        Renames put(true), readd(false);
        ASSERT_GE(put.depth(), 5) << p.what;
        p.apply(put);
        p.apply(readd);
        ASSERT_EQ(put.names(), readd.names()) << p.what;
        put.expect_sound(p.what);
        EXPECT_EQ(put.key_bytes(), readd.key_bytes()) << p.what;
        shrinks += put.shrinks();
    }
    EXPECT_GT(shrinks, 0);  // some removal gave the root to its remaining child
}

}  // namespace
}  // namespace velmora::files
