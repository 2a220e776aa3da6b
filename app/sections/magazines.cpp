// Magazine subscriptions: the list by name and the form with the
// subscription-length menu.
#include "app/sections/sections.h"
#include "app/templates/form_procedure.h"
#include "app/templates/list_procedure.h"

namespace velmora::app {

namespace {

// Describes the magazine subscriptions as a list and a form over the file MAGS, which
// add_magazines wraps in procedures. The list shows only the name; date and length of a
// subscription appear in the form it opens as UPD_MAG.
ListSection mag_sub() {
    ListSection s;
    s.name = "MAG_SUB";
    s.file = "MAGS";
    s.form = "UPD_MAG";
    s.window = {25, 42, {.look = {0x30}}, Line::Double};
    s.draw = [](screen::ScreenBuilder& b) {
        const Look grey{0x38};
        draw_title(b, {{3, 12}, "Subscription Table", {0x0E}});
        b.paint(6, 15, 1, 14, {0x3F});
        b.label(6, 15, "Magazine Name", {0x3F});
        // Rows 17 to 19 lie inside the list's own rows, 8 to 21, so this strip colours list lines.
        // The kColourFromScreen flag in row_look belongs with it.
        b.paint(17, 6, 3, 33, {0x31});
        b.paint(23, 2, 2, 39, grey);
        b.label(23, 5, "Ins - Add New Item <> Del - Remove", grey);
        b.label(24, 5, "Highlighted >> Enter - View/Change", grey);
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
    s.window = {11, 49, {.look = {0x04}}, Line::Double};
    s.title = {{2, 16}, "Subscription Update", {0x0E}, 0};
    s.message = {3, 11};
    s.draw = [](screen::ScreenBuilder& b) {
        b.label(5, 4, "SUB DATE :", {0x04});
        b.label(7, 4, "MAG NAME :", {0x04});
        b.label(9, 4, "SUB TIME :", {0x04});
    };
    // The length is stored as text of two characters, so a new choice may not be longer. Each
    // choice starts one blank after the one before: "12" fills 21 and 22, "24" starts at 24. The
    // last ends in 31 and the pause follows at 32.
    s.entries = {{{5, 15}, "MAG:SUB_DATE", "date style 1"},
                 {{7, 15}, "MAG:MAG_NAME", "text 32"},
                 {{9, 15}, "MAG:SUB_TIME", "text 2", {{"6", 19}, {"12", 21}, {"24", 24}, {"36", 27}, {"48", 30}}}};
    s.pause = {9, 32};
    return s;
}

}  // namespace

void add_magazines(AppContext& app, std::vector<std::unique_ptr<Procedure>>& list) {
    list.push_back(std::make_unique<ListProcedure>(app, mag_sub()));
    list.push_back(std::make_unique<FormProcedure>(app, upd_mag()));
}

}  // namespace velmora::app
