#pragma once
// Declaring screen structures as data.
//
// A ScreenBuilder appends one screen structure (header, then its elements in
// drawing order) to a module's descriptor table through a frame::TableBuilder
// and hands back the symbol id of every element. Rows and columns are
// relative to the screen's top-left corner, 1-based.
//
//   frame::TableBuilder t(module_table);
//   ScreenBuilder s(t);
//   const SymbolId screen = s.window(12, 52, {0x1F});       // or s.full_screen({0x17})
//   s.frame(1, 1, 12, 52, {0x1F}, Line::Double);
//   s.divider(3, 1, 52, {0x1F}, Line::Double, Line::Single);
//   s.label(2, 3, "Item name", {0x1E});
//   const SymbolId name = s.entry(2, 15, {.use = name_var, .picture = s20, .options = flag::kRequired});
//   s.begin_rows(5, 3, 6, row_index);                      // six list rows, copies down the rows
//   s.field(5, 3, 30, {0x1F});                             //   copy n at row 5 + n - 1, column 3
//   s.end_group();
//   s.hidden(-1);                                          // catches Esc and triggers the action
//   s.end();                                               // writes the element count
//
// Declare the variables, pictures and constants a screen names before its
// header: the elements must follow each other in the table.
// Each Look is a declared colour and its colour flags (element::flag). Entry
// specs carry the use variable, picture, option bits, selected colour, help
// topic and backward target. Frames and lines are stored run-length encoded;
// a character 0 in any text leaves the cell under it as it was.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame/descriptor_table.h"
#include "engine/screen/screen_elements.h"

namespace velmora::screen {

using frame::SymbolId;

// An element's declared colour and colour flags.
struct Look {
    std::uint8_t colour = 0x07;
    std::uint16_t flags = 0;
};

enum class Line { Single, Double };

// The bytes an input field carries after the common prefix.
struct FieldSpec {
    SymbolId use = frame::kNoSymbol;      // the variable the field edits
    SymbolId picture = frame::kNoSymbol;  // none: an entry field that is skipped
    std::uint16_t options = 0;            // kind-specific flag bits (0x0100 and up)
    Look look{};
    std::uint8_t selected = 0x70;         // used unless look.flags has kSelectedReverse
    SymbolId help = frame::kNoSymbol;
    SymbolId back = frame::kNoSymbol;     // variable or constant with the field to go back to
};

// The header's placement and look.
struct ScreenSpec {
    Look look{};
    SymbolId row = frame::kNoSymbol;     // variables giving the top row and left column
    SymbolId column = frame::kNoSymbol;
    SymbolId help = frame::kNoSymbol;
    std::uint8_t border = 0xFF;          // 0xFF: leave the border
    std::uint16_t header_flags = 0;      // kKeepCharacters, kCopyScreen
};

// Run-length encoding of a text: runs of four or more equal bytes, and every
// byte 0xFF, become FF char count.
std::vector<std::uint8_t> run_length_encode(std::string_view text);
// The expanded text of run-length encoded bytes.
std::string run_length_expand(const std::uint8_t* bytes, std::size_t count);

class ScreenBuilder {
public:
    explicit ScreenBuilder(frame::TableBuilder& table) : t_(table) {}

    frame::TableBuilder& table() { return t_; }

    // --- the header; one structure at a time, closed by end()
    SymbolId full_screen(const ScreenSpec& spec);
    SymbolId window(int height, int width, const ScreenSpec& spec);
    // Writes the element count into the header; returns the header id.
    SymbolId end();

    // --- drawn elements
    SymbolId paint(int row, int column, int height, int width, Look look);
    // A text stored as given (label) or run-length encoded (lines).
    SymbolId label(int row, int column, std::string_view text, Look look);
    SymbolId encoded_text(int row, int column, std::string_view text, Look look);
    // A frame: top line, one side line per inner row (zeros between the sides
    // leave what is inside), bottom line. Returns the top line's id.
    SymbolId frame(int row, int column, int height, int width, Look look, Line line);
    // A line across a frame of that width, joining its sides.
    SymbolId divider(int row, int column, int width, Look look, Line frame_line, Line line);
    // A horizontal line of the given length.
    SymbolId line(int row, int column, int length, Look look, Line line);
    // A box: the area filled with spaces in the colour, framed.
    SymbolId box(int row, int column, int height, int width, Look look, Line line);

    // --- screen fields (values shown on the screen)
    SymbolId field(int row, int column, int length, Look look);
    SymbolId pictured(int row, int column, SymbolId picture, Look look);

    // --- input fields, numbered from 1 in structure order
    SymbolId entry(int row, int column, const FieldSpec& spec);
    // An entry field without a picture: entered and left at once.
    SymbolId hidden(SymbolId use = frame::kNoSymbol, SymbolId back = frame::kNoSymbol);
    // Shows its use variable's text, waits for one key.
    SymbolId pause(int row, int column, const FieldSpec& spec);
    // A menu of the given number of items; the menu_item calls follow.
    SymbolId menu(int row, int column, std::uint16_t items, const FieldSpec& spec);
    SymbolId menu_item(int row, int column, std::string_view text, const FieldSpec& spec);
    // A bar of the given size over the positions of its repeat group.
    SymbolId point(int row, int column, int height, int width, const FieldSpec& spec);
    int fields() const { return field_count_; }

    // --- repeat groups; the elements up to end_group() are its members
    SymbolId begin_group(int row, int column, int rows, int columns, int row_step, int column_step, SymbolId index);
    // List rows: copies one row apart down one column.
    SymbolId begin_rows(int row, int column, int rows, SymbolId index) {
        return begin_group(row, column, rows, 1, 1, 0, index);
    }
    void end_group();

private:
    SymbolId header(int height, int width, const ScreenSpec& spec);
    std::vector<std::uint8_t> prefix(std::uint8_t kind, int row, int column, Look look, std::uint16_t extra_flags = 0);
    std::vector<std::uint8_t> input_prefix(std::uint8_t kind, int row, int column, const FieldSpec& spec);
    SymbolId text_element(int row, int column, const std::vector<std::uint8_t>& bytes, Look look, bool encoded);
    SymbolId add(const std::vector<std::uint8_t>& e);
    SymbolId add_input(const std::vector<std::uint8_t>& e);

    frame::TableBuilder& t_;
    SymbolId header_ = frame::kNoSymbol;
    SymbolId next_ = frame::kNoSymbol;  // where the next element must go
    std::uint16_t count_ = 0;
    int field_count_ = 0;
    SymbolId group_ = frame::kNoSymbol;
    std::uint16_t group_members_ = 0;
    int group_first_field_ = 0;
};

}  // namespace velmora::screen
