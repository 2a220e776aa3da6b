/*
 * Describes the main menu as data: a drawing callback for the fixed picture and a list of items,
 * each with its place, colour and the procedure it names. MenuProcedure is given the finished
 * section. Box, label and item positions are separate numbers, so moving a box means moving its
 * text too.
 */
#include <string>

#include "app/menus/credits.h"
#include "app/menus/menus.h"
#include "app/templates/menu_procedure.h"
#include "app/version.h"
#include "engine/screen/screen_builder.h"

namespace velmora::app {

namespace {

// The main menu: twelve items in fifteen boxes; Esc or Exit ends the program.
MenuSection main_menu() {
    MenuSection s;
    // The default first screen that KORB calls by name, so the two must agree.
    s.name = "MAIN";
    s.window.layout.look = {0x0E};
    s.draw = [](screen::ScreenBuilder& b) {
        const Look base{0x0E};
        b.frame(1, 1, 25, 79, base, Line::Double);
        b.divider(5, 1, 79, base, Line::Double, Line::Double);
        b.divider(7, 1, 79, base, Line::Double, Line::Double);
        b.divider(23, 1, 79, base, Line::Double, Line::Single);
        b.line(24, 2, 77, base, Line::Single);
        draw_title(b, {{3, 33}, "Version " + std::string(kVersion), {0x0D}});
        // Fills the inside of the frame, columns 2 to 78, between the dividers on rows 7 and 23.
        b.paint(8, 2, 15, 77, {0x09});
        // Boxes are 3 rows high and set 3 rows apart, so they touch, and their text goes on the
        // middle row: 9, 12, 15, 18 and 21.
        for (int box_row : {8, 11, 14, 17, 20})
            for (int box_column : {9, 32, 55}) b.box(box_row, box_column, 3, 17, {0x09}, Line::Single);
        // These four are plain labels; only the "Future" on row 9 is an item.
        for (int row : {12, 15, 18, 21}) b.label(row, 61, "Future", {0x08});
    };
    s.menu = {21, 67};
    // In item-number order: the number CHOSEN_ITEM gives. Every item is drawn
    // again on return, since a section's full screen closes the menu's.
    s.items = {{"Household", 9, 13, {0x0B}, "ITEM_LIST", true},
               {"Auto Repair", 9, 35, {0x0A}, "AUTO", true},
               {"Future", 9, 61, {0x08}, "TEMP2", true},
               {"VCR  Tapes", 12, 13, {0x0D}, "VCR_TAPE", true},
               {"Magazine Subs", 12, 34, {0x0E}, "MAG_SUB", true},
               {"Phone List", 15, 13, {0x07}, "PHONE", true},
               {"Credit Cards", 15, 35, {0x06}, "C_CARDS", true},
               {"Utilities", 18, 13, {0x03}, "UTILITIES", true},
               {"Special Dates", 18, 34, {0x05}, "SPECIAL", true},
               {"Exit", 21, 15, {0x0C}, "", false},
               {"Help Window", 21, 35, {0x02}, "HELP_ME", true},
               {credits_line(), 24, 27, {0x0E}, "ABOUT_CREDITS", true}};
    return s;
}

}  // namespace

std::unique_ptr<Procedure> make_main_menu(AppContext& app) {
    return std::make_unique<MenuProcedure>(app, main_menu());
}

}  // namespace velmora::app
