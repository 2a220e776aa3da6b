/*
 * Runs the file checker over a data file written byte by byte and a key file made from the same
 * records by the key builder. write() takes the header's chain head, deleted count and live bounds
 * from the case, so a case can make the header contradict the slots; poke() changes one byte
 * afterwards, which lets data and key drift apart. check() then reads both files from disk. The
 * same encode function serves the building and the checking, so that a sound pair agrees on the
 * keys and on which records have none.
 */
#include "engine/files/file_check.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "tests/support/temp_dir.h"
#include <fstream>
#include <iterator>

#include "engine/files/key_build.h"
#include "engine/frame/bytes.h"
#include "platform/linux/posix_file_system.h"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

// A small file: NAME string 4, keyed upper-cased.
files::FileDeclaration declaration() {
    files::FileDeclaration d;
    d.label = "T";
    d.disk_name = "T.DAT";
    d.prefix = "TST";
    d.fields.push_back({"TST:NAME", files::field_type::kString, 0, 4, 0, 0, 0});
    d.data_length = 4;
    files::KeyDeclaration k;
    k.name = "TST:KEY";
    k.components.push_back({files::field_type::kString, 1, 0, 4});
    d.keys.push_back(k);
    return d;
}

// Returns false for a key of blanks, which gets no entry; the four bytes are written either way.
bool encode(const std::uint8_t* data, std::uint8_t* out) {
    bool blank = true;
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<std::uint8_t>(std::toupper(data[i]));
        blank = blank && data[i] == ' ';
    }
    return !blank;
}

struct Record {
    const char* name;  // nullptr: a deleted slot
    // 0 ends the deleted chain.
    std::uint32_t link = 0;
};

class FileCheck : public ::testing::Test {
protected:

public:
    // Writes the data file by hand, header fields given, and builds its key.
    void write(const std::vector<Record>& records, std::uint32_t deleted_head, std::uint32_t deleted_count,
               std::uint32_t first_live, std::uint32_t last_live) {
        const auto d = declaration();
        std::vector<std::uint8_t> bytes(85, 0);
        bytes[0] = 'Q';
        bytes[1] = '3';
        frame::put16(&bytes[2], d.attributes);
        bytes[4] = 1;
        frame::put32(&bytes[5], static_cast<std::uint32_t>(records.size()));
        frame::put32(&bytes[9], deleted_count);
        frame::put16(&bytes[13], 1);
        // Slot length: status byte, 4-byte link and 4 bytes of name.
        frame::put16(&bytes[19], 9);
        std::vector<std::uint8_t> desc = files::field_descriptor(d.fields[0]);
        auto kd = files::key_descriptor(d.keys[0]);
        desc.insert(desc.end(), kd.begin(), kd.end());
        // Slots start right behind the descriptors: 85 + 27 + 25 = 137 for one field and a key of
        // one component.
        frame::put32(&bytes[21], static_cast<std::uint32_t>(85 + desc.size()));
        frame::put32(&bytes[25], last_live);
        frame::put32(&bytes[29], first_live);
        frame::put32(&bytes[33], deleted_head);
        std::memcpy(&bytes[37], "RECORD      ", 12);
        std::memset(&bytes[49], ' ', 12);
        std::memcpy(&bytes[61], "TST", 3);
        std::memset(&bytes[64], ' ', 3);
        bytes.insert(bytes.end(), desc.begin(), desc.end());
        for (const auto& r : records) {
            // 0x01 marks a live slot, 0x10 a deleted one. The name is laid over the four blanks,
            // so a case's names must have at most 4 characters.
            std::uint8_t slot[9] = {static_cast<std::uint8_t>(r.name ? 0x01 : 0x10), 0, 0, 0, 0, ' ', ' ', ' ', ' '};
            frame::put32(slot + 1, r.link);
            if (r.name) std::memcpy(slot + 5, r.name, std::strlen(r.name));
            bytes.insert(bytes.end(), slot, slot + 9);
        }
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before anything reads it.
        std::ofstream(dir / "T.DAT", std::ios::binary).write(reinterpret_cast<char*>(bytes.data()), bytes.size());

        files::KeyBuildSource source;
        source.key_path = "T.K01";
        source.run_path = "T.KTP";
        source.flags = 0x30;
        source.components = 1;
        source.key_length = 4;
        // Feeds the builder from the records and not from T.DAT, numbering from 1. Deleted slots
        // are passed too, marked as not live, and a code other than 0 from visit stops the scan
        // and is handed back.
        source.scan = [&](const std::function<int(std::uint32_t, bool, const std::uint8_t*)>& visit) {
            for (std::size_t i = 0; i < records.size(); ++i) {
                std::uint8_t data[4] = {' ', ' ', ' ', ' '};
                if (records[i].name) std::memcpy(data, records[i].name, std::strlen(records[i].name));
                if (const int e = visit(static_cast<std::uint32_t>(i + 1), records[i].name != nullptr, data)) return e;
            }
            return 0;
        };
        source.encode = encode;
        files::DuplicatesReport report(fsys, "T.BLD");
        ASSERT_EQ(files::build_key_file(fsys, source, report, 1 << 20).error, 0);
    }

