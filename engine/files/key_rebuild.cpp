/*
 * Rebuilds key files from the slots of their data file, and lets a caller put off key upkeep until
 * that is done. Deferring marks the open key files for rebuilding and sets a flag on the record
 * file, which only a BUILD of the whole file clears. BUILD closes the key files, gives
 * build_key_file a slot scan and an encoder for each key in turn, and reopens them. The first
 * key's scan also gathers what the data file is mended from.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/files/change_guard.h"
#include "engine/files/compiled_key.h"
#include "engine/files/fcb_fields.h"
#include "engine/files/file_engine.h"
#include "engine/files/file_names.h"
#include "engine/files/key_build.h"

namespace velmora::files {

namespace err = frame::error;

namespace {

constexpr const char* kContext = "ERROR IN BUILD";
constexpr std::size_t kScanBytes = 64 * 1024;  // read at a time by the scan
// The sort's default memory: beyond it sorted runs go to the ".KTP" file.
constexpr std::size_t kDefaultSortCeiling = 4u << 20;

}  // namespace

bool FileEngine::defer_keys(frame::SymbolId file) {
    RecordFile& f = record_file(file, kContext);
    ensure_open(f, operation::kSet, kContext);
    // All keys are checked before the first is marked, so a refusal leaves none of them half
    // deferred. A key that is not open, or lacks the duplicates flag, refuses unless it is an
    // index.
    for (const KeyState& k : f.keys)
        if (!k.index && (!k.file || (k.file->header().flags & key_flag::kDuplicates) == 0)) return false;
    const ChangeGuard guard(f.data);
    for (KeyState& k : f.keys)
        if (k.file) k.file->leave_for_rebuild();
    f.keys_deferred = true;
    return true;
}

int FileEngine::BUILD(frame::SymbolId file_or_key) {
    rt_.error_code = 0;
    const Target t = target(file_or_key, kContext, true);
    RecordFile& f = *t.file;
    if (!is_open(f)) open_file(f.symbol, operation::kBuild, kContext);
    // A LOG file beside the data file stops the build while the key files are still untouched by
    // it.
    if (io_.fs().exists(with_extension(f.data.path(), "LOG"))) rt_.fatal(err::kLogoutActive, kContext);

    const ChangeGuard guard(f.data);
    Fcb c{f.fcb};
    f.data.mend_slot_count();
    const std::uint16_t length = c.record_length();
    const std::uint16_t data_bytes = static_cast<std::uint16_t>(length - kRecordPrefixBytes);
    std::uint8_t* memory = record_memory(f);
    const std::vector<std::uint8_t> saved(memory, memory + data_bytes);

    // The key files must be closed before new ones are built at their paths; open_key_files opens
    // them again at the end.
    close_key_files(f);
    DuplicatesReport report(io_.fs(), with_extension(f.data.path(), "BLD"));
    bool duplicates = false;
    int failure = 0;
    std::string failed_path;
    // The first scan also gathers what mends the data file.
    DataFile::SlotSummary summary;
    bool summarised = false;
    for (std::size_t i = 0; i < f.keys.size() && failure == 0; ++i) {
        if (t.key >= 0 && static_cast<int>(i) != t.key) continue;
        KeyState& k = f.keys[i];
        if (k.index) continue;
        KeyBuildSource source;
        source.key_path = k.path;
        source.run_path = with_extension(f.data.path(), "KTP");
        source.data_path = f.data.path();
        // True until one key has been built, so the slots are summarised once however many keys
        // follow.
        const bool summarise = !summarised;
        source.flags = f.fcb[k.descriptor_at + 17];
        source.components = static_cast<std::uint8_t>(k.shape.components.size());
        source.key_length = k.shape.length;
        source.expected_entries = c.record_count();
        // Every slot in record order, read a run of slots at a time; a record is encoded where it lies.
        source.scan = [&](const std::function<int(std::uint32_t, bool, const std::uint8_t*)>& visit) -> int {
            const std::uint32_t count = c.record_count();
            // Slots of 200 bytes give 65536 / 200 = 327 to a read. With 1000 records the reads
            // start at 1, 328, 655 and 982, and the last takes 1000 - 982 + 1 = 19 slots.
            const std::uint32_t per_read = static_cast<std::uint32_t>(std::max<std::size_t>(1, kScanBytes / length));
            std::vector<std::uint8_t> slots(static_cast<std::size_t>(per_read) * length);
            for (std::uint32_t first = 1; first <= count; first += per_read) {
                const std::uint32_t n = std::min(per_read, count - first + 1);
                rt_.progress();
                const std::size_t want = static_cast<std::size_t>(n) * length;
                // A short read ends the scan as a fault; going on would build a key from stale
                // buffer bytes.
                if (f.data.read_slots(first, n, slots.data()) < want)
                    return platform::dos::kReadFault;
                for (std::uint32_t j = 0; j < n; ++j) {
                    const std::uint8_t* slot = slots.data() + static_cast<std::size_t>(j) * length;
                    const bool live = (slot[0] & slot_bit::kDeleted) == 0;
                    if (summarise) {
                        const std::uint32_t n = first + j;
                        // A deleted slot is noted with the number it holds in the four bytes after
                        // its first.
                        if (!live) summary.deleted.emplace_back(n, frame::get32(slot + 1));
                        else if (summary.first_live == 0) summary.first_live = n;
                        if (live) summary.last_live = n;
                    }
                    // Deleted slots are visited too, marked as not live. A non-zero answer stops
                    // the scan and becomes its result.
                    if (const int e = visit(first + j, live, slot + kRecordPrefixBytes)) return e;
                }
            }
            return 0;
        };
        const CompiledKey compiled(k.shape, data_bytes, rt_.national);
        source.encode = [&](const std::uint8_t* data, std::uint8_t* out) { return compiled.encode(data, out); };
        source.progress = [this] { rt_.progress(); };
        // A ceiling set by the caller wins. Otherwise the sort takes what is free up to 4 MiB: 1
        // MiB free gives 1 MiB, 64 MiB free gives 4 MiB.
        const std::size_t ceiling =
            sort_ceiling_bytes ? sort_ceiling_bytes : std::min(kDefaultSortCeiling, rt_.memory.sizing_free());
        const KeyBuildResult r = build_key_file(io_.fs(), source, report, ceiling);
        failure = r.error;
        failed_path = r.failed_path;
        duplicates = duplicates || r.duplicates;
        // The data file is mended only after a build that succeeded, since a scan cut short would
        // leave the summary incomplete. A file open for reading only is not mended.
        if (failure == 0 && summarise) {
            summarised = true;
            if ((f.fcb[fcb::kOpenState] & open_state::kReadOnly) == 0) f.data.mend(summary);
        }
        last_build_spilled = r.spilled;
    }
    report.close();
    // The record memory gets its former bytes back before a failure is reported, so this holds on
    // both ways out.
    std::memcpy(memory, saved.data(), saved.size());
    c.clear_flags(position::kCurrentValid);
    if (failure != 0) {
        rt_.fatal_dos(failure, std::string(kContext) + " " + io_.failure_text(failure, failed_path));
    }
    // After a BUILD of one key the others may still lag behind the data, so the deferral stays.
    if (t.key < 0) f.keys_deferred = false;
    if (const int e = open_key_files(f, (f.fcb[fcb::kOpenState] & open_state::kReadOnly) != 0)) rt_.fatal(e, kContext);
    // Duplicates do not undo the build: the keys are open again by now, and the code only reports
    // them.
    return rt_.error_code = duplicates ? err::kDuplicateKey : 0;
}

}  // namespace velmora::files
