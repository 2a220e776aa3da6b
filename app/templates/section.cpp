/*
 * Draws the parts that sections share: the screen header with its optional frame, and the title
 * strip.
 */
#include "app/templates/section.h"

namespace velmora::app {

SymbolId open_window(screen::ScreenBuilder& b, const Window& w) {
    const SymbolId header = w.height == 0 ? b.full_screen(w.layout) : b.window(w.height, w.width, w.layout);
    if (w.frame) {
        // Height 0 stands for the full screen, so the frame needs the real 25 by 80.
        const int height = w.height == 0 ? 25 : w.height;
        const int width = w.height == 0 ? 80 : w.width;
        b.frame(1, 1, height, width, w.layout.look, *w.frame);
    }
    return header;
}

void draw_title(screen::ScreenBuilder& b, const Title& t) {
    // A 5-character text at column 10 with margin 1 paints columns 9 to 15.
    b.paint(t.at.row, t.at.column - t.margin, 1, static_cast<int>(t.text.size()) + 2 * t.margin, t.look);
    b.label(t.at.row, t.at.column, t.text, t.look);
}

}  // namespace velmora::app
