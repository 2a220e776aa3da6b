// Where an import builds its copies, and what it finds there: a staging
// directory it makes itself, in the real data file's directory, and the
// owner, mode and names of the files it replaces.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/app/tool/tool_fixture.h"

namespace velmora::app::tool::testing {
namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

fs::perms mode_of(const fs::path& p) { return fs::symlink_status(p).permissions(); }

const char* const kItem = "INV:SERIAL_NO\r\nX1\r\n";

// What stands in the staging directory's place is left alone unless the
// import can tell it is its own; the import is refused with its name.
TEST_F(Tool, ImportLeavesAForeignStagingEntryAloneAndNamesIt) {
    ASSERT_EQ(tool({"rebuild", "all"}), 0) << printed.err;
    const fs::path staging = dir / ".velmora-INVENTOR.new";
    // the files a planted link leads to, which an import once emptied
    fs::create_directories(other / "v" / "sub");
    write_file(other / "v" / "a.txt", "a\n");
    const auto v_mode = mode_of(other / "v");
    struct Case {
        const char* what;
        std::function<void()> plant;
        const char* message;
    } cases[] = {
        {"a link to another directory", [&] { fs::create_directory_symlink(other / "v", staging); },
         "is a link to "},
        {"a link to nowhere", [&] { fs::create_symlink(other / "none", staging); }, "is a link to "},
        {"a file", [&] { write_file(staging, "mine"); }, "is a regular file, which no import made"},
        {"a directory holding a directory", [&] { fs::create_directories(staging / "inner"); },
         "holds a directory inner, which no import makes"},
    };
    const std::string data = bytes(dir / "INVENTOR.DAT"), key = bytes(dir / "INVENTOR.K01");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        for (int again = 0; again < 2; ++again) {
            EXPECT_EQ(tool({"import", "INVENTOR", "-"}, kItem), 1);
            EXPECT_TRUE(has(printed.err, staging.string())) << printed.err;
            EXPECT_TRUE(has(printed.err, c.message)) << printed.err;
            EXPECT_TRUE(has(printed.err, "remove it and import again")) << printed.err;
            EXPECT_TRUE(has(printed.err, "nothing was imported")) << printed.err;
        }
        EXPECT_EQ(bytes(dir / "INVENTOR.DAT"), data);
        EXPECT_EQ(bytes(dir / "INVENTOR.K01"), key);
        EXPECT_TRUE(fs::exists(fs::symlink_status(staging)));
        tool({"check", "INVENTOR"});
        EXPECT_TRUE(has(printed.out, "INVENTOR: " + staging.string())) << printed.out;
        fs::remove_all(staging);  // not through a link: removes the link itself
    }
    EXPECT_EQ(bytes(other / "v" / "a.txt"), "a\n");
    EXPECT_TRUE(fs::is_directory(other / "v" / "sub"));
    EXPECT_EQ(mode_of(other / "v"), v_mode);
    // with the entry removed, the import goes through
    ASSERT_EQ(tool({"import", "INVENTOR", "-"}, kItem), 0) << printed.err;
    EXPECT_FALSE(fs::exists(fs::symlink_status(staging)));
}

// A staging directory that a killed import left is the user's own: the next
// import empties it (links in it are removed, not followed) and removes it.
TEST_F(Tool, ImportTakesOverTheStagingDirectoryAKilledImportLeft) {
    import("PHONE", "PHO:PHO_LNAME\r\nA\r\n");
    const fs::path staging = dir / ".velmora-PHONE.new";
    fs::create_directory(staging);
    fs::permissions(staging, fs::perms::all);  // even opened to others
    write_file(staging / "PHONE.DAT", "half a copy");
    write_file(other / "keep.txt", "keep");
    fs::create_symlink(other / "keep.txt", staging / "PHONE.K01");
    fs::create_symlink(other, staging / "old-PHONE.K01");
    ASSERT_EQ(tool({"import", "PHONE", "-"}, "PHO:PHO_LNAME\r\nB\r\n"), 0) << printed.err;
    EXPECT_EQ(printed.err, "");
    EXPECT_FALSE(fs::exists(fs::symlink_status(staging)));
    EXPECT_EQ(bytes(other / "keep.txt"), "keep");
    EXPECT_TRUE(fs::exists(other / "keep.txt"));
    ASSERT_EQ(tool({"export", "PHONE"}), 0);
    EXPECT_EQ(printed.out, "PHO:PHO_LNAME,PHO:PHO_FNAME,PHO:PHO_ADDRESS,PHO:PHO_CITY,PHO:PHO_STATE,PHO:PHO_ZIP,"
                           "PHO:PHO_PHONE,PHO:PHO_PHONE1,PHO:PHO_COMMENTS\r\n"
                           "A,,,,,,(000)-000-0000,(000)-000-0000 ext 00000,\r\n"
                           "B,,,,,,(000)-000-0000,(000)-000-0000 ext 00000,\r\n");
}

