// A key file that does not belong to its data file is named by check and
// refused by a key-order export; an export never leaves out a live record,
// and in record order it needs no key file at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "tests/app/tool/tool_fixture.h"

namespace velmora::app::tool::testing {
namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
std::size_t lines(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

std::string inventory(int count) {
    std::string csv = "INV:ITEM_DESC,INV:SERIAL_NO,INV:COST\r\n";
    for (int i = 1; i <= count; ++i) csv += "Item " + std::to_string(i) + ",S" + std::to_string(i) + "," + std::to_string(i) + ".50\r\n";
    return csv;
}

void patch(const fs::path& path, std::uint64_t at, const std::string& bytes) {
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(at));
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
std::uint32_t header_u32(const fs::path& path, int at) {
    const std::string b = bytes(path);
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(b.at(static_cast<std::size_t>(at + i)));
    return v;
}

// A data file copied beside the empty key file of a fresh directory.
TEST_F(Tool, ADataFileBesideAnotherFilesKeyFileIsNamedAndExportedOnlyInRecordOrder) {
    import("INVENTOR", inventory(23));
    ASSERT_EQ(tool_in(other, {"rebuild", "all"}), 0) << printed.err;
    fs::copy_file(dir / "INVENTOR.DAT", other / "INVENTOR.DAT", fs::copy_options::overwrite_existing);

    EXPECT_EQ(tool_in(other, {"export", "INVENTOR"}), 1);
    EXPECT_EQ(printed.out, "");
    EXPECT_TRUE(has(printed.err, "ERROR 46: KEY FILE MUST BE REBUILT")) << printed.err;
    EXPECT_TRUE(has(printed.err, "--record-order")) << printed.err;
    ASSERT_EQ(tool_in(other, {"export", "INVENTOR", "--record-order"}), 0) << printed.err;
    EXPECT_EQ(lines(printed.out), 24u);
    EXPECT_EQ(tool_in(other, {"check", "INVENTOR"}), 1);
    EXPECT_TRUE(has(printed.out, "23 live records have no key entry")) << printed.out;
    EXPECT_TRUE(has(printed.out, "the key file does not describe INVENTOR.DAT")) << printed.out;
    EXPECT_TRUE(has(printed.out, "velmora rebuilds it at its next start")) << printed.out;

    ASSERT_EQ(tool_in(other, {"rebuild", "INVENTOR"}), 0) << printed.err;
    ASSERT_EQ(tool_in(other, {"export", "INVENTOR"}), 0) << printed.err;
    EXPECT_EQ(lines(printed.out), 24u);
}

// A stop in the middle of a change leaves the key file marked and perhaps
// a slot the header does not agree with: record order reads on regardless.
TEST_F(Tool, ARecordOrderExportNeedsNoRebuildAfterAStop) {
    import("INVENTOR", inventory(5));
    const std::string before = bytes(dir / "INVENTOR.DAT");
    patch(dir / "INVENTOR.K01", 24, "VCHG");
    EXPECT_EQ(tool({"export", "INVENTOR"}), 1);
    ASSERT_EQ(tool({"export", "INVENTOR", "--record-order"}), 0) << printed.err;
    EXPECT_EQ(lines(printed.out), 6u);
    // A delete stopped after its slot: the header still names it the last live record.
    const std::uint32_t offset = header_u32(dir / "INVENTOR.DAT", 21);
    const std::uint32_t length = header_u32(dir / "INVENTOR.DAT", 19) & 0xFFFF;
    patch(dir / "INVENTOR.DAT", offset + 4u * length, "\x11");
    ASSERT_EQ(tool({"export", "INVENTOR", "--record-order"}), 0) << printed.err;
    EXPECT_EQ(lines(printed.out), 5u);
    EXPECT_FALSE(has(printed.out, "Item 5,"));
    std::string after = bytes(dir / "INVENTOR.DAT");
    after[offset + 4u * length] = before[offset + 4u * length];
    EXPECT_EQ(after, before);  // nothing mended by a reading command
}

// Past the size that OPEN compares whole, the key file is compared at
// samples; a record the key file lacks and the samples miss is still
// exported, and the export says so.
TEST_F(Tool, AKeyOrderExportNeverLeavesOutARecordTheKeyFileLacks) {
    constexpr int kRows = 100050;
    constexpr std::uint32_t kLacking = 50000;  // between two sampled slots
    std::string csv = "PHO:PHO_LNAME,PHO:PHO_FNAME\r\n";
    for (int i = 1; i <= kRows; ++i) csv += (i == static_cast<int>(kLacking) ? "" : "n" + std::to_string(i)) + ",f\r\n";
    import("PHONE", csv);
    // The record gets a key in the data file alone.
    const std::uint32_t offset = header_u32(dir / "PHONE.DAT", 21);
    const std::uint32_t length = header_u32(dir / "PHONE.DAT", 19) & 0xFFFF;
    patch(dir / "PHONE.DAT", offset + std::uint64_t{kLacking - 1} * length + 5, "zz-lacking");

    EXPECT_EQ(tool({"export", "PHONE"}), 1);
    EXPECT_EQ(lines(printed.out), static_cast<std::size_t>(kRows) + 1);
    EXPECT_TRUE(has(printed.out, "zz-lacking"));
    EXPECT_TRUE(has(printed.err, "the key file lacks 1 of the live records (the first: record 50000)")) << printed.err;
    EXPECT_TRUE(has(printed.err, "velmora-tool rebuild PHONE")) << printed.err;
    ASSERT_EQ(tool({"rebuild", "PHONE"}), 0) << printed.err;
    ASSERT_EQ(tool({"export", "PHONE"}), 0) << printed.err;
    EXPECT_EQ(lines(printed.out), static_cast<std::size_t>(kRows) + 1);
}

// A key entry that names another record than its own (missed by OPEN's
// samples): that record is exported once, the one left unnamed after the
// others, and the export says both.
TEST_F(Tool, AKeyOrderExportGivesARecordNamedTwiceOnce) {
    constexpr int kRows = 100050;
    std::string csv = "PHO:PHO_LNAME,PHO:PHO_FNAME\r\n";
    for (int i = 1; i <= kRows; ++i) csv += "n" + std::to_string(i) + ",f\r\n";
    import("PHONE", csv);
    // The entry of record 50001 made to name record 50002.
    const std::string key_file = bytes(dir / "PHONE.K01");
    const auto number = [](std::uint32_t n) {  // little-endian, as the file holds it
        return std::string{static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                           static_cast<char>(n >> 24)};
    };
    const std::size_t at = key_file.find(number(50001) + "N50001 ");
    ASSERT_NE(at, std::string::npos);
    patch(dir / "PHONE.K01", at, number(50002));

    EXPECT_EQ(tool({"export", "PHONE"}), 1);
    EXPECT_EQ(lines(printed.out), static_cast<std::size_t>(kRows) + 1);
    const std::size_t first = printed.out.find("\nn50002,f,");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(printed.out.find("\nn50002,f,", first + 1), std::string::npos);  // once
    EXPECT_NE(printed.out.rfind("\nn50001,f,"), std::string::npos);
    EXPECT_GT(printed.out.rfind("\nn50001,f,"), printed.out.rfind("\nn100050,f,"));  // after the others
    EXPECT_TRUE(has(printed.err, "the key file lacks 1 of the live records (the first: record 50001)")) << printed.err;
    EXPECT_TRUE(has(printed.err, "names records more than once (1 entries too many)")) << printed.err;
}

}  // namespace
}  // namespace velmora::app::tool::testing
