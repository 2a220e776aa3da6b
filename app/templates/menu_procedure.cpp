#include "app/templates/menu_procedure.h"

namespace velmora::app {

MenuProcedure::MenuProcedure(AppContext& app, MenuSection section)
    : Procedure(app, section.name), s_(std::move(section)) {}

void MenuProcedure::declare_locals(frame::TableBuilder& local) {
    for (int n : {1, 3}) number(static_cast<std::int16_t>(n));
    choice_ = local.string_variable(local.data(std::vector<std::uint8_t>(32, ' ')), 32);
    Pictures pictures(local);
    const SymbolId date_picture = s_.date.given() ? pictures("date style 1") : frame::kNoSymbol;

    screen::ScreenBuilder b(local);
    screen_ = open_window(b, s_.window);
    if (s_.draw) s_.draw(b);
    if (s_.date.given()) date_ = b.pictured(s_.date.row, s_.date.column, date_picture, s_.date_look);
    b.hidden();
    b.hidden();
    screen::FieldSpec menu;
    menu.use = choice_;
    b.menu(s_.menu.row, s_.menu.column, static_cast<std::uint16_t>(s_.items.size()), menu);
    for (const auto& item : s_.items) {
        screen::FieldSpec item_field;
        item_field.look = {item.look.colour, screen::element::flag::kSelectedReverse};
        b.menu_item(item.row, item.column, item.text, item_field);
    }
    b.end();
}

void MenuProcedure::show() {
    // A small menu comes back from a full screen where it first stood, over
    // the screen it first opened over.
    reopen_screen(screen_);
    hide_cursor();
    // No DISPLAY_FIELDS: the menu field's value, the chosen item's text, is
    // not shown anywhere.
    if (date_ == frame::kNoSymbol) return;
    e_.values.TODAYS_DATE();
    e_.values.ASSIGN(frame::kLongTop, date_);
}

void MenuProcedure::body() {
    e_.values.CLEAR_VALUE(choice_);
    show();
    accept_loop({}, [this](std::int32_t field, std::int32_t key) {
        switch (field) {
            case 1: return key != key::kEsc;
            case 2: select_field(number(key == key::kEsc ? 1 : 3)); break;
            case 3: {
                const std::int32_t n = chosen_item();
                if (n < 1 || n > static_cast<std::int32_t>(s_.items.size())) break;
                const MenuEntry& item = s_.items[static_cast<std::size_t>(n - 1)];
                if (item.procedure.empty()) return false;
                call(item.procedure);
                // A full screen closes every window under it: this one is opened again.
                if (item.full_screen) show();
                break;
            }
            default: break;
        }
        return true;
    });
}

}  // namespace velmora::app
