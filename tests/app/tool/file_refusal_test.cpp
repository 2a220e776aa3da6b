// What the tool says, and leaves alone, when something other than the
// engine's own regular file stands where a data or key file belongs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

#include "platform/linux/posix_file_system.h"
#include "tests/app/tool/tool_fixture.h"

namespace velmora::app::tool::testing {
namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

constexpr uid_t kOtherUser = 65534;  // nobody

class FileRefusal : public Tool {
protected:
    void SetUp() override { ASSERT_EQ(tool({"rebuild", "all"}), 0) << printed.err; }

    // Every command that opens the file, each of which must end at once
    // with the reason (none may wait on a FIFO or spin on a dead link).
    void expect_every_command_says(const std::string& label, const std::string& reason) {
        for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
                 {"check", label}, {"export", label}, {"export", label, "--record-order"}, {"list"},
                 {"rebuild", label}}) {
            // list shows every file, the others as they can.
            EXPECT_EQ(tool(command) == 0, command[0] == "list") << command[0];
            EXPECT_TRUE(has(printed.out + printed.err, reason)) << command[0] << ": " << printed.out << printed.err;
            EXPECT_FALSE(has(printed.err, "held by another program")) << command[0];
        }
    }
};

TEST_F(FileRefusal, AFifoOrADirectoryInAFilesPlaceIsNamedByEveryCommand) {
    fs::remove(dir / "GAS.DAT");
    ASSERT_EQ(::mkfifo((dir / "GAS.DAT").c_str(), 0600), 0);
    expect_every_command_says("GAS", "GAS.DAT is a FIFO, not a regular file");
    EXPECT_EQ(fs::status(dir / "GAS.DAT").type(), fs::file_type::fifo);

    fs::remove(dir / "INVENTOR.K01");
    fs::create_directory(dir / "INVENTOR.K01");
    for (const std::vector<std::string>& command :
         std::vector<std::vector<std::string>>{{"export", "INVENTOR"}, {"rebuild", "INVENTOR"}}) {
        EXPECT_NE(tool(command), 0);
        EXPECT_TRUE(has(printed.err, "INVENTOR.K01 is a directory, not a regular file")) << printed.err;
    }
    EXPECT_TRUE(fs::is_directory(dir / "INVENTOR.K01"));
}

TEST_F(FileRefusal, ALinkThatLeadsNowhereStopsWithTheReason) {
    fs::remove(dir / "MAGS.K01");
    fs::create_symlink("/nonexistent/MAGS.K01", dir / "MAGS.K01");
    const std::string reason = "MAGS.K01 is a link to /nonexistent/MAGS.K01, which does not exist";
    EXPECT_NE(tool({"rebuild", "MAGS"}), 0);
    EXPECT_TRUE(has(printed.err, reason)) << printed.err;
    EXPECT_NE(tool({"export", "MAGS"}), 0);
    EXPECT_TRUE(has(printed.err, reason)) << printed.err;

    // A data file's link onto a drive that is not there: not "missing".
    fs::remove(dir / "PHONE.DAT");
    fs::create_symlink("/nonexistent/PHONE.DAT", dir / "PHONE.DAT");
    expect_every_command_says("PHONE", "PHONE.DAT is a link to /nonexistent/PHONE.DAT, which does not exist");
    EXPECT_TRUE(fs::is_symlink(dir / "PHONE.DAT"));
}

TEST_F(FileRefusal, AKeyFileLinkedToAnotherUsersFileIsNotWrittenThrough) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
    write_file(other / "profile", "their own text\n");
    ASSERT_EQ(::chown((other / "profile").c_str(), kOtherUser, kOtherUser), 0);
    fs::remove(dir / "INVENTOR.K01");
    fs::create_symlink(other / "profile", dir / "INVENTOR.K01");
    for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
             {"rebuild", "INVENTOR"}, {"rebuild", "all"}}) {
        EXPECT_NE(tool(command), 0);
        EXPECT_TRUE(has(printed.err, "INVENTOR.K01 is a link to " + (other / "profile").string() +
                                         ", which belongs to another user"))
            << printed.err;
    }
    EXPECT_EQ(bytes(other / "profile"), "their own text\n");

    // A data file the user linked elsewhere, even to another user's file,
    // keeps working in place.
    import("PHONE", kPhones);
    fs::rename(dir / "PHONE.DAT", other / "PHONE.DAT");
    ASSERT_EQ(::chown((other / "PHONE.DAT").c_str(), kOtherUser, kOtherUser), 0);
    fs::create_symlink(other / "PHONE.DAT", dir / "PHONE.DAT");
    ASSERT_EQ(tool({"rebuild", "PHONE"}), 0) << printed.err;
    ASSERT_EQ(tool({"check", "PHONE"}), 0) << printed.out << printed.err;
    ASSERT_EQ(tool({"export", "PHONE"}), 0) << printed.err;
    EXPECT_TRUE(has(printed.out, "smith")) << printed.out;
    EXPECT_TRUE(fs::is_symlink(dir / "PHONE.DAT"));
}

// The tool run as another user, who does not own the files; printed.err
// holds all it wrote.
int tool_as_other_user(const fs::path& where, const std::vector<std::string>& args, Printed& printed) {
    std::array<int, 2> pipe_fds{};
    if (::pipe(pipe_fds.data()) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_fds[0]);
        if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) ::_exit(99);
        std::istringstream in;
        std::ostringstream out, err;
        Streams io{in, out, err};
        std::vector<std::string> full{"-C", where.string()};
        full.insert(full.end(), args.begin(), args.end());
        const int code = run_tool(full, io);
        const std::string text = out.str() + err.str();
        if (::write(pipe_fds[1], text.data(), text.size()) < 0) ::_exit(98);
        ::_exit(code);
    }
    ::close(pipe_fds[1]);
    std::array<char, 4096> buffer{};
    printed = {};
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer.data(), buffer.size())) > 0;)
        printed.err.append(buffer.data(), static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(FileRefusal, PermissionProblemsAreToldAsTheSystemTellsThem) {
    // Root reads any file: it runs the tool as a user who does not own them.
    const bool root = ::geteuid() == 0;
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    fs::permissions(dir / "INVENTOR.DAT", fs::perms::none);
    for (const std::vector<std::string>& command :
         std::vector<std::vector<std::string>>{{"export", "INVENTOR"}, {"rebuild", "INVENTOR"}, {"check", "INVENTOR"}}) {
        EXPECT_NE(root ? tool_as_other_user(dir, command, printed) : tool(command), 0) << command[0];
        const std::string all = printed.out + printed.err;
        EXPECT_TRUE(has(all, "INVENTOR.DAT: Permission denied")) << command[0] << ": " << all;
    }

    // Held by another program only when it is.
    fs::permissions(dir / "INVENTOR.DAT", fs::perms::owner_read | fs::perms::owner_write);
    platform::PosixFileSystem files(dir.string());
    platform::Handle held = platform::kNoHandle;
    ASSERT_EQ(files.open("INVENTOR.DAT", platform::OpenMode::ReadWriteDenyWrite, held), 0);
    EXPECT_NE(tool({"rebuild", "INVENTOR"}), 0);
    EXPECT_TRUE(has(printed.err, "INVENTOR.DAT is held by another program")) << printed.err;
    files.close(held);
}

}  // namespace
}  // namespace velmora::app::tool::testing
