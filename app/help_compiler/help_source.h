#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmora::help_compiler {

// A cross-reference as the help file stores it. Placed ones have a row,
// column and width inside the window; the one unplaced link is followed by
// Enter or PgDn.
struct Link {
    bool placed = true;
    int row = 0;
    int column = 0;
    int width = 0;
    std::uint8_t colour = 0;
    std::uint8_t flags = 0;
    std::uint8_t letter = ' ';
    std::string topic;
};

// One topic, its window laid out cell by cell (row after row).
struct Topic {
    std::string name;  // up to 8 characters, upper case
    int line = 0;      // where the source defines it
    int height = 0;
    int width = 0;
    bool fixed = false;
    int row = 0;
    int column = 0;
    std::vector<std::uint8_t> characters;
    std::vector<std::uint8_t> colours;
    std::vector<std::uint8_t> controls;
    std::vector<Link> links;
};

struct SourceError {
    int line = 0;
    std::string message;
};

// Reads a help source text (UTF-8; every character must exist in code page
// 437). The language, one directive a line, '#' starting a comment line:
//
//   topic NAME                  a new topic (letters, digits, '_'; 8 at most)
//   size HEIGHT WIDTH           its window
//   at ROW COLUMN               a fixed place (else next to the field)
//   colour ATTRIBUTE            the window's colour (0x07 unless given)
//   frame single|double [TEXT]  a line round the window, TEXT centred on top
//   text ... end                the lines of the window (inside the frame)
//   paint ROW COLUMN WIDTH ATTRIBUTE   colours part of a row
//   control ROW COLUMN WIDTH BYTE      control bytes (0x20: see-through)
//   link "WORDS" TOPIC [letter C] [colour ATTRIBUTE]
//   link ROW COLUMN WIDTH TOPIC [letter C] [colour ATTRIBUTE]
//                               a cross-reference over the first WORDS of
//                               the text, or at a place; highlighted in
//                               reverse unless a colour is given
//   next TOPIC                  the one link without a place
//
// Rows and columns count from 1 inside the window (the frame is row 1 and
// column 1 when there is one). Numbers are decimal or 0x hexadecimal. Every
// link must lead to a topic of the source or to RETURN.
std::variant<std::vector<Topic>, SourceError> parse_help_source(std::string_view source);

}  // namespace velmora::help_compiler
