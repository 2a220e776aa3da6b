/*
 * Writes a small file straight through the plain file system, then works on it through
 * ReadOnlyFiles laid over a counting layer, which shows what gets past the wrapper. Creating the
 * file below the counting layer keeps that setup write out of its counts.
 */
#include "app/tool/read_only_files.h"

#include <gtest/gtest.h>

#include "platform/linux/posix_file_system.h"
#include "tests/engine/files/file_fixture.h"

namespace velmora::app::tool {
namespace {

// What only reads or tells of coming reads reaches the files beneath;
// what writes does not.
TEST(ReadOnlyFiles, PassesOnReadsAndHintsAndRefusesWrites) {
    files::testing::TempDir dir;
    platform::PosixFileSystem posix(dir.path);
    files::testing::FaultyFileSystem observed(posix);
    platform::Handle h = platform::kNoHandle;
    ASSERT_EQ(posix.create(dir.path + "R.DAT", h), 0);
    std::size_t n = 0;
    ASSERT_EQ(posix.write_at(h, 0, "records", 7, n), 0);
    ASSERT_EQ(posix.close(h), 0);

    ReadOnlyFiles files(observed);
    ASSERT_EQ(files.open(dir.path + "R.DAT", platform::OpenMode::ReadOnly, h), 0);
    const std::uint64_t offsets[] = {0, 3};
    files.read_soon(h, offsets, 2, 2);
    EXPECT_EQ(observed.soon_calls, 1);
    char got[8] = {};
    ASSERT_EQ(files.read_at(h, 3, got, 4, n), 0);
    // Offset 3 of "records" is the "o", so four bytes from there are "ords".
    EXPECT_EQ(std::string(got, n), "ords");
    EXPECT_NE(files.write_at(h, 0, "x", 1, n), 0);
    EXPECT_EQ(observed.writes, 0);
    ASSERT_EQ(files.close(h), 0);
}

}  // namespace
}  // namespace velmora::app::tool
