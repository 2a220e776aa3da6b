/*
 * Keeps two running averages without rereading the file: a sum and a count per average are
 * adjusted as records come and go, and show() divides them. remember_old() must run before the
 * form changes the buffer, because subtract_old() later takes away the saved value.
 */
#include "app/templates/list_parts.h"

namespace velmora::app {

void ListAverages::declare(frame::TableBuilder& local, Pictures& pictures, const ListParts& parts) {
    e_ = &parts.e;
    for (int i = 0; i < 2; ++i) {
        Average& a = a_[i];
        a.record_field = parts.file.field(shown_[i].field);
        a.entry_field = parts.entry_field(shown_[i].field);
        a.total = local.real_variable(local.data(8));
        a.count = local.long_variable(local.data(4));
        a.old = local.real_variable(local.data(8));
        a.picture = pictures(shown_[i].picture);
    }
}

void ListAverages::declare_screen(screen::ScreenBuilder& s) {
    for (int i = 0; i < 2; ++i) a_[i].shown = s.pictured(shown_[i].at.row, shown_[i].at.column, a_[i].picture, look_);
}

void ListAverages::clear() {
    for (const Average& a : a_) {
        e_->values.CLEAR_VALUE(a.total);
        e_->values.CLEAR_VALUE(a.count);
    }
}

// The pointer to member picks the source, record buffer or page-table entry, so both kinds of
// adding share one body.
void ListAverages::add(SymbolId Average::*value_of, const Average& a) {
    e_->values.ADD(a.*value_of, a.total);
    e_->values.INCREMENT(a.count);
}

void ListAverages::add_record() {
    for (const Average& a : a_) add(&Average::record_field, a);
}

void ListAverages::add_entry() {
    for (const Average& a : a_) add(&Average::entry_field, a);
}

void ListAverages::remember_old() {
    for (const Average& a : a_) e_->values.ASSIGN(a.record_field, a.old);
}

// A change needs this and add_entry(): with a sum of 100 over 4 records, changing 40 to 60 gives
// 120 over 4, and the average goes from 25 to 30.
void ListAverages::subtract_old() {
    for (const Average& a : a_) {
        e_->values.SUBTRACT(a.old, a.total);
        e_->values.DECREMENT(a.count);
    }
}

// Real divisions: an empty log divides by 0 and shows 0.
void ListAverages::show() {
    for (const Average& a : a_) {
        e_->values.PUSH_REAL(a.total);
        e_->values.DIVIDE_REAL_TOP(a.count);
        e_->values.ASSIGN(frame::kRealTop, a.shown);
    }
}

}  // namespace velmora::app
