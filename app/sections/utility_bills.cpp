// Utility bills: the menu and four bill logs of one layout (water, gas,
// telephone, electric), each a list with the average billing days and
// amount, and a form.
#include <array>

#include "app/sections/sections.h"
#include "app/templates/form_fields.h"
#include "app/templates/form_procedure.h"
#include "app/templates/list_procedure.h"
#include "app/templates/menu_procedure.h"

namespace velmora::app {

namespace {

using screen::Line;

// The targets WATER, GAS, TELE and ELECT are the list names in kLogs, so a log added there also
// needs an item and a box here. The boxes are three rows high with the item on the middle row, as
// with 5 and 6.
MenuSection utilities() {
    MenuSection s;
    s.name = "UTILITIES";
    s.height = 21;
    s.width = 39;
    s.screen.look = {0x0F};
    s.declare_screen = [](screen::ScreenBuilder& b) {
        const Look base{0x0F};
        b.frame(1, 1, 21, 39, base, Line::Double);
        b.paint(3, 12, 1, 17, {0x03});
        b.label(3, 14, "UTILTIES MENU", {0x03});
        for (int row : {5, 8, 11, 14, 17}) b.box(row, 9, 3, 21, base, Line::Single);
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
    int hidden_column;
    // The three columns go with the labels by index. In each log the label's colon is followed by
    // one blank: for water, "Billing Days :" runs from 10 to 23 and its entry starts at 25.
    std::array<int, 3> field_columns;  // days, date, amount
    std::array<int, 3> label_columns;
    int action_column;
};

const std::array<Log, 4> kLogs{{
    {"WATER", "UPD_WATER", "WATER", "WAT", "Utilities - Water", 18, "Averages", 37, 13, 40, 6, 36, {25, 25, 25},
     {10, 10, 8}, 34},
    {"GAS", "UPD_GAS", "GAS", "GAS", "Utilities - Gas", 19, "Average", 38, 12, 36, 4, 34, {23, 23, 23}, {8, 8, 6}, 32},
    {"TELE", "UPD_TEL", "TELEPHON", "TEL", "Utilities - Telephone", 16, "Average", 38, 13, 36, 4, 34, {24, 23, 23},
     {9, 8, 6}, 32},
    {"ELECT", "UPD_ELE", "ELECT", "ELE", "Utilities - Electric", 16, "Averages", 37, 12, 36, 4, 34, {23, 23, 23},
     {8, 8, 6}, 32},
}};

// Makes the full field name from the log's prefix: "WAT" and "DAYS" give "WAT:DAYS". This is what
// lets one list and one form serve files whose fields differ only in the prefix.
std::string field(const Log& g, const char* name) { return std::string(g.prefix) + ":" + name; }

ListSection bill_list(const Log& g) {
    ListSection s;
    s.name = g.list;
    s.file = g.file;
    s.form = g.form;
    s.screen.look = {0x1F};
    s.height = 21;
    s.width = 50;
    // The log's description is copied into the lambda, so the section does not depend on the
    // reference it was built from.
    s.declare_screen = [g](screen::ScreenBuilder& b) {
        const Look base{0x1F};
        const Look magenta{0x15};
        const std::string title = g.title;
        // The painted width is taken from the title itself, since the four titles differ in
        // length.
        b.paint(2, g.title_column, 1, static_cast<int>(title.size()), {0x1B});
        b.label(2, g.title_column, title, {0x1B});
        b.paint(5, 4, 1, 25, {0x1E});
        b.label(5, 4, "Days", {0x1E});
        b.label(5, 11, "Bill", {0x1E});
        b.label(5, 20, "Amount", {0x1E});
        b.label(5, g.heading_column, g.heading, base);
        b.label(8, 39, "Days", base);
        b.label(g.amount_row, 38, "Amount", base);
        int row = 18;
        for (const char* line : {"Ins - To add New", "Del - Remove", "Enter - Change"}) {
            b.paint(row, 33, 1, static_cast<int>(std::string(line).size()), magenta);
            // The row advances here, after paint has used it, so each line and its background
            // share a row: 18, 19 and 20. A fourth line would reach 21, the last row of the
            // screen.
            b.label(row++, 33, line, magenta);
        }
        b.hidden();
        b.hidden();
    };
    // Fourteen rows from row 7 end at 20. The width of 25 from column 4 matches the painted
    // heading strip, columns 4 to 28, and the amount fills 19 to 27 within it.
    s.rows = {7, 4};
    s.page_size = 14;
    s.list_width = 25;
    s.row_look = {0x1F};
    s.columns = {{field(g, "DAYS"), 5, "number 3", ""},
                 {field(g, "BILLING"), 11, "pattern ##/##", ""},
                 {field(g, "AMOUNT"), 19, "number 9.2 [$#,###.##]", ""}};
    s.key_fields = {field(g, "DAYS")};
    // Makes a new ListAverages on each call, fed by the same days and amount fields as the
    // columns. The amount's average follows its label: with the label on 13, as for water, it
    // stands on 15, and with 12, as for gas, on 14.
    s.bookkeeping = [g] {
        return std::make_unique<ListAverages>(ListAverages::Shown{field(g, "DAYS"), {10, 39}, "number 3"},
                                              ListAverages::Shown{field(g, "AMOUNT"), {g.amount_row + 2, 37},
                                                                  "number 8.2 [$####.##]"},
                                              Look{0x1C});
    };
    return s;
}

FormSection bill_form(const Log& g) {
    FormSection s;
    s.name = g.form;
    s.file = g.file;
    s.action_field = 5;
    s.pause_field = 6;
    s.declare_window = [g](frame::TableBuilder& t, Pictures& pictures, const Dictionary& d) {
        // The file is looked up by the name in the log, as one form serves four files.
        const auto& f = d.file(g.file);
        const Look base{0x1B};
        const FormFields in_form(f, pictures, base.colour);
        // Days, date and amount stand in the same order here, in kLabels and in both column
        // arrays, because the loops below use one index for all of them. The screen row comes from
        // it too: 5, 7 and 9.
        const std::array<screen::FieldSpec, 3> fields{in_form(field(g, "DAYS"), "number 3"),
                                                      in_form(field(g, "BILLING"), "pattern ##/##"),
                                                      in_form(field(g, "AMOUNT"), "number 9.2 [$#,###.##]")};
        static const std::array<const char*, 3> kLabels{"Billing Days :", "Billing Date :", "Amount of Bill :"};

        screen::ScreenBuilder b(t);
        FormScreen w;
        w.header = b.window(11, g.form_width, {base});
        b.frame(1, 1, 11, g.form_width, base, Line::Double);
        w.message = b.field(2, g.message_column, 30, base);
        for (std::size_t i = 0; i < 3; ++i) b.label(5 + 2 * static_cast<int>(i), g.label_columns[i], kLabels[i], base);
        b.hidden();                                                                        // 1
        for (std::size_t i = 0; i < 3; ++i)                                                // 2-4
            b.entry(5 + 2 * static_cast<int>(i), g.field_columns[i], fields[i]);
        b.hidden();                                                                        // 5: the action
        screen::FieldSpec pause;
        pause.look = base;
        // Stands on the amount's row, directly after its nine characters: an amount from 25 to 33
        // puts it at 34, and one from 23 to 31 at 32. Moving the amount's column means moving this
        // one.
        b.pause(9, g.action_column, pause);                                                // 6
        b.end();
        return w;
    };
    return s;
}

}  // namespace

void add_utility_bills(AppContext& app, std::vector<std::unique_ptr<Procedure>>& list) {
    list.push_back(std::make_unique<MenuProcedure>(app, utilities()));
    // Adds a list and its form for each log in table order, so with the menu the section gives
    // nine procedures.
    for (const Log& g : kLogs) {
        list.push_back(std::make_unique<ListProcedure>(app, bill_list(g)));
        list.push_back(std::make_unique<FormProcedure>(app, bill_form(g)));
    }
}

}  // namespace velmora::app
