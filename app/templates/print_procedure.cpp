/*
 * Prints a title and then the records of a file in key order, either all of them or only those
 * sharing the caller's group value. body prints and closes the title report, prefixes the device
 * with "+" and loops over read_next. The record buffer is both input and output: the group is
 * taken from it before it is cleared.
 */
#include "app/templates/print_procedure.h"

namespace velmora::app {

PrintProcedure::PrintProcedure(AppContext& app, PrintSection section)
    : Procedure(app, section.name), s_(std::move(section)) {}

void PrintProcedure::declare_locals(frame::TableBuilder& local) {
    f_ = &dict().file(s_.file);
    for (int n : {-1, 0, 1, 2}) number(static_cast<std::int16_t>(n));
    text("+");
    today_ = local.long_variable(local.data(4));
    if (!s_.group_field.empty()) {
        group_ = f_->field(s_.group_field);
        group_value_ = local.real_variable(local.data(8));
    }
    added_ = local.byte_variable(local.data(1));
    Pictures pictures(local);
    const PrintBands bands = s_.bands(PrintContext{dict(), *f_, pictures, today_});
    screen::ReportBuilder r(local);
    title_report_ = r.report({.device = dict().G_DEVICE, .page_length = bands.title_page_length});
    title_ = r.item(title_report_, bands.title);
    list_report_ = r.report(
        {.line = dict().G_LINE, .page = dict().G_PAGE, .device = dict().G_DEVICE, .page_length = bands.page_length});
    r.header(list_report_, bands.header);
    detail_ = r.item(list_report_, bands.detail);
    end_ = r.item(list_report_, screen::Band().end("\r"));
    r.footer(list_report_, bands.footer);
}

void PrintProcedure::body() {
    auto& v = e_.values;
    auto& r = e_.reports;
    const SymbolId device = dict().G_DEVICE;
    // The group value is saved around the clearing, so that the key starts at the lowest entry of
    // that group.
    if (group_ != frame::kNoSymbol) v.ASSIGN(group_, group_value_);
    v.CLEAR_VALUE(f_->record, number(-1));
    if (group_ != frame::kNoSymbol) v.ASSIGN(group_value_, group_);
    v.TODAYS_DATE();
    v.POP_LONG(today_);
    r.PRINT_ITEM(title_);
    r.CLOSE_REPORT(title_report_);

    if (group_ != frame::kNoSymbol) e_.files.SET(f_->key, f_->key);
    else e_.files.SET(f_->key);
    bool done = !read_next();
    v.ASSIGN_LITERAL(0, added_);
    v.SUBSTRING(device, number(1), number(1));
    // A device such as "LPT1" becomes "+LPT1". One that already starts with "+" is left alone, and
    // added_ stays 0 so that remove_plus does not strip it.
    if (pop_string() != "+") {
        v.PUSH_STRING(text("+"));
        v.PUSH_STRING(device);
        v.CONCATENATE_PAIR();
        v.POP_STRING(device);
        v.ASSIGN_LITERAL(1, added_);
    }
    r.OPEN_REPORT(list_report_);
    while (!done) {
        r.PRINT_ITEM(detail_);
        // aborted has already restored the device and closed the report, so returning is enough.
        if (aborted()) return;
        done = !read_next();
    }
    r.PRINT_ITEM(end_);
    if (aborted()) return;
    r.CLOSE_REPORT(list_report_);
    remove_plus();
}

// False at the end of the file, on a failed read, or at the first record of another group. In the
// last case the caller's group value is put back into the record field.
bool PrintProcedure::read_next() {
    if (eof(f_->file)) return false;
    if (e_.files.NEXT(f_->file) != 0) return false;
    if (group_ == frame::kNoSymbol) return true;
    e_.values.PUSH_REAL(group_);
    const double read = e_.rt.pop_real();
    e_.values.PUSH_REAL(group_value_);
    if (read == e_.rt.pop_real()) return true;
    e_.values.ASSIGN(group_value_, group_);
    return false;
}

bool PrintProcedure::aborted() {
    // Takes every waiting key until Ctrl-Esc turns up; other keys are discarded.
    while (key_waiting() != 0) {
        e_.keyboard.ASK();
        if (last_key() != key::kCtrlEsc) continue;
        remove_plus();
        e_.reports.CLOSE_REPORT(list_report_);
        return true;
    }
    return false;
}

void PrintProcedure::remove_plus() {
    // Makes a second call harmless: "+LPT1" is cut from position 2 once, then added_ is 0.
    if (long_value(added_) == 0) return;
    e_.values.SUBSTRING(dict().G_DEVICE, number(2));
    e_.values.POP_STRING(dict().G_DEVICE);
    e_.values.ASSIGN_LITERAL(0, added_);
}

}  // namespace velmora::app
