#pragma once
// What a section of the household states about its list, its form and its
// printed list. The templates (list_procedure, form_procedure,
// print_procedure, menu_procedure, pause_window) are one procedure body
// each, driven by these; they draw what every screen of their kind has (the
// window and its frame, the hidden fields, the action and pause fields, the
// reports and their fixed bands).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/dictionary/dictionary.h"
#include "app/templates/pictures.h"
#include "engine/screen/report_builder.h"
#include "engine/screen/screen_builder.h"

namespace velmora::app {

using screen::Line;
using screen::Look;

// A place on a screen, relative to its corner, 1-based.
struct At {
    int row = 0;
    int column = 0;
    bool given() const { return row != 0; }
};

// A title on a painted strip: the strip reaches `margin` columns beyond the
// text on either side.
struct Title {
    At at;
    std::string text;
    Look look{};
    int margin = 1;
    bool given() const { return !text.empty(); }
};

// A screen's header: a window of the size given (a full screen when height
// is 0) in its look, with a frame of the whole window when a line is given.
struct Window {
    int height = 0, width = 0;
    screen::ScreenSpec layout;
    std::optional<Line> frame;
};

// Draws what a section adds to its screen (labels, paints, lines), between
// the template's header and the fields. Screen elements follow each other in
// the table: nothing else may be declared meanwhile.
using ScreenDeclaration = std::function<void(screen::ScreenBuilder&)>;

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

struct ListSection {
    std::string name;         // the list procedure
    std::string file;         // the file label
    std::string form;         // the form procedure it calls with G_ACTION
    Window window;
    ScreenDeclaration draw;   // what the screen shows besides its fields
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

// One input field of a form, on a record field of the form's file through a
// picture by its notation: an entry field, or a menu when it has items.
struct FormEntry {
    using Items = std::vector<std::pair<std::string, int>>;  // a menu's items: text and column
    FormEntry(At at, std::string field, std::string picture, Items items = {})
        : at(at), field(std::move(field)), picture(std::move(picture)), items(std::move(items)) {}
    FormEntry in(std::uint8_t c) const { FormEntry e = *this; e.colour = c; return e; }
    FormEntry with_help(std::string topic) const { FormEntry e = *this; e.help = std::move(topic); return e; }

    At at;
    std::string field;    // "INV:DATE_PURCH"
    std::string picture;  // "date style 1"
    Items items;
    std::uint8_t colour = 0;  // 0: the window's colour
    std::string help;         // the help topic, if any
};

// A text the form's message line shows, in place of the action's message,
// while the cursor goes into the field (at most 30 characters).
struct FieldNote {
    int field = 0;
    std::string text;
};

// The form of a section. The template draws the window with its frame and
// title, the 30-character message line, hidden field 1, the entries in
// order (fields 2 on), the hidden action field and the pause field of the
// delete confirmation.
struct FormSection {
    std::string name;
    std::string file;
    Window window;
    Title title;
    At message;
    ScreenDeclaration draw;  // labels and paints, drawn after the message line
    std::vector<FormEntry> entries;
    At pause;
    std::optional<Look> pause_look;  // the entries' look unless given
    std::vector<FieldNote> notes;
};

// The bands of a printed list. The template prints the title through a
// report of its own (closed first), then the list report with the header,
// a detail per record, the end band and the footer.
struct PrintBands {
    screen::Band title;
    std::uint8_t title_page_length = 59;
    screen::Band header;
    screen::Band detail;
    screen::Band footer;
    std::uint8_t page_length = 55;
};
struct PrintContext {
    const Dictionary& dict;
    const FileSymbols& file;
    Pictures& pictures;
    SymbolId today;  // a local long holding today's date while the title prints
};
using PrintDeclaration = std::function<PrintBands(const PrintContext&)>;

struct PrintSection {
    std::string name;
    std::string file;
    PrintDeclaration bands;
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
    Window window;
    ScreenDeclaration draw;
    At menu;                   // the menu field
    std::vector<MenuEntry> items;
    At date;                   // today's date, shown when the menu opens
    Look date_look{};
};

// A window read and left: what it draws, hidden field 1, the pause field (2)
// showing the prompt, hidden field 3.
struct PauseSection {
    std::string name;
    Window window;
    ScreenDeclaration draw;
    At pause;
    Look pause_look{};
    std::string prompt;
};

// The header of a section's screen: the window or full screen, its frame.
SymbolId open_window(screen::ScreenBuilder& b, const Window& w);
// A title on its painted strip.
void draw_title(screen::ScreenBuilder& b, const Title& t);

}  // namespace velmora::app
