#include "app/tool/staged_files.h"

#include <filesystem>

#include "app/tool/file_labels.h"

namespace velmora::app::tool {

namespace fs = std::filesystem;

std::string staging_name(const std::string& label) { return ".velmora-" + label + ".new"; }

StagedFiles::StagedFiles(const std::string& directory, const files::FileDeclaration& file)
    : directory_(directory), file_(file), staging_(directory + staging_name(file.label) + "/"), files_(directory) {
    // The copies' own engine must not be asked about a failing disk either.
    files_.set_failure_handler(nullptr);
}

StagedFiles::~StagedFiles() {
    remove_staging();
    if (hold_ != platform::kNoHandle) files_.close(hold_);
}

void StagedFiles::remove_staging() {
    std::error_code ec;
    fs::remove_all(staging_, ec);
}

std::string StagedFiles::failure(const std::string& what, const std::string& path) const {
    return "cannot " + what + " " + path + ": " + files_.last_error_text();
}

std::string StagedFiles::prepare() {
    const std::string data = data_file_name(file_), key = key_file_name(file_);
    if (files_.exists(data)) {
        if (files_.open(data, platform::OpenMode::ReadWriteDenyWrite, hold_) != 0) {
            hold_ = platform::kNoHandle;
            if (files_.last_error() == platform::dos::kAccessDenied || files_.last_error() == platform::dos::kSharingViolation)
                return data + " is held by another program (velmora?); try again when it has ended";
            return failure("open", data);
        }
    }
    // A staging directory left by a run that was killed is of no use.
    remove_staging();
    std::error_code ec;
    fs::create_directory(staging_, ec);
    if (ec) return "cannot make " + staging_ + ": " + ec.message();
    fs::permissions(staging_, fs::perms::owner_all, ec);
    for (const std::string& name : {data, key}) {
        if (!files_.exists(name)) continue;
        fs::copy_file(directory_ + name, staging_ + name, ec);
        if (ec) return "cannot copy " + name + " to " + staging_ + ": " + ec.message();
    }
    return "";
}

std::string StagedFiles::commit() {
    const std::string data = data_file_name(file_), key = key_file_name(file_);
    for (const std::string& name : {data, key}) {
        platform::Handle h = platform::kNoHandle;
        if (files_.open(staging_ + name, platform::OpenMode::ReadOnly, h) != 0) return failure("open", staging_ + name);
        const int e = files_.flush(h);
        files_.close(h);
        if (e != 0) return failure("write", staging_ + name);
    }
    // The old key file goes first, so that no moment pairs a data file with
    // a key file of the other: a kill from here on leaves a data file
    // without its key file, which the next OPEN answers with 46.
    const std::string old_key = staging_ + "old-" + key;
    const bool had_key = files_.exists(key);
    if (had_key && files_.rename(key, old_key) != 0) return failure("move aside", key);
    if (files_.rename(staging_ + data, directory_ + data) != 0) {
        const std::string why = failure("replace", data);
        if (had_key) files_.rename(old_key, directory_ + key);
        return why;
    }
    if (files_.rename(staging_ + key, directory_ + key) != 0)
        return failure("replace", key) + "; the records are in " + data +
               ", and velmora rebuilds the key file at its start (or: velmora-tool rebuild " + file_.label + ")";
    return "";
}

}  // namespace velmora::app::tool
