// The phone list: names, addresses and phone numbers.
#include "app/sections/sections.h"
#include "app/templates/form_fields.h"
#include "app/templates/form_procedure.h"
#include "app/templates/list_procedure.h"

namespace velmora::app {

namespace {

using screen::Line;

ListSection phone() {
    ListSection s;
    s.name = "PHONE";
    s.file = "PHONE";
    s.form = "UPD_PHONE";
    s.screen.look = {0x1E};
    s.height = 23;
    s.width = 62;
    s.declare_screen = [](screen::ScreenBuilder& b) {
        const Look base{0x1E};
        b.frame(1, 1, 23, 62, base, Line::Double);
        b.paint(3, 23, 1, 12, {0x07});
        b.label(3, 24, "PHONE LIST", {0x07});
        b.paint(6, 3, 1, 58, {0x1F});
        b.label(6, 5, "Last Name", {0x1F});
        b.label(6, 24, "First Name", {0x1F});
        b.label(6, 44, "Phone No.", {0x1F});
        b.label(21, 4, "Ins - Add New Item <> Del - Remove <> Enter - View/Change", base);
        b.paint(22, 4, 1, 56, {0x1B});
        b.label(22, 5, "Highlight an item then press enter to see all of entry", {0x1B});
        b.hidden();
        b.hidden();
    };
    s.rows = {8, 4};
    s.page_size = 12;
    s.list_width = 55;
    s.row_look = {0x1E};
    // The phone is kept as the text its pattern made, and shown as it stands.
    s.columns = {{"PHO:PHO_LNAME", 5, "text 14", ""},
                 {"PHO:PHO_FNAME", 23, "text 16", ""},
                 {"PHO:PHO_PHONE", 44, "text 14", ""}};
    s.key_fields = {"PHO:PHO_LNAME"};
    s.date = {3, 5};
    s.date_look = {0x1E};
    return s;
}

FormSection upd_phone() {
    FormSection s;
    s.name = "UPD_PHONE";
    s.file = "PHONE";
    s.action_field = 11;
    s.pause_field = 12;
    s.declare_window = [](frame::TableBuilder& t, Pictures& pictures, const Dictionary& d) {
        const auto& pho = d.file("PHONE");
        const Look base{0x1F};
        const FormFields fields(pho, pictures, 0x1F);
        struct Row {
            int row;
            const char* label;
            const char* field;
            const char* picture;
        };
        const Row rows[] = {{6, "Last Name", "PHO:PHO_LNAME", "text 14"},
                            {7, "First Name", "PHO:PHO_FNAME", "text 16"},
                            {8, "Address", "PHO:PHO_ADDRESS", "text 26"},
                            {9, "City", "PHO:PHO_CITY", "text 14"},
                            {10, "State", "PHO:PHO_STATE", "text 14"},
                            {11, "Zip Code", "PHO:PHO_ZIP", "text 12"},
                            {12, "Home Phone", "PHO:PHO_PHONE", "p(###)-###-####p"},
                            {14, "Alt Phone #", "PHO:PHO_PHONE1", "p(###)-###-#### ext #####p"}};
        std::vector<screen::FieldSpec> row_fields;
        for (const auto& r : rows) row_fields.push_back(fields(r.field, r.picture));
        const screen::FieldSpec comments = fields("PHO:PHO_COMMENTS", "text 36");
        const screen::FieldSpec none = fields.none();

        screen::ScreenBuilder b(t);
        FormScreen w;
        w.header = b.window(19, 52, {base});
        b.frame(1, 1, 19, 52, base, Line::Single);
        b.paint(2, 23, 1, 12, {0x07});
        b.label(2, 24, "PHONE LIST", {0x07});
        w.message = b.field(4, 14, 30, base);
        for (const auto& r : rows) {
            b.label(r.row, 4, r.label, base);
            b.label(r.row, 16, ":", base);
        }
        b.label(16, 4, "COMMENTS:", base);
        b.paint(18, 10, 1, 39, {0x17});
        b.label(18, 10, "Press Esc if just viewing this file", {0x17});
        b.hidden();  // 1
        for (std::size_t i = 0; i < row_fields.size(); ++i) b.entry(rows[i].row, 18, row_fields[i]);  // 2-9
        b.entry(16, 14, comments);  // 10
        b.hidden();                 // 11: the action
        b.pause(16, 50, none);      // 12
        b.end();
        return w;
    };
    return s;
}

}  // namespace

void add_phone_list(AppContext& app, std::vector<std::unique_ptr<Procedure>>& list) {
    list.push_back(std::make_unique<ListProcedure>(app, phone()));
    list.push_back(std::make_unique<FormProcedure>(app, upd_phone()));
}

}  // namespace velmora::app
