// Magazine subscriptions: the list by name and the form with the
// subscription-length menu.
#include "app/sections/sections.h"
#include "app/templates/form_fields.h"
#include "app/templates/form_procedure.h"
#include "app/templates/list_procedure.h"

namespace velmora::app {

namespace {

using screen::Line;

ListSection mag_sub() {
    ListSection s;
    s.name = "MAG_SUB";
    s.file = "MAGS";
    s.form = "UPD_MAG";
    s.screen.look = {0x30};
    s.height = 25;
    s.width = 42;
    s.declare_screen = [](screen::ScreenBuilder& b) {
        const Look base{0x30};
        const Look grey{0x38};
        b.frame(1, 1, 25, 42, base, Line::Double);
        b.paint(3, 11, 1, 20, {0x0E});
        b.label(3, 12, "Subscription Table", {0x0E});
        b.paint(6, 15, 1, 14, {0x3F});
        b.label(6, 15, "Magazine Name", {0x3F});
        b.paint(17, 6, 3, 33, {0x31});
        b.paint(23, 2, 2, 39, grey);
        b.label(23, 5, "Ins - Add New Item <> Del - Remove", grey);
        b.label(24, 5, "Highlighted >> Enter - View/Change", grey);
        b.hidden();
        b.hidden();
    };
    s.rows = {8, 6};
    s.page_size = 14;
    s.list_width = 32;
    s.row_look = {0x30, screen::element::flag::kColourFromScreen};
    s.columns = {{"MAG:MAG_NAME", 6, "text 32", ""}};
    s.key_fields = {"MAG:MAG_NAME"};
    return s;
}

FormSection upd_mag() {
    FormSection s;
    s.name = "UPD_MAG";
    s.file = "MAGS";
    s.action_field = 5;
    s.pause_field = 6;
    s.declare_window = [](frame::TableBuilder& t, Pictures& pictures, const Dictionary& d) {
        const auto& mag = d.file("MAGS");
        const SymbolId date = pictures("date style 1");
        const SymbolId text32 = pictures("text 32");
        const SymbolId text2 = pictures("text 2");
        const Look base{0x04};
        const FormFields fields(mag, pictures, 0x04);
        screen::ScreenBuilder b(t);
        FormScreen w;
        w.header = b.window(11, 49, {base});
        b.frame(1, 1, 11, 49, base, Line::Double);
        b.paint(2, 16, 1, 19, {0x0E});
        b.label(2, 16, "Subscription Update", {0x0E});
        w.message = b.field(3, 11, 30, base);
        b.label(5, 4, "SUB DATE :", base);
        b.label(7, 4, "MAG NAME :", base);
        b.label(9, 4, "SUB TIME :", base);
        b.hidden();                                                        // 1
        b.entry(5, 15, fields("MAG:SUB_DATE", date));                      // 2
        b.entry(7, 15, fields("MAG:MAG_NAME", text32));                    // 3
        b.menu(9, 15, 5, fields("MAG:SUB_TIME", text2));                   // 4
        for (const auto& [text, column] : {std::pair{"6", 19}, {"12", 21}, {"24", 24}, {"36", 27}, {"48", 30}})
            b.menu_item(9, column, text, fields.none());
        b.hidden();                                                        // 5: the action
        b.pause(9, 32, fields.none());                                     // 6
        b.end();
        return w;
    };
    return s;
}

}  // namespace

void add_magazines(AppContext& app, std::vector<std::unique_ptr<Procedure>>& list) {
    list.push_back(std::make_unique<ListProcedure>(app, mag_sub()));
    list.push_back(std::make_unique<FormProcedure>(app, upd_mag()));
}

}  // namespace velmora::app
