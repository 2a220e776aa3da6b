// Deny-write across processes: while one run has the files open, a second
// process is refused (access denied) and changes nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "tests/engine/files/file_fixture.h"

namespace velmora::files {
namespace {

files::FileDeclaration names() { return testing::make_file("NAMES", "NAM", {testing::text("NAME", 12)}, {1}); }

// Runs the statement in a second process with its own engine on the same
// directory; its result code is the process's exit status.
int in_second_process(const std::string& directory, const std::function<int(testing::Harness&)>& statement) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        int rc = 250;
        try {
            testing::Harness other({names()}, directory);
            rc = statement(other);
        } catch (...) {
            rc = 251;
        }
        ::_exit(rc);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TwoProcesses, SecondProcessIsRefusedWhileTheFirstHasTheFilesOpen) {
    testing::Harness h({names()});
    ASSERT_EQ(h.fe.CREATE(h.at(0).file), 0);
    h.set_text(0, 1, "KEPT");
    ASSERT_EQ(h.fe.ADD(h.at(0).file), 0);
    const auto data = testing::file_bytes(h.path("NAMES.DAT"));
    const auto key = testing::file_bytes(h.path("NAMES.K01"));

    EXPECT_EQ(in_second_process(h.root, [](testing::Harness& o) { return o.fe.OPEN(o.at(0).file); }),
              platform::dos::kAccessDenied);
    EXPECT_EQ(in_second_process(h.root, [](testing::Harness& o) { return o.fe.CREATE(o.at(0).file); }),
              platform::dos::kAccessDenied);
    EXPECT_EQ(testing::file_bytes(h.path("NAMES.DAT")), data);
    EXPECT_EQ(testing::file_bytes(h.path("NAMES.K01")), key);

    // Once the first run has closed its files the second one gets them.
    h.fe.close_all();
    EXPECT_EQ(in_second_process(h.root,
                                [](testing::Harness& o) {
                                    if (const int rc = o.fe.OPEN(o.at(0).file)) return rc;
                                    o.fe.SET(o.at(0).key);
                                    if (o.fe.NEXT(o.at(0).file) != 0 || o.get_text(0, 1) != "KEPT") return 99;
                                    return 0;
                                }),
              0);
}

TEST(TwoProcesses, ReadOnlyRunsShareButKeepWritersOut) {
    testing::Harness h({names()});
    ASSERT_EQ(h.fe.CREATE(h.at(0).file), 0);
    h.fe.close_all();
    h.fs.refuse_writers = true;
    ASSERT_EQ(h.fe.OPEN(h.at(0).file), frame::error::kOpenedReadOnly);
    // A would-be writer gets the file only for reading, and cannot change it.
    EXPECT_EQ(in_second_process(h.root,
                                [](testing::Harness& o) {
                                    const int rc = o.fe.OPEN(o.at(0).file);
                                    o.set_text(0, 1, "X");
                                    return rc == frame::error::kOpenedReadOnly
                                               ? o.fatal_code([&] { o.fe.ADD(o.at(0).file); })
                                               : rc;
                                }),
              platform::dos::kAccessDenied);
}

}  // namespace
}  // namespace velmora::files
