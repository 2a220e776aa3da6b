// The household item inventory: the list with the total replacement cost,
// the entry form and the printed inventory.
#include "app/sections/sections.h"
#include "app/templates/form_procedure.h"
#include "app/templates/list_procedure.h"
#include "app/templates/print_procedure.h"

namespace velmora::app {

namespace {

// Describes the household inventory as a list, an entry form and a print-out over the file
// INVENTOR. The list opens UPD_LIST as its form and calls ITEM_PRINT on F5, names that must stay
// equal to those set in upd_list and item_print. add_inventory turns the three descriptions into
// procedures. Nothing runs while they are built: drawing, totalling and print bands are held as
// lambdas in the sections.
ListSection item_list() {
    ListSection s;
    s.name = "ITEM_LIST";
    s.file = "INVENTOR";
    s.form = "UPD_LIST";
    s.window = {0, 0, {.look = {0x1B}}, Line::Double};
    s.draw = [](screen::ScreenBuilder& b) {
        const Look base{0x1B};
        // The three dividers frame the headings in row 4 and the list in rows 6 to 21. They have
        // to move along with rows and page_size below.
        b.divider(3, 1, 80, base, Line::Double, Line::Double);
        b.divider(5, 1, 80, base, Line::Double, Line::Single);
        b.divider(22, 1, 80, base, Line::Double, Line::Single);
        draw_title(b, {{2, 31}, "Inventory Update List", {0x0B}});
        b.label(2, 61, "F5 - Print List", base);
        b.paint(4, 4, 1, 73, {0x1F});
        // The runs of blanks place the headings over their columns. From column 4, "Purchased" and
        // two blanks take 11 characters, so the description starts at 15; its 16 characters and 20
        // blanks then bring "Serial No." to 51. Both match the columns set below.
        b.label(4, 4, "Purchased  Item Description" + std::string(20, ' ') + "Serial No." + std::string(10, ' ') + "Amount",
                {0x1F});
        b.paint(23, 3, 1, 77, {0x17});
        b.label(23, 4, "Ins - Add New Item <> Del - Remove <> Enter - View/Change highlighted item", {0x17});
        b.paint(24, 15, 1, 37, {0x1C});
        b.paint(24, 54, 1, 14, {0x1C});
        b.label(24, 15, "Total Replacement Cost for All Items:", {0x1C});
        b.label(24, 55, "$", {0x1C});
    };
    s.rows = {6, 3};
    s.page_size = 16;
    s.list_width = 77;
    s.row_look = {0x1B};
    s.columns = {{"INV:DATE_PURCH", 4, "date style 1", ""},
                 {"INV:ITEM_DESC", 15, "text 34", ""},
                 {"INV:SERIAL_NO", 51, "text 18", ""},
                 {"INV:COST", 70, "number 9.2 [##,###.##]", ""}};
    // Each key field also stands among the columns above; keep the two lists in step when either
    // changes.
    s.key_fields = {"INV:DATE_PURCH", "INV:SERIAL_NO", "INV:COST"};
    s.calls = {{key::f(5), "ITEM_PRINT"}};
    s.date = {2, 5};
    s.date_look = {0x1A};
    s.bookkeeping = [] {
        // The total has one digit more than a single cost, 999,999.99 against 99,999.99. Its ten
        // characters from column 57 end in 66, within the strip painted from 54 to 67.
        return std::make_unique<ListTotal>("INV:COST", 24, 57, "number 10.2 [###,###.##]", Look{0x1C});
    };
    return s;
}

constexpr std::uint8_t kWhite = 0x4F;  // the extended warranty's part of the form

FormSection upd_list() {
    FormSection s;
    s.name = "UPD_LIST";
    s.file = "INVENTOR";
    s.window = {16, 52, {.look = {0x40}}, Line::Double};
    s.title = {{2, 14}, "New Item Data Entry Window", {0x0B}};
    s.message = {3, 12};
    s.draw = [](screen::ScreenBuilder& b) {
        const Look base{0x40};
        // This strip covers rows 13 and 14, columns 4 to 37, behind the two extended warranty
        // lines. Their labels and entries, and the pause, name the same colour so that they blend
        // into it.
        b.paint(13, 4, 2, 34, {kWhite});
        b.label(5, 4, "DATE PURCH:", base);
        b.label(6, 4, "MANU NAME :", base);
        b.label(7, 4, "MODEL NO  :", base);
        b.label(8, 4, "ITEM DESC :", base);
        b.label(9, 4, "SERIAL NO :", base);
        b.label(10, 4, "ORIGINAL WARRANTY :", base);
        b.label(10, 28, "Months", base);
        b.label(11, 4, "ORIGINAL COST  :  $", base);
        b.label(13, 4, "EXT WARR PURCHASE DATE     :", {kWhite});
        b.label(14, 4, "EXT WARR MONTHS FROM ABOVE :", {kWhite});
    };
    // The last two entries are built as FormEntry so that in() can give them the strip's colour;
    // the others name no colour of their own.
    s.entries = {{{5, 16}, "INV:DATE_PURCH", "date style 1"},
                 {{6, 16}, "INV:MANU_NAME", "text 26"},
                 {{7, 16}, "INV:MODEL_NO", "text 18"},
                 {{8, 16}, "INV:ITEM_DESC", "text 34"},
                 {{9, 16}, "INV:SERIAL_NO", "text 18"},
                 {{10, 24}, "INV:WARR", "number 3"},
                 {{11, 24}, "INV:COST", "number 9.2 [##,###.##]"},
                 FormEntry({13, 33}, "INV:EXTWARRDATE", "date style 1").in(kWhite),
                 FormEntry({14, 33}, "INV:EXTWARRANTY", "number 3").in(kWhite)};
    // The last entry takes three digits from column 33, so the pause follows at 36.
    s.pause = {14, 36};
    s.pause_look = Look{kWhite, screen::element::flag::kSelectedReverse};
    return s;
}

PrintSection item_print() {
    PrintSection s;
    s.name = "ITEM_PRINT";
    s.file = "INVENTOR";
    s.bands = [](const PrintContext& c) {
        const SymbolId date = c.pictures("date style 1");
        const SymbolId number3 = c.pictures("number 3");
        const SymbolId cost = c.pictures("number 9.2 [##,###.##]");
        const auto field = [&c](const char* name) { return c.file.field(name); };
        PrintBands p;
        p.title.text(4, "Household VELMORA").text(34, "ITEM INVENTORY").text(61, "as of").pictured(67, c.today, date);
        p.title.end("\n\r").text(4, std::string(76, '.')).end("\r\n\n\r");
        // The headings take two lines because each item does. "War." is the thirteenth character
        // of its text, which starts at 64, and so lands at 76 over the warranty months.
        p.header.text(2, "Description").text(38, "Manufactures Name").text(64, "Date Purch. War.").end("\n\r");
        p.header.text(27, "Cost").text(38, "Model Number").text(57, "Serial Number").end("\r\n\n\r");
        // First line of an item: the description fills columns 2 to 35 and the maker 38 to 63,
        // leaving the date at 66 free. A wider field would run into its neighbour.
        p.detail.field(2, field("INV:ITEM_DESC"), 34)
            .field(38, field("INV:MANU_NAME"), 26)
            .pictured(66, field("INV:DATE_PURCH"), date)
            .pictured(76, field("INV:WARR"), number3)
            .end("\n\r");
        // Second line of the same item. Its ending has two line feeds where the first line has
        // one, so a blank line separates the items.
        p.detail.pictured(24, field("INV:COST"), cost)
            .field(38, field("INV:MODEL_NO"), 18)
            .field(57, field("INV:SERIAL_NO"), 18)
            .end("\r\n\n\r");
        p.footer.end("\r\n\r\f\r");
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
