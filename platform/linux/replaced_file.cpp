/*
 * Takes hold of a data file that is about to be replaced by rename, and answers questions about
 * owners, directories and devices that such a replacement raises. hold opens the file, locks it,
 * then checks that the name still leads to the locked file before recording what it is. The lock
 * lives as long as fd_, until release or the destructor closes it. The recorded details describe
 * the file only after hold has returned Held.
 */
#include "platform/linux/replaced_file.h"

#include "platform/linux/open_rules.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace velmora::platform {

namespace {

// What stands there, as the file layer names it: "a FIFO", "a link to T".
std::string kind_of(const struct stat& st, const std::string& path) {
    if (!S_ISLNK(st.st_mode)) return file_kind(st.st_mode);
    // readlink adds no terminating zero, so the text is built from the length it returns.
    std::array<char, PATH_MAX> target{};
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size() - 1);
    return n < 0 ? "a symbolic link" : "a link to " + std::string(target.data(), static_cast<std::size_t>(n));
}

bool in_my_groups(gid_t gid) {
    // Checked apart because getgroups need not list the effective group.
    if (gid == ::getegid()) return true;
    const int n = ::getgroups(0, nullptr);
    if (n <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(n));
    const int got = ::getgroups(n, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<std::size_t>(i)] == gid) return true;
    return false;
}

}  // namespace

FileOwner own_new_file() { return {::geteuid(), ::getegid(), 0600}; }

bool regular_file_owner(const std::string& path, FileOwner& owner) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // The mask drops the file type bits: 0100644 becomes 0644. When false is returned, owner is
    // left untouched.
    owner = {st.st_uid, st.st_gid, static_cast<std::uint32_t>(st.st_mode & 07777)};
    return true;
}

bool may_give_to(const FileOwner& owner) {
    const uid_t me = ::geteuid();
    return me == 0 || (owner.uid == me && in_my_groups(owner.gid));
}

std::string user_name(std::uint32_t uid) {
    std::array<char, 4096> buffer{};
    struct passwd entry{};
    struct passwd* found = nullptr;
    // The name found points into buffer, and is copied into the returned string before the buffer
    // goes. An entry too large for the buffer counts as not found and gives the number.
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) return found->pw_name;
    return std::to_string(uid);
}

std::string real_directory_of(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    const std::string full = real != nullptr ? real : path;
    std::free(real);
    // A bare name that cannot be resolved has no slash: npos + 1 wraps to 0 and the result is "".
    return full.substr(0, full.find_last_of('/') + 1);
}

std::uint64_t device_of(const std::string& directory) {
    struct stat st{};
    return ::stat(directory.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_dev) : 0;
}

std::string entry_kind(const std::string& path) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) return "";
    return kind_of(st, path);
}

ReplacedFile::~ReplacedFile() { release(); }

void ReplacedFile::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

ReplacedFile::State ReplacedFile::refuse(State state, std::string why) {
    why_ = std::move(why);
    return state;
}

ReplacedFile::State ReplacedFile::hold(const std::string& path) {
    // A flock lock belongs to one opening of a file, so a lock kept from an earlier call would
    // make this object find the same file busy.
    release();
    why_.clear();
    // A name that moves on to another file between the open and the lock
    // (an import renaming its new file into place) is opened again.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Without O_CREAT a missing file stays missing. O_NONBLOCK and O_NOCTTY matter when the
        // path names a device: the open does not wait for it, and a terminal does not become the
        // controlling one.
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) {
            const int error = errno;
            if (error == ENOENT) {
                struct stat now{};
                // lstat looks at the name itself. If nothing is there the file is missing; if
                // something other than a regular file is, it is typically a link whose target is
                // gone.
                if (::lstat(path.c_str(), &now) != 0) return State::Missing;
                // Another import renamed its new file into place since the open.
                if (S_ISREG(now.st_mode)) continue;
                const std::string kind = kind_of(now, path);
                return refuse(State::Refused, path + " is " + kind + ", which does not exist");
            }
            // Opening a directory for writing gives EISDIR, and opening a socket gives ENXIO.
            if (error == EISDIR || error == ENXIO)
                return refuse(State::Refused, path + " is " + entry_kind(path) + ", not a data file");
            return refuse(State::Failed, "cannot open " + path + " for changes: " + std::strerror(error));
        }
        struct stat st{};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return refuse(State::Refused, path + " is " + kind_of(st, path) + ", not a data file");
        }
        // LOCK_NB answers at once instead of waiting for the other holder. errno is saved before
        // close, which may change it.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) return refuse(State::Busy, path + " is held by another program (velmora, or another import?)");
            return refuse(State::Failed, "cannot lock " + path + ": " + std::strerror(error));
        }
        char* real = ::realpath(path.c_str(), nullptr);
        struct stat now{};
        // The lock is on the opened file, not on its name. Device and inode together identify a
        // file, so a difference means that the name now leads elsewhere and the lock is of no use.
        const bool same = real != nullptr && ::stat(real, &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino;
        if (same) {
            const std::string full = real;
            const auto slash = full.find_last_of('/');
            // realpath gives an absolute path, so a slash is always found: "/data/a.dbf" splits
            // into "/data/" and "a.dbf".
            real_directory_ = full.substr(0, slash + 1);
            real_name_ = full.substr(slash + 1);
            owner_ = {st.st_uid, st.st_gid, static_cast<std::uint32_t>(st.st_mode & 07777)};
            links_ = st.st_nlink;
            device_ = st.st_dev;
            // From here the object owns the descriptor, and with it the lock.
            fd_ = fd;
        } else {
            ::close(fd);
        }
        std::free(real);
        if (same) return State::Held;
    }
    return refuse(State::Failed, path + " was replaced again and again while it was being locked");
}

}  // namespace velmora::platform
