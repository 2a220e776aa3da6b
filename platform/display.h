#pragma once
#include <cstdint>

#include "platform/cell.h"

namespace velmora::platform {

// Cursor shapes of the text screen, as start and end scan lines of an 8-line cell.
struct CursorShape {
    std::uint8_t start = 6;
    std::uint8_t end = 7;
    bool hidden = false;
    friend bool operator==(const CursorShape&, const CursorShape&) = default;
};

enum class ColourDepth : std::uint8_t { Monochrome, Sixteen, TwoFiftySix, TrueColour };

// The physical screen. The engine keeps its own text memory and hands it over
// whole; the implementation decides what to send (a terminal renders by diff).
class Display {
public:
    virtual ~Display() = default;
    // Show the cells; row and column of the cursor are 0-based.
    virtual void present(const CellGrid& cells, int cursor_row, int cursor_column, CursorShape shape) = 0;
    // The speaker: a tone of the given frequency and length.
    virtual void tone(int frequency_hz, int milliseconds) = 0;
    // Blank or unblank the whole display (the screen blanker).
    virtual void set_blanked(bool blanked) = 0;
    virtual void set_border(std::uint8_t colour) = 0;
    virtual ColourDepth colour_depth() const = 0;
};

}  // namespace velmora::platform
