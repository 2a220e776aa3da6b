// ADD, PUT and DELETE: the data file's change (DataFile, in the order of
// its durability rules) between the key files' mark and their entries.
#include <cstring>

#include "engine/files/change_guard.h"
#include "engine/files/fcb_fields.h"
#include "engine/files/file_engine.h"

namespace velmora::files {

using frame::SymbolId;
namespace err = frame::error;
using namespace position;
using set_mode::kKeyOrder;

namespace {
// A file opened read-only cannot take a change: the write would fail, and
// "access denied" says why better than the handle's refusal would.
void refuse_read_only(frame::Runtime& rt, const RecordFile& f) {
    // Callers run this before ChangeGuard is taken and before any key file is marked, so a refusal
    // comes while the change has written nothing.
    if ((f.fcb[fcb::kOpenState] & open_state::kReadOnly) == 0) return;
    rt.last_dos_error = platform::dos::kAccessDenied;
    rt.fatal(platform::dos::kAccessDenied, f.data.path() + " :5");
}
}  // namespace

// How a change of the SET key's tree moves the file's place in it.

KeyCursor* FileEngine::cursor_for(RecordFile& f, int key, KeyCursor& cursor) {
    // Returns nullptr unless the file is set in key order on this very key; a change of another
    // key's tree then has no place to follow. Otherwise the caller's cursor is filled from the
    // node, entry index and position in the FCB, and its address is returned, so the cursor must
    // outlive the tree change and the apply_cursor after it.
    Fcb c{f.fcb};
    if (c.u8(fcb::kSetMode) != kKeyOrder || f.set_key != key) return nullptr;
    cursor = KeyCursor{};
    cursor.node = c.u32(fcb::kKeyNode);
    cursor.index = c.u8(fcb::kKeyEntryIndex);
    cursor.record = c.position();
    return &cursor;
}

// Takes over what the tree change left in the cursor. The end flags are only set here, not
// cleared; in ADD and PUT update_ends clears both afterwards and works them out again.
void FileEngine::apply_cursor(RecordFile& f, int key, const KeyCursor& cursor) {
    Fcb c{f.fcb};
    if (cursor.find_again) c.set_second(second_flag::kFindAgain);
    if (cursor.at_end) c.set_flags(kAtEnd);
    if (cursor.at_start) c.set_flags(kAtStart);
    // The position comes from the key's entry_record once the place is set, not from
    // cursor.record.
    if (cursor.moved) {
        set_key_place(f, key, KeyPlace{Found::Exact, 0, cursor.node, cursor.index});
        c.set_position(f.keys[static_cast<std::size_t>(key)].entry_record);
    }
    // The two flags exclude each other. Should a cursor carry both, the previous one wins because
    // it is handled last.
    if (cursor.next_here) {
        c.set_flags(kNextHere);
        c.clear_flags(kPreviousHere);
    }
    if (cursor.previous_here) {
        c.set_flags(kPreviousHere);
        c.clear_flags(kNextHere);
    }
}

// Works out the end flags from the record numbers in the key header, so it must run after the tree
// has changed. A tree with a single entry sets both flags when the file stands on it. Position 0
// is never taken for an end, even where the header's first or last record is 0 too.
void FileEngine::update_ends(RecordFile& f) {
    Fcb c{f.fcb};
    if (c.u8(fcb::kSetMode) != kKeyOrder || f.set_key < 0) return;
    const KeyHeader& h = f.keys[static_cast<std::size_t>(f.set_key)].file->header();
    c.clear_flags(kAtEnd | kAtStart);
    // While a start is pending both flags stay cleared, and the position is not compared with the
    // ends.
    if (c.has(kStartPending)) return;
    if (c.position() != 0 && c.position() == h.last_record) c.set_flags(kAtEnd);
    if (c.position() != 0 && c.position() == h.first_record) c.set_flags(kAtStart);
}

// --- the key values

bool FileEngine::new_key_values(RecordFile& f, bool new_record, const char* context) {
    // Builds and checks the values of all keys before the caller writes anything, so a duplicate
    // in the last key still refuses the whole change. The values stay in new_values, and
    // new_differs and new_entered tell move_key_entries what to do with them. Keys that are
    // indexes are passed over with new_differs false.
    f.new_values.resize(f.keys.size());
    for (std::size_t i = 0; i < f.keys.size(); ++i) {
        KeyState& k = f.keys[i];
        k.new_differs = false;
        if (k.index) continue;
        std::vector<std::uint8_t>& value = f.new_values[i];
        const bool blank = !build_key(f, static_cast<int>(i), value);
        // A blank value gets an entry only where the key indexes blanks. One that gets no entry is
        // not looked up either, so many records may be blank in a key without duplicates.
        k.new_entered = !blank || (k.shape.flags & key_flag::kIndexBlanks) != 0;
        // An unchanged value in a PUT must not reach the lookup below: it would find the record's
        // own entry and be refused as a duplicate.
        k.new_differs = new_record || value != k.saved;
        if (k.new_differs && (k.shape.flags & key_flag::kDuplicates) == 0 && k.new_entered &&
            key_file(f, static_cast<int>(i), context).exact_lookup(value.data())) {
            rt_.error_code = err::kDuplicateKey;
            return false;
        }
    }
    return true;
}

// For each changed key, takes out the entry of the old value, enters the new one and swaps the new
// value into saved, which the next PUT or DELETE relies on. If a PUT turns record 7's value from A
// to B, the tree sees remove(A, 7), then add(B, 7), and saved ends as B.
void FileEngine::move_key_entries(RecordFile& f, std::uint32_t n, bool new_record, const char* context) {
    for (std::size_t i = 0; i < f.keys.size(); ++i) {
        KeyState& k = f.keys[i];
        if (k.index || !k.new_differs) continue;
        const int key = static_cast<int>(i);
        std::vector<std::uint8_t>& value = f.new_values[i];
        // With deferred keys an added record gets no entries here, but its values must still
        // become the saved ones.
        if (new_record && f.keys_deferred) {
            k.saved.swap(value);
            continue;
        }
        // A rewritten record's key file must be open even when neither value is indexed.
        if (!new_record) key_file(f, key, context);
        KeyCursor cursor;
        // An old value that was blank and not indexed never got an entry, so there is none to
        // remove.
        if (!new_record && indexed(k, k.saved)) {
            KeyCursor* cur = cursor_for(f, key, cursor);
            key_file(f, key, context).remove(k.saved.data(), n, cur);
            if (cur != nullptr) apply_cursor(f, key, *cur);
        }
        const bool entered = k.new_entered;
        if (entered) {
            // The cursor is read from the FCB again because the removal may have moved the file's
            // place; the earlier copy could name an outdated node or index.
            KeyCursor* cur = cursor_for(f, key, cursor);
            key_file(f, key, context).add(value.data(), n, cur);
            if (cur != nullptr) apply_cursor(f, key, *cur);
        }
        // For an added record whose value is not entered no entry has changed, so the control
        // block is left as it is.
        if (entered || !new_record) sync_kcb(f, key);
        k.saved.swap(value);
    }
}

// Returns 0, or the duplicate key error with the file's slots and entries unchanged. The last
// operation is recorded as ADD even when the record is refused.
int FileEngine::ADD(SymbolId file) {
    constexpr const char* kContext = "ERROR IN ADD";
    rt_.error_code = 0;
    RecordFile& f = record_file(file, kContext);
    ensure_open(f, operation::kSet, kContext);
    Fcb c{f.fcb};
    c.set8(fcb::kLastOperation, operation::kAdd);

    // The new values are built beside the saved ones, which a refused ADD keeps.
    if (!new_key_values(f, true, kContext)) return rt_.error_code;

    refuse_read_only(rt_, f);
    const ChangeGuard guard(f.data);
    // The mark goes before the slot's write, so a stop between the slot and its entries leaves the
    // key files marked as changing.
    mark_keys_changing(f);
    const std::uint32_t n = f.data.add(record_memory(f));
    c.set32(fcb::kCurrentRecord, n);

    move_key_entries(f, n, true, kContext);
    // The saved values now belong to the new record. A settle still pending from an earlier read
    // would overwrite them with that record's values.
    f.saved_pending = false;
    update_ends(f);
    c.set_flags(kCurrentValid);
    f.data.flush_after_change();
    return 0;
}

// PUT and DELETE work on the current record: the file open, a record read,
// added or rewritten, and its slot not deleted.
bool FileEngine::current_for_change(RecordFile& f, std::uint8_t op) {
    // On a closed file the last operation is left alone; on an open one it is recorded even if the
    // record is then refused. The deleted bit is taken from the prefix copy in the FCB, which
    // fetch_slot, add, rewrite and remove keep up to date.
    if (!is_open(f)) return false;
    Fcb c{f.fcb};
    c.set8(fcb::kLastOperation, op);
    return c.has(kCurrentValid) && (c.u8(fcb::kPrefixBuffer) & slot_bit::kDeleted) == 0;
}

int FileEngine::PUT(SymbolId file) {
    constexpr const char* kContext = "ERROR IN PUT";
    rt_.error_code = 0;
    RecordFile& f = record_file(file, kContext);
    Fcb c{f.fcb};
    if (!current_for_change(f, operation::kPut)) return rt_.error_code = kRecordNotAvailable;
    const std::uint32_t n = c.current();
    // new_key_values compares against the saved values, so those of the record as it was read must
    // be in place first.
    settle_saved_keys(f);

    if (!new_key_values(f, false, kContext)) return rt_.error_code;

    refuse_read_only(rt_, f);
    const ChangeGuard guard(f.data);
    // Unlike ADD and DELETE, only the key files whose value changes are marked, since
    // move_key_entries leaves the others alone.
    for (std::size_t i = 0; i < f.keys.size(); ++i)
        if (f.keys[i].new_differs && f.keys[i].file) f.keys[i].file->begin_change();
    f.data.rewrite(n, record_memory(f));

    move_key_entries(f, n, false, kContext);
    update_ends(f);
    f.data.flush_after_change();
    return 0;
}

int FileEngine::DELETE(SymbolId file) {
    constexpr const char* kContext = "ERROR IN DELETE";
    rt_.error_code = 0;
    RecordFile& f = record_file(file, kContext);
    Fcb c{f.fcb};
    if (!current_for_change(f, operation::kDelete)) return rt_.error_code = kRecordNotAvailable;
    const std::uint32_t n = c.current();
    // The entries to take out are found by the saved values, not by the record memory, which the
    // program may have changed since the read.
    settle_saved_keys(f);
    refuse_read_only(rt_, f);
    const ChangeGuard guard(f.data);
    mark_keys_changing(f);
    f.data.remove(n);

    for (std::size_t i = 0; i < f.keys.size(); ++i) {
        KeyState& k = f.keys[i];
        if (k.index || !indexed(k, k.saved)) continue;
        const int key = static_cast<int>(i);
        KeyCursor cursor;
        KeyCursor* cur = cursor_for(f, key, cursor);
        key_file(f, key, kContext).remove(k.saved.data(), n, cur);
        if (cur != nullptr) apply_cursor(f, key, *cur);
        sync_kcb(f, key);
    }
    // From here current_for_change refuses PUT and DELETE until a record becomes current again.
    c.clear_flags(kCurrentValid);
    f.data.flush_after_change();
    return 0;
}

}  // namespace velmora::files
