#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/frame/runtime.h"
#include "engine/store/list_store.h"

namespace velmora::screen {

// Memory tables: lists of fixed-size entries in the list store, declared by
// a kind-43 descriptor (the record buffer's data offset, the entry size, the
// member count, the run-time header's data offset) whose members, the
// fields of the record buffer, follow it. The run-time header in the data
// area holds the list handle (0 until first use), the current entry's node
// and number and the state byte.
//
// Each operation clears the error code and leaves 30 "ENTRY NOT FOUND" or
// 31 "ENTRY NOT AVAILABLE" there; a failure leaves the record buffer alone.
class MemoryTables {
public:
    explicit MemoryTables(frame::Runtime& rt) : rt_(rt) {}

    // The states the header's state byte takes.
    enum State : std::uint8_t {
        kFreed = 0,
        kRead = 1,
        kAdded = 2,
        kWritten = 3,
        kDeleted = 4,
        kGetFailed = 51,
        kAddFailed = 52,
        kPutFailed = 53,
    };
    static constexpr std::uint32_t kHeaderSize = 13;

    int FREE_TABLE(frame::SymbolId table);
    // By entry number, or by binary search when the key is a field of the table's record.
    int GET_TABLE(frame::SymbolId table, frame::SymbolId key);
    int PUT_TABLE(frame::SymbolId table);
    int DELETE_TABLE(frame::SymbolId table);
    // Key omitted: at the end; a number n: before entry n; a field: after the entries with an equal value.
    int ADD_TABLE(frame::SymbolId table, frame::SymbolId key = frame::kNoSymbol);
    // Push their result on the long stack and return it.
    std::int32_t TABLE_POSITION(frame::SymbolId table);
    std::int32_t TABLE_COUNT(frame::SymbolId table);

private:
    struct Table;
    Table table_of(frame::SymbolId id, const char* context);
    store::ListStore& list(Table& t);
    // The member of the table the key names, or an empty descriptor.
    frame::Descriptor key_field(const Table& t, frame::SymbolId key);
    // Sign of (the record buffer's field) against (the entry's field).
    int compare_with_entry(Table& t, const frame::Descriptor& field, store::ListStore::Node node);
    // The first entry number from 1 whose field is above (after_equal) or
    // not below the buffer's; count + 1 when there is none.
    std::uint32_t search(Table& t, const frame::Descriptor& field, bool after_equal);
    int fail(Table& t, int code, std::uint8_t state);

    frame::Runtime& rt_;
    std::vector<std::unique_ptr<store::ListStore>> lists_;
};

}  // namespace velmora::screen
