// The help window of the main menu.
#include "app/menus/menus.h"
#include "app/templates/pause_window.h"

namespace velmora::app {

namespace {

// One piece of text and the place where it starts. A line is split into several pieces where a gap
// or a change of colour falls inside it.
struct HelpText {
    int row, column;
    const char* text;
};

const HelpText kTexts[] = {
    {4, 4, "The information in this help file applies to all sections in this program"},
    {5, 4, "The sections that allow printing say so. The listings are just partial on"},
    {6, 4, "the screen for ease of scrolling through the files (Arrow keys or PgUp/Dn)."},
    {7, 4, "INS"},
    {7, 8, "- This will allow you to enter a new data file in the section your in."},
    {8, 4, "ESC"},
    {8, 8, "- Always takes you to the next higher level in the program."},
    {9, 4, "DEL"},
    {9, 8, "- Will delete the highlighted file"},
    {9, 43, "(this is NOT Reversible)"},
    {9, 67, "."},
    {10, 4, "ENTER"},
    {10, 10, "- If a file is highlighted this will let you either update that file"},
    {11, 12, "or view the entire contents of the entry window, press ESC when"},
    {12, 12, "you are done viewing or if you have entered Enter by mistake."},
    {13, 4, "F5"},
    {13, 7, "- Print will allow you to print the file you are looking at."},
    {14, 9, "Item & Auto will print a list - VCR will print a tape label for the"},
    {15, 9, "selection that is highlighted."},
    {16, 4, "Under the TITLE on all the pop-up windows it will inform you as to what it"},
    {17, 4, "is that you are going to do, (ie: insert a file, delete a file, etc.)."},
    {18, 4, "These are the only commands that you are required to know to use this"},
    {19, 4, "program. We have tried to keep it as simple as possible so almost anyone"},
    {20, 4, "can use the program without having to remember a lot of command keys."},
    {21, 4, "All titles in the program are the same color as the menu item."},
    {22, 4, "We would like to hear about any features you would like to see added to the"},
    {23, 5, "program for either ease of use or something else to keep track of.  Your"},
    {24, 3, "comments (good or bad) are appreciated and will only help improve the program"},
};

// A rectangle of one colour: its top left cell, then its height and width.
struct Paint {
    std::uint8_t colour;
    int row, column, height, width;
};

// Applied in order, so a later rectangle wins where two overlap. The first covers rows 7 to 18,
// columns 4 to 77; the next three recolour the key names at its left edge, and 0x2C the 24
// characters of the warning at row 9, column 43. The fifth row of text to be recoloured, row 18,
// is taken over by 0x2E. Rows 4 to 6 are in no rectangle and keep the window's colour.
const Paint kPaints[] = {
    {0x2F, 7, 4, 12, 74}, {0x1E, 7, 4, 3, 3},  {0x1E, 10, 4, 1, 5}, {0x1E, 13, 4, 1, 2}, {0x2C, 9, 43, 1, 24},
    {0x2E, 18, 4, 1, 70}, {0x2E, 19, 4, 3, 76}, {0x0A, 22, 2, 3, 78},
};

PauseSection help() {
    PauseSection s;
    s.name = "HELP_ME";
    s.window = {0, 0, {.look = {0x20}}, Line::Single};
    // Captures nothing: it reads the constant tables above, so the section can be copied and drawn
    // after help() has returned.
    s.draw = [](screen::ScreenBuilder& b) {
        const Look painted{0x20, screen::element::flag::kColourFromScreen};
        b.divider(3, 1, 80, {0x20}, Line::Single, Line::Single);
        draw_title(b, {{2, 30}, "VELMORA HELP WINDOW", {0x0A}});
        // The colours must go down before the texts, since the labels are flagged to take their
        // colour from the screen.
        for (const auto& p : kPaints) b.paint(p.row, p.column, p.height, p.width, {p.colour});
        for (const auto& t : kTexts) b.label(t.row, t.column, t.text, painted);
    };
    // The 19 characters of the prompt fill columns 3 to 21 of the title row, clear of the title
    // that starts at column 30.
    s.pause = {2, 3};
    s.pause_look = {0x20};
    s.prompt = "Press Enter to Exit";
    return s;
}

}  // namespace

std::unique_ptr<Procedure> make_help_me(AppContext& app) {
    return std::make_unique<PauseWindow>(app, help());
}

}  // namespace velmora::app
