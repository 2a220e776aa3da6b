/*
 * Makes or takes over a private work directory, gathers files in it and renames them to their
 * final places. claim() opens the parent and then the directory and locks it; copy_in(),
 * move_in(), settle() and move_out() work relative to that descriptor, so they need a claim() that
 * returned Ready, and remove() clears everything away. The lock lives on fd_, so closing it ends
 * the claim. The steps that change files return text, empty on success, while claim() returns a
 * state and keeps its text in why_.
 */
#include "platform/linux/own_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace velmora::platform {

namespace {

std::string system_words(const std::string& what, int error) { return what + ": " + std::strerror(error); }

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The names in the directory open at fd, "." and ".." left out.
bool names_in(int fd, std::vector<std::string>& names) {
    // The copy shares its read position and its lock with fd. closedir closes just the copy, so
    // the lock stays; the rewind is needed because an earlier listing left the shared position at
    // the end.
    const int copy = ::dup(fd);
    if (copy < 0) return false;
    DIR* dir = ::fdopendir(copy);
    if (dir == nullptr) {
        ::close(copy);
        return false;
    }
    ::rewinddir(dir);
    while (const dirent* e = ::readdir(dir)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(dir);
    return true;
}

}  // namespace

OwnDirectory::~OwnDirectory() { close_all(); }

// Closing fd_ gives up the directory's lock, and closing held_file_ that of the file. Setting -1
// keeps a second call, such as the destructor's after remove(), from closing a number the system
// has since given to something else.
void OwnDirectory::close_all() {
    for (int* fd : {&held_file_, &fd_, &parent_fd_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

// The caller builds why from errno before this runs, so the closes here cannot change the error it
// names.
OwnDirectory::State OwnDirectory::refuse(State state, std::string why) {
    close_all();
    why_ = std::move(why);
    return state;
}

OwnDirectory::State OwnDirectory::claim(const std::string& parent, const std::string& name) {
    close_all();
    name_ = name;
    path_ = parent + name + "/";
    taken_over_ = false;
    const std::string shown = parent + name;
    parent_fd_ = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent_fd_ < 0) return refuse(State::Failed, system_words("cannot open " + parent, errno));
    for (int attempt = 0; attempt < 16; ++attempt) {
        const bool made = ::mkdirat(parent_fd_, name.c_str(), 0700) == 0;
        if (!made && errno != EEXIST) return refuse(State::Failed, system_words("cannot make " + shown, errno));
        fd_ = ::openat(parent_fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd_ < 0) {
            const int error = errno;
            if (error == ENOENT) continue;  // removed meanwhile: make it again
            if (error == ELOOP || error == ENOTDIR)
                return refuse(State::InTheWay, shown + " is " + entry_kind(shown) + ", which no import made");
            return refuse(State::Failed, system_words("cannot open " + shown, error));
        }
        struct stat st{};
        if (::fstat(fd_, &st) != 0) return refuse(State::Failed, system_words("cannot look at " + shown, errno));
        if (st.st_uid != ::geteuid())
            return refuse(State::InTheWay, shown + " belongs to the user " + user_name(st.st_uid) +
                                               ", so no import of yours made it");
        // The lock comes before anything is changed or removed, so that another process's files
        // are not emptied while it works. LOCK_NB leads to Busy instead of a wait.
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) return refuse(State::Busy, shown + " is in use by another import");
            return refuse(State::Failed, system_words("cannot lock " + shown, errno));
        }
        // Locked: is the name still this directory? Else one that was being
        // removed was caught; start again.
        struct stat now{};
        // Example: we open the directory, its holder's remove() unlinks it and closes, and our
        // flock then succeeds on a directory without a name. The comparison catches that, and also
        // a new directory made under the same name.
        if (::fstatat(parent_fd_, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !same_file(now, st)) {
            ::close(fd_);
            fd_ = -1;
            continue;
        }
        // mkdirat's mode is cut by the umask, and a directory taken over may have another mode, so
        // it is set outright.
        if (::fchmod(fd_, 0700) != 0) return refuse(State::Failed, system_words("cannot protect " + shown, errno));
        taken_over_ = !made;
        if (const std::string left = empty(); !left.empty()) return refuse(State::InTheWay, left);
        return State::Ready;
    }
    return refuse(State::Failed, shown + " was replaced again and again while it was being made");
}

// Lists first, then unlinks one by one. It stops at the first directory, so files listed before
// that are already gone; a name that vanishes meanwhile (ENOENT) counts as removed.
std::string OwnDirectory::empty() {
    std::vector<std::string> names;
    if (!names_in(fd_, names)) return system_words("cannot read " + path_, errno);
    for (const auto& n : names) {
        struct stat st{};
        if (::fstatat(fd_, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
            return path_ + " holds a directory " + n + ", which no import makes";
        // unlinkat removes a link itself, never what it names
        if (::unlinkat(fd_, n.c_str(), 0) != 0 && errno != ENOENT)
            return system_words("cannot remove " + path_ + n, errno);
    }
    return "";
}

std::string OwnDirectory::copy_in(const std::string& from, const std::string& name) {
    // O_NONBLOCK keeps a FIFO from hanging the open before fstat can turn it away.
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (in < 0) return system_words("cannot read " + from, errno);
    struct stat st{};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return from + " is " + entry_kind(from) + ", not a file to copy";
    }
    // O_EXCL refuses a name already taken. The file is private (0600) until settle() gives it its
    // final owner and mode.
    const int out = ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return system_words("cannot make " + path_ + name, error);
    }
    std::string failed;
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            failed = system_words("cannot read " + from, errno);
            break;
        }
        if (n == 0) break;
        // write may take less than asked: of 262144 bytes read, if 100000 go out, the next turn
        // starts at offset 100000 with 162144 left.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                failed = system_words("cannot write " + path_ + name, errno);
                break;
            }
            done += w;
        }
        if (!failed.empty()) break;
    }
    ::close(in);
    ::close(out);
    return failed;
}

