#pragma once
// What a section of the household states about its list, its form and its
// printed list. The templates (list_procedure, form_procedure,
// print_procedure) are one procedure body each, driven by these.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/dictionary/dictionary.h"
#include "app/templates/pictures.h"
#include "engine/screen/report_builder.h"
#include "engine/screen/screen_builder.h"

namespace velmora::app {

using screen::Look;

// A place on a screen, relative to its corner, 1-based.
struct At {
    int row = 0;
    int column = 0;
    bool given() const { return row != 0; }
};

// One field of a page-table entry: a copy of a record field, shown in the
// list's rows through a picture.
struct PageColumn {
    std::string field;             // the record field, "INV:DATE_PURCH"
    int column = 0;                // where the rows show it; 0: kept, not shown
    std::string picture;           // the rows' picture notation ("date style 1", "text 34")
    std::string kept_as;           // the entry holds the field's text under this picture; empty: its own type
};

// A key that the list alerts and answers by calling a procedure (a
// printout), after reading the highlighted record when the list is current.
struct ListCall {
    std::int16_t key = 0;
    std::string procedure;
};

class ListProcedure;
class ListBookkeeping;
class ListLocator;

// The declarations a list's screen carries besides its rows: everything a
// section draws, hidden fields 1 and 2 among them (the rows, the point
// field and the hooks' fields are added by the template). Screen elements
// follow each other in the table: nothing else may be declared meanwhile.
using ScreenDeclaration = std::function<void(screen::ScreenBuilder&)>;

struct ListSection {
    std::string name;         // the list procedure
    std::string file;         // the file label
    std::string form;         // the form procedure it calls with G_ACTION
    screen::ScreenSpec screen;  // a full screen unless height is given
    int height = 0, width = 0;
    ScreenDeclaration declare_screen;
    At rows;                  // the point list's first row and column
    int page_size = 16;
    int list_width = 77;      // the bar's width: the area blanked and scrolled
    Look row_look{};          // the row fields' colour (taken from the screen by default)
    std::uint8_t bar_base = 0x07;  // the point field's colour: the bar is its reverse
    std::vector<PageColumn> columns;
    std::vector<std::string> key_fields;  // the copy to key
    std::vector<ListCall> calls;          // alert keys besides Ctrl-Esc and Ctrl-Enter
    At date;                              // today's date on every pass, date style 1
    Look date_look{};
    // The total or averages kept over the file; none: no start-up scan.
    std::function<std::unique_ptr<ListBookkeeping>()> bookkeeping;
    // The locator typed in front of the list; none: no locator.
    std::function<std::unique_ptr<ListLocator>()> locator;
};

// The form of a section: its window, and the numbers of its hidden action
// field and of its pause field (the delete confirmation).
struct FormScreen {
    SymbolId header = frame::kNoSymbol;
    SymbolId message = frame::kNoSymbol;  // the 30-character message line
};
using FormDeclaration = std::function<FormScreen(frame::TableBuilder&, Pictures&, const Dictionary&)>;

// A text the form's message line shows, in place of the action's message,
// while the cursor goes into the field (at most 30 characters).
struct FieldNote {
    int field = 0;
    std::string text;
};

struct FormSection {
    std::string name;
    std::string file;
    int action_field = 0;
    int pause_field = 0;
    FormDeclaration declare_window;
    std::vector<FieldNote> notes;
};

// The bands of a printed list, declared by the section in the report
// builder: the title report (printed and closed first) and the list report.
struct PrintBands {
    SymbolId title_report = frame::kNoSymbol;
    SymbolId title = frame::kNoSymbol;
    SymbolId list_report = frame::kNoSymbol;
    SymbolId detail = frame::kNoSymbol;
    SymbolId end = frame::kNoSymbol;
};
struct PrintContext {
    const Dictionary& dict;
    Pictures& pictures;
    SymbolId today;  // a local long holding today's date while the title prints
};
using PrintDeclaration = std::function<PrintBands(screen::ReportBuilder&, const PrintContext&)>;

struct PrintSection {
    std::string name;
    std::string file;
    PrintDeclaration declare_reports;
    // Only the records that share this field's value with the record in the
    // buffer (the highlighted tape's number); empty: every record.
    std::string group_field;
};

// A section's small menu: its window, what it draws besides the hidden
// fields 1 and 2 and the menu field 3, and the items in item-number order.
struct MenuEntry {
    std::string text;
    int row = 0, column = 0;
    Look look{};
    std::string procedure;     // empty: return to the caller
    bool full_screen = false;  // the procedure opens a full screen
};

struct MenuSection {
    std::string name;
    int height = 0, width = 0;  // a full screen unless height is given
    screen::ScreenSpec screen;
    ScreenDeclaration declare_screen;
    At menu;                   // the menu field
    std::vector<MenuEntry> items;
    At date;                   // today's date, shown when the menu opens
    Look date_look{};
};

}  // namespace velmora::app
