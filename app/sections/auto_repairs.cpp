// The auto repair log: the list with the total of the repair bills, the
// form and the printed list.
#include "app/sections/sections.h"
#include "app/templates/form_fields.h"
#include "app/templates/form_procedure.h"
#include "app/templates/list_procedure.h"
#include "app/templates/print_procedure.h"

namespace velmora::app {

namespace {

using screen::Line;

ListSection auto_list() {
    ListSection s;
    s.name = "AUTO";
    s.file = "AUTO";
    s.form = "UPD_AUTO";
    s.screen.look = {0x1F};
    s.declare_screen = [](screen::ScreenBuilder& b) {
        const Look base{0x1F};
        b.frame(1, 1, 25, 80, base, Line::Double);
        b.paint(2, 31, 1, 20, {0x0A});
        b.label(2, 32, "Auto Repair Window", {0x0A});
        b.paint(5, 3, 1, 76, {0x1E});
        b.label(5, 4, "Car", {0x1E});
        b.label(5, 13, "Date", {0x1E});
        b.label(5, 21, "Work done to car", {0x1E});
        b.label(5, 72, "Milage", {0x1E});
        b.paint(24, 10, 1, 35, {0x16});
        b.label(24, 10, "F5-Print this List", {0x16});
        b.paint(24, 45, 1, 32, {0x1B});
        b.label(24, 46, "Total of Repair Bills $", {0x1B});
        b.hidden();
        b.hidden();
    };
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
        return std::make_unique<ListTotal>("AUT:AUTO_COST", 24, 70, "number 9.2 [##,###.##]", Look{0x1B});
    };
    return s;
}

FormSection upd_auto() {
    FormSection s;
    s.name = "UPD_AUTO";
    s.file = "AUTO";
    s.action_field = 7;
    s.pause_field = 8;
    s.declare_window = [](frame::TableBuilder& t, Pictures& pictures, const Dictionary& d) {
        const auto& aut = d.file("AUTO");
        const Look base{0x2F};
        const FormFields fields(aut, pictures, 0x2F);
        const screen::FieldSpec date = fields("AUT:AUTO_DATE", "date style 1");
        const screen::FieldSpec car = fields("AUT:CAR", "text 6");
        const screen::FieldSpec mileage = fields("AUT:MILAGE", "number 7 [###,###]");
        const screen::FieldSpec repair = fields("AUT:AUTO_REP", "text 48");
        const screen::FieldSpec cost = fields("AUT:AUTO_COST", "number 7.2 [####.##]");
        const screen::FieldSpec none = fields.none();

        screen::ScreenBuilder b(t);
        FormScreen w;
        w.header = b.window(11, 64, {base});
        b.frame(1, 1, 11, 64, base, Line::Double);
        b.paint(2, 21, 1, 25, {0x0A});
        b.label(2, 22, "Auto Repair List Update", {0x0A});
        w.message = b.field(3, 18, 30, base);
        b.label(5, 4, "DATE", base);
        b.label(6, 4, "CAR", base);
        b.label(7, 4, "MILEAGE  :", base);
        b.label(8, 4, "AUTO REP :", base);
        b.label(9, 4, "AUTO COST:", base);
        b.hidden();              // 1
        b.entry(5, 15, date);    // 2
        b.entry(6, 15, car);     // 3
        b.entry(7, 15, mileage); // 4
        b.entry(8, 15, repair);  // 5
        b.entry(9, 15, cost);    // 6
        b.hidden();              // 7: the action
        b.pause(9, 22, none);    // 8
        b.end();
        return w;
    };
    return s;
}

PrintSection auto_print() {
    PrintSection s;
    s.name = "AUTO_PRINT";
    s.file = "AUTO";
    s.declare_reports = [](screen::ReportBuilder& r, const PrintContext& c) {
        const auto& aut = c.dict.file("AUTO");
        const SymbolId date = c.pictures("date style 1");
        const SymbolId number7 = c.pictures("number 7");
        const SymbolId cost = c.pictures("number 7.2");
        PrintBands p;
        p.title_report = r.report({.device = c.dict.G_DEVICE, .page_length = 59});
        screen::Band title;
        title.text(4, "Auto Repair List").end("\n\r").text(4, std::string(76, '.')).end("\r\n\n\r");
        p.title = r.item(p.title_report, title);
        p.list_report =
            r.report({.line = c.dict.G_LINE, .page = c.dict.G_PAGE, .device = c.dict.G_DEVICE, .page_length = 55});
        screen::Band header;
        header.text(5, "Date").end("\n\r");
        header.text(4, "Milage").text(14, "CAR").text(22, "REPAIR").text(74, "COST").end("\r\n\n\r");
        r.header(p.list_report, header);
        screen::Band detail;
        detail.pictured(4, aut.field("AUT:AUTO_DATE"), date).end("\n\r");
        detail.pictured(4, aut.field("AUT:MILAGE"), number7)
            .field(13, aut.field("AUT:CAR"), 6)
            .field(22, aut.field("AUT:AUTO_REP"), 48)
            .pictured(73, aut.field("AUT:AUTO_COST"), cost)
            .end("\r\n\n\r");
        p.detail = r.item(p.list_report, detail);
        p.end = r.item(p.list_report, screen::Band().end("\r"));
        r.footer(p.list_report, screen::Band().end("\r\n\r\f\r"));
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