// A staging directory another import holds is not touched, also where the
// data file does not exist yet and there is no data file to lock.
TEST_F(Tool, ImportIsRefusedWhileAnotherImportHoldsTheStagingDirectory) {
    const fs::path staging = dir / ".velmora-GAS.new";
    fs::create_directory(staging);
    write_file(staging / "GAS.DAT", "the other import's copy");
    const int held = ::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(tool({"import", "GAS", "-"}, "GAS:DAYS\r\n30\r\n"), 1);
    EXPECT_TRUE(has(printed.err, "is in use by another import of GAS; try again when it has ended")) << printed.err;
    EXPECT_EQ(bytes(staging / "GAS.DAT"), "the other import's copy");
    EXPECT_FALSE(fs::exists(dir / "GAS.DAT"));
    ::close(held);
    ASSERT_EQ(tool({"import", "GAS", "-"}, "GAS:DAYS\r\n30\r\n"), 0) << printed.err;
    EXPECT_EQ(tree(dir), (std::vector<std::string>{"GAS.DAT", "GAS.K01"}));
}

// A data file linked from elsewhere is changed where it really is: the link
// stays a link, and the copies are made beside the real file.
TEST_F(Tool, ImportIntoALinkedDataFileChangesTheRealFile) {
    fs::create_directory(other / "real");
    import("INVENTOR", kItem);
    fs::rename(dir / "INVENTOR.DAT", other / "real" / "inventory.dat");
    fs::create_symlink(other / "real" / "inventory.dat", dir / "INVENTOR.DAT");
    // what a killed import left beside the real file is named and removed
    fs::create_directory(other / "real" / ".velmora-INVENTOR.new");
    ASSERT_EQ(tool({"check", "INVENTOR"}), 0) << printed.out;
    EXPECT_TRUE(has(printed.out, (other / "real" / ".velmora-INVENTOR.new").string() + "/ is left from an import"))
        << printed.out;
    ASSERT_EQ(tool({"import", "INVENTOR", "-"}, "INV:SERIAL_NO\r\nX2\r\nX3\r\n"), 0) << printed.err;
    EXPECT_TRUE(fs::is_symlink(dir / "INVENTOR.DAT"));
    EXPECT_EQ(tree(other / "real"), (std::vector<std::string>{"inventory.dat"}));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"INVENTOR.DAT", "INVENTOR.K01"}));
    ASSERT_EQ(tool({"check", "INVENTOR"}), 0) << printed.out;
    ASSERT_EQ(tool({"export", "INVENTOR", "--record-order"}), 0);
    EXPECT_EQ(std::count(printed.out.begin(), printed.out.end(), '\n'), 4) << printed.out;
}

// What is not a data file in a data file's place is named, not waited on.
TEST_F(Tool, ImportRefusesWhatIsNotADataFileAtOnce) {
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string message;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo((dir / "PHONE.DAT").c_str(), 0600), 0); }, "PHONE.DAT is a FIFO, not a data file"},
        {"a directory", [&] { fs::create_directory(dir / "PHONE.DAT"); }, "PHONE.DAT is a directory, not a data file"},
        {"a link to nowhere", [&] { fs::create_symlink("/nonexistent/PHONE.DAT", dir / "PHONE.DAT"); },
         "PHONE.DAT is a link to /nonexistent/PHONE.DAT, which does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        EXPECT_EQ(tool({"import", "PHONE", "-"}, "PHO:PHO_LNAME\r\nA\r\n"), 1);
        EXPECT_TRUE(has(printed.err, c.message)) << printed.err;
        EXPECT_TRUE(has(printed.err, "nothing was imported")) << printed.err;
        EXPECT_EQ(tree(dir), (std::vector<std::string>{"PHONE.DAT"}));
        fs::remove(dir / "PHONE.DAT");
    }
}

TEST_F(Tool, ImportRefusesADataFileWithSeveralNames) {
    import("INVENTOR", kItem);
    fs::create_hard_link(dir / "INVENTOR.DAT", other / "backup.dat");
    const std::string data = bytes(dir / "INVENTOR.DAT");
    EXPECT_EQ(tool({"import", "INVENTOR", "-"}, kItem), 1);
    EXPECT_TRUE(has(printed.err, "INVENTOR.DAT has 2 names (hard links): an import writes a new file in its place"))
        << printed.err;
    EXPECT_TRUE(has(printed.err, "nothing was imported")) << printed.err;
    EXPECT_EQ(bytes(dir / "INVENTOR.DAT"), data);
    EXPECT_EQ(tree(dir), (std::vector<std::string>{"INVENTOR.DAT", "INVENTOR.K01"}));
}

