/*
 * Keeps lists of fixed-size records that are handled one at a time through a record buffer. An
 * operation starts with table_of, which finds the buffer and the run-time header in the data area,
 * and reaches the entries through list, which makes the store on first need. The header carries
 * the current node and the state byte between calls, so PUT_TABLE and DELETE_TABLE act on the
 * entry an earlier GET_TABLE or ADD_TABLE made current.
 */
#include "engine/screen/memory_tables.h"


#include "engine/frame/comparison.h"
#include "engine/frame/conversion_matrix.h"
#include "engine/frame/declaration_kinds.h"
#include "engine/frame/error_table.h"
#include "engine/frame/object_reference.h"
#include "engine/frame/operand.h"

namespace velmora::screen {

using frame::Descriptor;
using frame::SymbolId;
using Node = store::ListStore::Node;

namespace {
inline constexpr int kEntryNotFound = 30;
inline constexpr int kEntryNotAvailable = 31;
// Header fields.
inline constexpr int kHandle = 0;
inline constexpr int kNode = 4;
inline constexpr int kNumber = 8;
inline constexpr int kState = 12;
}  // namespace

// A view of one table for one operation: header and buffer point into the data area and own
// nothing, so values set through them are still there at the next call.
struct MemoryTables::Table {
    Descriptor d;
    std::uint8_t* header = nullptr;
    std::uint8_t* buffer = nullptr;
    std::uint16_t size = 0;

    std::uint32_t handle() const { return frame::get32(header + kHandle); }
    Node node() const { return frame::get32(header + kNode); }
    std::uint8_t state() const { return header[kState]; }
    void set_state(std::uint8_t s) { header[kState] = s; }
    void set_current(Node node, std::uint32_t number, std::uint8_t state) {
        frame::put32(header + kNode, node);
        frame::put32(header + kNumber, number);
        set_state(state);
    }
    std::uint16_t member_count() const { return frame::get16(d.bytes + 6); }
};

MemoryTables::Table MemoryTables::table_of(SymbolId id, const char* context) {
    const Descriptor d = frame::resolve_object(rt_, id);
    if (!d || d.kind() != frame::kind::kMemoryTable) rt_.fatal(frame::error::kInvalidSymbol, context);
    Table t;
    t.d = d;
    t.size = frame::get16(d.bytes + 4);
    const std::uint32_t buffer = d.data_offset(1);
    const std::uint32_t header = d.data_offset(8);
    const std::size_t data = d.table->data.size();
    // Both ranges must lie inside the data area before pointers into it are made; the header needs
    // all of its 13 bytes there.
    if (buffer + t.size > data || header + kHeaderSize > data) rt_.fatal(frame::error::kInvalidSymbol, context);
    t.buffer = d.table->data_at(buffer);
    t.header = d.table->data_at(header);
    rt_.error_code = 0;
    return t;
}

// A handle is the index in lists_ plus one, which leaves 0 for a table not used yet. Stores are
// held by pointer, so a returned reference survives lists_ growing.
store::ListStore& MemoryTables::list(Table& t) {
    std::uint32_t handle = t.handle();
    if (handle == 0) {
        lists_.push_back(std::make_unique<store::ListStore>(rt_.memory, t.size));
        handle = static_cast<std::uint32_t>(lists_.size());
        frame::put32(t.header + kHandle, handle);
    }
    if (handle > lists_.size() || lists_[handle - 1]->record_size() != t.size)
        rt_.fatal(frame::error::kVirtualMemory, "");
    return *lists_[handle - 1];
}

int MemoryTables::fail(Table& t, int code, std::uint8_t state) {
    rt_.error_code = code;
    t.set_state(state);
    return code;
}

Descriptor MemoryTables::key_field(const Table& t, SymbolId key) {
    const Descriptor k = rt_.resolve(key);  // empty for -1 and the stack ids
    if (!k) return {};
    // Matches the descriptor's address, not its value, so a variable outside the record gives an
    // empty descriptor and callers take its value as an entry number.
    for (const Descriptor& m : frame::members(t.d, t.member_count()))
        if (m.bytes == k.bytes) return m;
    return {};
}

int MemoryTables::compare_with_entry(Table& t, const Descriptor& field, Node node) {
    frame::Operand ours;
    frame::build_descriptor_operand(rt_, field, *field.table, frame::Access::Read, ours);
    frame::Operand theirs = ours;
    const std::ptrdiff_t at = ours.data - t.buffer;
    if (at < 0 || at + static_cast<std::ptrdiff_t>(ours.length) > t.size)
        rt_.fatal(frame::error::kInvalidSymbol, "");
    // An entry has the same layout as the buffer, so its field lies at the same offset.
    theirs.data = list(t).data(node) + at;
    // compare reports through rt_.comparison; the earlier result is put back so that a table
    // search does not disturb it.
    const std::int8_t saved = rt_.comparison;
    frame::compare(rt_, ours, theirs);
    const int sign = rt_.comparison;
    rt_.comparison = saved;
    return sign;
}

// Needs the entries in ascending order of the field. Values 10, 20, 20, 30 and a buffer value of
// 20 give 2 without after_equal and 4 with it; an empty list gives 1.
std::uint32_t MemoryTables::search(Table& t, const Descriptor& field, bool after_equal) {
    store::ListStore& l = list(t);
    std::uint32_t low = 1;
    std::uint32_t high = l.count() + 1;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        const int sign = compare_with_entry(t, field, l.node_for_number(middle));
        // Go right while the entry is below the buffer's value (or equal, after_equal).
        if (sign > 0 || (after_equal && sign == 0)) low = middle + 1;
        else high = middle;
    }
    return low;
}

