// SET, NEXT, PREVIOUS, SKIP, GET, EOF, BOF and POINTER: reading a record file.
#include <array>
#include <cstring>

#include "engine/files/control_blocks.h"
#include "engine/files/fcb_fields.h"
#include "engine/files/file_engine.h"

namespace velmora::files {

using frame::SymbolId;
namespace err = frame::error;
using namespace position;
using set_mode::kKeyOrder;
using set_mode::kRecordOrder;

namespace {
constexpr std::uint8_t kStatusDeleted = slot_bit::kDeleted;
}  // namespace

// --- slots

inline bool FileEngine::take_record(RecordFile& f, const std::uint8_t* slot) {
    // Refused before record memory is written, so a deleted slot leaves the program's record as it
    // was.
    if (slot[0] & kStatusDeleted) return false;
    std::memcpy(record_memory(f), slot + kRecordPrefixBytes, data_length(f));
    f.data.take(slot);
    f.saved_pending = true;
    return true;
}

bool FileEngine::read_record(RecordFile& f, std::uint32_t n, DataFile::Scan scan) {
    return take_record(f, f.data.read_slot(n, scan));
}

// --- the file's place in its SET key

void FileEngine::set_key_place(RecordFile& f, int key, const KeyPlace& place) {
    Fcb c{f.fcb};
    c.set32(fcb::kKeyNode, place.node);
    c.set8(fcb::kKeyEntryIndex, static_cast<std::uint8_t>(place.index));
    KeyState& k = f.keys[static_cast<std::size_t>(key)];
    std::uint32_t record = 0;
    // The FCB keeps where the entry is; the key state keeps what it is, as value and record.
    // refind needs the second pair once the first no longer holds.
    if (k.file && k.file->entry_at(place.node, place.index, record, k.entry_value.data())) k.entry_record = record;
}

// Restores the key place by searching for the saved value and record when kFindAgain says that
// node and index may be out of date. With entries 10, 20 and 30 and the place on 20, removing 20
// makes the search stop at 30 with Greater. kNextHere then lets NEXT read 30 itself, while
// PREVIOUS steps back from it to 10.
void FileEngine::refind(RecordFile& f, int key) {
    Fcb c{f.fcb};
    if ((c.second() & second_flag::kFindAgain) == 0) return;
    c.clear_second(second_flag::kFindAgain);
    KeyState& k = f.keys[static_cast<std::size_t>(key)];
    const std::uint32_t record = k.entry_record;
    const KeyPlace p = k.file->search(k.entry_value.data(), &record);
    c.set32(fcb::kKeyNode, p.node);
    c.set8(fcb::kKeyEntryIndex, static_cast<std::uint8_t>(p.index));
    // The position keeps its old record here; just the node and index have moved.
    if (p.code == Found::PastEnd) return;
    c.set_position(p.record);
    if (p.code == Found::Greater) {
        set_key_place(f, key, p);
        c.set_flags(kNextHere);
    }
}

// --- SET

namespace {
// A number of SET made to lie in 1..limit: above it the limit and at end,
// below 1 the first with at start.
std::uint32_t clamped(Fcb& c, std::int64_t n, std::uint32_t limit) {
    if (n > static_cast<std::int64_t>(limit)) {
        c.set_flags(kAtEnd);
        return limit;
    }
    if (n < 1) {
        c.set_flags(kAtStart);
        return 1;
    }
    return static_cast<std::uint32_t>(n);
}
}  // namespace

// Reads no record: it leaves a position and flags from which the next step or SKIP works out where
// to begin.
void FileEngine::SET(SymbolId first, SymbolId second, SymbolId pointer) {
    constexpr const char* kContext = "ERROR IN SET";
    rt_.error_code = 0;
    const Target t = target(first, kContext, true);
    RecordFile& f = *t.file;
    ensure_open(f, operation::kSet, kContext);
    Fcb c{f.fcb};
    c.set8(fcb::kSetMode, t.key < 0 ? kRecordOrder : kKeyOrder);
    c.set16(fcb::kSetSymbol, static_cast<std::uint16_t>(first));
    c.set8(fcb::kLastOperation, operation::kSet);
    f.set_key = t.key;
    // Old flags go before the place is set, because the code below adds flags and does not take
    // old ones away. kCurrentValid is not in the list, so POINTER can still report the record read
    // last.
    c.clear_flags(kAtStart | kAtEnd | kNextHere | kPreviousHere | kStartPending);
    c.clear_second(second_flag::kFindAgain | second_flag::kSetPositioned);

    const Argument a = argument(f, second, true);
    const bool tie = pointer != frame::kNoSymbol;
    const std::uint32_t tie_record = tie ? static_cast<std::uint32_t>(read_number(pointer)) : 0;
    // A missing pointer goes on as null, which keeps it apart from a pointer whose value is 0.
    if (t.key < 0) set_record_order(f, a, tie ? &tie_record : nullptr);
    else set_key_order(f, t.key, a, tie ? &tie_record : nullptr);
}

void FileEngine::set_record_order(RecordFile& f, const Argument& a, const std::uint32_t* tie) {
    constexpr const char* kContext = "ERROR IN SET";
    Fcb c{f.fcb};
    // Both end flags together make EOF and BOF give 1 for a file without live records.
    if (c.last_live() == 0) {
        c.set_position(0);
        c.set_flags(kAtStart | kAtEnd);
        return;
    }
    // The direction is not known yet, so the choice is left to the step: NEXT begins at record 1,
    // PREVIOUS at the last live one. The position 1 is not used while kStartPending is set.
    if (a.kind == Argument::None) {
        c.set_flags(kStartPending | kNextHere | kPreviousHere);
        c.set_position(1);
        return;
    }
    if (a.kind == Argument::Number) {
        c.set_position(clamped(c, a.number, c.record_count()));
        // With both flags set, the first step either way reads the named record instead of moving
        // off it. After SET to 20, NEXT reads 20 and a second NEXT goes on to 21.
        c.set_flags(kNextHere | kPreviousHere);
        return;
    }
    // From the record a key value finds; the scan goes on in record order.
    KeyFile& kf = key_file(f, a.key, kContext);
    if (kf.header().entries == 0) {
        c.set_position(0);
        c.set_flags(kAtStart | kAtEnd);
        return;
    }
    const auto& value = key_value(f, a.key);
    const KeyPlace p = kf.search(value.data(), tie);
    // The value lies above all entries. PREVIOUS reads the key's last record itself, while NEXT
    // goes on from the slot after it, as the scan is in record order.
    if (p.code == Found::PastEnd) {
        c.set_position(kf.header().last_record);
        c.set_flags(kAtEnd | kPreviousHere);
        return;
    }
    c.set_position(p.record);
    if (p.record == c.first_live() && p.code != Found::Exact) c.set_flags(kAtStart);
    c.set_flags(kNextHere);
    // An exact match may be read by a step either way. After a greater one PREVIOUS must start
    // with the slot before, so its flag stays clear.
    if (p.code == Found::Exact) c.set_flags(kPreviousHere);
}

void FileEngine::set_key_order(RecordFile& f, int key, const Argument& a, const std::uint32_t* tie) {
    constexpr const char* kContext = "ERROR IN SET";
    Fcb c{f.fcb};
    KeyFile& kf = key_file(f, key, kContext);
    KeyState& k = f.keys[static_cast<std::size_t>(key)];
    c.set_second(second_flag::kSetPositioned);
    // Position 0 with the here flags set makes the next step take 0 as its record and run off at
    // once, without asking the tree for a neighbour.
    if (kf.header().entries == 0) {
        c.set_position(0);
        c.set32(fcb::kKeyNode, kf.header().root);
        c.set8(fcb::kKeyEntryIndex, 0);
        c.set_flags(kAtStart | kAtEnd | kNextHere | kPreviousHere);
        return;
    }
    // Position and key place stay unset, since kStartPending is tested first by the step and by
    // SKIP, which then take the key's first or last entry by direction.
    if (a.kind == Argument::None) {
        c.set_flags(kStartPending | kNextHere);
        return;
    }
    KeyPlace p;
    if (a.kind == Argument::Key) {
        const auto& value = key_value(f, a.key);
        // Saves the value searched for; set_key_place replaces it with the entry's own value where
        // that entry can be read.
        std::memcpy(k.entry_value.data(), value.data(), std::min(value.size(), k.entry_value.size()));
        p = kf.search(value.data(), tie);
    } else {
        // The number counts entries in key order, not records. With 8 entries, 12 becomes 8 and
        // sets kAtEnd.
        p = kf.by_ordinal(clamped(c, a.number, kf.header().entries));
    }
    if (p.code == Found::PastEnd) {
        const KeyPlace last = kf.last();
        set_key_place(f, key, last);
        c.set_position(kf.header().last_record);
        c.set_flags(kAtEnd | kPreviousHere);
        return;
    }
    set_key_place(f, key, p);
    c.set_position(p.record);
    if (p.record == kf.header().first_record && p.code != Found::Exact) c.set_flags(kAtStart);
    c.set_flags(kNextHere);
    // With entries 10 and 30, a search for 20 stops at 30: NEXT reads 30 and PREVIOUS reads 10. A
    // search for 30 itself lets both read 30.
    if (p.code == Found::Exact) c.set_flags(kPreviousHere);
}

// --- NEXT and PREVIOUS

void FileEngine::read_leaf_soon(RecordFile& f, KeyFile& kf, std::uint32_t leaf, bool forward) {
    // Asks ahead for the records that one leaf names and for the next leaf in the direction of
    // travel. The key step calls it on a start and when the node changes, so moving within a leaf
    // does not repeat the request.
    if (!mapped_reads) return;
    std::array<std::uint32_t, 256> records;  // only the first n are set and read
    const std::size_t n = kf.records_in(leaf, records.data(), records.size());
    f.data.read_soon(records.data(), n);
    kf.neighbour_soon(leaf, forward);
}

namespace {
// A step that runs off the file (before its first slot or past its last)
// stays where it was.
int ran_off(Fcb& c, std::uint32_t old, bool forward, bool before_first) {
    // Leaves the file so that turning round reads the old record again. With 5 records and the
    // position on 5, NEXT fails and sets kPreviousHere, and the PREVIOUS after it reads 5, not 4.
    c.set_position(old);
    if (before_first) c.set_flags(forward ? kAtEnd : (kAtStart | kNextHere));
    else c.set_flags(forward ? (kPreviousHere | kAtEnd) : kAtEnd);
    return kRecordNotAvailable;
}

// A step that read record pos.
void stepped_to(Fcb& c, std::uint32_t pos) {
    c.set_flags(kCurrentValid);
    c.clear_flags(kNextHere | kPreviousHere);  // the other one: a find-again may have set it
    c.clear_second(second_flag::kSetPositioned);
    // Kept apart from the position, because SET and SKIP move the position without reading, while
    // POINTER reports the record last read.
    c.set32(fcb::kCurrentRecord, pos);
}
}  // namespace

// The work every step shares, then record order inline (a scan's next
// record, most of the time) and key order apart.
template <bool kForward>
int FileEngine::step(SymbolId id) {
    const char* context = kForward ? "ERROR IN NEXT" : "ERROR IN PREVIOUS";
    rt_.error_code = 0;
    RecordFile& f = record_file(id, context);
    Fcb c{f.fcb};
    if (!is_open(f)) return rt_.error_code = kRecordNotAvailable;
    c.set8(fcb::kLastOperation, kForward ? operation::kNext : operation::kPrevious);
    if (c.record_count() == 0) {
        c.set_flags(kForward ? kAtEnd : kAtStart);
        return rt_.error_code = kRecordNotAvailable;
    }
    const std::uint32_t old = c.position();
    // Drops the flag for the other direction and keeps this direction's own, which is still to be
    // tested below.
    c.clear_flags(kAtStart | kAtEnd | kCurrentValid | (kForward ? kPreviousHere : kNextHere));
    if (c.u8(fcb::kSetMode) == kKeyOrder && f.set_key >= 0) return step_in_key_order(f, kForward, old, context);

    // A scan in record order refills BUFFER's slots as it goes (on a file
    // SET in record order: a key named by SET leaves the buffer as it is).
    using Scan = DataFile::Scan;
    const Scan scan = f.set_key != -1 ? Scan::None : kForward ? Scan::Forward : Scan::Backward;
    constexpr std::uint8_t kHere = kForward ? kNextHere : kPreviousHere;
    const std::uint32_t count = c.record_count();
    std::uint32_t pos = old;
    if (c.has(kStartPending)) {
        c.clear_flags(kStartPending | kNextHere | kPreviousHere);
        pos = kForward ? 1 : c.last_live();
    } else if (c.has(kHere)) {
        c.clear_flags(kHere);
    } else {
        pos = kForward ? pos + 1 : pos - 1;
    }
    // Deleted slots are stepped over.
    for (;; pos = kForward ? pos + 1 : pos - 1) {
        // A position of 0 is off the start and count + 1 is off the end. If slots 8 and 9 of 9 are
        // deleted, NEXT from 7 tries 8, 9 and 10, then ran_off puts the position back to 7.
        if (pos < 1 || pos > count) return rt_.error_code = ran_off(c, old, kForward, pos < 1);
        c.set_position(pos);
        if (take_record(f, f.data.read_slot(pos, scan))) break;
    }
    // The end flag comes with the last live record, so a loop testing EOF stops before a NEXT has
    // to fail.
    if (kForward ? pos == c.last_live() : pos == c.first_live()) c.set_flags(kForward ? kAtEnd : kAtStart);
    stepped_to(c, pos);
    return 0;
}

// On from the record before, to a slot held already and live: what step
// would do, with the flags as it leaves them.
template <bool kForward>
inline int FileEngine::step_held(SymbolId id) {
    // Returns 0 when the step is done and -1 when the full step must do it. The file's fields and
    // error_code are left alone until a live slot has been taken, so step starts from the state it
    // would have found anyway.
    RecordFile* file = named_last(id);
    if (file == nullptr) return -1;
    RecordFile& f = *file;
    Fcb c{f.fcb};
    constexpr std::uint8_t kHere = kForward ? kNextHere : kPreviousHere;
    const std::uint8_t flags = c.u8(fcb::kPositionFlags);
    const std::uint32_t old = c.position();
    const std::uint32_t count = c.record_count();
    // Leaves to step whatever needs more than a move by one: a closed file, key order, a pending
    // start, a record to be read in place, and both ends of the file. NEXT on the last slot
    // therefore gets its error and flags from ran_off.
    if (!is_open(f) || (c.u8(fcb::kSetMode) == kKeyOrder && f.set_key >= 0) || (flags & (kStartPending | kHere)) ||
        !(kForward ? old < count : old > 1 && old - 1 <= count))
        return -1;
    const std::uint32_t pos = kForward ? old + 1 : old - 1;
    const std::uint8_t* slot = f.data.read_held(pos);  // read again by step where it is not live
    if (slot == nullptr || !take_record(f, slot)) return -1;
    rt_.error_code = 0;
    c.set8(fcb::kLastOperation, kForward ? operation::kNext : operation::kPrevious);
    // Works the flags out in one byte and stores them once. This must stay equal to what step and
    // stepped_to leave, or the result would depend on which path ran.
    std::uint8_t now = (flags & ~(kAtStart | kAtEnd | kNextHere | kPreviousHere)) | kCurrentValid;
    if (pos == (kForward ? c.last_live() : c.first_live())) now |= kForward ? kAtEnd : kAtStart;
    c.set8(fcb::kPositionFlags, now);
    c.clear_second(second_flag::kSetPositioned);
    c.set_position(pos);
    c.set32(fcb::kCurrentRecord, pos);
    return 0;
}

int FileEngine::NEXT(SymbolId file) {
    const int held = step_held<true>(file);
    return held >= 0 ? held : step<true>(file);
}
int FileEngine::PREVIOUS(SymbolId file) {
    const int held = step_held<false>(file);
    return held >= 0 ? held : step<false>(file);
}

// Walks the key from entry to entry and passes over those whose record is deleted. Where to go
// comes from kStartPending, from the here flag or from the tree, in that order.
int FileEngine::step_in_key_order(RecordFile& f, bool forward, std::uint32_t old, const char* context) {
    Fcb c{f.fcb};
    const std::uint8_t here = forward ? kNextHere : kPreviousHere;
    KeyFile* kf = &key_file(f, f.set_key, context);
    // Stands for running off the end, as 0 does for the start. With 50 records and no next entry
    // pos becomes 51, so the one range test below covers both ends and also entries with an
    // impossible record number.
    const std::uint32_t past = c.record_count() + 1;

    std::uint32_t pos = old;
    for (std::uint32_t guard = 0;; ++guard) {
        // Ends the walk if damaged links lead round in a circle. With 50 records, passes 0 to 52
        // are allowed and the next one is fatal.
        if (guard > c.record_count() + 2) rt_.fatal(err::kInvalidKeyFile, context);
        KeyPlace place;
        bool placed = false;
        if (c.has(kStartPending)) {
            c.clear_flags(kStartPending | kNextHere | kPreviousHere);
            place = forward ? kf->first() : kf->last();
            placed = place.code == Found::Exact;
            if (placed) read_leaf_soon(f, *kf, place.node, forward);
            pos = placed ? place.record : (forward ? past : 0);
        } else {
            // Has to come before the here flag is tested, since it may set kNextHere for this very
            // step.
            refind(f, f.set_key);
            if (c.has(here)) {
                c.clear_flags(here);
                pos = c.position();
            } else {
                const std::uint32_t node = c.u32(fcb::kKeyNode);
                const int index = c.u8(fcb::kKeyEntryIndex);
                place = forward ? kf->next(node, index) : kf->previous(node, index);
                placed = place.code == Found::Exact;
                if (placed && place.node != node) read_leaf_soon(f, *kf, place.node, forward);
                pos = placed ? place.record : (forward ? past : 0);
            }
        }
        if (pos < 1 || pos > c.record_count()) return rt_.error_code = ran_off(c, old, forward, pos < 1);
        c.set_position(pos);
        if (placed) {
            // Stored before the record is read, so that when the record proves deleted the next
            // pass goes on from this entry and not from the old one.
            c.set32(fcb::kKeyNode, place.node);
            c.set8(fcb::kKeyEntryIndex, static_cast<std::uint8_t>(place.index));
        }
        if (read_record(f, pos, DataFile::Scan::None)) break;
    }

    const KeyHeader& h = kf->header();
    if (forward && pos == h.last_record) c.set_flags(kAtEnd);
    if (!forward && pos == h.first_record) c.set_flags(kAtStart);
    // The entry at the place holds the record's value as the key encodes it;
    // only where it names another record is the value built again.
    KeyState& k = f.keys[static_cast<std::size_t>(f.set_key)];
    std::uint32_t entry_record = 0;
    if (!kf->entry_at(c.u32(fcb::kKeyNode), c.u8(fcb::kKeyEntryIndex), entry_record, k.entry_value.data()) ||
        entry_record != pos)
        build_key(f, f.set_key, k.entry_value);
    // Together with the value, this is what refind searches by, so both must belong to the record
    // just read.
    k.entry_record = pos;
    stepped_to(c, pos);
    return 0;
}

// --- SKIP

void FileEngine::SKIP(SymbolId file, SymbolId count_id) {
    constexpr const char* kContext = "ERROR IN SKIP";
    rt_.error_code = 0;
    RecordFile& f = record_file(file, kContext);
    const std::int64_t count = count_id == frame::kNoSymbol ? 0 : read_number(count_id);
    if (!is_open(f)) return;
    Fcb c{f.fcb};
    c.set8(fcb::kLastOperation, operation::kSkip);
    // A count of 0 leaves before any flag is changed, so EOF and BOF answer as they did.
    if (count == 0) return;
    if (c.last_live() == 0) {
        c.set_flags(kAtStart | kAtEnd);
        return;
    }
    c.clear_flags(kAtStart | kAtEnd | kNextHere | kPreviousHere);
    const bool forward = count > 0;
    const std::uint64_t wanted = static_cast<std::uint64_t>(forward ? count : -count);

    if (c.u8(fcb::kSetMode) != kKeyOrder || f.set_key < 0) {
        std::uint32_t pos = c.position();
        std::uint64_t steps = 0;
        // Taking the end slot counts as the first step: after a plain SET, SKIP by 1 stands on
        // record 1 and NEXT goes on to 2.
        if (c.has(kStartPending)) {
            c.clear_flags(kStartPending);
            pos = forward ? 1 : c.record_count();
            steps = 1;
        }
        while (steps < wanted && (forward ? pos < c.record_count() : pos > 1)) {
            pos = forward ? pos + 1 : pos - 1;
            // Deleted slots are passed but not counted. From 3 with slot 4 deleted, SKIP by 2
            // passes 4, counts 5 and 6 and ends on 6.
            if ((f.data.slot_status(pos) & kStatusDeleted) == 0) ++steps;
        }
        // Skipping beyond the live records ends on the last (first) one,
        // from where a NEXT starts again at record 1 and a PREVIOUS at the last.
        if (forward && (steps < wanted || pos > c.last_live())) {
            pos = c.last_live();
            c.set_flags(kStartPending);
        }
        if (!forward && (steps < wanted || pos < c.first_live())) {
            pos = c.first_live();
            c.set_flags(kStartPending);
        }
        c.set_position(pos);
        if (pos == c.last_live()) c.set_flags(kAtEnd);
        if (pos == c.first_live()) c.set_flags(kAtStart);
        return;
    }

    KeyFile& kf = key_file(f, f.set_key, kContext);
    KeyPlace place;
    std::uint64_t steps = 0;
    if (c.has(kStartPending)) {
        c.clear_flags(kStartPending);
        place = forward ? kf.first() : kf.last();
        steps = 1;
    } else {
        // Must run before position, node and index are copied below. It may set kNextHere, which
        // is cleared again because the count starts from the place found.
        refind(f, f.set_key);
        c.clear_flags(kNextHere);
        place = {Found::Exact, c.position(), c.u32(fcb::kKeyNode), c.u8(fcb::kKeyEntryIndex)};
    }
    // Reached just from a pending start on a key without entries, as the other branch builds its
    // place as Exact.
    if (place.code != Found::Exact) {
        c.set_flags(kAtStart | kAtEnd);
        return;
    }
    while (steps < wanted) {
        const KeyPlace p = forward ? kf.next(place.node, place.index) : kf.previous(place.node, place.index);
        // Too large a count is no error: the walk stays on the last entry reached. Unlike record
        // order, no start is left pending.
        if (p.code != Found::Exact) break;
        place = p;
        ++steps;
    }
    // Saves the entry's value and record too, so refind can find the place again after a SKIP.
    set_key_place(f, f.set_key, place);
    c.set_position(place.record);
    if (place.record == kf.header().last_record) c.set_flags(kAtEnd);
    if (place.record == kf.header().first_record) c.set_flags(kAtStart);
}

// --- GET

int FileEngine::GET(SymbolId first, SymbolId second) {
    constexpr const char* kContext = "ERROR FROM GET";
    rt_.error_code = 0;
    const Target t = target(first, kContext, true);
    RecordFile& f = *t.file;
    ensure_open(f, operation::kGet, kContext);
    Fcb c{f.fcb};
    c.set8(fcb::kLastOperation, operation::kGet);
    // Cleared before the lookup, so after a GET that fails POINTER gives 0 and not an earlier
    // record.
    c.clear_flags(kCurrentValid);
    const Argument a = argument(f, second, true);
    if (c.last_live() == 0) return rt_.error_code = err::kRecordNotFound;

    std::int64_t n = 0;
    if (a.kind == Argument::Key) {
        KeyFile& kf = key_file(f, a.key, kContext);
        const auto& value = key_value(f, a.key);
        const KeyPlace p = kf.search(value.data(), nullptr);
        if (p.code != Found::Exact) return rt_.error_code = err::kRecordNotFound;
        n = p.record;
    } else if (t.key >= 0) {
        // by_ordinal takes an unsigned number, so values below 1 are kept from it; -1 would
        // otherwise turn into a huge ordinal.
        const KeyPlace p = a.number < 1 ? KeyPlace{} : key_file(f, t.key, kContext).by_ordinal(
                                                           static_cast<std::uint32_t>(a.number));
        if (p.code != Found::Exact) return rt_.error_code = err::kRecordNotFound;
        n = p.record;
    } else {
        n = a.number;
    }
    // Also covers a record number taken from a key entry, and comes before the cast to 32 bits.
    // With 50 records, 0 and 51 are both not found.
    if (n < 1 || n > static_cast<std::int64_t>(c.record_count())) return rt_.error_code = err::kRecordNotFound;
    if (!read_record(f, static_cast<std::uint32_t>(n), DataFile::Scan::None))
        return rt_.error_code = err::kRecordNotFound;
    // The position is not changed, so a NEXT after GET goes on from where SET, SKIP or the last
    // step left it.
    c.set32(fcb::kCurrentRecord, static_cast<std::uint32_t>(n));
    c.set_flags(kCurrentValid);
    return 0;
}

// --- EOF, BOF, POINTER

std::int32_t FileEngine::EOF_(SymbolId file) { return end_flag(file, kAtEnd, "ERROR IN EOF"); }

std::int32_t FileEngine::BOF(SymbolId file) { return end_flag(file, kAtStart, "ERROR IN BOF"); }

// 1 for a closed file, a file without live records, or the flag set.
std::int32_t FileEngine::end_flag(SymbolId file, std::uint8_t flag, const char* context) {
    rt_.error_code = 0;
    RecordFile& f = record_file(file, context);
    Fcb c{f.fcb};
    // A closed file answers 1 without an error, so a loop until EOF ends on it.
    const std::int32_t v = (!is_open(f) || c.last_live() == 0 || c.has(flag)) ? 1 : 0;
    rt_.push_long(v);
    return v;
}

// Gives the current record's number for a file and its place in the key's order for a key. If
// record 7 is the key's third entry, the file gives 7 and the key 3. A closed file or no valid
// current record gives 0.
std::int32_t FileEngine::POINTER(SymbolId file_or_key) {
    rt_.error_code = 0;
    const Target t = target(file_or_key, "ERROR IN POINTER", true);
    RecordFile& f = *t.file;
    Fcb c{f.fcb};
    std::int32_t v = 0;
    if (is_open(f) && c.has(kCurrentValid)) {
        if (t.key < 0) v = static_cast<std::int32_t>(c.current());
        else v = static_cast<std::int32_t>(key_file(f, t.key, "ERROR IN POINTER").ordinal_of(c.current()));
    }
    rt_.push_long(v);
    return v;
}

}  // namespace velmora::files
