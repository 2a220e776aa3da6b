#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velmora::platform {

// A sheet as a line printer prints it.
inline constexpr int kPageLines = 66;
inline constexpr int kPageColumns = 80;

// One printed page: its lines from the top, each the code page 437 bytes of
// its columns from column 1 (blanks where nothing was printed, no trailing
// blanks, no empty lines after the last printed one).
struct PrintedPage {
    std::vector<std::string> lines;
    bool operator==(const PrintedPage&) const = default;
};

// Reads a printout as a line printer prints it: CR returns to column 1 and
// never ends a line, LF moves down a line in the same column, a form feed
// starts a new page, and so does the 67th line of a page. A character
// prints over what its place holds (a blank leaves it); one past column 80
// goes on at column 1 of the next line. Backspace moves back a column, a tab
// on to the next multiple of 8; other control bytes print nothing. A page
// ended by a form feed is a sheet even when blank; what follows the last
// one is a sheet only when something is printed on it.
std::vector<PrintedPage> read_as_line_printer(std::span<const std::uint8_t> bytes);

}  // namespace velmora::platform
