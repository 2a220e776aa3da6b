#include <stdexcept>

#include "app/templates/procedure.h"

namespace velmora::app {

// Field entry and memory tables, as the engine offers them.
void Procedure::accept() { throw std::logic_error("ACCEPT"); }
void Procedure::select_field(SymbolId) { throw std::logic_error("SELECT_FIELD"); }
std::int32_t Procedure::current_field() { throw std::logic_error("CURRENT_FIELD"); }
void Procedure::push_current_field() { throw std::logic_error("CURRENT_FIELD"); }
std::int32_t Procedure::field_position() { throw std::logic_error("FIELD_POSITION"); }
std::int32_t Procedure::chosen_item() { throw std::logic_error("CHOSEN_ITEM"); }

void Procedure::free_table(SymbolId) { throw std::logic_error("FREE_TABLE"); }
void Procedure::get_table(SymbolId, SymbolId) { throw std::logic_error("GET_TABLE"); }
void Procedure::add_table(SymbolId, SymbolId) { throw std::logic_error("ADD_TABLE"); }
void Procedure::delete_table(SymbolId) { throw std::logic_error("DELETE_TABLE"); }
std::int32_t Procedure::table_count(SymbolId) { throw std::logic_error("TABLE_COUNT"); }

}  // namespace velmora::app
