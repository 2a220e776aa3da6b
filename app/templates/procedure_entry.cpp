/*
 * Forwards field entry, menu choices and memory-table work to the engine. Operations that yield a
 * number leave it on the engine's stack, and the wrappers returning std::int32_t pop it straight
 * away.
 */
#include "app/templates/procedure.h"

namespace velmora::app {

// Field entry, menus and memory tables, as the engine offers them.
void Procedure::accept() { e_.screen.entry.ACCEPT(); }
void Procedure::select_field(SymbolId field) { e_.screen.entry.SELECT_FIELD(field); }
// Unlike current_field(), this leaves the number on the stack, so the caller must follow it with
// an operation that consumes it, as accept_pass() does.
void Procedure::push_current_field() { e_.screen.entry.CURRENT_FIELD(); }

std::int32_t Procedure::current_field() {
    e_.screen.entry.CURRENT_FIELD();
    return pop_long();
}

std::int32_t Procedure::field_position() {
    e_.screen.entry.FIELD_POSITION();
    return pop_long();
}

std::int32_t Procedure::chosen_item() {
    e_.screen.choices.CHOSEN_ITEM();
    return pop_long();
}

void Procedure::free_table(SymbolId table) { e_.tables.FREE_TABLE(table); }
void Procedure::get_table(SymbolId table, SymbolId key) { e_.tables.GET_TABLE(table, key); }
void Procedure::add_table(SymbolId table, SymbolId key) { e_.tables.ADD_TABLE(table, key); }
void Procedure::delete_table(SymbolId table) { e_.tables.DELETE_TABLE(table); }

std::int32_t Procedure::table_count(SymbolId table) {
    e_.tables.TABLE_COUNT(table);
    return pop_long();
}

}  // namespace velmora::app