// A link counts as present even when it leads nowhere, as it is not followed. False before a
// claim.
bool OwnDirectory::has(const std::string& name) const {
    struct stat st{};
    return fd_ >= 0 && ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The steps run in order and stop at the first failure. The owner goes before the mode, since
// fchown can clear set-user-ID bits, and fsync follows both so that they become durable with the
// contents.
std::string OwnDirectory::settle(const std::string& name, const FileOwner& owner, bool hold) {
    const std::string shown = path_ + name;
    const int fd = ::openat(fd_, name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return system_words("cannot open " + shown, errno);
    std::string failed;
    struct stat st{};
    if (::fstat(fd, &st) != 0) failed = system_words("cannot look at " + shown, errno);
    else if ((st.st_uid != owner.uid || st.st_gid != owner.gid) && ::fchown(fd, owner.uid, owner.gid) != 0)
        failed = system_words("cannot give " + shown + " the owner of the file it replaces (" + user_name(owner.uid) + ")",
                              errno);
    else if (::fchmod(fd, owner.mode & 07777) != 0) failed = system_words("cannot set the mode of " + shown, errno);
    else if (::fsync(fd) != 0) failed = system_words("cannot write " + shown, errno);
    else if (hold && ::flock(fd, LOCK_EX | LOCK_NB) != 0) failed = system_words("cannot lock " + shown, errno);
    // Here the descriptor passes to held_file_. The lock belongs to the open file, not to its
    // name, so it survives move_out(); a file held earlier is let go.
    if (failed.empty() && hold) {
        if (held_file_ >= 0) ::close(held_file_);
        held_file_ = fd;
    } else {
        ::close(fd);
    }
    return failed;
}

std::string OwnDirectory::move_out(const std::string& name, const std::string& to, bool no_replace) {
    // RENAME_NOREPLACE makes the check and the rename one step: an existing target gives EEXIST.
    // Both places must be on one file system.
    if (::renameat2(fd_, name.c_str(), AT_FDCWD, to.c_str(), no_replace ? RENAME_NOREPLACE : 0) != 0)
        return std::strerror(errno);
    return "";
}

std::string OwnDirectory::move_in(const std::string& from, const std::string& name) {
    if (::renameat(AT_FDCWD, from.c_str(), fd_, name.c_str()) != 0) return std::strerror(errno);
    return "";
}

std::string OwnDirectory::remove() {
    if (fd_ < 0) return "";
    std::string left = empty();
    if (left.empty()) {
        // unlinkat goes by name, so the name is first checked to be still the directory held open.
        // The lock is kept until the name is gone.
        struct stat mine{}, now{};
        const bool still = ::fstat(fd_, &mine) == 0 &&
                           ::fstatat(parent_fd_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && same_file(mine, now);
        if (!still) left = path_ + " was moved away while in use; what now stands there is left alone";
        else if (::unlinkat(parent_fd_, name_.c_str(), AT_REMOVEDIR) != 0)
            left = system_words("cannot remove " + path_, errno);
        else ::fsync(parent_fd_);
    }
    close_all();
    return left;
}

// fsync of a file does not cover its directory entry, so a rename needs this too. Failures are not
// reported.
void sync_directory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace velmora::platform
