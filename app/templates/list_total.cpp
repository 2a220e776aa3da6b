/*
 * Keeps a running total of one field for the list: clear() and add_record() build it from the
 * record buffer, and later changes take out the remembered old amount and add the new one.
 */
#include "app/templates/list_parts.h"

namespace velmora::app {

void ListTotal::declare(frame::TableBuilder& local, Pictures& pictures, const ListParts& parts) {
    e_ = &parts.e;
    record_field_ = parts.file.field(field_);
    entry_field_ = parts.entry_field(field_);
    total_ = local.real_variable(local.data(8));
    old_ = local.real_variable(local.data(8));
    picture_id_ = pictures(picture_);
}

void ListTotal::declare_screen(screen::ScreenBuilder& s) { shown_ = s.pictured(row_, column_, picture_id_, look_); }

void ListTotal::clear() { e_->values.CLEAR_VALUE(total_); }
void ListTotal::add_record() { e_->values.ADD(record_field_, total_); }
// Adds from the page table's entry, not the record buffer, so the wanted row must be loaded first.
void ListTotal::add_entry() { e_->values.ADD(entry_field_, total_); }
void ListTotal::remember_old() { e_->values.ASSIGN(record_field_, old_); }
void ListTotal::subtract_old() { e_->values.SUBTRACT(old_, total_); }
void ListTotal::show() { e_->values.ASSIGN(total_, shown_); }

}  // namespace velmora::app
