// A record file's place in the key it is SET to: the node and entry in the
// control block, the entry buffer, and the flags a change of the tree sets.
#include "engine/files/fcb_fields.h"
#include "engine/files/file_engine.h"

namespace velmora::files {

using namespace position;
using set_mode::kKeyOrder;

// Null when the file is not in this key's order, so the tree's change has no position to track.
// Otherwise the result points at the caller's own cursor, which must outlive the change.
KeyCursor* FileEngine::cursor_for(RecordFile& f, int key, KeyCursor& cursor) {
    Fcb c{f.fcb};
    if (c.u8(fcb::kSetMode) != kKeyOrder || f.set_key != key) return nullptr;
    cursor = KeyCursor{};
    cursor.node = c.u32(fcb::kKeyNode);
    cursor.index = c.u8(fcb::kKeyEntryIndex);
    cursor.record = c.position();
    return &cursor;
}

void FileEngine::set_key_place(RecordFile& f, int key, const KeyPlace& place) {
    Fcb c{f.fcb};
    c.set32(fcb::kKeyNode, place.node);
    c.set8(fcb::kKeyEntryIndex, static_cast<std::uint8_t>(place.index));
    KeyState& k = f.keys[static_cast<std::size_t>(key)];
    std::uint32_t record = 0;
    // When no entry is at the place, entry_record keeps its former number though the node and
    // index have already moved.
    if (k.file && k.file->entry_at(place.node, place.index, record, k.entry_value.data())) k.entry_record = record;
}

void FileEngine::apply_cursor(RecordFile& f, int key, const KeyCursor& cursor) {
    Fcb c{f.fcb};
    if (cursor.find_again) c.set_second(second_flag::kFindAgain);
    if (cursor.at_end) c.set_flags(kAtEnd);
    if (cursor.at_start) c.set_flags(kAtStart);
    if (cursor.moved) {
        // Only the node and index count here; the record number comes from the entry that
        // set_key_place reads into the buffer.
        set_key_place(f, key, KeyPlace{Found::Exact, 0, cursor.node, cursor.index});
        c.set_position(f.keys[static_cast<std::size_t>(key)].entry_record);
    }
    if (cursor.next_here) {
        c.set_flags(kNextHere);
        c.clear_flags(kPreviousHere);
    }
    if (cursor.previous_here) {
        c.set_flags(kPreviousHere);
        c.clear_flags(kNextHere);
    }
}

// Finds the position again after its leaf was rewritten, by the value and record number still in
// the entry buffer. The flag is cleared first, so one change costs one search.
void FileEngine::refind(RecordFile& f, int key) {
    Fcb c{f.fcb};
    if ((c.second() & second_flag::kFindAgain) == 0) return;
    c.clear_second(second_flag::kFindAgain);
    KeyState& k = f.keys[static_cast<std::size_t>(key)];
    const std::uint32_t record = k.entry_record;
    const KeyPlace p = k.file->search(k.entry_value.data(), &record);
    c.set32(fcb::kKeyNode, p.node);
    c.set8(fcb::kKeyEntryIndex, static_cast<std::uint8_t>(p.index));
    if (p.code == Found::PastEnd) return;
    c.set_position(p.record);
    // The old entry is gone: the buffer takes the greater one found, and kNextHere marks that the
    // position already stands on the following entry.
    if (p.code == Found::Greater) {
        set_key_place(f, key, p);
        c.set_flags(kNextHere);
    }
}

// A file with a single entry gets both flags. Position 0 is left out because an empty key's header
// holds 0 for its first and last record and would match.
void FileEngine::update_ends(RecordFile& f) {
    Fcb c{f.fcb};
    if (c.u8(fcb::kSetMode) != kKeyOrder || f.set_key < 0) return;
    const KeyHeader& h = f.keys[static_cast<std::size_t>(f.set_key)].file->header();
    c.clear_flags(kAtEnd | kAtStart);
    if (c.has(kStartPending)) return;
    if (c.position() != 0 && c.position() == h.last_record) c.set_flags(kAtEnd);
    if (c.position() != 0 && c.position() == h.first_record) c.set_flags(kAtStart);
}

}  // namespace velmora::files
