#include "engine/files/key_build.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"
#include <fstream>
#include <iterator>

#include "engine/frame/bytes.h"
#include "platform/linux/posix_file_system.h"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

// A record file reduced to what a build reads: slots with a 2-byte value,
// some deleted; value 0 is blank.
struct Slot {
    bool live;
    std::uint16_t value;
};

class KeyBuild : public ::testing::Test {
protected:

    files::KeyBuildResult run(const std::vector<Slot>& slots, std::uint8_t flags, std::size_t ceiling = 1 << 20) {
        files::KeyBuildSource source;
        source.key_path = (dir / "F.K01").string();
        source.run_path = (dir / "F.KTP").string();
        source.flags = flags;
        source.components = 1;
        source.key_length = 2;
        source.scan = [&](const std::function<int(std::uint32_t, bool, const std::uint8_t*)>& visit) {
            for (std::size_t i = 0; i < slots.size(); ++i) {
                std::uint8_t data[2] = {static_cast<std::uint8_t>(slots[i].value >> 8),
                                        static_cast<std::uint8_t>(slots[i].value)};
                if (const int e = visit(static_cast<std::uint32_t>(i + 1), slots[i].live, data)) return e;
            }
            return 0;
        };
        source.encode = [](const std::uint8_t* data, std::uint8_t* out) {
            out[0] = data[0];
            out[1] = data[1];
            return (data[0] | data[1]) != 0;
        };
        files::DuplicatesReport report(fsys, (dir / "F.BLD").string());
        auto result = files::build_key_file(fsys, source, report, ceiling);
        report.close();
        return result;
    }

    std::vector<std::uint8_t> bytes(const char* name) {
        std::ifstream in(dir / name, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    // The (record, value) pairs of the leaves, left to right.
    std::vector<std::pair<std::uint32_t, std::uint16_t>> leaf_entries() {
        const auto b = bytes("F.K01");
        const auto h = files::KeyHeader::decode(b.data());
        std::vector<std::pair<std::uint32_t, std::uint16_t>> out;
        // walk left from the last leaf
        for (std::uint32_t node = h.last_leaf; node != 0;) {
            const std::uint8_t* n = b.data() + 512 * node;
            std::vector<std::pair<std::uint32_t, std::uint16_t>> here;
            for (int i = 0; i < n[0]; ++i) {
                const std::uint8_t* e = n + 13 + 6 * i;
                here.emplace_back(frame::get32(e), static_cast<std::uint16_t>(e[4] << 8 | e[5]));
            }
            out.insert(out.begin(), here.begin(), here.end());
            node = frame::get32(n + 5);
        }
        return out;
    }

    velmora::testing::TempDir temp;
    fs::path dir = temp.path();
    platform::PosixFileSystem fsys{dir.string()};
};

}  // namespace

TEST_F(KeyBuild, LiveNonBlankRecordsOnlyInKeyThenRecordOrder) {
    const auto r = run({{true, 5}, {false, 1}, {true, 0}, {true, 5}, {true, 2}, {false, 0}, {true, 5}}, 0x30);
    EXPECT_EQ(r.error, 0);
    EXPECT_FALSE(r.duplicates);
    EXPECT_EQ(leaf_entries(), (std::vector<std::pair<std::uint32_t, std::uint16_t>>{{5, 2}, {1, 5}, {4, 5}, {7, 5}}));
    EXPECT_EQ(r.header.first_record, 5u);
    EXPECT_EQ(r.header.last_record, 7u);
    EXPECT_EQ(r.header.capacity, 83u);
    EXPECT_FALSE(fs::exists(dir / "F.BLD"));
}

TEST_F(KeyBuild, AllBlankGivesAnEmptyKeyFile) {
    const auto r = run({{true, 0}, {true, 0}, {false, 3}}, 0x30);
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(bytes("F.K01").size(), 1024u);
    EXPECT_EQ(r.header.entries, 0u);
}

TEST_F(KeyBuild, DuplicatesReportOnAKeyThatForbidsThem) {
    const auto r = run({{true, 9}, {true, 4}, {true, 9}, {true, 9}, {true, 4}}, 0x20);
    EXPECT_EQ(r.error, 0);
    EXPECT_TRUE(r.duplicates);
    const auto report = bytes("F.BLD");
    const std::string path = (dir / "F.K01").string();
    EXPECT_EQ(std::string(report.begin(), report.end()),
              "The Following record numbers are duplicates for:\r\n" + path +
                  "\r\n"
                  "\r\nRECORD NUMBER: 2\r\nRECORD NUMBER: 5\r\n"
                  "\r\nRECORD NUMBER: 1\r\nRECORD NUMBER: 3\r\nRECORD NUMBER: 4\r\n");
    // the key file is complete all the same
    EXPECT_EQ(r.header.entries, 5u);
}

TEST_F(KeyBuild, SpilledBuildLeavesNoRunFileAndTheSameKeyFile) {
    std::vector<Slot> slots;
    for (int i = 0; i < 3000; ++i) slots.push_back({i % 7 != 0, static_cast<std::uint16_t>((i * 7919) % 1000 + 1)});
    run(slots, 0x30);
    const auto whole = bytes("F.K01");
    const auto r = run(slots, 0x30, 6 * 50);
    EXPECT_TRUE(r.spilled);
    EXPECT_EQ(bytes("F.K01"), whole);
    EXPECT_FALSE(fs::exists(dir / "F.KTP"));
}
