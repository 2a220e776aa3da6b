#include "platform/linux/open_rules.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>

namespace velmora::platform {

namespace {

// Links followed before the path is taken as a loop, as the kernel counts.
constexpr int kMostLinks = 40;
// Tries when a name comes and goes between two calls.
constexpr int kMostRaces = 8;

std::string base_name(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string directory_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

OpenResult refused(int error, std::string reason) {
    OpenResult r;
    r.error = error;
    r.reason = std::move(reason);
    return r;
}

OpenResult system_failure(int error) { return refused(error, ""); }

int open_retrying(const std::string& path, int flags, mode_t mode) {
    for (;;) {
        int fd = ::open(path.c_str(), flags, mode);
        if (fd < 0 && errno == EPERM && (flags & O_NOATIME) != 0) fd = ::open(path.c_str(), flags & ~O_NOATIME, mode);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

// What the link at path says, read from the link itself so that its owner
// and its text belong to one link. false when path is no link (then the
// loop the system reported lies in a directory part).
bool read_link(const std::string& path, uid_t& owner, std::string& target) {
    const int fd = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st{};
    bool link = ::fstat(fd, &st) == 0 && S_ISLNK(st.st_mode);
    if (link) {
        std::array<char, PATH_MAX> text{};
        const ssize_t n = ::readlinkat(fd, "", text.data(), text.size() - 1);
        link = n >= 0;
        if (link) target.assign(text.data(), static_cast<std::size_t>(n));
        owner = st.st_uid;
    }
    ::close(fd);
    return link;
}

// Whether the open descriptor is a regular file; else the refusal. what:
// "X is " or "X is a link to T, which is ".
bool regular(int fd, const std::string& what, OpenResult& r) {
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        r = system_failure(errno);
        return false;
    }
    if (S_ISREG(st.st_mode)) return true;
    r = refused(EACCES, what + file_kind(st.st_mode) + ", not a regular file");
    return false;
}

// The file at path refused without opening it when something other than a
// regular file stands there (following links when follow is set).
bool refused_by_kind(const std::string& path, bool follow, const std::string& what, OpenResult& r) {
    struct stat st{};
    const int rc = follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (rc != 0 || S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) return false;
    r = refused(EACCES, what + file_kind(st.st_mode) + ", not a regular file");
    return true;
}

bool writes(int flags) { return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0; }

}  // namespace

const char* file_kind(mode_t mode) {
    if (S_ISREG(mode)) return "a regular file";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "a special file";
}

OpenResult open_file(const std::string& path, int flags, mode_t mode, LinkRule rule) {
    const bool own = rule == LinkRule::OwnOnly && writes(flags);
    const bool create = (flags & O_CREAT) != 0;
    // Opened without O_CREAT and without waiting: a FIFO put in the file's
    // place between the look and the open must not hang the open.
    const int plain = (flags & ~(O_CREAT | O_EXCL)) | O_NONBLOCK | O_CLOEXEC;
    const uid_t user = ::geteuid();

    const std::string name = base_name(path);
    std::string at = path;     // the name being opened: the path, then what its links say
    std::string chain = name;  // the path and the links followed, for the reason
    int links = 0;
    int races = 0;
    for (;;) {
        const bool followed = links > 0;
        const std::string what = followed ? chain + ", which is " : name + " is ";
        OpenResult r;
        if (refused_by_kind(at, !own, what, r)) return r;
        const int fd = open_retrying(at, own ? plain | O_NOFOLLOW : plain, 0);
        if (fd >= 0) {
            if (!regular(fd, what, r)) {
                ::close(fd);
                return r;
            }
            if (own && followed) {
                struct stat st{};
                if (::fstat(fd, &st) == 0 && st.st_uid != user) {
                    ::close(fd);
                    return refused(EACCES, chain + ", which belongs to another user");
                }
            }
            // Reads and writes of a regular file never wait: the flag only
            // served the open.
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            r.fd = fd;
            return r;
        }
        const int error = errno;
        if (error == ELOOP && own) {
            uid_t owner = 0;
            std::string target;
            if (!read_link(at, owner, target)) return system_failure(ELOOP);
            if (owner != user) return refused(EACCES, what + "a link made by another user (to " + target + ")");
            if (++links > kMostLinks) return system_failure(ELOOP);
            chain += (followed ? ", which is a link to " : " is a link to ") + target;
            at = !target.empty() && target.front() == '/' ? target : directory_of(at) + target;
            continue;
        }
        if (error != ENOENT) return system_failure(error);
        // Nothing there, or a link that leads nowhere.
        uid_t owner = 0;
        std::string target;
        if (read_link(at, owner, target)) {
            OpenResult d = refused(ENOENT, what + "a link to " + target + ", which does not exist");
            d.dangling = true;
            return d;
        }
        if (followed) {
            OpenResult d = refused(ENOENT, chain + ", which does not exist");
            d.dangling = true;
            return d;
        }
        if (!create) return system_failure(ENOENT);
        // O_EXCL never follows a link: a name that appeared meanwhile is
        // looked at again from the start.
        const int made = open_retrying(at, (flags & ~O_NONBLOCK) | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (made >= 0) {
            r.fd = made;
            r.created = true;
            return r;
        }
        if (errno != EEXIST || ++races > kMostRaces) return system_failure(errno);
    }
}

}  // namespace velmora::platform
