// backup and restore: the eleven files copied whole into a dated directory,
// while velmora runs or not, and put back into a directory.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <ostream>

#include "app/dictionary/household_files.h"
#include "app/tool/file_labels.h"
#include "app/tool/file_snapshot.h"
#include "app/tool/key_encoder.h"
#include "app/tool/read_only_files.h"
#include "app/tool/tool_commands.h"
#include "app/tool/tool_session.h"
#include "engine/files/file_check.h"
#include "engine/frame/national_texts.h"
#include "platform/linux/directories.h"

namespace velmora::app::tool {

namespace {

// Eight characters long: is_backup_name starts reading the stamp at index 8, so a change here must
// be made there too.
constexpr const char* kBackupPrefix = "velmora-";

// Makes a directory ready to have a file name appended directly. An empty string becomes "/".
std::string with_slash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

// "velmora-20270101-224600": a backup's name, in the order of its time.
bool is_backup_name(const std::string& name) {
    // Prefix 8, date 8, dash 1 and time 6 make 23 characters. Longer names pass too, so a backup
    // with a "-2" suffix is still counted.
    if (name.rfind(kBackupPrefix, 0) != 0 || name.size() < 23) return false;
    for (std::size_t i = 8; i < 23; ++i)
        if (i == 16 ? name[i] != '-' : !std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// A new directory for the backup, named by the local time now.
std::string make_backup_directory(const std::string& dir, std::string& problem) {
    // `dir` must end in a slash, as the name is appended to it directly. On failure the result is
    // empty and `problem` says why.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // The first try has no suffix, the next ones "-2" up to "-99". Only Made and Failed end the
    // loop; any other outcome moves on to the next suffix.
    for (int n = 1; n < 100; ++n) {
        const std::string name = kBackupPrefix + std::string(stamp) + (n == 1 ? "" : "-" + std::to_string(n));
        std::string why;
        const platform::Made made = platform::make_private_directory(dir + name, why);
        if (made == platform::Made::Made) return with_slash(dir + name);
        if (made == platform::Made::Failed) {
            problem = "cannot make " + dir + name + ": " + why;
            return "";
        }
    }
    problem = "too many backups in " + dir + " this second";
    return "";
}

// Opens the copy for changes as the program's start does: a key file that
// was not copied (being changed) or does not describe the copy is built.
std::string settle_copy(const std::string& dir, const files::FileDeclaration& f) {
    ToolSession s(dir, Access::Write);
    bool duplicates = false;
    std::string problem = s.open_or_create(f, ToolSession::KeyFile::KeepSound, duplicates);
    std::string error;
    s.run(f, [&] { s.engine().files.close_all(); }, error);
    // The problem from opening came first, so it is reported ahead of an error from closing.
    return problem.empty() ? error : problem;
}

// The backups in dir, oldest first.
std::vector<std::string> backups_in(const std::string& dir) {
    std::vector<std::string> names = platform::subdirectories(dir);
    // Directories with other names drop out here, which keeps the pruning after a backup away from
    // them.
    std::erase_if(names, [](const std::string& name) { return !is_backup_name(name); });
    std::sort(names.begin(), names.end());
    return names;
}

// Six digits at most keep std::stoul from overflowing or throwing. "007" reads as 7, while "0",
// "-1" and "3x" are refused.
bool read_count(const std::string& text, std::size_t& n) {
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    n = std::stoul(text);
    return n > 0;
}

// Checks one record file together with its key file. The state of the key file is reported apart
// from ok(), so callers that need a key file must also look at key_present and key_changing.
files::FileCheckReport check_in(const std::string& dir, const files::FileDeclaration& f) {
    platform::PosixFileSystem posix(dir);
    ReadOnlyFiles files(posix);
    const frame::NationalTexts national;
    return files::check_record_file(files, f, f.disk_name, key_file_name(f), key_encoder(f, national));
}

}  // namespace

// Copies each record file present into a new dated directory, settles its key file there and
// counts its records from the settled copy. Older backups are pruned only after every file has
// succeeded. The source files are only copied from; building a key file happens on the copy.
int backup_files(const Invocation& call) {
    const std::string& target = call.args.at(0);
    std::size_t keep = 0;
    if (call.options.has("keep")) {
        const std::string value = call.options.value("keep");
        // Checked before any directory is made, so a mistyped count leaves nothing behind.
        if (!read_count(value, keep)) {
            call.complain("--keep takes the number of backups to keep (1 or more), not '" + value + "'");
            return kExitUsage;
        }
    }
    if (target.empty()) {
        call.complain("backup needs the directory to put the backup in");
        return kExitUsage;
    }
    const std::string why = platform::make_directories(target);
    const std::string dir = platform::absolute_directory(target);
    if (!why.empty() || !platform::is_directory(dir)) {
        call.complain("cannot make the directory " + target + (why.empty() ? "" : ": " + why));
        return kExitFailed;
    }
    std::string problem;
    const std::string backup = make_backup_directory(dir, problem);
    if (backup.empty()) {
        call.complain(problem);
        return kExitFailed;
    }
    platform::PosixFileSystem files(call.directory);
    std::vector<std::string> lines;
    for (const auto& f : household_files()) {
        // A record file that does not exist is skipped and is no error.
        if (!files.exists(f.disk_name)) continue;
        CopiedFile copy;
        bool built = false;
        problem = copy_record_file(files, call.directory, f, backup, copy, Durability::Synced);
        if (problem.empty()) {
            const auto copied = check_in(backup, f);
            // Has to be decided before settle_copy, which may build the key file and so hide that
            // the copied one was missing, changing or unfit.
            built = !copied.ok() || !copied.key_present || copied.key_changing;
            problem = settle_copy(backup, f);
        }
        // One failed file discards the whole new directory, so that a partial set is not left to
        // be counted as a backup.
        if (!problem.empty()) {
            platform::remove_tree(backup);
            call.complain(f.label + ": " + problem + "; no backup was made");
            return kExitFailed;
        }
        const auto report = check_in(backup, f);
        char line[120];
        std::snprintf(line, sizeof line, "  %-13s %8u %s, %s %s\n", f.disk_name.c_str(), report.live,
                      report.live == 1 ? "record" : "records", key_file_name(f).c_str(),
                      built ? "built from the copy" : "copied");
        lines.push_back(line);
    }
    call.io.out << "Backed up " << lines.size() << " files into " << backup << "\n";
    for (const auto& l : lines) call.io.out << l;
    if (keep > 0) {
        const auto names = backups_in(dir);
        // The new backup is counted among those kept. With 5 names and keep 3, i = 0 and 1 are
        // removed and 2 + 3 < 5 ends the loop. Adding to i, and not subtracting keep from the
        // size, avoids unsigned wraparound when there are fewer names than keep.
        for (std::size_t i = 0; i + keep < names.size(); ++i) {
            // A directory that cannot be removed is only reported; the backup itself succeeded, so
            // the exit code stays kExitOk.
            const bool removed = platform::remove_tree(dir + names[i]);
            call.io.out << (!removed ? "Could not remove " : "Removed the older backup ") << dir << names[i] << "\n";
        }
    }
    return kExitOk;
}

// Works in stages: check the backup, hold the present record files open, copy into a staging
// directory, swap the files in, then check the result. Up to the swap, a failure leaves the
// present record files as they were. From the moment handles are held, each way out must call
// release(), and once staging exists it must be removed as well.
int restore_files(const Invocation& call) {
    const std::string& from = call.args.at(0);
    const bool replace = call.options.has("replace");
    if (from.empty()) {
        call.complain("restore needs the backup directory to restore from");
        return kExitUsage;
    }
    const std::string source = platform::absolute_directory(from);
    if (!platform::is_directory(source)) {
        call.complain(from + " is not a directory");
        return kExitFailed;
    }
    // Restoring a directory onto itself would delete and rename over the very files being read.
    if (platform::same_file(source, call.directory)) {
        call.complain(from + " is the directory to restore into");
        return kExitFailed;
    }
    // Holds addresses of the declarations, which the swap loop compares with &f. This relies on
    // household_files() handing out the same objects at each call.
    std::vector<const files::FileDeclaration*> restored;
    for (const auto& f : household_files())
        if (platform::path_exists(source + f.disk_name)) restored.push_back(&f);
    if (restored.empty()) {
        call.complain(source + " holds none of the record files (INVENTOR.DAT ... SPECIAL.DAT)");
        return kExitFailed;
    }
    // The backup must be sound before anything is touched.
    for (const auto* f : restored) {
        const auto report = check_in(source, *f);
        // Stricter than a backup, which can build a missing key file: the restore moves the key
        // file over as it is, so it must be present and complete.
        if (!report.ok() || report.key_changing || !report.key_present) {
            call.complain(source + f->disk_name + " is not a sound backup (" +
                          (report.ok() ? std::string("its key file is missing or was being changed")
                                       : report.problems.front()) +
                          "); nothing was restored");
            return kExitFailed;
        }
    }
    // Held against velmora's start for the whole restore; refused while it runs.
    platform::PosixFileSystem files(call.directory);
    std::vector<platform::Handle> held;
    auto release = [&] {
        for (const auto h : held) files.close(h);
    };
    bool any = false;
    for (const auto& f : household_files()) {
        // A key file without its data file counts as well, because the swap would remove it.
        if (files.exists(key_file_name(f))) any = true;
        if (!files.exists(f.disk_name)) continue;
        any = true;
        platform::Handle h = platform::kNoHandle;
        // Opened to deny writing by others. The handles stay in `held` until release(), and a
        // sharing violation means that another program has the file.
        if (files.open(f.disk_name, platform::OpenMode::ReadWriteDenyWrite, h) != 0) {
            release();
            call.complain(files.extended_error() == platform::dos::kSharingViolation
                              ? f.disk_name + " is held by another program (velmora?): end it before a restore"
                              : "cannot open " + call.directory + f.disk_name + ": " + files.last_error_text());
            return kExitFailed;
        }
        held.push_back(h);
    }
    // Comes after the opening loop, so a file in use is reported before the missing --replace.
    if (any && !replace) {
        release();
        call.complain(call.directory + " already holds record files: restore --replace puts the backup in their place");
        return kExitFailed;
    }
    // Copied beside the files first, then renamed over them.
    const std::string staging = call.directory + ".velmora-restore-" + std::to_string(platform::process_id()) + "/";
    std::string why;
    if (platform::make_private_directory(staging.substr(0, staging.size() - 1), why) != platform::Made::Made) {
        release();
        call.complain("cannot make " + staging + (why.empty() ? " (it is there already)" : ": " + why));
        return kExitFailed;
    }
    auto remove_staging = [&] { platform::remove_tree(staging); };
    platform::PosixFileSystem backup(source);
    for (const auto* f : restored) {
        CopiedFile copy;
        if (const std::string problem = copy_record_file(backup, source, *f, staging, copy, Durability::Synced);
            !problem.empty() || !copy.key_copied) {
            // A copy without its key file is refused too, since the swap renames both files.
            remove_staging();
            release();
            call.complain(f->label + ": " + (problem.empty() ? "its key file could not be copied" : problem) +
                          "; nothing was restored");
            return kExitFailed;
        }
    }
    std::string failed;
    // Goes through all household files, not just the restored ones: a record file that the backup
    // lacks is removed, so the directory ends up with the backup's set and no mixture of the two.
    for (const auto& f : household_files()) {
        const bool in_backup = std::find(restored.begin(), restored.end(), &f) != restored.end();
        // The old key file goes first: a stop between the renames leaves a
        // data file without a key file, which the next start rebuilds.
        if (files.exists(key_file_name(f)) && files.remove(key_file_name(f)) != 0) failed = key_file_name(f);
        if (!failed.empty()) break;
        if (!in_backup) {
            if (files.exists(f.disk_name) && files.remove(f.disk_name) != 0) failed = f.disk_name;
        } else if (files.rename(staging + f.disk_name, call.directory + f.disk_name) != 0 ||
                   files.rename(staging + key_file_name(f), call.directory + key_file_name(f)) != 0) {
            failed = f.disk_name;
        }
        if (!failed.empty()) break;
    }
    remove_staging();
    release();
    if (!failed.empty()) {
        call.complain("the restore stopped at " + failed + ": " + files.last_error_text() +
                      "; the files before it are the backup's, the others as they were");
        return kExitFailed;
    }
    // The backup's files are already in place here. A problem found now is printed and turns the
    // exit code to kExitFailed, but nothing is put back.
    bool sound = true;
    for (const auto* f : restored) {
        const auto report = check_in(call.directory, *f);
        if (!report.ok()) {
            sound = false;
            for (const auto& p : report.problems) call.io.out << f->label << ": " << p << "\n";
        }
    }
    call.io.out << "Restored " << restored.size() << " files from " << source << " into " << call.directory
                << (sound ? "; all are sound.\n" : "\n");
    return sound ? kExitOk : kExitFailed;
}

}  // namespace velmora::app::tool
