#pragma once
#include <string>

#include "platform/linux/replaced_file.h"

namespace velmora::platform {

// A directory of the user's own inside another one, where new files are made
// before they are renamed over the files they replace. The process makes it
// itself, or takes over one that an earlier run of the same user left (a
// directory of this user that no process holds); anything else standing in
// its place (a symbolic link, a file, another user's directory, one in use)
// is left alone. It is held by a lock for as long as the object lives, and
// every operation goes through the directory it opened, never again through
// its path, so that nothing it does follows a link.
class OwnDirectory {
public:
    enum class State : std::uint8_t {
        Ready,    // made or taken over, empty, held
        InTheWay, // something that is not ours stands there (why() names it)
        Busy,     // ours, and in use by another process
        Failed,   // the system refused (why() gives its words)
    };

    OwnDirectory() = default;
    ~OwnDirectory();  // gives the lock back; the directory stays unless removed
    OwnDirectory(const OwnDirectory&) = delete;
    OwnDirectory& operator=(const OwnDirectory&) = delete;

    // parent ends in '/'.
    State claim(const std::string& parent, const std::string& name);
    const std::string& why() const { return why_; }
    bool ready() const { return fd_ >= 0; }
    // parent + name + '/'.
    const std::string& path() const { return path_; }
    // Whether one was left by an earlier run and taken over.
    bool taken_over() const { return taken_over_; }

    // Copies a regular file into it as `name`. "" or what went wrong.
    std::string copy_in(const std::string& from, const std::string& name);
    bool has(const std::string& name) const;
    // Gives the file `name` in it that owner and mode and makes it durable.
    // With hold, the file stays open and locked as the file layer locks it,
    // until the directory is released. "" or what went wrong.
    std::string settle(const std::string& name, const FileOwner& owner, bool hold);
    // Renames the file `name` in it to `to` (a full path), replacing a file
    // there unless no_replace. "" or the system's words.
    std::string move_out(const std::string& name, const std::string& to, bool no_replace);
    // Renames the file at `from` (a full path) into it as `name`.
    std::string move_in(const std::string& from, const std::string& name);
    // Removes every file in it and then the directory itself, never
    // following a link, and only while the path still names it; the lock
    // goes with it. "" or what was left.
    std::string remove();

private:
    State refuse(State state, std::string why);
    std::string empty();
    void close_all();

    int parent_fd_ = -1;
    int fd_ = -1;
    int held_file_ = -1;
    std::string name_, path_, why_;
    bool taken_over_ = false;
};

// Makes the directory entries of a directory durable (after renames).
void sync_directory(const std::string& directory);

}  // namespace velmora::platform
