#pragma once
#include <string>

#include "engine/files/control_blocks.h"
#include "platform/linux/own_directory.h"
#include "platform/linux/replaced_file.h"

namespace velmora::app::tool {

// The staging directory's name for a file's label, beside the files in use.
std::string staging_name(const std::string& label);
// Where an import of the file in directory makes it: beside the real data
// file, ending in '/'.
std::string staging_path(const std::string& directory, const files::FileDeclaration& file);

// The new data and key file of a change made all at once (an import): the
// change is made on copies in a staging directory beside the real data file
// (through a symbolic link, beside the file it names), which replace the
// files in use only when complete, each by an atomic rename: the old key
// file is moved aside, then the new data file and the new key file take
// their places, with the owner and mode of the files they replace. Until
// then the files in use are not touched: a refused change, a failure, a full
// disk or a kill leaves them byte for byte as they were. A kill between the
// renames leaves a data file without a key file, which the next OPEN answers
// with 46 and the program's start with a rebuild; a data file never meets a
// key file that was not built for it.
//
// The data file is held (the lock the program's OPEN takes) from before
// anything is touched to the end, and the staging directory is made by the
// change itself and held too: a second change of the same file is refused
// before it touches anything, and only the holder removes the directory.
class StagedFiles {
public:
    StagedFiles(const std::string& directory, const files::FileDeclaration& file);
    ~StagedFiles();  // removes the staging directory if it is still there
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // Holds the data file, refuses a file it cannot replace whole (another
    // program's, one of several hard links, another owner's that this user
    // cannot give away, a key file on another file system), makes the
    // staging directory and copies the data and key file (those there are)
    // into it. "" or why not, having changed nothing.
    std::string prepare();
    // The staging directory, ending in '/': open the copies there.
    const std::string& directory() const { return staging_.path(); }
    // Brings the copies to disk and renames them over the files in use.
    // "" or what went wrong (the files in use are then as they were, unless
    // the data file was already replaced, which the text says).
    std::string commit();
    // Removes the staging directory; "" or what was left (named for the user).
    std::string finish();

private:
    std::string prepare_once();
    std::string in_the_way(const std::string& why) const;

    std::string directory_;
    const files::FileDeclaration& file_;
    platform::ReplacedFile data_;
    platform::OwnDirectory staging_;
    bool had_data_ = false;
    platform::FileOwner data_owner_, key_owner_;
};

}  // namespace velmora::app::tool
