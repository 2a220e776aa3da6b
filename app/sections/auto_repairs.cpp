// The auto repair log: the list with the total of the repair bills, the
// form and the printed list.
#include "app/sections/sections.h"
#include "app/templates/form_procedure.h"
#include "app/templates/list_procedure.h"
#include "app/templates/print_procedure.h"

namespace velmora::app {

namespace {

// Describes the car repair log as three sections over the file AUTO: a list, a form and a
// print-out. add_auto_repairs wraps each in the template procedure that takes its kind of section.
// The sections refer to one another by name only, so the list's form and its F5 call must match
// the names set in upd_auto and auto_print. Field names with the AUT: prefix are likewise repeated
// as text in all three, and a renamed field has to be changed in each.
ListSection auto_list() {
    ListSection s;
    s.name = "AUTO";
    s.file = "AUTO";
    s.form = "UPD_AUTO";
    s.window = {0, 0, {.look = {0x1F}}, Line::Double};
    s.draw = [](screen::ScreenBuilder& b) {
        draw_title(b, {{2, 32}, "Auto Repair Window", {0x0A}});
        b.paint(5, 3, 1, 76, {0x1E});
        b.label(5, 4, "Car", {0x1E});
        b.label(5, 13, "Date", {0x1E});
        b.label(5, 21, "Work done to car", {0x1E});
        b.label(5, 72, "Milage", {0x1E});
        b.paint(24, 10, 1, 35, {0x16});
        b.label(24, 10, "F5-Print this List", {0x16});
        b.paint(24, 45, 1, 32, {0x1B});
        b.label(24, 46, "Total of Repair Bills $", {0x1B});
    };
    // Sixteen lines from row 7 end in row 22, and 78 columns from column 2 end in 79. The total in
    // row 24 therefore stays clear of the lines that scroll.
    s.rows = {7, 2};
    s.page_size = 16;
    s.list_width = 78;
    s.row_look = {0x1F};
    // The cost is kept as the text of the list's picture and added back as a number.
    s.columns = {{"AUT:CAR", 3, "text 6", ""},
                 {"AUT:AUTO_DATE", 11, "date style 1", ""},
                 {"AUT:AUTO_REP", 21, "text 48", ""},
                 {"AUT:MILAGE", 72, "number 7 [###,###]", ""},
                 {"AUT:AUTO_COST", 0, "", "number 9.2"}};
    s.key_fields = {"AUT:CAR", "AUT:AUTO_DATE"};
    s.calls = {{key::f(5), "AUTO_PRINT"}};
    s.date = {2, 4};
    s.date_look = {0x1F};
    s.bookkeeping = [] {
        // The label in row 24 is 23 characters from column 46, ending in 68, so the figure at 70
        // stands one blank after its dollar sign. The picture has room for totals up to 99,999.99.
        return std::make_unique<ListTotal>("AUT:AUTO_COST", 24, 70, "number 9.2 [##,###.##]", Look{0x1B});
    };
    return s;
}

FormSection upd_auto() {
    FormSection s;
    s.name = "UPD_AUTO";
    s.file = "AUTO";
    s.window = {11, 64, {.look = {0x2F}}, Line::Double};
    s.title = {{2, 22}, "Auto Repair List Update", {0x0A}};
    s.message = {3, 18};
    s.draw = [](screen::ScreenBuilder& b) {
        b.label(5, 4, "DATE", {0x2F});
        b.label(6, 4, "CAR", {0x2F});
        b.label(7, 4, "MILEAGE  :", {0x2F});
        b.label(8, 4, "AUTO REP :", {0x2F});
        b.label(9, 4, "AUTO COST:", {0x2F});
    };
    // Each entry shares its row with a label drawn above, so the two must move together. The
    // repair text is the widest: 48 characters from column 15 end in 62, inside the 64-column
    // window.
    s.entries = {{{5, 15}, "AUT:AUTO_DATE", "date style 1"},
                 {{6, 15}, "AUT:CAR", "text 6"},
                 {{7, 15}, "AUT:MILAGE", "number 7 [###,###]"},
                 {{8, 15}, "AUT:AUTO_REP", "text 48"},
                 {{9, 15}, "AUT:AUTO_COST", "number 7.2 [####.##]"}};
    // The pause sits right behind the last entry: the cost starts in column 15 and its picture
    // ####.## is seven wide, which gives 22.
    s.pause = {9, 22};
    return s;
}

PrintSection auto_print() {
    PrintSection s;
    s.name = "AUTO_PRINT";
    s.file = "AUTO";
    s.bands = [](const PrintContext& c) {
        const SymbolId date = c.pictures("date style 1");
        const SymbolId number7 = c.pictures("number 7");
        const SymbolId cost = c.pictures("number 7.2");
        const auto field = [&c](const char* name) { return c.file.field(name); };
        PrintBands p;
        p.title.text(4, "Auto Repair List").end("\n\r").text(4, std::string(76, '.')).end("\r\n\n\r");
        p.header.text(5, "Date").end("\n\r");
        p.header.text(4, "Milage").text(14, "CAR").text(22, "REPAIR").text(74, "COST").end("\r\n\n\r");
        // A record prints as two lines, the date alone and then the rest. The first ends with one
        // line feed and the second with two, which leaves a blank line between records. On the
        // second line the 48 characters of repair text run from column 22 to 69, short of the cost
        // at 73.
        p.detail.pictured(4, field("AUT:AUTO_DATE"), date).end("\n\r");
        p.detail.pictured(4, field("AUT:MILAGE"), number7)
            .field(13, field("AUT:CAR"), 6)
            .field(22, field("AUT:AUTO_REP"), 48)
            .pictured(73, field("AUT:AUTO_COST"), cost)
            .end("\r\n\n\r");
        p.footer.end("\r\n\r\f\r");
        return p;
    };
    return s;
}

}  // namespace

void add_auto_repairs(AppContext& app, std::vector<std::unique_ptr<Procedure>>& list) {
    list.push_back(std::make_unique<ListProcedure>(app, auto_list()));
    list.push_back(std::make_unique<FormProcedure>(app, upd_auto()));
    list.push_back(std::make_unique<PrintProcedure>(app, auto_print()));
}

}  // namespace velmora::app
