/*
 * Picks a window's top left corner beside a proposed area, treating rows and columns separately.
 */
#include "engine/screen/window_placement.h"

#include <algorithm>

#include "engine/screen/text_screen.h"

namespace velmora::screen {

Origin place_window(int r, int c, int w, int h, int v) {
    Origin o;
    // With h = 5, r = 10 gives row 11 below and r = 22 gives row 17 above; h = 20 at r = 10 fits
    // neither and is centred at row 3.
    if (kRows - r >= h) o.row = r + 1;
    else if (r - 1 < h) o.row = (kRows - h) / 2 + 1;
    else o.row = r - h;

    c = std::clamp(c, 1, kColumns);
    if (kColumns + 1 - c - w < v) o.column = c < v ? (kColumns - v) / 2 + 1 : c - v + 1;
    else o.column = c + w;
    return o;
}

}  // namespace velmora::screen
