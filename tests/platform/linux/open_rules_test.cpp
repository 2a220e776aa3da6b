/*
 * Opens names in a temporary directory with open_file and checks what comes back when a plain
 * file, a directory, a FIFO, a device, a link or nothing stands there. The OpenResult carries the
 * outcome: a descriptor, or -1 with an errno value and a reason, plus flags for a file just
 * created and for a link that leads nowhere. Where a write matters, the files start as "old" and
 * turn to "new" when it gets through, so their text shows whether a refusal left them alone. The
 * ownership test changes owners and needs root. The last test goes through PosixFileSystem, where
 * the same refusals come out as DOS error codes with the reason kept as text.
 */
#include "platform/linux/open_rules.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/linux/posix_file_system.h"
#include "tests/support/temp_dir.h"

namespace velmora::platform {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a comparison with "old" or "new" fails
// for a missing file too.
std::string text_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_text(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Writes "new" through an open result and closes it.
void write_through(const OpenResult& r) {
    // A failed ASSERT leaves just this helper and the calling test runs on, so callers check the
    // file's text afterwards.
    ASSERT_GE(r.fd, 0) << r.reason;
    // The callers pass no O_TRUNC, so the former bytes are cut off here.
    ASSERT_EQ(::ftruncate(r.fd, 0), 0);
    ASSERT_EQ(::write(r.fd, "new", 3), 3);
    ::close(r.fd);
}

constexpr uid_t kOtherUser = 65534;  // nobody

TEST(OpenRules, WhatStandsInAFilesPlaceIsNamedAndNothingWaits) {
    velmora::testing::TempDir dir;
    const fs::path d = dir.path();
    ASSERT_EQ(::mkfifo((d / "FIFO.DAT").c_str(), 0600), 0);
    fs::create_directory(d / "DIR.K01");
    write_text(d / "MINE", "old");
    fs::create_symlink("/nonexistent/MAGS.K01", d / "MAGS.K01");
    fs::create_symlink("/dev/null", d / "NULL.K01");
    // Relative targets are resolved from the link's own directory, so these work from any working
    // directory: TWICE.K01 leads to LINKED.K01 and that to MINE.
    fs::create_symlink("MINE", d / "LINKED.K01");
    fs::create_symlink("LINKED.K01", d / "TWICE.K01");

    struct Case {
        const char* name;
        int flags;
        LinkRule rule;
        int error;
        const char* reason;
    };
    // Reasons name the last part of the path, without the temporary directory. For the same
    // device, OwnOnly tells of the link and its target while Follow tells just what was found at
    // the end.
    const Case cases[] = {
        // A FIFO opened for reading would wait for a writer for ever.
        {"FIFO.DAT", O_RDONLY, LinkRule::Follow, EACCES, "FIFO.DAT is a FIFO, not a regular file"},
        {"FIFO.DAT", O_RDWR | O_CREAT, LinkRule::OwnOnly, EACCES, "FIFO.DAT is a FIFO, not a regular file"},
        {"DIR.K01", O_RDWR, LinkRule::OwnOnly, EACCES, "DIR.K01 is a directory, not a regular file"},
        {"MAGS.K01", O_RDWR | O_CREAT, LinkRule::OwnOnly, ENOENT,
         "MAGS.K01 is a link to /nonexistent/MAGS.K01, which does not exist"},
        // Creation never goes through a link that leads nowhere, even as given.
        {"MAGS.K01", O_RDWR | O_CREAT, LinkRule::Follow, ENOENT,
         "MAGS.K01 is a link to /nonexistent/MAGS.K01, which does not exist"},
        {"MAGS.K01", O_RDONLY, LinkRule::Follow, ENOENT,
         "MAGS.K01 is a link to /nonexistent/MAGS.K01, which does not exist"},
        {"NULL.K01", O_RDWR, LinkRule::OwnOnly, EACCES,
         "NULL.K01 is a link to /dev/null, which is a character device, not a regular file"},
        {"NULL.K01", O_RDONLY, LinkRule::Follow, EACCES, "NULL.K01 is a character device, not a regular file"},
        {"NONE.K01", O_RDWR, LinkRule::OwnOnly, ENOENT, ""},
    };
    for (const Case& c : cases) {
        const OpenResult r = open_file((d / c.name).string(), c.flags, 0600, c.rule);
        EXPECT_EQ(r.fd, -1) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
        EXPECT_EQ(r.reason, c.reason) << c.name;
        // ENOENT stands for a missing name as well as for a link to a missing target. The reason
        // separates them: the MAGS.K01 rows expect dangling, NONE.K01 does not.
        EXPECT_EQ(r.dangling, c.error == ENOENT && *c.reason != 0) << c.name;
    }
    // symlink_status does not follow links, so a link left under this name would be noticed as
    // well.
    EXPECT_FALSE(fs::exists(fs::symlink_status(d / "NONE.K01")));

    // The user's own links to the user's own file are followed, however many.
    write_through(open_file((d / "TWICE.K01").string(), O_RDWR | O_CREAT, 0600, LinkRule::OwnOnly));
    EXPECT_EQ(text_of(d / "MINE"), "new");
    // The write went to the target; the link was not replaced by a new file.
    EXPECT_TRUE(fs::is_symlink(d / "TWICE.K01"));

    const OpenResult made = open_file((d / "NEW.K01").string(), O_RDWR | O_CREAT, 0600, LinkRule::OwnOnly);
    ASSERT_GE(made.fd, 0);
    EXPECT_TRUE(made.created);
    ::close(made.fd);
    EXPECT_EQ(fs::status(d / "NEW.K01").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // The same flags on a file that now exists: created reports what the call did, not that
    // O_CREAT was passed.
    const OpenResult again = open_file((d / "NEW.K01").string(), O_RDWR | O_CREAT, 0600, LinkRule::OwnOnly);
    ASSERT_GE(again.fd, 0);
    EXPECT_FALSE(again.created);
    // The descriptor does not stay non-blocking.
    EXPECT_EQ(::fcntl(again.fd, F_GETFL) & O_NONBLOCK, 0);
    ::close(again.fd);
}

// A link or a target of another user: made by chown, so only as root.
TEST(OpenRules, OwnFilesAreWrittenThroughLinksOnlyWhenLinkAndTargetAreTheUsers) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
    velmora::testing::TempDir dir;
    const fs::path d = dir.path();
    write_text(d / "THEIRS", "old");
    ASSERT_EQ(::chown((d / "THEIRS").c_str(), kOtherUser, kOtherUser), 0);
    write_text(d / "MINE", "old");
    // Each link has one fault: INVENTOR.K01 is the user's link to another's file, PLANTED.K01
    // another's link to the user's file.
    fs::create_symlink("THEIRS", d / "INVENTOR.K01");
    fs::create_symlink("MINE", d / "PLANTED.K01");
    // lchown changes the link itself; chown would follow it and give MINE away instead.
    ASSERT_EQ(::lchown((d / "PLANTED.K01").c_str(), kOtherUser, kOtherUser), 0);

    const struct {
        const char* name;
        const char* reason;
    } refusals[] = {
        {"INVENTOR.K01", "INVENTOR.K01 is a link to THEIRS, which belongs to another user"},
        {"PLANTED.K01", "PLANTED.K01 is a link made by another user (to MINE)"},
    };
    for (const auto& c : refusals) {
        // These flags all ask for write access. Root passes the ordinary permission checks, so the
        // EACCES has to come from the link rule.
        for (const int flags : {O_RDWR, O_RDWR | O_CREAT, O_WRONLY}) {
            const OpenResult r = open_file((d / c.name).string(), flags, 0600, LinkRule::OwnOnly);
            EXPECT_EQ(r.fd, -1) << c.name;
            EXPECT_EQ(r.error, EACCES) << c.name;
            EXPECT_EQ(r.reason, c.reason) << c.name;
        }
    }
    EXPECT_EQ(text_of(d / "THEIRS"), "old");
    EXPECT_EQ(text_of(d / "MINE"), "old");

    // Reading follows them, and so does a file the user named.
    const OpenResult read = open_file((d / "INVENTOR.K01").string(), O_RDONLY, 0, LinkRule::OwnOnly);
    ASSERT_GE(read.fd, 0);
    ::close(read.fd);
    // The same link and target that OwnOnly refused for writing.
    write_through(open_file((d / "INVENTOR.K01").string(), O_RDWR, 0, LinkRule::Follow));
    EXPECT_EQ(text_of(d / "THEIRS"), "new");
}

TEST(OpenRules, TheFileSystemGivesTheReasonWithItsDosError) {
    velmora::testing::TempDir dir;
    const fs::path d = dir.path();
    PosixFileSystem files(dir.string());
    ASSERT_EQ(::mkfifo((d / "GAS.DAT").c_str(), 0600), 0);
    fs::create_symlink("/nonexistent/MAGS.DAT", d / "MAGS.DAT");
    Handle h = kNoHandle;

    // The errno values of open_file arrive as DOS codes: EACCES as access denied, and ENOENT for a
    // link that leads nowhere as path not found.
    EXPECT_EQ(files.open("GAS.DAT", OpenMode::ReadOnly, h), dos::kAccessDenied);
    EXPECT_EQ(files.last_error_text(), "GAS.DAT is a FIFO, not a regular file");
    EXPECT_NE(files.extended_error(), dos::kSharingViolation);
    EXPECT_EQ(files.create("GAS.DAT", h), dos::kAccessDenied);

    // Creation through a link that leads nowhere stops at once with the reason.
    for (const bool own : {false, true}) {
        // Both ways of creating must stop at the link and leave it in place, which the is_symlink
        // check at the end confirms.
        EXPECT_EQ(own ? files.create_own("MAGS.DAT", h) : files.create("MAGS.DAT", h), dos::kPathNotFound);
        EXPECT_EQ(files.last_error_text(), "MAGS.DAT is a link to /nonexistent/MAGS.DAT, which does not exist");
    }
    EXPECT_EQ(files.open("MAGS.DAT", OpenMode::ReadWriteDenyWrite, h), dos::kPathNotFound);
    EXPECT_TRUE(fs::is_symlink(d / "MAGS.DAT"));
}

}  // namespace
}  // namespace velmora::platform
