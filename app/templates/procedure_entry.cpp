#include <stdexcept>

#include "app/templates/procedure.h"

namespace velmora::app {

// Field entry, menus and memory tables, as the engine offers them.
void Procedure::accept() { e_.screen.entry.ACCEPT(); }
void Procedure::select_field(SymbolId field) { e_.screen.entry.SELECT_FIELD(field); }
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

void Procedure::free_table(SymbolId) { throw std::logic_error("FREE_TABLE"); }
void Procedure::get_table(SymbolId, SymbolId) { throw std::logic_error("GET_TABLE"); }
void Procedure::add_table(SymbolId, SymbolId) { throw std::logic_error("ADD_TABLE"); }
void Procedure::delete_table(SymbolId) { throw std::logic_error("DELETE_TABLE"); }
std::int32_t Procedure::table_count(SymbolId) { throw std::logic_error("TABLE_COUNT"); }

}  // namespace velmora::app