    // The bare names resolve in fsys, which is rooted in dir; the standard streams need dir /
    // name.
    files::FileCheckReport check() { return files::check_record_file(fsys, declaration(), "T.DAT", "T.K01", encode); }

    void poke(const char* name, std::size_t offset, std::uint8_t value) {
        // Opening for reading and writing keeps the existing bytes; output alone would empty the
        // file.
        std::fstream f(dir / name, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(static_cast<std::streamoff>(offset));
        f.put(static_cast<char>(value));
    }

    // Each of these three is built from the one above, so their order counts.
    velmora::testing::TempDir temp;
    fs::path dir = temp.path();
    platform::PosixFileSystem fsys{dir.string()};
};

}  // namespace

TEST_F(FileCheck, ASoundFilePasses) {
    // records 2 and 4 deleted, 4 most recently: chain 4 -> 2; record 5 has a blank key
    write({{"ann"}, {nullptr}, {"BOB"}, {nullptr, 2}, {"    "}, {"Cy"}}, 4, 2, 1, 6);
    const auto r = check();
    EXPECT_TRUE(r.ok()) << (r.problems.empty() ? "" : r.problems.front());
    EXPECT_EQ(r.records, 6u);
    EXPECT_EQ(r.live, 4u);
    EXPECT_EQ(r.key.entries, 3u);  // the blank key has no entry
}

TEST_F(FileCheck, FindsWhatIsWrong) {
    struct Case {
        const char* what;
        std::function<void(FileCheck&)> damage;
        const char* expected;
    } cases[] = {
        {"chain cycle", [](FileCheck& t) { t.write({{"a"}, {nullptr, 2}}, 2, 1, 1, 1); },
         "the deleted chain runs in a cycle at record 2"},
        {"chain into a live slot", [](FileCheck& t) { t.write({{"a"}, {nullptr, 1}}, 2, 1, 1, 1); },
         "the deleted chain links to record 1, which is live"},
        {"deleted count", [](FileCheck& t) { t.write({{"a"}, {nullptr}}, 2, 2, 1, 1); },
         "the header counts 2 deleted slots, the chain holds 1"},
        {"last live", [](FileCheck& t) { t.write({{"a"}, {"b"}}, 0, 0, 1, 1); },
         "the header's last live record is 1, not 2"},
        {"entry count",
         [](FileCheck& t) {
             t.write({{"a"}, {"b"}}, 0, 0, 1, 2);
             // Byte 4 is the low byte of the entry count, which is 2 after the build.
             t.poke("T.K01", 4, 3);
         },
         "the header counts 3 entries, the leaves hold 2"},
        {"missing entry",
         [](FileCheck& t) {
             t.write({{"a"}, {"b"}}, 0, 0, 1, 2);
             // Offset 151: slots start at 137, record 2's at 146 and its text 5 bytes later. The
             // key still holds the old name.
             t.poke("T.DAT", 85 + 27 + 25 + 9 + 5, 'z');  // record 2 renamed behind the key's back
         },
         "1 live records have no key entry (the first: record 2)"},
        {"signature", [](FileCheck& t) { t.write({{"a"}}, 0, 0, 1, 1); t.poke("T.DAT", 0, 'X'); },
         "the data file does not begin with the signature Q3"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.damage(*this);
        const auto r = check();
        ASSERT_FALSE(r.ok());
        // One piece of damage may bring several findings, so the expected one can stand anywhere
        // in the list.
        EXPECT_NE(std::find(r.problems.begin(), r.problems.end(), c.expected), r.problems.end())
            << "first problem: " << r.problems.front();
    }
}