// The new files have the modes of those they replace (and, run as root,
// their owners): a household directory shared by a group stays shared.
TEST_F(Tool, ImportKeepsTheModeAndOwnerOfTheFilesItReplaces) {
    import("INVENTOR", kItem);
    fs::permissions(dir / "INVENTOR.DAT", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                              fs::perms::group_write);
    fs::permissions(dir / "INVENTOR.K01", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const bool root = ::geteuid() == 0;
    constexpr uid_t kNobody = 65534;
    if (root) {
        ASSERT_EQ(::chown((dir / "INVENTOR.DAT").c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown((dir / "INVENTOR.K01").c_str(), kNobody, 0), 0);
    }
    const auto data_mode = mode_of(dir / "INVENTOR.DAT"), key_mode = mode_of(dir / "INVENTOR.K01");
    ASSERT_EQ(tool({"import", "INVENTOR", "-"}, kItem), 0) << printed.err;
    EXPECT_EQ(mode_of(dir / "INVENTOR.DAT"), data_mode);
    EXPECT_EQ(mode_of(dir / "INVENTOR.K01"), key_mode);
    if (!root) GTEST_SKIP() << "the owners are kept only by root";
    struct stat d{}, k{};
    ASSERT_EQ(::stat((dir / "INVENTOR.DAT").c_str(), &d), 0);
    ASSERT_EQ(::stat((dir / "INVENTOR.K01").c_str(), &k), 0);
    EXPECT_EQ(d.st_uid, kNobody);
    EXPECT_EQ(d.st_gid, kNobody);
    EXPECT_EQ(k.st_uid, kNobody);
    EXPECT_EQ(k.st_gid, 0u);
}

// A user who may change another user's files (a shared directory) but
// cannot give new files away is refused before anything is touched, and a
// staging directory of another user is not that user's to remove.
TEST_F(Tool, ImportByAnotherUserIsRefusedWhereTheOwnerCannotBeKept) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as two users";
    import("INVENTOR", kItem);
    fs::permissions(dir, fs::perms::all);
    fs::permissions(dir / "INVENTOR.DAT", fs::perms::all);
    fs::permissions(dir / "INVENTOR.K01", fs::perms::all);
    write_file(other / "rows.csv", kItem);
    fs::permissions(other, fs::perms::all);
    fs::permissions(other / "rows.csv", fs::perms::all);
    const std::string data = bytes(dir / "INVENTOR.DAT");
    auto import_as_nobody = [&] {
        int pipe_fds[2];
        EXPECT_EQ(::pipe(pipe_fds), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipe_fds[0]);
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
            std::istringstream in;
            std::ostringstream out, err;
            Streams io{in, out, err};
            const int code = run_tool({"-C", dir.string(), "import", "INVENTOR", (other / "rows.csv").string()}, io);
            const std::string text = err.str();
            (void)!::write(pipe_fds[1], text.data(), text.size());
            ::_exit(code);
        }
        ::close(pipe_fds[1]);
        std::string text;
        char buffer[512];
        for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
        ::close(pipe_fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        return std::pair{WEXITSTATUS(status), text};
    };
    auto [code, err] = import_as_nobody();
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(has(err, "INVENTOR.DAT belongs to the user root: an import writes a new file in its place")) << err;
    EXPECT_EQ(bytes(dir / "INVENTOR.DAT"), data);
    EXPECT_EQ(tree(dir), (std::vector<std::string>{"INVENTOR.DAT", "INVENTOR.K01"}));
    // root's own staging directory is another user's to nobody
    ASSERT_EQ(::chown((dir / "INVENTOR.DAT").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown((dir / "INVENTOR.K01").c_str(), 65534, 65534), 0);
    fs::create_directory(dir / ".velmora-INVENTOR.new");
    std::tie(code, err) = import_as_nobody();
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(has(err, ".velmora-INVENTOR.new belongs to the user root, so no import of yours made it")) << err;
    EXPECT_TRUE(fs::is_directory(dir / ".velmora-INVENTOR.new"));
    fs::remove(dir / ".velmora-INVENTOR.new");
    std::tie(code, err) = import_as_nobody();
    EXPECT_EQ(code, 0) << err;
}

}  // namespace
}  // namespace velmora::app::tool::testing
