// The phone list: names, addresses and phone numbers.
#include "app/sections/sections.h"
#include "app/templates/form_procedure.h"
#include "app/templates/list_procedure.h"

namespace velmora::app {

namespace {

// Describes the phone list as a list and a form over the file PHONE. The list shows three fields
// of a record, while the form it opens as UPD_PHONE holds them all with the address, a second
// number and comments. Most of the form comes from the table kRows, which upd_phone walks once for
// the labels and once for the entries. add_phone_list makes the procedures.
ListSection phone() {
    ListSection s;
    s.name = "PHONE";
    s.file = "PHONE";
    s.form = "UPD_PHONE";
    s.window = {23, 62, {.look = {0x1E}}, Line::Double};
    s.draw = [](screen::ScreenBuilder& b) {
        draw_title(b, {{3, 24}, "PHONE LIST", {0x07}});
        b.paint(6, 3, 1, 58, {0x1F});
        b.label(6, 5, "Last Name", {0x1F});
        b.label(6, 24, "First Name", {0x1F});
        b.label(6, 44, "Phone No.", {0x1F});
        b.label(21, 4, "Ins - Add New Item <> Del - Remove <> Enter - View/Change", {0x1E});
        b.paint(22, 4, 1, 56, {0x1B});
        b.label(22, 5, "Highlight an item then press enter to see all of entry", {0x1B});
    };
    // Twelve lines from row 8 end in row 19, above the key hints in rows 21 and 22.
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

// One line of the form. Label and entry are both made from it, so they cannot end up in different
// rows.
struct Row {
    int row;
    const char* label;
    const char* field;
    const char* picture;
};

// The order here is the order of the entries. The home phone's pattern makes 14 characters, as in
// (555)-555-0100, which is why the list shows that field as "text 14"; a longer pattern needs a
// wider column there. Row 13 is left empty to set the second number apart.
const Row kRows[] = {{6, "Last Name", "PHO:PHO_LNAME", "text 14"},
                     {7, "First Name", "PHO:PHO_FNAME", "text 16"},
                     {8, "Address", "PHO:PHO_ADDRESS", "text 26"},
                     {9, "City", "PHO:PHO_CITY", "text 14"},
                     {10, "State", "PHO:PHO_STATE", "text 14"},
                     {11, "Zip Code", "PHO:PHO_ZIP", "text 12"},
                     {12, "Home Phone", "PHO:PHO_PHONE", "p(###)-###-####p"},
                     {14, "Alt Phone #", "PHO:PHO_PHONE1", "p(###)-###-#### ext #####p"}};

FormSection upd_phone() {
    FormSection s;
    s.name = "UPD_PHONE";
    s.file = "PHONE";
    s.window = {19, 52, {.look = {0x1F}}, Line::Single};
    s.title = {{2, 24}, "PHONE LIST", {0x07}};
    s.message = {4, 14};
    s.draw = [](screen::ScreenBuilder& b) {
        // The lambda needs no capture, since kRows lives as long as the program.
        for (const auto& r : kRows) {
            b.label(r.row, 4, r.label, {0x1F});
            b.label(r.row, 16, ":", {0x1F});
        }
        b.label(16, 4, "COMMENTS:", {0x1F});
        b.paint(18, 10, 1, 39, {0x17});
        b.label(18, 10, "Press Esc if just viewing this file", {0x17});
    };
    for (const auto& r : kRows) s.entries.push_back({{r.row, 18}, r.field, r.picture});
    // Added after the table so that the comments are the last entry. They fill columns 14 to 49 of
    // row 16, and the pause comes next at 50.
    s.entries.push_back({{16, 14}, "PHO:PHO_COMMENTS", "text 36"});
    s.pause = {16, 50};
    return s;
}

}  // namespace

void add_phone_list(AppContext& app, std::vector<std::unique_ptr<Procedure>>& list) {
    list.push_back(std::make_unique<ListProcedure>(app, phone()));
    list.push_back(std::make_unique<FormProcedure>(app, upd_phone()));
}

}  // namespace velmora::app
