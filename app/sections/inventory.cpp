// The household item inventory: the list with the total replacement cost,
// the entry form and the printed inventory.
#include "app/sections/sections.h"
#include "app/templates/form_fields.h"
#include "app/templates/form_procedure.h"
#include "app/templates/list_procedure.h"
#include "app/templates/print_procedure.h"

namespace velmora::app {

namespace {

using screen::Line;

ListSection item_list() {
    ListSection s;
    s.name = "ITEM_LIST";
    s.file = "INVENTOR";
    s.form = "UPD_LIST";
    s.screen.look = {0x1B};
    s.declare_screen = [](screen::ScreenBuilder& b) {
        const Look base{0x1B};
        b.frame(1, 1, 25, 80, base, Line::Double);
        b.divider(3, 1, 80, base, Line::Double, Line::Double);
        b.divider(5, 1, 80, base, Line::Double, Line::Single);
        b.divider(22, 1, 80, base, Line::Double, Line::Single);
        b.paint(2, 30, 1, 23, {0x0B});
        b.label(2, 31, "Inventory Update List", {0x0B});
        b.label(2, 61, "F5 - Print List", base);
        b.paint(4, 4, 1, 73, {0x1F});
        b.label(4, 4, "Purchased  Item Description" + std::string(20, ' ') + "Serial No." + std::string(10, ' ') + "Amount",
                {0x1F});
        b.paint(23, 3, 1, 77, {0x17});
        b.label(23, 4, "Ins - Add New Item <> Del - Remove <> Enter - View/Change highlighted item", {0x17});
        b.paint(24, 15, 1, 37, {0x1C});
        b.paint(24, 54, 1, 14, {0x1C});
        b.label(24, 15, "Total Replacement Cost for All Items:", {0x1C});
        b.label(24, 55, "$", {0x1C});
        b.hidden();
        b.hidden();
    };
    s.rows = {6, 3};
    s.page_size = 16;
    s.list_width = 77;
    s.row_look = {0x1B};
    s.columns = {{"INV:DATE_PURCH", 4, "date style 1", ""},
                 {"INV:ITEM_DESC", 15, "text 34", ""},
                 {"INV:SERIAL_NO", 51, "text 18", ""},
                 {"INV:COST", 70, "number 9.2 [##,###.##]", ""}};
    s.key_fields = {"INV:DATE_PURCH", "INV:SERIAL_NO", "INV:COST"};
    s.calls = {{key::f(5), "ITEM_PRINT"}};
    s.date = {2, 5};
    s.date_look = {0x1A};
    s.bookkeeping = [] {
        return std::make_unique<ListTotal>("INV:COST", 24, 57, "number 10.2 [###,###.##]", Look{0x1C});
    };
    return s;
}

FormSection upd_list() {
    FormSection s;
    s.name = "UPD_LIST";
    s.file = "INVENTOR";
    s.action_field = 11;
    s.pause_field = 12;
    s.declare_window = [](frame::TableBuilder& t, Pictures& pictures, const Dictionary& d) {
        const auto& inv = d.file("INVENTOR");
        const SymbolId date = pictures("date style 1");
        const SymbolId text26 = pictures("text 26");
        const SymbolId text18 = pictures("text 18");
        const SymbolId text34 = pictures("text 34");
        const SymbolId number3 = pictures("number 3");
        const SymbolId cost = pictures("number 9.2 [##,###.##]");
        const Look base{0x40};
        const Look white{0x4F};
        const FormFields on_red(inv, pictures, base.colour), on_white(inv, pictures, white.colour);

        screen::ScreenBuilder b(t);
        FormScreen w;
        w.header = b.window(16, 52, {base});
        b.frame(1, 1, 16, 52, base, Line::Double);
        b.paint(2, 13, 1, 28, {0x0B});
        b.label(2, 14, "New Item Data Entry Window", {0x0B});
        w.message = b.field(3, 12, 30, base);
        b.paint(13, 4, 2, 34, white);
        b.label(5, 4, "DATE PURCH:", base);
        b.label(6, 4, "MANU NAME :", base);
        b.label(7, 4, "MODEL NO  :", base);
        b.label(8, 4, "ITEM DESC :", base);
        b.label(9, 4, "SERIAL NO :", base);
        b.label(10, 4, "ORIGINAL WARRANTY :", base);
        b.label(10, 28, "Months", base);
        b.label(11, 4, "ORIGINAL COST  :  $", base);
        b.label(13, 4, "EXT WARR PURCHASE DATE     :", white);
        b.label(14, 4, "EXT WARR MONTHS FROM ABOVE :", white);
        b.hidden();                                                                    // 1
        b.entry(5, 16, on_red("INV:DATE_PURCH", date));                                // 2
        b.entry(6, 16, on_red("INV:MANU_NAME", text26));                               // 3
        b.entry(7, 16, on_red("INV:MODEL_NO", text18));                                // 4
        b.entry(8, 16, on_red("INV:ITEM_DESC", text34));                               // 5
        b.entry(9, 16, on_red("INV:SERIAL_NO", text18));                               // 6
        b.entry(10, 24, on_red("INV:WARR", number3));                                  // 7
        b.entry(11, 24, on_red("INV:COST", cost));                                     // 8
        b.entry(13, 33, on_white("INV:EXTWARRDATE", date));                            // 9
        b.entry(14, 33, on_white("INV:EXTWARRANTY", number3));                         // 10
        b.hidden();                                                                    // 11: the action
        b.pause(14, 36, on_white.none());                                              // 12: delete confirmation
        b.end();
        return w;
    };
    return s;
}

PrintSection item_print() {
    PrintSection s;
    s.name = "ITEM_PRINT";
    s.file = "INVENTOR";
    s.declare_reports = [](screen::ReportBuilder& r, const PrintContext& c) {
        const auto& inv = c.dict.file("INVENTOR");
        const SymbolId date = c.pictures("date style 1");
        const SymbolId number3 = c.pictures("number 3");
        const SymbolId cost = c.pictures("number 9.2 [##,###.##]");
        PrintBands p;
        p.title_report = r.report({.device = c.dict.G_DEVICE, .page_length = 59});
        screen::Band title;
        title.text(4, "Household VELMORA").text(34, "ITEM INVENTORY").text(61, "as of").pictured(67, c.today, date);
        title.end("\n\r").text(4, std::string(76, '.')).end("\r\n\n\r");
        p.title = r.item(p.title_report, title);

        p.list_report =
            r.report({.line = c.dict.G_LINE, .page = c.dict.G_PAGE, .device = c.dict.G_DEVICE, .page_length = 55});
        screen::Band header;
        header.text(2, "Description").text(38, "Manufactures Name").text(64, "Date Purch. War.").end("\n\r");
        header.text(27, "Cost").text(38, "Model Number").text(57, "Serial Number").end("\r\n\n\r");
        r.header(p.list_report, header);
        screen::Band detail;
        detail.field(2, inv.field("INV:ITEM_DESC"), 34)
            .field(38, inv.field("INV:MANU_NAME"), 26)
            .pictured(66, inv.field("INV:DATE_PURCH"), date)
            .pictured(76, inv.field("INV:WARR"), number3)
            .end("\n\r");
        detail.pictured(24, inv.field("INV:COST"), cost)
            .field(38, inv.field("INV:MODEL_NO"), 18)
            .field(57, inv.field("INV:SERIAL_NO"), 18)
            .end("\r\n\n\r");
        p.detail = r.item(p.list_report, detail);
        p.end = r.item(p.list_report, screen::Band().end("\r"));
        r.footer(p.list_report, screen::Band().end("\r\n\r\f\r"));
        return p;
    };
    return s;
}

}  // namespace

void add_inventory(AppContext& app, std::vector<std::unique_ptr<Procedure>>& list) {
    list.push_back(std::make_unique<ListProcedure>(app, item_list()));
    list.push_back(std::make_unique<FormProcedure>(app, upd_list()));
    list.push_back(std::make_unique<PrintProcedure>(app, item_print()));
}

}  // namespace velmora::app
