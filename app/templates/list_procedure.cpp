/*
 * Runs a browsable list over a keyed file while holding one page of entries in a memory table. The
 * declare methods build variables, table and screen; body fills the first page and gives control
 * to accept_loop, which passes the list's keys to list_key. To move, the file is positioned from
 * an entry at the page's edge, then read forward or backward into the table. The steps share one
 * entry buffer (entry_ and entry_record_) that get_table overwrites. After a save, wanted_ carries
 * the record number to show_page, which moves the bar there.
 */
#include "app/templates/list_procedure.h"

#include <stdexcept>

#include "engine/frame/bytes.h"
#include "engine/frame/declaration_kinds.h"

namespace velmora::app {

namespace {

namespace ft = files::field_type;

const files::FieldDeclaration& field_declaration(const FileSymbols& f, std::string_view name) {
    for (const auto& d : f.declaration->fields)
        if (d.name == name) return d;
    throw std::logic_error("no field " + std::string(name));
}

}  // namespace

ListProcedure::ListProcedure(AppContext& app, ListSection section)
    : Procedure(app, section.name), s_(std::move(section)) {}

void ListProcedure::declare_locals(frame::TableBuilder& local) {
    f_ = &dict().file(s_.file);
    // Both helpers are optional and stay null when the section gives no factory, so their uses are
    // guarded.
    if (s_.bookkeeping) book_ = s_.bookkeeping();
    if (s_.locator) locator_ = s_.locator();

    const auto byte_var = [&] { return local.byte_variable(local.data(1)); };
    const auto long_var = [&] { return local.long_variable(local.data(4)); };
    list_row_ = byte_var();
    list_col_ = byte_var();
    current_row_ = byte_var();
    remembered_row_ = byte_var();
    kept_row_ = byte_var();
    found_ = byte_var();
    wanted_ = long_var();
    saved_action_ = long_var();
    may_stay_ = long_var();
    add_pending_ = long_var();
    colour_ = long_var();
    entry_number_ = long_var();
    budget_share_ = local.real_constant(kBudgetShare);
    // number() can add constants only during declaration, so values needed while running are
    // registered here; page_size + 1 is the entry read_backward drops.
    for (int n : {screen::kPreviousField, -1, 0, 1, 2, kListField, s_.page_size, s_.page_size + 1, s_.list_width})
        number(static_cast<std::int16_t>(n));
    for (const auto& c : s_.calls) number(c.key);

    Pictures pictures(local);
    // Has to come before the helpers' declare calls: it fills entry_ and entry_record_, which the
    // functions in parts read.
    declare_page_table(local);
    const ListParts parts{e_, *f_,
                          [this](std::string_view field) {
                              for (std::size_t i = 0; i < s_.columns.size(); ++i)
                                  if (s_.columns[i].field == field) return entry_[i];
                              return frame::kNoSymbol;
                          },
                          [this](std::int16_t v) { return number(v); },
                          [this] {
                              // The bar's row is loaded first, because copy_entry_to_key and SET
                              // take their values from the entry buffer.
                              get_table(table_, current_row_);
                              copy_entry_to_key();
                              e_.files.SET(f_->key, f_->key, entry_record_);
                          }};
    if (book_) book_->declare(local, pictures, parts);
    if (locator_) locator_->declare(local, pictures, parts);
    declare_screen(local, pictures);
}

// The page table: a memory table whose record buffer holds one entry (the
// columns, then the record number).
void ListProcedure::declare_page_table(frame::TableBuilder& local) {
    Pictures kept(local);
    struct Layout {
        const files::FieldDeclaration* d;
        SymbolId picture;
        std::uint16_t bytes;
    };
    std::vector<Layout> layout;
    // Columns of 8 and 20 bytes give 4 + 8 + 20 = 32: they lie at offsets 0 and 8, and the record
    // number at 28.
    std::uint16_t size = 4;  // the record number
    for (const auto& c : s_.columns) {
        const auto& d = field_declaration(*f_, c.field);
        Layout l{&d, frame::kNoSymbol, d.length};
        if (!c.kept_as.empty()) {
            l.picture = kept(c.kept_as);
            l.bytes = local.table().entries[frame::id_offset(l.picture) + 1];  // the picture's width
        }
        size = static_cast<std::uint16_t>(size + l.bytes);
        layout.push_back(l);
    }
    const std::uint32_t buffer = local.data(size);
    const std::uint32_t header = local.data(16);
    std::vector<std::uint8_t> head{frame::kind::kMemoryTable};
    frame::ByteWriter w(head);
    w.offset24(buffer);
    w.u16(size);
    w.u16(static_cast<std::uint16_t>(layout.size() + 1));
    w.offset24(header);
    table_ = local.add(head);
    std::uint32_t at = buffer;
    for (const auto& l : layout) {
        // A kept picture wins over the field's own type; without one, whatever is not decimal is
        // declared as a string.
        if (l.picture != frame::kNoSymbol) entry_.push_back(local.pictured_variable(at, l.picture));
        else if (l.d->type == ft::kDecimal) entry_.push_back(local.decimal_variable(at, l.d->digits, l.d->places));
        else entry_.push_back(local.string_variable(at, static_cast<std::uint8_t>(l.d->length)));
        at += l.bytes;
    }
    entry_record_ = local.long_variable(at);
}

void ListProcedure::declare_screen(frame::TableBuilder& local, Pictures& pictures) {
    std::vector<SymbolId> row_pictures;
    for (const auto& c : s_.columns) row_pictures.push_back(c.column != 0 ? pictures(c.picture) : frame::kNoSymbol);
    const SymbolId date_picture = s_.date.given() ? pictures("date style 1") : frame::kNoSymbol;

    screen::ScreenBuilder b(local);
    screen_ = open_window(b, s_.window);
    if (s_.draw) s_.draw(b);
    // The hidden fields are numbers 1 and 2, which makes the point list kListField; on_field in
    // body depends on this.
    b.hidden();
    b.hidden();
    if (s_.date.given()) date_ = b.pictured(s_.date.row, s_.date.column, date_picture, s_.date_look);
    if (book_) book_->declare_screen(b);
    if (locator_) locator_->declare_screen(b);
    b.begin_rows(s_.rows.row, s_.rows.column, s_.page_size, current_row_);
    for (std::size_t i = 0; i < s_.columns.size(); ++i)
        row_.push_back(s_.columns[i].column != 0
                           ? b.pictured(s_.rows.row, s_.columns[i].column, row_pictures[i], s_.row_look)
                           : frame::kNoSymbol);
    screen::FieldSpec point;
    point.use = current_row_;
    point.back = number(static_cast<std::int16_t>(screen::kPreviousField));
    point.look = {s_.bar_base, screen::element::flag::kSelectedReverse};
    b.point(s_.rows.row, s_.rows.column, 1, s_.list_width, point);
    b.end_group();
    b.end();
}

void ListProcedure::body() {
    auto& v = e_.values;
    // Start.
    v.ASSIGN(dict().G_ACTION, saved_action_);
    open_screen(screen_);
    hide_cursor();
    if (book_) book_->clear();
    set(current_row_, 1);
    e_.screen.screens.FIELD_ROW(number(kListField));
    v.POP_LONG(list_row_);
    e_.screen.screens.FIELD_COL(number(kListField));
    v.POP_LONG(list_col_);
    set(may_stay_, 1);
    e_.files.CACHE(f_->key, budget_share_);
    v.CLEAR_VALUE(f_->record, number(-1));
    set(entry_record_, 0);
    if (book_) {
        // Both colours are set to the background found at the list's corner, so text written
        // during the scan would not show.
        e_.screen.text.BACK_COLOUR_AT(list_row_, list_col_);
        v.POP_LONG(colour_);
        e_.screen.text.SET_COLOURS(colour_, colour_, frame::kNoSymbol);
        e_.files.BUFFER(f_->file, budget_share_);
        e_.files.SET(f_->file);
        // The scan hands book_ the existing records; later changes reach it through remember_old,
        // subtract_old and add_entry.
        while (!eof(f_->file)) {
            e_.rt.break_poll();
            e_.files.NEXT(f_->file);
            book_->add_record();
        }
        e_.screen.text.SET_COLOURS(frame::kNoSymbol, frame::kNoSymbol, frame::kNoSymbol);
        e_.files.FLUSH(f_->file);
        free_table(table_);
    }
    fill_first_page();
    set(may_stay_, 1);

    std::vector<std::int16_t> alerts;
    for (const auto& c : s_.calls) alerts.push_back(c.key);
    const auto before_pass = [&] {
        // The form changes G_ACTION, so each pass starts by restoring the value the caller gave.
        v.ASSIGN(saved_action_, dict().G_ACTION);
        if (book_) book_->show();
        if (date_ != frame::kNoSymbol) {
            v.TODAYS_DATE();
            v.ASSIGN(frame::kLongTop, date_);
        }
    };
    const auto on_field = [&](std::int32_t field, std::int32_t key) {
        bool called = false;
        for (const auto& c : s_.calls) {
            if (key != c.key) continue;
            // Puts the highlighted record in the file's buffer, where a printout with a group
            // field finds its group.
            if (field == kListField) read_highlighted();
            call(c.procedure);
            // A printout changes no record: the bar stays on the row it was on.
            e_.values.ASSIGN(current_row_, kept_row_);
            // The refill may fall back to fill_last_page, which moves the bar to the last row;
            // kept_row_ undoes that.
            refresh_from_first_row();
            e_.values.ASSIGN(kept_row_, current_row_);
            called = true;
        }
        if (called) return true;
        // Field 1 is the way out: Esc ends the loop, and so does may_stay_ once add_record has
        // cleared it.
        if (field == 1) return key != key::kEsc && value(may_stay_) != 0;
        if (field == 2) {
            if (locator_) locator_->entered(key == key::kEsc);
            // Esc goes on back to field 1, which ends the loop; another key leads into the list.
            select_field(number(key == key::kEsc ? 1 : kListField));
        } else if (field == kListField) {
            // There is no row to act on, so a key that gets this far opens the form for an add.
            if (table_count(table_) == 0) {
                add_record(true);
                return true;
            }
            return list_key(key);
        }
        return true;
    };
    // Excluding the list field lets Ctrl-Enter reach list_key, where it works like Enter.
    accept_loop(before_pass, on_field, alerts, [](int field) { return field != kListField; });
    free_table(table_);
}

bool ListProcedure::list_key(std::int32_t key) {
    // The locator is offered the key first. Its callback takes the file's current record as
    // wanted_ and steps back one, so that the first NEXT of the refill reads that record again.
    if (locator_ && locator_->key(key, [this] {
            e_.files.POINTER(f_->file);
            e_.values.POP_LONG(wanted_);
            e_.files.SKIP(f_->file, number(-1));
            free_table(table_);
            page_down();
        }))
        return true;
    auto& v = e_.values;
    switch (key) {
        case key::kIns: add_record(false); break;
        case key::kEnter:
        case key::kCtrlEnter:
            if (!read_highlighted()) {
                e_.files.POINTER(f_->file);
                v.POP_LONG(wanted_);
                locate();
                break;
            }
            // G_ACTION tells the form what to do: 1 adds, 2 changes, 3 deletes. On return 0 means
            // done, and another value means the form was given up.
            v.ASSIGN_LITERAL(2, dict().G_ACTION);
            set(add_pending_, 2);
            // Has to run before the form, which can overwrite the record.
            if (book_) book_->remember_old();
            call(s_.form);
            if (value(dict().G_ACTION) != 0) {
                set(add_pending_, 0);
                break;
            }
            // Takes out only the old values. The new ones go in from show_page, when it meets
            // wanted_ with add_pending_ still set.
            if (book_) book_->subtract_old();
            e_.files.POINTER(f_->file);
            v.POP_LONG(wanted_);
            locate();
            break;
        case key::kDel:
            if (!read_highlighted()) break;
            v.ASSIGN_LITERAL(3, dict().G_ACTION);
            set(add_pending_, 3);
            if (book_) book_->remember_old();
            call(s_.form);
            set(add_pending_, 0);
            if (value(dict().G_ACTION) != 0) break;
            if (book_) book_->subtract_old();
            v.ASSIGN(current_row_, kept_row_);
            refresh_from_first_row();
            v.ASSIGN(kept_row_, current_row_);
            break;
        case key::kDown:
            // The new entry becomes the last in the table, so the area scrolls one line and only
            // that row is drawn. At the end of the file nothing changes.
            position_after_last_row();
            if (read_forward()) {
                scroll_area(list_row_, list_col_, number(static_cast<std::int16_t>(s_.page_size)),
                            number(static_cast<std::int16_t>(s_.list_width)), number(1));
                show_entry_in_row(table_count(table_));
            }
            break;
        case key::kUp:
            // The mirror case: read_backward puts its entry at 1, so only the top row is drawn.
            position_before_first_row();
            if (read_backward()) {
                scroll_area(list_row_, list_col_, number(static_cast<std::int16_t>(s_.page_size)),
                            number(static_cast<std::int16_t>(s_.list_width)), number(-1));
                show_entry_in_row(1);
            }
            break;
        case key::kPgDn:
            position_after_last_row();
            page_down();
            break;
        case key::kPgUp:
            position_before_first_row();
            page_up();
            break;
        case key::kCtrlPgDn:
            fill_last_page();
            set_long(current_row_, table_count(table_));
            break;
        case key::kCtrlPgUp:
            fill_first_page();
            set(current_row_, 1);
            break;
        default: break;
    }
    return true;
}

// Ins, or the empty list's way into the form: a cleared record with no
// current record goes to the form as an add.
void ListProcedure::add_record(bool from_empty_list) {
    auto& v = e_.values;
    v.CLEAR_VALUE(f_->record);
    v.ASSIGN_LITERAL(1, dict().G_ACTION);
    e_.files.GET(f_->file, number(0));
    set(add_pending_, 1);
    call(s_.form);
    if (value(dict().G_ACTION) == 0) {
        e_.files.POINTER(f_->file);
        v.POP_LONG(wanted_);
        locate();
    } else {
        set(add_pending_, 0);
    }
    if (!from_empty_list) return;
    // Checks again, since the add may have been given up. If the table is still empty, going to
    // field 1 with may_stay_ cleared ends the list instead of asking for another add.
    fill_first_page();
    if (table_count(table_) == 0) {
        set(may_stay_, 0);
        select_field(number(1));
    }
}

// Loads the bar's entry, then reads its record by number, not by key. False means the read failed,
// for example because the record is gone.
bool ListProcedure::read_highlighted() {
    get_table(table_, current_row_);
    e_.files.GET(f_->file, entry_record_);
    return succeeded();
}

void ListProcedure::copy_record_to_entry() {
    for (std::size_t i = 0; i < s_.columns.size(); ++i) e_.values.ASSIGN(f_->field(s_.columns[i].field), entry_[i]);
    e_.files.POINTER(f_->file);
    e_.values.POP_LONG(entry_record_);
}

// A key field that has no column of its name keeps the value the record already holds.
void ListProcedure::copy_entry_to_key() {
    for (const auto& k : s_.key_fields)
        for (std::size_t i = 0; i < s_.columns.size(); ++i)
            if (s_.columns[i].field == k) e_.values.ASSIGN(entry_[i], f_->field(k));
}

// Appends the next record and slides the page: with a page of 10, an 11th entry pushes out entry
// 1. After such a drop the buffer holds the dropped entry, not the new one, so callers load what
// they need.
bool ListProcedure::read_forward() {
    set(found_, 0);
    if (eof(f_->file)) return false;
    if (e_.files.NEXT(f_->file) != 0) return false;
    set(found_, 1);
    copy_record_to_entry();
    add_table(table_);
    if (table_count(table_) > s_.page_size) {
        get_table(table_, number(1));
        delete_table(table_);
    }
    return true;
}

// Inserts at the front, so repeated calls keep key order. Overflow leaves from the other end: with
// a page of 10, entry 11 is dropped.
bool ListProcedure::read_backward() {
    set(found_, 0);
    if (bof(f_->file)) return false;
    if (e_.files.PREVIOUS(f_->file) != 0) return false;
    set(found_, 1);
    copy_record_to_entry();
    add_table(table_, number(1));
    if (table_count(table_) > s_.page_size) {
        get_table(table_, number(static_cast<std::int16_t>(s_.page_size + 1)));
        delete_table(table_);
    }
    return true;
}

// SET goes to the last entry itself, so one NEXT is spent on it and the following read gives the
// record after the page. The table must not be empty.
void ListProcedure::position_after_last_row() {
    set_long(entry_number_, table_count(table_));
    get_table(table_, entry_number_);
    copy_entry_to_key();
    e_.files.SET(f_->key, f_->key, entry_record_);
    e_.files.NEXT(f_->file);
}

// PREVIOUS is spent on the first entry, so the following backward read gives the record before the
// page.
void ListProcedure::position_before_first_row() {
    get_table(table_, number(1));
    copy_entry_to_key();
    e_.files.SET(f_->key, f_->key, entry_record_);
    e_.files.PREVIOUS(f_->file);
}

void ListProcedure::fill_first_page() {
    auto& v = e_.values;
    blank_list_area();
    free_table(table_);
    v.CLEAR_VALUE(f_->record, number(-1));
    set(entry_record_, 0);
    e_.files.SET(f_->key);
    // read_forward does all the work and returns false at the end of the file, so a short file
    // leaves a short page.
    for (int n = 0; n < s_.page_size && read_forward(); ++n) {
    }
    set(current_row_, 1);
    show_page();
}

void ListProcedure::fill_last_page() {
    auto& v = e_.values;
    blank_list_area();
    free_table(table_);
    v.CLEAR_VALUE(f_->record, number(1));
    v.CLEAR_VALUE(entry_record_, number(1));
    e_.files.SET(f_->key);  // the next PREVIOUS reads the last entry
    int read = 0;
    while (read < s_.page_size && read_backward()) ++read;
    // The bar goes to the last row filled, or to row 1 when nothing was read.
    set_long(current_row_, read == 0 ? 1 : read);
    show_page();
}

// A table that had entries slides: if only 3 of 10 reads succeed, 7 old rows stay above the 3 new
// ones. A table emptied beforehand, as by locate, would be left short, so the last page is filled
// instead: a wanted record third from the end then shows on row 8 of 10.
void ListProcedure::page_down() {
    const std::int32_t before = table_count(table_);
    for (int n = 0; n < s_.page_size; ++n) {
        if (read_forward()) continue;
        if (before == 0) {
            fill_last_page();
            return;
        }
        break;
    }
    show_page();
}

void ListProcedure::page_up() {
    for (int n = 0; n < s_.page_size && read_backward(); ++n) {
    }
    show_page();
}

// Rebuilds the page from record wanted_, using the key values now in the record. If wanted_ is 0,
// the next record is read to learn its number, and SKIP steps back so that page_down reads it
// again.
void ListProcedure::locate() {
    e_.files.SET(f_->key, f_->key, wanted_);
    if (value(wanted_) == 0) {
        e_.files.NEXT(f_->file);
        e_.files.POINTER(f_->file);
        e_.values.POP_LONG(wanted_);
        e_.files.SKIP(f_->file, number(-1));
    }
    free_table(table_);
    page_down();
}

void ListProcedure::refresh_from_first_row() {
    get_table(table_, number(1));
    // The first entry goes to the key before the table is freed, as it marks where rereading
    // starts.
    copy_entry_to_key();
    e_.files.SET(f_->key, f_->key, entry_record_);
    free_table(table_);
    page_down();
}

// Draws the entries and moves the bar to the one whose record number is wanted_. If none matches,
// the bar stays on its row.
void ListProcedure::show_page() {
    auto& v = e_.values;
    v.ASSIGN(current_row_, remembered_row_);
    const std::int32_t count = table_count(table_);
    const std::int32_t wanted = value(wanted_);
    for (std::int32_t n = 1; n <= count; ++n) {
        show_entry_in_row(n);
        if (value(entry_record_) != wanted) continue;
        set_long(remembered_row_, n);
        // Runs while the buffer still holds the wanted entry; clearing the flag keeps it from
        // being added twice.
        if (value(add_pending_) != 0) {
            if (book_) book_->add_entry();
            set(add_pending_, 0);
        }
    }
    v.ASSIGN(remembered_row_, current_row_);
    set(wanted_, 0);
    v.CLEAR_VALUE(f_->record);
}

void ListProcedure::blank_list_area() {
    blank_area(list_row_, list_col_, number(static_cast<std::int16_t>(s_.page_size)),
               number(static_cast<std::int16_t>(s_.list_width)));
}

// Entry n of the table into row n of the list (the rows follow the
// point field's index, the current row, which is put back afterwards).
void ListProcedure::show_entry_in_row(std::int32_t row) {
    auto& v = e_.values;
    const std::int32_t bar = value(current_row_);
    set_long(current_row_, row);
    // Also leaves this entry in the buffer, where show_page compares its record number.
    get_table(table_, current_row_);
    for (std::size_t i = 0; i < s_.columns.size(); ++i)
        if (row_[i] != frame::kNoSymbol) v.ASSIGN(entry_[i], row_[i]);
    set_long(current_row_, bar);
}

}  // namespace velmora::app
