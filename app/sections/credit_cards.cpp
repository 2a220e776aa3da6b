// Credit cards: the list by card name and the form with the card-type menu.
#include "app/sections/sections.h"
#include "app/templates/form_fields.h"
#include "app/templates/form_procedure.h"
#include "app/templates/list_procedure.h"

namespace velmora::app {

namespace {

using screen::Line;

ListSection c_cards() {
    ListSection s;
    s.name = "C_CARDS";
    s.file = "C_CARDS";
    s.form = "UPD_CARDS";
    s.screen.look = {0x50};
    s.height = 22;
    s.width = 80;
    s.declare_screen = [](screen::ScreenBuilder& b) {
        const Look base{0x50};
        b.frame(1, 1, 22, 80, base, Line::Double);
        b.paint(3, 29, 1, 25, {0x06});
        b.label(3, 30, "CREDIT CARD INFORMATION", {0x06});
        b.paint(6, 3, 1, 77, {0x5E});
        for (const auto& [text, column] :
             {std::pair{"Card Name", 4}, {"Type", 21}, {"Card Number", 28}, {"Exp.", 61}, {"Limit", 70}})
            b.label(6, column, text, {0x5E});
        b.hidden();
        b.hidden();
    };
    s.rows = {8, 3};
    s.page_size = 14;
    s.list_width = 75;
    s.row_look = {0x50};
    // The limit holds seven digits: shown whole, with both commas.
    s.columns = {{"C_C:CARD_NAME", 4, "text 16", ""},
                 {"C_C:CARD_TYPE", 21, "text 6", ""},
                 {"C_C:CARD_NO", 28, "text 32", ""},
                 {"C_C:CARD_EXP", 61, "date style 1", ""},
                 {"C_C:CARD_LIMIT", 70, "number 9 [#,###,###]", ""}};
    s.key_fields = {"C_C:CARD_NAME"};
    return s;
}

constexpr int kLostCardField = 8;

FormSection upd_cards() {
    FormSection s;
    s.name = "UPD_CARDS";
    s.file = "C_CARDS";
    s.action_field = 12;
    s.pause_field = 13;
    // The lost-card entry keeps a single digit in the files: it takes one,
    // and the message line sends the phone number to the comments.
    s.notes = {{kLostCardField, "Phone no. goes in COMMENTS"}};
    s.declare_window = [](frame::TableBuilder& t, Pictures& pictures, const Dictionary& d) {
        const auto& cc = d.file("C_CARDS");
        const Look base{0x5F};
        const FormFields fields(cc, pictures, 0x5F);
        struct Entry {
            int row, column;
            const char* field;
            const char* picture;
        };
        // Fields 4 to 11.
        const Entry entries[] = {{8, 19, "C_C:CARD_BANK", "text 14"},
                                 {9, 19, "C_C:CARD_NAMEON", "text 22"},
                                 {10, 19, "C_C:CARD_NO", "text 32"},
                                 {11, 19, "C_C:CARD_EXP", "date style 1"},
                                 {12, 21, "C_C:CARD_LOST", "number 1 [#]"},  // one digit, as stored
                                 {13, 21, "C_C:CARD_EXT", "p(###) ###-####p"},
                                 {14, 21, "C_C:CARD_EXTRA", "text 28"},
                                 {15, 19, "C_C:CARD_LIMIT", "number 9 [#,###,###]"}};  // all seven digits
        std::vector<screen::FieldSpec> entry_fields;
        for (const auto& e : entries) entry_fields.push_back(fields(e.field, e.picture));
        const screen::FieldSpec name = fields("C_C:CARD_NAME", "text 16");
        const screen::FieldSpec type = fields("C_C:CARD_TYPE", "text 6");
        const screen::FieldSpec none = fields.none();

        screen::ScreenBuilder b(t);
        FormScreen w;
        w.header = b.window(17, 53, {base});
        b.frame(1, 1, 17, 53, base, Line::Single);
        b.paint(2, 17, 1, 18, {0x06});
        b.label(2, 18, "CREDIT CARD FILE", {0x06});
        w.message = b.field(4, 11, 30, base);
        b.label(6, 4, "CARD NAME", base);
        b.label(6, 37, "ie: Visa M/C", base);
        b.label(7, 4, "CARD TYPE", base);
        b.label(8, 4, "BANK OF CARD :", base);
        b.label(9, 4, "NAME ON CARD :", base);
        b.label(10, 4, "CARD NUMBER  :", base);
        b.label(11, 4, "EXPIRATION   :", base);
        b.label(12, 4, "LOST CARD CALL :", base);
        b.label(13, 4, "ALT. PHONE NO. :", base);
        b.label(14, 4, "COMMENTS", base);
        b.label(15, 4, "CARD LIMIT   :", base);
        b.hidden();             // 1
        b.entry(6, 19, name);   // 2
        b.menu(7, 19, 4, type); // 3
        for (const auto& [text, column] : {std::pair{"Credit", 27}, {"Dept", 34}, {"Gas", 39}, {"Other", 43}})
            b.menu_item(7, column, text, none);
        for (std::size_t i = 0; i < entry_fields.size(); ++i) b.entry(entries[i].row, entries[i].column, entry_fields[i]);  // 4-11
        b.hidden();             // 12: the action
        b.pause(15, 26, none);  // 13
        b.end();
        return w;
    };
    return s;
}

}  // namespace

void add_credit_cards(AppContext& app, std::vector<std::unique_ptr<Procedure>>& list) {
    list.push_back(std::make_unique<ListProcedure>(app, c_cards()));
    list.push_back(std::make_unique<FormProcedure>(app, upd_cards()));
}

}  // namespace velmora::app
