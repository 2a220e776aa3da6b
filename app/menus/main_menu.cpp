#include <array>
#include <string>

#include "app/menus/credits.h"
#include "app/menus/menus.h"
#include "app/version.h"
#include "engine/screen/screen_builder.h"

namespace velmora::app {

namespace {

using screen::Line;
using screen::Look;

struct MenuItem {
    const char* text;
    int row, column;
    std::uint8_t colour;
    const char* procedure;  // nullptr: Exit
};

// In item-number order: the number CHOSEN_ITEM gives.
const std::array<MenuItem, 12> kItems{{
    {"Household", 9, 13, 0x0B, "ITEM_LIST"},
    {"Auto Repair", 9, 35, 0x0A, "AUTO"},
    {"Future", 9, 61, 0x08, "TEMP2"},
    {"VCR  Tapes", 12, 13, 0x0D, "VCR_TAPE"},
    {"Magazine Subs", 12, 34, 0x0E, "MAG_SUB"},
    {"Phone List", 15, 13, 0x07, "PHONE"},
    {"Credit Cards", 15, 35, 0x06, "C_CARDS"},
    {"Utilities", 18, 13, 0x03, "UTILITIES"},
    {"Special Dates", 18, 34, 0x05, "SPECIAL"},
    {"Exit", 21, 15, 0x0C, nullptr},
    {"Help Window", 21, 35, 0x02, "HELP_ME"},
    {nullptr, 24, 27, 0x0E, "ABOUT_CREDITS"},  // the credits line
}};
constexpr int kExit = 10;

// The main menu: twelve items in fifteen boxes; Esc or Exit ends the program.
class MainMenu final : public Procedure {
public:
    explicit MainMenu(AppContext& app) : Procedure(app, "MAIN") {}

private:
    void declare_locals(frame::TableBuilder& local) override {
        for (int n : {1, 3}) number(static_cast<std::int16_t>(n));
        choice_ = local.string_variable(local.data(std::vector<std::uint8_t>(32, ' ')), 32);

        screen::ScreenBuilder b(local);
        const Look base{0x0E};
        screen_ = b.full_screen({base});
        b.frame(1, 1, 25, 79, base, Line::Double);
        b.divider(5, 1, 79, base, Line::Double, Line::Double);
        b.divider(7, 1, 79, base, Line::Double, Line::Double);
        b.divider(23, 1, 79, base, Line::Double, Line::Single);
        b.line(24, 2, 77, base, Line::Single);
        b.paint(3, 32, 1, 13, {0x0D});
        b.label(3, 33, "Version " + std::string(kVersion), {0x0D});
        b.paint(8, 2, 15, 77, {0x09});
        for (int box_row : {8, 11, 14, 17, 20})
            for (int box_column : {9, 32, 55}) b.box(box_row, box_column, 3, 17, {0x09}, Line::Single);
        for (int row : {12, 15, 18, 21}) b.label(row, 61, "Future", {0x08});
        b.hidden();
        b.hidden();
        screen::FieldSpec menu;
        menu.use = choice_;
        b.menu(21, 67, static_cast<std::uint16_t>(kItems.size()), menu);
        for (const auto& item : kItems) {
            screen::FieldSpec spec;
            spec.look = {item.colour, screen::element::flag::kSelectedReverse};
            b.menu_item(item.row, item.column, item.text ? item.text : credits_line(), spec);
        }
        b.end();
    }

    void body() override {
        open_screen(screen_);
        hide_cursor();
        e_.values.CLEAR_VALUE(choice_);
        for (;;) {
            const Pass pass = accept_pass();
            if (pass == Pass::Return) return;
            if (pass == Pass::Next) continue;
            const std::int32_t key = last_key();
            switch (current_field()) {
                case 1:
                    if (key == kEsc) return;
                    break;
                case 2: select_field(number(key == kEsc ? 1 : 3)); break;
                case 3: {
                    const std::int32_t item = chosen_item();
                    if (item == kExit) return;
                    if (item < 1 || item > static_cast<std::int32_t>(kItems.size())) break;
                    call(kItems[static_cast<std::size_t>(item - 1)].procedure);
                    // A section's full screen closed the menu's: draw it again.
                    open_screen(screen_);
                    hide_cursor();
                    break;
                }
                default: break;
            }
        }
    }

    SymbolId screen_ = frame::kNoSymbol;
    SymbolId choice_ = frame::kNoSymbol;
};

}  // namespace

std::unique_ptr<Procedure> make_main_menu(AppContext& app) { return std::make_unique<MainMenu>(app); }

}  // namespace velmora::app
