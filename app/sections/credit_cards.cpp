// Credit cards: the list by card name and the form with the card-type menu.
#include <tuple>

#include "app/sections/sections.h"
#include "app/templates/form_procedure.h"
#include "app/templates/list_procedure.h"

namespace velmora::app {

namespace {

ListSection c_cards() {
    ListSection s;
    s.name = "C_CARDS";
    s.file = "C_CARDS";
    s.form = "UPD_CARDS";
    s.window = {22, 80, {.look = {0x50}}, Line::Double};
    s.draw = [](screen::ScreenBuilder& b) {
        draw_title(b, {{3, 30}, "CREDIT CARD INFORMATION", {0x06}});
        b.paint(6, 3, 1, 77, {0x5E});
        for (const auto& [text, column] :
             {std::pair{"Card Name", 4}, {"Type", 21}, {"Card Number", 28}, {"Exp.", 61}, {"Limit", 70}})
            b.label(6, column, text, {0x5E});
    };
    s.rows = {8, 3};
    s.page_size = 14;
    s.list_width = 75;
    s.row_look = {0x50};
    // The limit holds seven digits: shown whole, with both commas, in
    // columns 69-77, inside the rows the list blanks and scrolls.
    s.columns = {{"C_C:CARD_NAME", 4, "text 16", ""},
                 {"C_C:CARD_TYPE", 21, "text 6", ""},
                 {"C_C:CARD_NO", 28, "text 32", ""},
                 {"C_C:CARD_EXP", 61, "date style 1", ""},
                 {"C_C:CARD_LIMIT", 69, "number 9 [#,###,###]", ""}};
    s.key_fields = {"C_C:CARD_NAME"};
    return s;
}

// The form's number for C_C:CARD_LOST. The entries start at field 4 and this is the fifth of them,
// so 4 + 4 = 8. Reordering the entries means changing this number, or the note appears at the
// wrong field.
constexpr int kLostCardField = 8;

FormSection upd_cards() {
    FormSection s;
    s.name = "UPD_CARDS";
    s.file = "C_CARDS";
    // The lost-card entry keeps a single digit in the files: it takes one,
    // and the message line sends the phone number to the comments.
    s.notes = {{kLostCardField, "Phone no. goes in COMMENTS"}};
    s.window = {17, 53, {.look = {0x5F}}, Line::Single};
    s.title = {{2, 18}, "CREDIT CARD FILE", {0x06}};
    s.message = {4, 11};
    s.draw = [](screen::ScreenBuilder& b) {
        for (const auto& [row, column, text] : {std::tuple{6, 4, "CARD NAME"},
                                                {6, 37, "ie: Visa M/C"},
                                                {7, 4, "CARD TYPE"},
                                                {8, 4, "BANK OF CARD :"},
                                                {9, 4, "NAME ON CARD :"},
                                                {10, 4, "CARD NUMBER  :"},
                                                {11, 4, "EXPIRATION   :"},
                                                {12, 4, "LOST CARD CALL :"},
                                                {13, 4, "ALT. PHONE NO. :"},
                                                {14, 4, "COMMENTS"},
                                                {15, 4, "CARD LIMIT   :"}})
            b.label(row, column, text, {0x5F});
    };
    s.entries = {{{6, 19}, "C_C:CARD_NAME", "text 16"},
                 {{7, 19}, "C_C:CARD_TYPE", "text 6", {{"Credit", 27}, {"Dept", 34}, {"Gas", 39}, {"Other", 43}}},
                 {{8, 19}, "C_C:CARD_BANK", "text 14"},
                 {{9, 19}, "C_C:CARD_NAMEON", "text 22"},
                 {{10, 19}, "C_C:CARD_NO", "text 32"},
                 {{11, 19}, "C_C:CARD_EXP", "date style 1"},
                 {{12, 21}, "C_C:CARD_LOST", "number 1 [#]"},  // one digit, as stored
                 {{13, 21}, "C_C:CARD_EXT", "p(###) ###-####p"},
                 {{14, 21}, "C_C:CARD_EXTRA", "text 28"},
                 {{15, 19}, "C_C:CARD_LIMIT", "number 9 [#,###,###]"}};  // all seven digits
    s.pause = {15, 26};
    return s;
}

}  // namespace

// The list opens the form by its name, UPD_CARDS, so both are needed. There is no print procedure
// here, and the list accordingly sets no calls.
void add_credit_cards(AppContext& app, std::vector<std::unique_ptr<Procedure>>& list) {
    list.push_back(std::make_unique<ListProcedure>(app, c_cards()));
    list.push_back(std::make_unique<FormProcedure>(app, upd_cards()));
}

}  // namespace velmora::app
