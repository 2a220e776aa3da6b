// list and check: they read the files through ReadOnlyFiles, so that they
// can neither create nor change a file.
#include <cstdio>
#include <memory>
#include <ostream>

#include "app/dictionary/household_files.h"
#include "app/tool/file_labels.h"
#include "app/tool/file_snapshot.h"
#include "app/tool/key_encoder.h"
#include "app/tool/read_only_files.h"
#include "app/tool/refusal_text.h"
#include "app/tool/staged_files.h"
#include "app/tool/tool_commands.h"
#include "engine/files/file_check.h"
#include "engine/frame/date_time.h"
#include "engine/frame/national_texts.h"
#include "platform/linux/posix_file_system.h"
#include "platform/linux/replaced_file.h"

namespace velmora::app::tool {

namespace {

// A date that split_date refuses gives "-", whatever the time is; a good date with a time that
// split_time refuses gives the date alone.
std::string stamp_text(std::uint32_t date, std::uint32_t time) {
    frame::CalendarDate d;
    frame::TimeOfDay t;
    if (!frame::split_date(static_cast<std::int32_t>(date), d)) return "-";
    char text[32];
    if (frame::split_time(static_cast<std::int32_t>(time), t))
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, t.hours, t.minutes,
                      t.seconds);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    return text;
}

// The directory's files, for reading only.
struct ReadingFiles {
    explicit ReadingFiles(const std::string& dir) : posix(dir) {}
    // Members are initialised in the order they are declared, and files is built from posix, so
    // posix has to stay first.
    platform::PosixFileSystem posix;
    ReadOnlyFiles files{posix};
};

// Whether the data file can be read: "" when it can, "missing" when there
// is no file of that name, else the system's reason (a FIFO, a link that
// leads nowhere, a permission).
std::string unreadable(ReadingFiles& r, const files::FileDeclaration& f) {
    platform::Handle h = platform::kNoHandle;
    // Opening is the test: the handle is closed at once, since the check that follows opens the
    // file again by its name.
    const int e = r.files.open(f.disk_name, platform::OpenMode::ReadOnly, h);
    if (e == 0) {
        r.files.close(h);
        return "";
    }
    // check_files compares the result with this very word to tell an absent file from an
    // unreadable one, so the two must change together.
    if (e == platform::dos::kFileNotFound) return "missing";
    return refusal_text(r.files, f.disk_name);
}

files::FileCheckReport check_one(ReadingFiles& r, const files::FileDeclaration& f, const frame::NationalTexts& national) {
    return files::check_record_file(r.files, f, f.disk_name, key_file_name(f), key_encoder(f, national));
}

// Names the live records whose key is blank, which no list of velmora shows.
std::string keyless_line(const files::FileDeclaration& f, const std::vector<std::uint32_t>& keyless) {
    // The empty text lets both callers append or print the result without a test of their own.
    if (keyless.empty()) return "";
    // Bounds the line for a file with many such records: with 23 blank keys it names the first 20
    // numbers and ends in "and 3 more".
    constexpr std::size_t kNamed = 20;
    std::string line = f.label + ": " + std::to_string(keyless.size()) +
                       (keyless.size() == 1 ? " record has a blank key and shows" : " records have a blank key and show") +
                       " in no list (record " +
                       (keyless.size() == 1 ? "" : "numbers ");
    for (std::size_t i = 0; i < keyless.size() && i < kNamed; ++i) line += (i ? ", " : "") + std::to_string(keyless[i]);
    if (keyless.size() > kNamed) line += " and " + std::to_string(keyless.size() - kNamed) + " more";
    return line + "); export shows them, delete takes one out\n";
}

}  // namespace

// Prints a row for each household file and goes on past those it cannot read. The exit code is
// kExitOk even then; check_files is the command whose exit code tells whether the files are well.
int list_files(const Invocation& call) {
    ReadingFiles r(call.directory);
    const frame::NationalTexts national;
    char line[160];
    std::snprintf(line, sizeof line, "%-9s %8s %8s %8s %7s %5s %7s  %s\n", "FILE", "LIVE", "DELETED", "KEYS",
                  "NO KEY", "DEPTH", "NODES", "CHANGED");
    call.io.out << line;
    // Gathered during the loop and printed after it, so that these long lines do not break up the
    // table.
    std::string keyless;
    for (const auto& f : household_files()) {
        if (const std::string why = unreadable(r, f); !why.empty()) {
            std::snprintf(line, sizeof line, "%-9s %s\n", f.label.c_str(), why.c_str());
            call.io.out << line;
            continue;
        }
        const auto c = check_one(r, f, national);
        const std::string changed = stamp_text(c.change_date, c.change_time);
        // The record counts come from the data file, so they are shown even without a key file;
        // only the key's own columns are left blank with "-".
        if (!c.key_present) {
            std::snprintf(line, sizeof line, "%-9s %8u %8u %8s %7s %5s %7s  %s\n", f.label.c_str(), c.live, c.deleted,
                          "missing", "-", "-", "-", changed.c_str());
        } else {
            // Sound files hold one entry for each live record with a non-blank key.
            const std::string no_key = c.ok() ? std::to_string(c.live - c.key.entries) : "?";
            std::snprintf(line, sizeof line, "%-9s %8u %8u %8u %7s %5u %7u  %s\n", f.label.c_str(), c.live, c.deleted,
                          c.key.entries, no_key.c_str(), c.key.depth, c.key.nodes, changed.c_str());
        }
        call.io.out << line;
        keyless += keyless_line(f, c.keyless);
    }
    call.io.out << keyless;
    return kExitOk;
}

