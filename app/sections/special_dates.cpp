// Special dates: the menu, the two views with their "Find" locators (by
// date and by last name), the form and the printed list with page numbers.
#include "app/sections/sections.h"
#include "app/templates/form_procedure.h"
#include "app/templates/list_procedure.h"
#include "app/templates/menu_procedure.h"
#include "app/templates/print_procedure.h"

namespace velmora::app {

namespace {

using screen::Line;

// Describes a menu, two lists, a form and a print-out over the file SPECIAL. Both lists come from
// view(), which sets what they share and takes the differences from a View; they also open the
// same form, UP_SPEC. The menu reaches the lists and the print-out by name, so its targets must
// equal the names set further down. add_special_dates wraps each description in its procedure.
// This colour is the lists' base, used for window, rows, date and locators alike.
constexpr std::uint8_t kBase = 0x1B;

MenuSection special() {
    MenuSection s;
    s.name = "SPECIAL";
    s.window = {18, 33, {.look = {0x2F}}, Line::Double};
    s.draw = [](screen::ScreenBuilder& b) {
        draw_title(b, {{2, 11}, "SPECIAL DATES", {0x4E}});
        b.label(4, 7, "Todays Date:", {0x2F});
        // Each box is three rows high and the next starts right below it. The menu items sit in
        // the middle rows, so a box at row 6 holds the item at row 7.
        for (int row : {6, 9, 12, 15}) b.box(row, 7, 3, 21, {0x2A}, Line::Single);
    };
    s.date = {4, 20};
    s.date_look = {0x2F};
    s.menu = {4, 28};
    const Look item{0x2F};
    s.items = {{"View by Dates", 7, 11, item, "DATES", true},
               {"View by Last Name", 10, 9, item, "LNAME", true},
               {"Print List", 13, 13, item, "PRINT_MES", false},
               {"Return", 16, 14, item, "", false}};
    return s;
}

// What the two views do not share.
struct View {
    const char* name;
    int title_column;
    std::vector<std::pair<int, const char*>> headings;  // column, text
    // Both ends are inclusive: 2 and 79 give a strip of 79 - 2 + 1 = 78 columns.
    int headings_from, headings_to;
    int last_name, first_name, date;                    // the rows' columns
    const char* key_line;
    int key_line_column;
    // Chooses the locator and nothing else; the key fields are the same in both views.
    bool by_date;
};

ListSection view(const View& w) {
    ListSection s;
    s.name = w.name;
    s.file = "SPECIAL";
    s.form = "UP_SPEC";
    s.window = {0, 0, {.look = {kBase}}, Line::Double};
    // The View is captured by copy because the section outlives it: dates() and lname() pass a
    // temporary that is gone once they return.
    s.draw = [w](screen::ScreenBuilder& b) {
        const Look base{kBase};
        b.label(2, 3, "Find :", base);
        draw_title(b, {{2, w.title_column}, "Special Dates", {0x4E}});
        b.label(2, 55, "Todays Date :", base);
        b.paint(4, w.headings_from, 1, w.headings_to - w.headings_from + 1, {0x1F});
        for (const auto& [column, text] : w.headings) b.label(4, column, text, {0x1F});
        draw_title(b, {{24, w.key_line_column}, w.key_line, {0x17}, 0});
    };
    // Seventeen lines from row 6 end in row 22, clear of the key hints in row 24.
    s.rows = {6, 2};
    s.page_size = 17;
    s.list_width = 78;
    s.row_look = {kBase};
    // The first three columns change places between the views, while the comments stay at 47.
    // Whatever the order, the three must end before that: by date, the first name runs from 33 to
    // 44; by name, the date runs from 37 to 44.
    s.columns = {{"SPE:LASTN", w.last_name, "text 18", ""},
                 {"SPE:FIRSTN", w.first_name, "text 12", ""},
                 {"SPE:DATES", w.date, "pattern ##/##/##", ""},
                 {"SPE:COMMENTS", 47, "text 32", ""}};
    s.key_fields = {"SPE:LASTN", "SPE:DATES"};
    s.date = {2, 69};
    s.date_look = {kBase};
    // Each locator is as wide as the field it searches: 8 for a date of the form ##/##/##, 18 for
    // the last name. Both start at column 10, just behind the "Find :" label.
    if (w.by_date)
        s.locator = [] { return std::make_unique<DigitsLocator>(At{2, 10}, 8, Look{kBase}, "SPE:DATES"); };
    else
        s.locator = [] { return std::make_unique<KeyLocator>(At{2, 10}, 18, Look{kBase}, "SPE:LASTN"); };
    return s;
}

// The View is filled by position. After the headings come the strip's ends, 2 and 79, and then the
// columns of last name, first name and date: 13, 33 and 3.
ListSection dates() {
    return view({"DATES", 34, {{4, "Date"}, {13, "Last Name"}, {33, "First Name"}, {47, "Comments"}}, 2, 79, 13, 33, 3,
                 "Ins - Add New Item <> Del - Remove <> Enter - Change Item", 13, true});
}

// Here the last name leads at column 3, then the first name at 23 and the date at 37. The headings
// carry their own columns and must be moved by hand with these.
ListSection lname() {
    return view({"LNAME", 35, {{3, "Name - Last"}, {23, "First"}, {38, "Date"}, {47, "Comments"}}, 3, 79, 3, 23, 37,
                 "Ins - Add New Item <> Del - Remove Item <> Enter - Change Item", 10, false});
}

FormSection up_spec() {
    FormSection s;
    s.name = "UP_SPEC";
    s.file = "SPECIAL";
    s.window = {12, 47, {.look = {0x1F}}, Line::Double};
    s.message = {2, 10};
    s.draw = [](screen::ScreenBuilder& b) {
        const Look yellow{0x1E};
        const Look grey{0x17};
        b.paint(5, 4, 4, 6, yellow);
        b.paint(6, 9, 3, 9, yellow);
        // This strip overlaps the yellow one before it in columns 11 to 17 of row 6, so it is
        // painted after it.
        b.paint(6, 11, 1, 28, grey);
        b.label(5, 4, "Name :", yellow);
        b.label(5, 29, ",", {0x1F});
        b.label(6, 11, "(Last)", grey);
        b.label(6, 31, "(First)", grey);
        b.label(8, 4, "Special Date :", yellow);
        draw_title(b, {{11, 20}, "(Comments)", grey, 0});
    };
    // The last name fills columns 11 to 28, which puts it right before the comma drawn at 29; the
    // first name follows at 31.
    s.entries = {{{5, 11}, "SPE:LASTN", "text 18"},
                 {{5, 31}, "SPE:FIRSTN", "text 12"},
                 {{8, 19}, "SPE:DATES", "pattern ##/##/##"},
                 {{10, 9}, "SPE:COMMENTS", "text 32"}};
    s.pause = {10, 41};
    s.pause_look = Look{0x1F};
    return s;
}

PrintSection print_mes() {
    PrintSection s;
    s.name = "PRINT_MES";
    s.file = "SPECIAL";
    s.bands = [](const PrintContext& c) {
        const SymbolId date = c.pictures("date style 1");
        const SymbolId pattern = c.pictures("pattern ##/##/##");
        const SymbolId number3 = c.pictures("number 3");
        const auto field = [&c](const char* name) { return c.file.field(name); };
        const std::string line_end = "\r\n\n\r";
        PrintBands p;
        p.title.text(6, "Household VELMORA").text(33, "Special Dates List").pictured(64, c.today, date).end(line_end);
        p.header.text(1, "Dates").text(10, "Name Last").text(31, "First").text(43, "Comments").end(line_end);
        // The comma at 29 closes the 18 columns of the last name, so it stands at a fixed place
        // however short the name is.
        p.detail.pictured(1, field("SPE:DATES"), pattern)
            .field(11, field("SPE:LASTN"), 18)
            .text(29, ",")
            .field(30, field("SPE:FIRSTN"), 12)
            .field(43, field("SPE:COMMENTS"), 32)
            .end(line_end);
        // The page number has three digits. The form feed then ends the page.
        p.footer.end("\n\r").text(67, "PAGE").pictured(72, c.dict.G_PAGE, number3).end("\r\n\r\f\r");
        return p;
    };
    return s;
}

}  // namespace

void add_special_dates(AppContext& app, std::vector<std::unique_ptr<Procedure>>& list) {
    list.push_back(std::make_unique<MenuProcedure>(app, special()));
    list.push_back(std::make_unique<ListProcedure>(app, dates()));
    list.push_back(std::make_unique<ListProcedure>(app, lname()));
    list.push_back(std::make_unique<FormProcedure>(app, up_spec()));
    list.push_back(std::make_unique<PrintProcedure>(app, print_mes()));
}

}  // namespace velmora::app
