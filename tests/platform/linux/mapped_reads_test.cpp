// Reads served from a mapping of the file return what a positioned read of
// the file returns, through writes by either path, growth, cuts made through
// the handle and cuts made under it by another program; and when no mapping
// can be made they are positioned reads.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/linux/linux_system.h"
#include "platform/linux/posix_file_system.h"
#include "tests/support/temp_dir.h"

namespace velmora::platform {
namespace {

std::string on_disk(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What read_at gives, as a string of the bytes got.
std::string read_back(PosixFileSystem& fs, Handle h, std::uint64_t at, std::size_t size) {
    std::string bytes(size, '?');
    std::size_t got = 0;
    EXPECT_EQ(fs.read_at(h, at, bytes.data(), size, got), 0);
    bytes.resize(got);
    return bytes;
}

std::string expected_at(const std::string& file, std::uint64_t at, std::size_t size) {
    return at >= file.size() ? std::string() : file.substr(static_cast<std::size_t>(at), size);
}

// Random writes (small ones, which become copies into the write mapping
// after a few, large ones, growth), cuts through the handle, reads of every
// kind and reads announced ahead: each read must give the file's bytes of
// that moment. With a resident limit below the file's size the random reads
// are positioned reads and only reads in order use the mapping.
TEST(MappedReads, ReadsGiveTheFileAsItIsAfterEveryChange) {
    for (const std::uint64_t limit : {std::uint64_t{1} << 30, std::uint64_t{0}}) {
        velmora::testing::TempDir dir;
        PosixFileSystem fs(dir.string());
        Handle h = kNoHandle;
        ASSERT_EQ(fs.create("M.DAT", h), 0);
        std::mt19937 random(3);
        std::string start(40000, '\0');
        for (auto& c : start) c = static_cast<char>('a' + random() % 26);
        std::size_t n = 0;
        ASSERT_EQ(fs.write_at(h, 0, start.data(), start.size(), n), 0);
        fs.map_reads(h, limit);
        EXPECT_TRUE(fs.reads_mapped(h));
        for (const std::uint64_t at : {0, 4096, 40000}) EXPECT_EQ(read_back(fs, h, at, 0), "");  // nothing asked
        std::string file = start;  // what the file holds
        std::uint64_t in_order = 0;
        for (int step = 0; step < 3000; ++step) {
            const std::uint64_t size = file.size();
            const unsigned op = random() % 20;
            if (op < 6) {  // a write inside, or growing the file
                const std::size_t length = op == 0 ? 5000 : 1 + random() % 200;
                const std::size_t at = random() % (size + (op == 1 ? 9000 : 1));
                const std::string bytes(length, static_cast<char>('A' + step % 26));
                ASSERT_EQ(fs.write_at(h, at, bytes.data(), length, n), 0);
                if (file.size() < at + length) file.resize(at + length, '\0');
                file.replace(at, length, bytes);
            } else if (op == 6 && random() % 8 == 0) {
                file.resize(size / 2 + random() % (size / 2 + 1));
                ASSERT_EQ(fs.set_size(h, file.size()), 0);
            } else if (op < 14) {  // records read in order, one after another
                const std::size_t length = 120;
                in_order = in_order + length >= size ? 0 : in_order + length;
                ASSERT_EQ(read_back(fs, h, in_order, length), expected_at(file, in_order, length)) << step;
            } else if (op == 19) {  // reads announced, past the end too: nothing read changes
                const std::uint64_t soon[] = {random() % (size + 1), random() % (size + 70000), 0};
                fs.read_soon(h, soon, 3, 120);
            } else {  // a read anywhere, up to the end and past it
                const std::size_t length = 1 + random() % (op == 14 ? 70000 : 300);
                const std::uint64_t at = random() % (size + 500);
                ASSERT_EQ(read_back(fs, h, at, length), expected_at(file, at, length)) << step;
            }
        }
        EXPECT_EQ(on_disk(dir / "M.DAT"), file);
        EXPECT_GT(fs.mapped_read_count(), 1000u) << limit;
        ASSERT_EQ(fs.close(h), 0);
    }
}

// Another program cuts the file shorter under live mappings (the read one,
// with pages touched and not, and the write one), at a page's end or inside
// a page (whose rest then reads as zeros without a fault): no signal ends the
// run, reads report the short file, writes reach it by system calls. The
// same with the program's crash handlers installed after the mappings.
TEST(MappedReads, AFileCutUnderTheMappingsReadsShortAndTakesWrites) {
    for (const std::size_t cut : {8192, 10000})
        for (const bool crash_handlers : {false, true})
            for (const std::size_t across : {500, 40000}) {  // a record, a read-ahead window
            velmora::testing::TempDir dir;
            const auto path = dir / "C.DAT";
            PosixFileSystem fs(dir.string());
            Handle h = kNoHandle;
            ASSERT_EQ(fs.create("C.DAT", h), 0);
            const std::string bytes(64 * 1024, 'x');
            std::size_t n = 0;
            ASSERT_EQ(fs.write_at(h, 0, bytes.data(), bytes.size(), n), 0);
            for (int i = 0; i < 10; ++i) ASSERT_EQ(fs.write_at(h, 100 + i, "w", 1, n), 0);  // the write mapping is made
            fs.map_reads(h, std::uint64_t{1} << 30);
            for (std::uint64_t at : {50000, 9000})  // pages touched
                ASSERT_EQ(read_back(fs, h, at, 10), std::string(10, 'x'));
            const std::uint64_t before = fs.mapped_read_count();
            std::optional<LinuxSignals> signals;
            if (crash_handlers) signals.emplace();
            ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(cut)), 0);

            EXPECT_EQ(read_back(fs, h, cut - 10, across), std::string(10, 'x')) << cut;
            EXPECT_EQ(read_back(fs, h, 50000, 10), "");  // a touched page
            EXPECT_EQ(read_back(fs, h, 30000, 10), "");  // a page never touched
            EXPECT_EQ(fs.mapped_read_count(), before);
            EXPECT_FALSE(fs.reads_mapped(h));
            std::uint64_t fetchable = 1;
            EXPECT_EQ(fs.fetch_address(h, 0, fetchable), nullptr);
            EXPECT_EQ(fetchable, 0u);

            ASSERT_EQ(fs.write_at(h, 20000, "after", 5, n), 0);  // inside the write mapping, past the cut
            EXPECT_EQ(n, 5u);
            const std::string file = on_disk(path);
            ASSERT_EQ(file.size(), 20005u);
            EXPECT_EQ(file.substr(20000), "after");
            EXPECT_EQ(file.substr(cut - 2, 4), std::string("xx\0\0", 4));
            ASSERT_EQ(fs.close(h), 0);
        }
}

// Reads through the write mapping (asked for by a key file taking a run of
// changes) give the file's bytes after writes by either path, growth and a
// cut through the handle; a cut under it by another program reads short.
TEST(MappedReads, ReadsThroughTheWriteMappingGiveTheFile) {
    velmora::testing::TempDir dir;
    const auto path = dir / "K.K01";
    PosixFileSystem fs(dir.string());
    Handle h = kNoHandle;
    ASSERT_EQ(fs.create("K.K01", h), 0);
    std::string file(64 * 1024, 'k');
    std::size_t n = 0;
    ASSERT_EQ(fs.write_at(h, 0, file.data(), file.size(), n), 0);
    for (int i = 0; i < 10; ++i) ASSERT_EQ(fs.write_at(h, 512 * i, "node", 4, n), 0);  // the write mapping is made
    for (int i = 0; i < 10; ++i) file.replace(static_cast<std::size_t>(512 * i), 4, "node");
    fs.read_through_writes(h, true);
    EXPECT_EQ(read_back(fs, h, 1020, 520), file.substr(1020, 520));
    ASSERT_EQ(fs.write_at(h, 30000, std::string(5000, 'B').data(), 5000, n), 0);  // a large write: a call
    file.replace(30000, 5000, std::string(5000, 'B'));
    EXPECT_EQ(read_back(fs, h, 34500, 512), file.substr(34500, 512));
    ASSERT_EQ(fs.write_at(h, file.size(), "grown", 5, n), 0);  // past the end: a call
    file += "grown";
    EXPECT_EQ(read_back(fs, h, file.size() - 8, 512), file.substr(file.size() - 8));
    ASSERT_EQ(fs.set_size(h, 40000), 0);
    file.resize(40000);
    EXPECT_EQ(read_back(fs, h, 39900, 512), file.substr(39900));
    fs.read_through_writes(h, false);
    EXPECT_EQ(read_back(fs, h, 0, 512), file.substr(0, 512));
    fs.read_through_writes(h, true);

    ASSERT_EQ(::truncate(path.c_str(), 10000), 0);
    EXPECT_EQ(read_back(fs, h, 20000, 512), "");  // a page never touched
    EXPECT_EQ(read_back(fs, h, 9900, 512), file.substr(9900, 100));
    ASSERT_EQ(fs.write_at(h, 512, "again", 5, n), 0);
    file.replace(512, 5, "again");
    EXPECT_EQ(read_back(fs, h, 0, 1024), file.substr(0, 1024));
    ASSERT_EQ(fs.close(h), 0);
    EXPECT_EQ(on_disk(path), file.substr(0, 10000));
}

// A SIGBUS that is not a watched mapping's still ends the process.
TEST(MappedReadsDeathTest, AFaultOutsideTheMappingsStillEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    velmora::testing::TempDir dir;
    const auto path = dir / "F.DAT";
    std::ofstream(path) << std::string(16384, 'f');
    EXPECT_DEATH(
        {
            PosixFileSystem fs(dir.string());
            Handle h = kNoHandle;
            fs.open("F.DAT", OpenMode::ReadOnly, h);
            fs.map_reads(h, 1 << 20);  // the guard is in place
            auto* other = static_cast<volatile char*>(::mmap(nullptr, 16384, PROT_READ, MAP_SHARED, h, 0));
            ::truncate(path.c_str(), 0);
            std::fprintf(stderr, "%c", other[12000]);
        },
        "");
}

// Kilobytes of a file's read mapping resident in this process (smaps).
std::uint64_t mapped_kilobytes(const std::string& name) {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool in_file = false;
    std::uint64_t kb = 0;
    while (std::getline(smaps, line)) {
        if (line.find('-') < line.find(' ') && line.find(' ') != std::string::npos &&
            std::isxdigit(static_cast<unsigned char>(line[0])))
            in_file = line.size() > name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0;
        else if (in_file && line.rfind("Rss:", 0) == 0)
            kb += std::stoull(line.substr(4));
    }
    return kb;
}

// A file too large to keep mapped, read in key order: reads at random, now
// and then one close after the last (a short run in order, which comes from
// the mapping). Each run's pages are let go of when it ends, so the mapping
// holds next to nothing of the file however long the scan.
// Written in one piece or in pieces of 256 KiB and 1 MiB, as a copy writes
// it: the page cache holds it in folios of those sizes, which one fault maps
// whole.
TEST(MappedReads, AFileReadAtRandomKeepsNoPagesOfItsShortRuns) {
    for (const std::size_t piece : {std::size_t{8} << 20, std::size_t{1} << 20, std::size_t{256} << 10}) {
        SCOPED_TRACE(piece);
        velmora::testing::TempDir dir;
        PosixFileSystem fs(dir.string());
        Handle h = kNoHandle;
        ASSERT_EQ(fs.create("R.DAT", h), 0);
        const std::string file(8 << 20, 'r');
        std::size_t n = 0;
        for (std::size_t at = 0; at < file.size(); at += piece)
            ASSERT_EQ(fs.write_at(h, at, file.data() + at, piece, n), 0);
        ASSERT_EQ(fs.close(h), 0);
        ASSERT_EQ(fs.open("R.DAT", OpenMode::ReadOnly, h), 0);
        fs.map_reads(h, 1 << 20);
        ASSERT_TRUE(fs.reads_mapped(h));
        std::mt19937 random(5);
        for (int i = 0; i < 2000; ++i) {
            const std::uint64_t at = random() % (file.size() - 300);
            ASSERT_EQ(read_back(fs, h, at, 120), file.substr(0, 120));
            ASSERT_EQ(read_back(fs, h, at + 120, 120), file.substr(0, 120));  // in order
        }
        EXPECT_GT(fs.mapped_read_count(), 1000u);
        ASSERT_EQ(read_back(fs, h, 0, 120), file.substr(0, 120));  // at random: the last run ends
        EXPECT_LT(mapped_kilobytes("/R.DAT"), 512u);
        ASSERT_EQ(fs.close(h), 0);
    }
}

// A file read in order, 64 KiB at a time as the read-ahead window reads it:
// one that fits the resident limit is read from the mapping and keeps its
// pages for the next scan, and its bytes can be fetched ahead; a larger one
// is read with system calls and keeps none.
TEST(MappedReads, OnlyAFileThatFitsTheResidentLimitIsReadInLargePiecesFromTheMapping) {
    for (const bool fits : {true, false}) {
        velmora::testing::TempDir dir;
        PosixFileSystem fs(dir.string());
        Handle h = kNoHandle;
        ASSERT_EQ(fs.create("S.DAT", h), 0);
        std::string file(8 << 20, 's');
        for (std::size_t at = 0; at < file.size(); at += 1000) file[at] = static_cast<char>('a' + at % 26);
        std::size_t n = 0;
        ASSERT_EQ(fs.write_at(h, 0, file.data(), file.size(), n), 0);
        fs.map_reads(h, fits ? std::uint64_t{16} << 20 : std::uint64_t{1} << 20);
        constexpr std::size_t kWindow = 65520;
        std::size_t whole = 0;  // windows inside the file (the last one reads short, by a call)
        for (std::uint64_t at = 0; at < file.size(); at += kWindow) {
            ASSERT_EQ(read_back(fs, h, at, kWindow), expected_at(file, at, kWindow)) << at;
            if (at + kWindow <= file.size()) ++whole;
        }
        EXPECT_EQ(fs.mapped_read_count(), fits ? whole : 0u);
        if (fits) EXPECT_GT(mapped_kilobytes("/S.DAT"), 7u << 10);
        else EXPECT_LT(mapped_kilobytes("/S.DAT"), 512u);
        for (const std::uint64_t at : {std::uint64_t{0}, std::uint64_t{5000}, file.size() - 1, file.size()}) {
            std::uint64_t bytes = 1;
            const std::uint8_t* p = fs.fetch_address(h, at, bytes);
            const bool inside = fits && at < file.size();
            EXPECT_EQ(p != nullptr, inside) << at;
            EXPECT_EQ(bytes, inside ? file.size() - at : 0u) << at;
            if (p != nullptr) {
                EXPECT_EQ(static_cast<char>(*p), file[at]) << at;
            }
        }
        ASSERT_EQ(fs.close(h), 0);
    }
}

// Where no mapping can be made (the guard's table full, an empty file),
// reads are positioned reads; a file that grows from empty is mapped later.
TEST(MappedReads, WithoutAMappingReadsArePositionedReads) {
    velmora::testing::TempDir dir;
    PosixFileSystem fs(dir.string());
    std::vector<Handle> handles;
    Handle unmapped = kNoHandle;
    for (int i = 0; i < 400 && unmapped == kNoHandle; ++i) {
        const std::string name = "F" + std::to_string(i) + ".DAT";
        std::ofstream(dir / name) << name << std::string(100, '.');
        Handle h = kNoHandle;
        ASSERT_EQ(fs.open(name, OpenMode::ReadOnly, h), 0);
        fs.map_reads(h, 1 << 20);
        handles.push_back(h);
        if (!fs.reads_mapped(h)) unmapped = h;
    }
    ASSERT_NE(unmapped, kNoHandle);
    const std::string name = "F" + std::to_string(handles.size() - 1) + ".DAT";
    EXPECT_EQ(read_back(fs, unmapped, 0, name.size()), name);
    // A place given back is taken by the next file mapped.
    ASSERT_EQ(fs.close(handles.front()), 0);
    fs.map_reads(unmapped, 1 << 20);
    EXPECT_TRUE(fs.reads_mapped(unmapped));
    for (std::size_t i = 1; i < handles.size(); ++i) ASSERT_EQ(fs.close(handles[i]), 0);

    Handle h = kNoHandle;
    ASSERT_EQ(fs.create("E.DAT", h), 0);
    fs.map_reads(h, 1 << 20);
    EXPECT_FALSE(fs.reads_mapped(h));
    const std::string grown(10000, 'g');
    std::size_t n = 0;
    ASSERT_EQ(fs.write_at(h, 0, grown.data(), grown.size(), n), 0);
    EXPECT_EQ(read_back(fs, h, 9990, 20), std::string(10, 'g'));  // a positioned read finds it grown
    EXPECT_TRUE(fs.reads_mapped(h));
    const std::uint64_t before = fs.mapped_read_count();
    EXPECT_EQ(read_back(fs, h, 100, 5), "ggggg");
    EXPECT_EQ(fs.mapped_read_count(), before + 1);
    ASSERT_EQ(fs.close(h), 0);
}

}  // namespace
}  // namespace velmora::platform