// Checks each chosen file in turn and reports on it before going to the next; a problem with one
// does not keep the others from being checked.
int check_files(const Invocation& call) {
    const auto which = call.files_or_all(call.args.empty() ? "all" : call.args[0]);
    if (which.empty()) return kExitUsage;
    ReadingFiles r(call.directory);
    const frame::NationalTexts national;
    // Made at the first file that is held for writing and then shared by the later ones, so a run
    // that meets no such file makes no snapshot.
    std::unique_ptr<Snapshot> snapshot;
    // Decides the last line and the exit code. A missing file, something left at the staging path
    // and blank keys are reported but leave it true.
    bool all_well = true;
    for (const auto* f : which) {
        // Not damage: the files in use are whole either way.
        const std::string left = staging_path(call.directory, *f);
        // The kind is asked of the path without its last character, and an empty kind prints
        // nothing. Whatever is found here, the file itself is still checked below.
        const std::string kind = platform::entry_kind(left.substr(0, left.size() - 1));
        if (kind == "a directory")
            call.io.out << f->label << ": " << left << " is left from an import that was stopped; the next import of "
                        << f->label << " removes it, or remove it yourself\n";
        else if (!kind.empty())
            call.io.out << f->label << ": " << left.substr(0, left.size() - 1) << " is " << kind
                        << ", which no import made; an import of " << f->label << " is refused until it is removed\n";
        if (const std::string why = unreadable(r, *f); why == "missing") {
            call.io.out << f->label << ": missing (velmora creates it empty at its start)\n";
            continue;
        } else if (!why.empty()) {
            all_well = false;
            call.io.out << f->label << ": " << why << "\n";
            continue;
        }
        files::FileCheckReport c;
        // Read in place, a file that changes during the check could show records and key entries
        // from different moments, which would look like damage.
        if (held_for_writing(r.posix, f->disk_name)) {
            // velmora has it open: a copy taken between two of its changes is checked.
            if (!snapshot) snapshot = std::make_unique<Snapshot>(call.directory);
            CopiedFile copy;
            if (const std::string problem = snapshot->take(*f, copy); !problem.empty()) {
                all_well = false;
                call.io.out << f->label << ": " << problem << "\n";
                continue;
            }
            // The same check runs on the copies, through a second ReadingFiles set on the
            // snapshot's directory; r stays on the files in use.
            ReadingFiles copied(snapshot->copies());
            c = check_one(copied, *f, national);
            if (!copy.key_copied) {
                // The key file being changed is not copied: only the records are checked.
                if (!c.key_present && !c.problems.empty()) c.problems.pop_back();
                if (c.ok()) {
                    call.io.out << f->label << ": in use by velmora; its records are sound, its key file is being"
                                << " changed and is checked when velmora has ended\n";
                    continue;
                }
            }
        } else {
            c = check_one(r, *f, national);
        }
        // Printed ahead of the verdict and without touching all_well: a blank key is worth knowing
        // about, but is no damage.
        call.io.out << keyless_line(*f, c.keyless);
        // Has to come before the plain ok() test, which would otherwise pass over a key file
        // marked as changing.
        if (c.ok() && c.key_changing) {
            // Left in the middle of a change (or open for changes now): the
            // next OPEN answers it as a key file that must be rebuilt.
            all_well = false;
            call.io.out << f->label << ": the key file was left in the middle of a change; velmora rebuilds it at its"
                        << " next start, 'velmora-tool rebuild " << f->label << "' does it now\n";
            continue;
        }
        if (c.ok()) continue;
        all_well = false;
        for (const auto& p : c.problems) call.io.out << f->label << ": " << p << "\n";
        // The problems are followed by one closing line: a key file that does not match gets its
        // likely cause, other problems just the command that rebuilds it.
        if (c.key_mismatch)
            call.io.out << f->label << ": the key file does not describe " << f->disk_name
                        << " (it belongs to another data file, or is an older copy); velmora rebuilds it at its next"
                        << " start, 'velmora-tool rebuild " << f->label << "' does it now\n";
        else
            call.io.out << f->label << ": 'velmora-tool rebuild " << f->label
                        << "' writes the key file anew from the data file\n";
    }
    // front() is there to be asked, because an empty choice has already returned kExitUsage.
    if (all_well) call.io.out << (which.size() == 1 ? which.front()->label + " is sound.\n" : "All files are sound.\n");
    return all_well ? kExitOk : kExitFailed;
}

}  // namespace velmora::app::tool
