#include "platform/linux/posix_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"

namespace velmora::platform {
namespace {

// $VELMORA_DIR, relative to the working directory, names the files' directory.
TEST(PosixFileSystem, FilesDirectoryFromVelmoraDir) {
    const std::string cwd = std::filesystem::current_path().string() + "/";
    struct Case {
        const char* setting;
        std::string directory;
    } cases[] = {
        {nullptr, cwd}, {"", cwd}, {"/srv/h", "/srv/h/"}, {"/srv/h/", "/srv/h/"}, {"data", cwd + "data/"}, {"../d", cwd + "../d/"},
    };
    for (const auto& c : cases) EXPECT_EQ(files_directory(c.setting), c.directory) << (c.setting ? c.setting : "(unset)");
}

TEST(PosixFileSystem, ErrnoValuesMapToDosErrors) {
    const std::pair<int, int> cases[] = {
        {ENOENT, dos::kFileNotFound},  {ENOTDIR, dos::kPathNotFound},      {EMFILE, dos::kTooManyOpenFiles},
        {EACCES, dos::kAccessDenied},  {EBADF, dos::kInvalidHandle},       {ENOMEM, dos::kInsufficientMemory},
        {ENOSPC, dos::kDiskFull},      {EROFS, dos::kWriteProtect},        {EIO, dos::kReadFault},
        {EXDEV, dos::kGeneralFailure},
    };
    for (const auto& [error, code] : cases) EXPECT_EQ(dos_error_from_errno(error), code) << error;
}

TEST(PosixFileSystem, OpenCreateAndTheirFailures) {
    velmora::testing::TempDir dir;
    PosixFileSystem fs(dir.string());
    Handle h = kNoHandle;
    EXPECT_EQ(fs.open("MISSING.DAT", OpenMode::ReadWriteDenyWrite, h), dos::kFileNotFound);
    EXPECT_EQ(fs.last_error(), dos::kFileNotFound);
    EXPECT_FALSE(fs.last_error_text().empty());
    EXPECT_EQ(fs.create("NO/SUCH/DIR.DAT", h), dos::kPathNotFound);
    EXPECT_EQ(fs.open("NO/X.DAT", OpenMode::ReadOnly, h), dos::kPathNotFound);
    std::ofstream(dir / "PLAIN") << "x";
    EXPECT_EQ(fs.open("PLAIN/X.DAT", OpenMode::ReadOnly, h), dos::kPathNotFound);
    std::filesystem::create_directory(dir / "SUB");
    EXPECT_EQ(fs.open("SUB", OpenMode::ReadWrite, h), dos::kAccessDenied);

    ASSERT_EQ(fs.create("NEW.DAT", h), 0);
    struct stat st{};
    ASSERT_EQ(::stat((dir / "NEW.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::size_t n = 0;
    ASSERT_EQ(fs.write(h, "abcdef", 6, n), 0);
    std::uint64_t size = 0;
    ASSERT_EQ(fs.size(h, size), 0);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(fs.flush(h), 0);
    // While this handle holds the file, no other open may write it or empty it.
    Handle other = kNoHandle;
    EXPECT_EQ(fs.open("NEW.DAT", OpenMode::ReadWriteDenyWrite, other), dos::kAccessDenied);
    EXPECT_EQ(fs.extended_error(), dos::kSharingViolation);
    EXPECT_EQ(fs.open("NEW.DAT", OpenMode::ReadOnlyDenyWrite, other), dos::kAccessDenied);
    EXPECT_EQ(fs.create("NEW.DAT", other), dos::kAccessDenied);
    EXPECT_EQ(std::filesystem::file_size(dir / "NEW.DAT"), 6u);
    ASSERT_EQ(fs.close(h), 0);

    // Deny-write readers share the file and keep writers out.
    Handle r1 = kNoHandle, r2 = kNoHandle;
    ASSERT_EQ(fs.open("NEW.DAT", OpenMode::ReadOnlyDenyWrite, r1), 0);
    ASSERT_EQ(fs.open("NEW.DAT", OpenMode::ReadOnlyDenyWrite, r2), 0);
    EXPECT_EQ(fs.open("NEW.DAT", OpenMode::ReadWriteDenyWrite, other), dos::kAccessDenied);
    char buffer[8] = {};
    std::uint64_t at = 0;
    ASSERT_EQ(fs.seek(r1, 2, SeekFrom::Start, at), 0);
    ASSERT_EQ(fs.read(r1, buffer, 8, n), 0);
    EXPECT_EQ(std::string(buffer, n), "cdef");
    EXPECT_EQ(fs.write(r1, "z", 1, n), dos::kInvalidHandle);
    fs.close(r1);
    fs.close(r2);
    EXPECT_EQ(fs.close(r2), dos::kInvalidHandle);
    EXPECT_EQ(fs.canonical("./NEW.DAT"), fs.canonical("SUB/../NEW.DAT"));
}

TEST(PosixFileSystem, PositionedReadsAndWritesLeaveThePositionAloneAndRenameReplaces) {
    velmora::testing::TempDir dir;
    PosixFileSystem fs(dir.string());
    Handle h = kNoHandle;
    ASSERT_EQ(fs.create("A.DAT", h), 0);
    std::size_t n = 0;
    ASSERT_EQ(fs.write(h, "abc", 3, n), 0);
    ASSERT_EQ(fs.write_at(h, 10, "XY", 2, n), 0);  // beyond the end: the gap reads as zeros
    char buffer[16] = {};
    ASSERT_EQ(fs.read_at(h, 1, buffer, 16, n), 0);
    EXPECT_EQ(n, 11u);  // fewer at the end of the file
    EXPECT_EQ(std::string(buffer, n), std::string("bc\0\0\0\0\0\0\0XY", 11));
    ASSERT_EQ(fs.write(h, "d", 1, n), 0);  // the position stayed after "abc"
    ASSERT_EQ(fs.read_at(h, 0, buffer, 4, n), 0);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    ASSERT_EQ(fs.close(h), 0);

    std::ofstream(dir / "B.DAT") << "old";
    ASSERT_EQ(fs.rename("A.DAT", "B.DAT"), 0);
    EXPECT_FALSE(fs.exists("A.DAT"));
    EXPECT_EQ(std::filesystem::file_size(dir / "B.DAT"), 12u);
    EXPECT_EQ(fs.rename("A.DAT", "C.DAT"), dos::kFileNotFound);
    EXPECT_EQ(fs.rename("B.DAT", "NO/C.DAT"), dos::kPathNotFound);
}

// Small writes inside a file held for writing become copies into the page
// cache: another reader must see each at once, and the file must end with
// exactly the bytes written, whatever path each write took.
TEST(PosixFileSystem, WritesInsideAHeldFileReachItAtOnce) {
    velmora::testing::TempDir dir;
    PosixFileSystem fs(dir.string());
    const auto on_disk = [&] {
        std::ifstream in(dir / "K.DAT", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string expected(100, 'a');
    Handle h = kNoHandle;
    ASSERT_EQ(fs.create("K.DAT", h), 0);
    std::size_t n = 0;
    ASSERT_EQ(fs.write_at(h, 0, expected.data(), expected.size(), n), 0);  // grows the file
    // Small writes inside it: the first few as calls, the rest as copies.
    for (int i = 0; i < 12; ++i) {
        const char digit = static_cast<char>('0' + i % 10);
        ASSERT_EQ(fs.write_at(h, 20 + i, &digit, 1, n), 0);
        EXPECT_EQ(n, 1u);
        expected[static_cast<std::size_t>(20 + i)] = digit;
        EXPECT_TRUE(on_disk() == expected) << i;
    }
    ASSERT_EQ(fs.write_at(h, 10, "HEADER", 6, n), 0);
    expected.replace(10, 6, "HEADER");
    EXPECT_EQ(on_disk(), expected);
    ASSERT_EQ(fs.write_at(h, 98, "TAIL", 4, n), 0);  // across the end
    expected.replace(98, 2, "TAIL");
    EXPECT_EQ(on_disk(), expected);
    const std::string big(5000, 'b');
    ASSERT_EQ(fs.write_at(h, 4000, big.data(), big.size(), n), 0);  // past the first page
    expected.resize(4000, '\0');
    expected += big;
    ASSERT_EQ(fs.write_at(h, 4090, "ACROSS", 6, n), 0);  // across the page's end
    ASSERT_EQ(fs.write_at(h, 0, "Z", 1, n), 0);
    expected.replace(4090, 6, "ACROSS");
    expected[0] = 'Z';
    EXPECT_EQ(on_disk(), expected);
    char buffer[6] = {};
    ASSERT_EQ(fs.read_at(h, 4090, buffer, 6, n), 0);
    EXPECT_EQ(std::string(buffer, 6), "ACROSS");
    // Cut shorter, the file takes writes past its new end as growth again.
    ASSERT_EQ(fs.set_size(h, 4092), 0);
    ASSERT_EQ(fs.write_at(h, 6000, "E", 1, n), 0);
    expected.resize(4092);
    expected.resize(6000, '\0');
    expected += 'E';
    EXPECT_EQ(on_disk(), expected);
    ASSERT_EQ(fs.flush(h), 0);
    ASSERT_EQ(fs.close(h), 0);
    EXPECT_EQ(on_disk(), expected);

    // Opened again for writing: the whole file takes small writes.
    ASSERT_EQ(fs.open("K.DAT", OpenMode::ReadWriteDenyWrite, h), 0);
    for (std::size_t at : {1, 2, 3, 4, 5, 6, 7, 8, 9, 5999}) {
        ASSERT_EQ(fs.write_at(h, at, "Q", 1, n), 0);
        expected[at] = 'Q';
    }
    EXPECT_EQ(on_disk(), expected);
    ASSERT_EQ(fs.close(h), 0);
    EXPECT_EQ(on_disk(), expected);
}

}  // namespace
}  // namespace velmora::platform
