// Utility bills: the menu and four bill logs of one layout (water, gas,
// telephone, electric), each a list with the average billing days and
// amount, and a form.
#include <array>

#include "app/sections/sections.h"
#include "app/templates/form_procedure.h"
#include "app/templates/list_procedure.h"
#include "app/templates/menu_procedure.h"

namespace velmora::app {

namespace {

using screen::Line;

// Describes the utilities menu and four bill logs that differ only in names and positions. Those
// differences are rows of kLogs; bill_list and bill_form each turn one row into a section.
// add_utility_bills adds the menu and then walks the table, making a list and a form from each
// row. The menu finds the lists by name, so its targets must match the first name in each row.
MenuSection utilities() {
    MenuSection s;
    s.name = "UTILITIES";
    s.window = {21, 39, {.look = {0x0F}}, Line::Double};
    s.draw = [](screen::ScreenBuilder& b) {
        draw_title(b, {{3, 14}, "UTILTIES MENU", {0x03}, 2});
        for (int row : {5, 8, 11, 14, 17}) b.box(row, 9, 3, 21, {0x0F}, Line::Single);
    };
    s.menu = {3, 27};
    s.items = {{"Water Bills", 6, 15, {0x0B}, "WATER", false},
               {"Gas Bills", 9, 16, {0x0E}, "GAS", false},
               {"Telephone Bills", 12, 13, {0x0F}, "TELE", false},
               {"Electric Bills", 15, 13, {0x0A}, "ELECT", false},
               {"Return", 18, 17, {0x07}, "", false}};
    return s;
}

// What the four logs do not share.
struct Log {
    const char* list;
    const char* form;
    // Names are not derived from one another: the telephone log is TELE as a list, TELEPHON as a
    // file and TEL as a prefix.
    const char* file;
    const char* prefix;  // of the field names
    const char* title;
    int title_column;
    const char* heading;  // "Averages" or "Average"
    int heading_column;
    int amount_row;       // of the "Amount" label; the average two rows below
    // The form.
    int form_width;
    int message_column;
    // The three positions match those of kLabels, kFields and kPictures in bill_form.
    std::array<int, 3> field_columns;  // days, date, amount
    std::array<int, 3> label_columns;
    int pause_column;
};

// Filled by position, in the order of the members of Log. For water, the amount label is in row 13
// and its average in row 15. The form's amount starts at 25 and is nine characters wide, so the
// pause stands at 34; a changed field column needs a new pause column too.
const std::array<Log, 4> kLogs{{
    {"WATER", "UPD_WATER", "WATER", "WAT", "Utilities - Water", 18, "Averages", 37, 13, 40, 6, {25, 25, 25},
     {10, 10, 8}, 34},
    {"GAS", "UPD_GAS", "GAS", "GAS", "Utilities - Gas", 19, "Average", 38, 12, 36, 4, {23, 23, 23}, {8, 8, 6}, 32},
    {"TELE", "UPD_TEL", "TELEPHON", "TEL", "Utilities - Telephone", 16, "Average", 38, 13, 36, 4, {24, 23, 23},
     {9, 8, 6}, 32},
    {"ELECT", "UPD_ELE", "ELECT", "ELE", "Utilities - Electric", 16, "Averages", 37, 12, 36, 4, {23, 23, 23},
     {8, 8, 6}, 32},
}};

// Joins prefix and name with a colon: "WAT" and "DAYS" give "WAT:DAYS".
std::string field(const Log& g, const char* name) { return std::string(g.prefix) + ":" + name; }

ListSection bill_list(const Log& g) {
    ListSection s;
    s.name = g.list;
    s.file = g.file;
    s.form = g.form;
    s.window = {21, 50, {.look = {0x1F}}, std::nullopt};
    s.draw = [g](screen::ScreenBuilder& b) {
        const Look base{0x1F};
        const Look magenta{0x15};
        draw_title(b, {{2, g.title_column}, g.title, {0x1B}, 0});
        b.paint(5, 4, 1, 25, {0x1E});
        b.label(5, 4, "Days", {0x1E});
        b.label(5, 11, "Bill", {0x1E});
        b.label(5, 20, "Amount", {0x1E});
        b.label(5, g.heading_column, g.heading, base);
        b.label(8, 39, "Days", base);
        b.label(g.amount_row, 38, "Amount", base);
        // Steps through rows 18, 19 and 20, the last ones inside the 21-row window.
        int row = 18;
        for (const char* line : {"Ins - To add New", "Del - Remove", "Enter - Change"})
            draw_title(b, {{row++, 33}, line, magenta, 0});
    };
    // The list covers rows 7 to 20 but only columns 4 to 28. The averages and key hints stand to
    // its right, outside the part that scrolls.
    s.rows = {7, 4};
    s.page_size = 14;
    s.list_width = 25;
    s.row_look = {0x1F};
    s.columns = {{field(g, "DAYS"), 5, "number 3", ""},
                 {field(g, "BILLING"), 11, "pattern ##/##", ""},
                 {field(g, "AMOUNT"), 19, "number 9.2 [$#,###.##]", ""}};
    s.key_fields = {field(g, "DAYS")};
    s.bookkeeping = [g] {
        // The average days go two rows below their label in row 8. The average amount keeps the
        // same distance from a label whose row varies by log, hence the sum.
        return std::make_unique<ListAverages>(ListAverages::Shown{field(g, "DAYS"), {10, 39}, "number 3"},
                                              ListAverages::Shown{field(g, "AMOUNT"), {g.amount_row + 2, 37},
                                                                  "number 8.2 [$####.##]"},
                                              Look{0x1C});
    };
    return s;
}

FormSection bill_form(const Log& g) {
    // These arrays are static so that the draw lambda can use kLabels without capturing it, even
    // after this function has returned.
    static const std::array<const char*, 3> kLabels{"Billing Days :", "Billing Date :", "Amount of Bill :"};
    static const std::array<const char*, 3> kFields{"DAYS", "BILLING", "AMOUNT"};
    static const std::array<const char*, 3> kPictures{"number 3", "pattern ##/##", "number 9.2 [$#,###.##]"};
    FormSection s;
    s.name = g.form;
    s.file = g.file;
    s.window = {11, g.form_width, {.look = {0x1B}}, Line::Double};
    s.message = {2, g.message_column};
    s.draw = [g](screen::ScreenBuilder& b) {
        // The rows come out as 5, 7 and 9. The entries below use the same formula, and the pause
        // in row 9 relies on the amount being last.
        for (std::size_t i = 0; i < 3; ++i) b.label(5 + 2 * static_cast<int>(i), g.label_columns[i], kLabels[i], {0x1B});
    };
    for (std::size_t i = 0; i < 3; ++i)
        s.entries.push_back({{5 + 2 * static_cast<int>(i), g.field_columns[i]}, field(g, kFields[i]), kPictures[i]});
    s.pause = {9, g.pause_column};
    s.pause_look = Look{0x1B};
    return s;
}

}  // namespace

// Adds nine procedures: the menu, then a list and a form for each of the four logs. A new row in
// kLogs brings its own pair, but needs a menu item to be reached from here.
void add_utility_bills(AppContext& app, std::vector<std::unique_ptr<Procedure>>& list) {
    list.push_back(std::make_unique<MenuProcedure>(app, utilities()));
    for (const Log& g : kLogs) {
        list.push_back(std::make_unique<ListProcedure>(app, bill_list(g)));
        list.push_back(std::make_unique<FormProcedure>(app, bill_form(g)));
    }
}

}  // namespace velmora::app
