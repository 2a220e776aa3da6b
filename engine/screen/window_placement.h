#pragma once

namespace velmora::screen {

struct Origin {
    int row = 1;
    int column = 1;
};

// Where a window of height x width opens next to the area proposed at
// (row, column, width): below and right of it when there is room, else
// above, left or centred.
Origin place_window(int row, int column, int area_width, int height, int width);

}  // namespace velmora::screen
