/*
 * Tests making, listing, comparing and removing directories on the real file system, inside a
 * temporary directory of each test's own. Functions that can fail to make a directory put the
 * reason into a string passed by the caller, and the tests check it as well as the result. One
 * helper changes TMPDIR for the whole process, so its scope decides which calls see the new value.
 */
#include "platform/linux/directories.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"

namespace velmora::platform {
namespace {

namespace fs = std::filesystem;

// TMPDIR set for one test, the old value back afterwards.
class TemporaryParent {
public:
    explicit TemporaryParent(const std::string& dir) {
        // Copied before setenv runs, which may make the pointer from getenv invalid.
        if (const char* old = ::getenv("TMPDIR")) old_ = old, had_ = true;
        ::setenv("TMPDIR", dir.c_str(), 1);
    }
    ~TemporaryParent() { had_ ? ::setenv("TMPDIR", old_.c_str(), 1) : ::unsetenv("TMPDIR"); }

private:
    std::string old_;
    // Tells a TMPDIR that was unset from one that was empty, so the destructor knows whether to
    // unset it.
    bool had_ = false;
};

TEST(Directories, ATemporaryDirectoryIsPrivateAndInTmpdirOrNamesWhereItFailed) {
    velmora::testing::TempDir dir;
    std::string why;
    {
        TemporaryParent parent(dir.path().string());
        const std::string made = make_temporary_directory("copies-", why);
        ASSERT_FALSE(made.empty()) << why;
        // rfind from position 0 matches at the start alone, so this is a test for the prefix.
        EXPECT_EQ(made.rfind(dir.path().string() + "/copies-", 0), 0u) << made;
        EXPECT_EQ(made.back(), '/');
        struct stat st {};
        ASSERT_EQ(::stat(made.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    // This parent was never created, so making a directory in it must fail and the reason must
    // name the parent.
    TemporaryParent missing((dir.path() / "none").string());
    EXPECT_TRUE(make_temporary_directory("copies-", why).empty());
    EXPECT_NE(why.find(dir.path().string() + "/none: "), std::string::npos) << why;
}

TEST(Directories, ATreeIsRemovedWithoutFollowingItsLinks) {
    velmora::testing::TempDir dir;
    const fs::path outside = dir.path() / "outside", tree = dir.path() / "tree";
    fs::create_directories(outside);
    fs::create_directories(tree / "inner");
    std::ofstream(outside / "kept") << "x";
    std::ofstream(tree / "inner" / "gone") << "x";
    fs::create_directory_symlink(outside, tree / "link");
    std::ofstream(tree / "file") << "x";

    auto names = subdirectories(tree.string());
    // A directory is read in no fixed order.
    std::sort(names.begin(), names.end());
    // Neither the plain file nor the link to a directory counts as a subdirectory, and "inner" is
    // listed without its path.
    EXPECT_EQ(names, std::vector<std::string>{"inner"});

    EXPECT_TRUE(remove_tree(tree.string() + "/"));
    EXPECT_FALSE(fs::exists(tree));
    // Had the removal gone through the link, this file would be gone.
    EXPECT_TRUE(fs::exists(outside / "kept"));
}

TEST(Directories, APrivateDirectoryIsMadeOnceAndTheSameDirectoryIsKnownByAnyName) {
    velmora::testing::TempDir dir;
    const std::string path = (dir.path() / "mine").string();
    std::string why;
    EXPECT_EQ(make_private_directory(path, why), Made::Made);
    EXPECT_EQ(make_private_directory(path, why), Made::AlreadyThere);
    // The parent "a" is missing and is not made along the way.
    EXPECT_EQ(make_private_directory(path + "/a/b", why), Made::Failed);
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(same_file(path, absolute_directory(path + "/../mine/.")));
    EXPECT_FALSE(same_file(path, (dir.path() / "missing").string()));
    // "x" does not exist, yet "x/.." still resolves; the result ends in a slash.
    EXPECT_EQ(absolute_directory(path + "/x/.."), path + "/");
}

}  // namespace
}  // namespace velmora::platform
