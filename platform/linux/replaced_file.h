#pragma once
#include <cstdint>
#include <string>

namespace velmora::platform {

// Who owns a file and its permission bits.
struct FileOwner {
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    std::uint32_t mode = 0600;  // permission bits only
};

// This process's user and group, with the mode of the files it makes.
FileOwner own_new_file();
// The owner and mode of the regular file at path (through links); false
// when no regular file is there.
bool regular_file_owner(const std::string& path, FileOwner& owner);
// Whether this process may give a file of its own to that owner and group
// (root may; others only to themselves and a group they belong to).
bool may_give_to(const FileOwner& owner);
// The user's name for messages ("ann"), or the number when it has none.
std::string user_name(std::uint32_t uid);

// A file that is to be replaced by a new one renamed over it: held with the
// lock that the file layer's deny-write open takes, so that no program has
// it open for changes meanwhile, and described as it really is (through a
// symbolic link, the file the link names).
class ReplacedFile {
public:
    enum class State : std::uint8_t {
        Missing,  // no file of that name
        Held,     // locked, and the name still names the file locked
        Busy,     // another program holds it
        Refused,  // not a file to replace (why() says what it is)
        Failed,   // the system refused (why() gives its words)
    };

    ReplacedFile() = default;
    ~ReplacedFile();  // gives the lock back
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

    State hold(const std::string& path);
    void release();
    const std::string& why() const { return why_; }

    // Once held: the real file's directory (ending in '/') and name, its
    // owner and mode, its number of names (hard links) and its device.
    const std::string& real_directory() const { return real_directory_; }
    const std::string& real_name() const { return real_name_; }
    const FileOwner& owner() const { return owner_; }
    std::uint64_t links() const { return links_; }
    std::uint64_t device() const { return device_; }

private:
    State refuse(State state, std::string why);

    int fd_ = -1;
    std::string why_;
    std::string real_directory_, real_name_;
    FileOwner owner_;
    std::uint64_t links_ = 0, device_ = 0;
};

// The directory the file at path really is in (through symbolic links),
// ending in '/'; the path's own directory when it cannot be resolved.
std::string real_directory_of(const std::string& path);
// The device of a directory, or 0 when it cannot be told.
std::uint64_t device_of(const std::string& directory);
// What stands at a path, not following a final link, for messages: "", or
// "a link to X", "a directory", "a FIFO", ...
std::string entry_kind(const std::string& path);

}  // namespace velmora::platform
