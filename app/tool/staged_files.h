#pragma once
#include <string>

#include "engine/files/control_blocks.h"
#include "platform/linux/posix_file_system.h"

namespace velmora::app::tool {

// The staging directory's name for a file's label, beside the files in use.
std::string staging_name(const std::string& label);

// The new data and key file of a change made all at once (an import): the
// change is made on copies in a directory of their own beside the files in
// use, which the copies replace only when complete, each by an atomic
// rename: the old key file is moved aside, then the new data file and the
// new key file take their places. Until then the files in use are not
// touched: a refused change, a failure, a full disk or a kill leaves them
// byte for byte as they were. A kill between the renames leaves a data
// file without a key file, which the next OPEN answers with 46 and the
// program's start with a rebuild; a data file never meets a key file that
// was not built for it.
class StagedFiles {
public:
    StagedFiles(const std::string& directory, const files::FileDeclaration& file);
    ~StagedFiles();  // removes what is left of the copies
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // Holds the data file in use against other writers for the whole change,
    // then copies the data and key file (those there are) into the staging
    // directory. "" or what went wrong.
    std::string prepare();
    // The staging directory, ending in '/': open the copies there.
    const std::string& directory() const { return staging_; }
    // Brings the copies to disk and renames them over the files in use.
    // "" or what went wrong (the files in use are then as they were, unless
    // the data file was already replaced, which the text says).
    std::string commit();

private:
    std::string failure(const std::string& what, const std::string& path) const;
    void remove_staging();

    std::string directory_;
    const files::FileDeclaration& file_;
    std::string staging_;
    platform::PosixFileSystem files_;
    platform::Handle hold_ = platform::kNoHandle;
};

}  // namespace velmora::app::tool