// --- operations

int MemoryTables::FREE_TABLE(SymbolId table) {
    Table t = table_of(table, "ERROR IN FREE_TABLE");
    if (t.handle() != 0) list(t).free_all();
    t.set_current(0, 0, kFreed);
    return 0;
}

int MemoryTables::GET_TABLE(SymbolId table, SymbolId key) {
    Table t = table_of(table, "ERROR IN GET_TABLE");
    store::ListStore& l = list(t);
    std::uint32_t number = 0;
    if (const Descriptor field = key_field(t, key)) {
        number = search(t, field, false);
        // Must come before the comparison, as count + 1 has no entry. With entries 10 and 50, a
        // key of 60 ends here and a key of 20 ends as not found below.
        if (number > l.count()) return fail(t, kEntryNotAvailable, kGetFailed);
        if (compare_with_entry(t, field, l.node_for_number(number)) != 0)
            return fail(t, kEntryNotFound, kGetFailed);
    } else {
        const std::int32_t n = key == frame::kNoSymbol ? 0 : frame::value_as_long(rt_, key);
        if (n < 1 || static_cast<std::uint32_t>(n) > l.count()) return fail(t, kEntryNotFound, kGetFailed);
        number = static_cast<std::uint32_t>(n);
    }
    const Node node = l.node_for_number(number);
    l.read(node, t.buffer);
    t.set_current(node, number, kRead);
    return 0;
}

int MemoryTables::PUT_TABLE(SymbolId table) {
    Table t = table_of(table, "ERROR IN PUT_TABLE");
    const std::uint8_t s = t.state();
    store::ListStore& l = list(t);
    // Without a current entry there is nothing to overwrite. A failed put changes the state, so
    // further puts are refused until a get or an add succeeds.
    if ((s != kRead && s != kAdded && s != kWritten) || !l.write(t.node(), t.buffer))
        return fail(t, kEntryNotAvailable, kPutFailed);
    t.set_state(kWritten);
    return 0;
}

int MemoryTables::DELETE_TABLE(SymbolId table) {
    Table t = table_of(table, "ERROR IN DELETE_TABLE");
    const std::uint8_t s = t.state();
    // Narrower than PUT_TABLE: state kWritten is refused as well. A failure here sets the error
    // code but keeps the state byte, so it does not go through fail.
    if ((s != kRead && s != kAdded) || !list(t).remove(t.node())) {
        rt_.error_code = kEntryNotAvailable;
        return kEntryNotAvailable;
    }
    t.set_current(0, 0, kDeleted);
    return 0;
}

int MemoryTables::ADD_TABLE(SymbolId table, SymbolId key) {
    Table t = table_of(table, "ERROR IN ADD_TABLE");
    store::ListStore& l = list(t);
    std::uint32_t before = l.count() + 1;
    if (const Descriptor field = key_field(t, key)) {
        before = search(t, field, true);
    } else if (key != frame::kNoSymbol) {
        const std::int32_t n = frame::value_as_long(rt_, key);
        // A number outside 1 to count is no error; before stays at count + 1. With 3 entries, key
        // 2 makes the new entry number 2 and key 9 makes it number 4.
        if (n >= 1 && static_cast<std::uint32_t>(n) <= l.count()) before = static_cast<std::uint32_t>(n);
    }
    const Node node = before > l.count() ? l.append(t.buffer) : l.insert_before(l.node_for_number(before), t.buffer);
    if (node == 0) return fail(t, l.last_error() != 0 ? l.last_error() : store::kListOutOfMemory, kAddFailed);
    t.set_current(node, before, kAdded);
    return 0;
}

std::int32_t MemoryTables::TABLE_POSITION(SymbolId table) {
    Table t = table_of(table, "ERROR IN TABLE_POSITION");
    std::int32_t n = 0;
    // A table never used, or one without a current entry, answers 0 and no store is made for it.
    if (t.handle() != 0 && t.node() != 0) n = static_cast<std::int32_t>(list(t).number_of(t.node()));
    rt_.push_long(n);
    return n;
}

std::int32_t MemoryTables::TABLE_COUNT(SymbolId table) {
    Table t = table_of(table, "ERROR IN TABLE_COUNT");
    const auto n = static_cast<std::int32_t>(t.handle() == 0 ? 0 : list(t).count());
    rt_.push_long(n);
    return n;
}

}  // namespace velmora::screen
