#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace velmora::platform {

// How the last part of a path is taken when it is a symbolic link.
enum class LinkRule : std::uint8_t {
    // As given: a data file the user linked elsewhere, a destination the
    // user named.
    Follow,
    // A file the program names itself in its data directory (a key file, a
    // work file, the error log, the default printout): a link is followed
    // only when it and the file it leads to belong to the user running the
    // program (the rule the kernel's protected_symlinks applies in sticky
    // directories).
    OwnOnly,
};

struct OpenResult {
    int fd = -1;
    int error = 0;       // errno when fd is -1
    std::string reason;  // why, naming the file or the link; "" when the system's words say it
    bool created = false;
    // The refusal is a link that leads nowhere (a link onto a drive that is
    // not mounted): the path, not the file, is missing.
    bool dangling = false;
};

// open(2) for the engine's files: flags as open's (O_CLOEXEC is added; with
// O_CREAT a missing file is made with mode, never through a link). Anything
// but a regular file is refused before it is opened (a FIFO cannot make the
// open wait, a device is never opened): error EACCES, reason "X is a FIFO,
// not a regular file". A link that leads nowhere is refused with ENOENT and
// "X is a link to T, which does not exist", under either rule. A write open
// under OwnOnly refuses, with EACCES, a link of another user or a link to
// another user's file. O_NOATIME is dropped where the system refuses it.
OpenResult open_file(const std::string& path, int flags, mode_t mode, LinkRule rule);

// "a FIFO", "a directory", ...: what a file of this st_mode is.
const char* file_kind(mode_t mode);

}  // namespace velmora::platform
