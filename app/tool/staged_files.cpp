#include "app/tool/staged_files.h"

#include "app/tool/file_labels.h"

namespace velmora::app::tool {

namespace {

std::string as_it_was(const files::FileDeclaration& file) {
    return "; nothing was imported, " + file.label + " is as it was";
}

std::string owner_text(const platform::FileOwner& o) { return "the user " + platform::user_name(o.uid); }

}  // namespace

std::string staging_name(const std::string& label) { return ".velmora-" + label + ".new"; }

std::string staging_path(const std::string& directory, const files::FileDeclaration& file) {
    return platform::real_directory_of(directory + data_file_name(file)) + staging_name(file.label) + "/";
}

StagedFiles::StagedFiles(const std::string& directory, const files::FileDeclaration& file)
    : directory_(directory), file_(file) {}

StagedFiles::~StagedFiles() { finish(); }

std::string StagedFiles::in_the_way(const std::string& why) const {
    return why + ": remove it and import again";
}

std::string StagedFiles::prepare() {
    // A data file that another import made while this one waited for the
    // staging directory is held and copied like any other.
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::string problem = prepare_once();
        if (problem.empty() && !had_data_ && !platform::entry_kind(directory_ + data_file_name(file_)).empty()) {
            problem = staging_.remove();
            if (problem.empty()) continue;
        }
        return problem;
    }
    return directory_ + data_file_name(file_) + " appeared and went again while the import started";
}

std::string StagedFiles::prepare_once() {
    const std::string data = data_file_name(file_), key = key_file_name(file_);
    // First of all the lock, so that a refused import touches nothing.
    switch (data_.hold(directory_ + data)) {
        case platform::ReplacedFile::State::Missing: had_data_ = false; break;
        case platform::ReplacedFile::State::Held: had_data_ = true; break;
        case platform::ReplacedFile::State::Busy: return data_.why() + "; try again when it has ended";
        default: return data_.why();
    }
    std::string stage_in = directory_;
    data_owner_ = platform::own_new_file();
    if (had_data_) {
        if (data_.links() > 1)
            return data + " has " + std::to_string(data_.links()) +
                   " names (hard links): an import writes a new file in its place, which would leave the other "
                   "names with the old records; make it a single file (or a symbolic link) and import again";
        data_owner_ = data_.owner();
        stage_in = data_.real_directory();
    }
    key_owner_ = data_owner_;
    const std::string key_kind = platform::entry_kind(directory_ + key);
    if (!key_kind.empty() && !platform::regular_file_owner(directory_ + key, key_owner_) &&
        key_kind.rfind("a link", 0) != 0 && key_kind != "a symbolic link")
        return in_the_way(directory_ + key + " is " + key_kind + ", not a key file");
    for (const auto& [name, owner] : {std::pair{data, data_owner_}, std::pair{key, key_owner_}})
        if (!platform::may_give_to(owner))
            return name + " belongs to " + owner_text(owner) +
                   ": an import writes a new file in its place, which would be yours; run the import as its owner";
    // The new key file is renamed into this directory from the staging one.
    if (stage_in != directory_ && platform::device_of(stage_in) != platform::device_of(directory_))
        return data + " is a link to " + data_.real_directory() + data_.real_name() +
               ", on another file system than its key file: an import cannot rename a new key file across file "
               "systems; import in " + data_.real_directory() + " (velmora-tool -C DIR)";
    switch (staging_.claim(stage_in, staging_name(file_.label))) {
        case platform::OwnDirectory::State::Ready: break;
        case platform::OwnDirectory::State::InTheWay: return in_the_way(staging_.why());
        case platform::OwnDirectory::State::Busy:
            return staging_.why() + " of " + file_.label + "; try again when it has ended";
        default: return staging_.why();
    }
    if (had_data_)
        if (std::string e = staging_.copy_in(data_.real_directory() + data_.real_name(), data); !e.empty()) return e;
    // A key file that cannot be copied is built anew from the data file.
    if (platform::FileOwner any; platform::regular_file_owner(directory_ + key, any))
        if (std::string e = staging_.copy_in(directory_ + key, key); !e.empty()) return e;
    return "";
}

std::string StagedFiles::commit() {
    const std::string data = data_file_name(file_), key = key_file_name(file_);
    // Durable, with the owners and modes of the files they replace; the new
    // data file held, so that no program opens it before its key file is there.
    if (std::string e = staging_.settle(key, key_owner_, false); !e.empty()) return e + as_it_was(file_);
    if (std::string e = staging_.settle(data, data_owner_, true); !e.empty()) return e + as_it_was(file_);
    // The old key file goes first, so that no moment pairs a data file with
    // a key file of the other: a kill from here on leaves a data file
    // without its key file, which the next OPEN answers with 46.
    const std::string old_key = "old-" + key;
    const bool had_key = !platform::entry_kind(directory_ + key).empty();
    if (had_key)
        if (std::string e = staging_.move_in(directory_ + key, old_key); !e.empty())
            return "cannot move " + key + " aside: " + e + as_it_was(file_);
    const std::string target = had_data_ ? data_.real_directory() + data_.real_name() : directory_ + data;
    if (std::string e = staging_.move_out(data, target, !had_data_); !e.empty()) {
        std::string why = "cannot replace " + data + ": " + e;
        if (!had_data_) why += " (it was made while the import ran: velmora was started?)";
        if (had_key && !staging_.move_out(old_key, directory_ + key, true).empty())
            return why + "; the records are as they were, and velmora rebuilds the key file at its start (or: "
                         "velmora-tool rebuild " + file_.label + ")";
        return why + as_it_was(file_);
    }
    if (std::string e = staging_.move_out(key, directory_ + key, false); !e.empty())
        return "cannot replace " + key + ": " + e + "; the records are in " + data +
               ", and velmora rebuilds the key file at its start (or: velmora-tool rebuild " + file_.label + ")";
    platform::sync_directory(directory_);
    if (had_data_ && data_.real_directory() != directory_) platform::sync_directory(data_.real_directory());
    return "";
}

std::string StagedFiles::finish() {
    // Removed by the one that holds it, while it still holds the data file.
    std::string left = staging_.remove();
    data_.release();
    if (left.empty()) return "";
    return left + " (velmora-tool check names it; the next import of " + file_.label + " removes it)";
}

}  // namespace velmora::app::tool
