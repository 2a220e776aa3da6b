#pragma once
#include <cstdint>

#include "engine/screen/choice_context.h"

namespace velmora::screen {

// A point field: a bar moved over the positions of a repeat group, numbered
// down the rows first. It never scrolls by itself: keys the procedure must
// act on (Enter, Ins, Del, PgUp, PgDn, characters, and Up or Down at the
// edges) end the entry with the position in the use variable.
struct PointEntryRequest {
    int field = 1;                     // the field's own number
    int rows = 1;                      // positions of the repeat group
    int columns = 1;
    int row = 1;                       // the bar's top-left cell at position 1
    int column = 1;
    int row_step = 1;                  // between positions
    int column_step = 1;
    int bar_height = 1;
    int bar_width = 1;
    int start = 0;                     // the group's index variable
    bool wrap = false;                 // the bar wraps at the edges instead of leaving
    std::uint8_t colour = 0x70;        // the bar's colour (the computed selected colour)
};

struct PointEntryResult {
    int next_field = 0;     // own number + 1 forwards, own - 1 backwards
    int position = 0;       // for the use variable; 0: nothing to store
    int chosen = 0;         // CHOSEN_ITEM
    bool changed = false;   // a choice was made (not by an alert key)
    bool passed_over = false;  // every position blank: the field was not entered
};

PointEntryResult run_point_field(ChoiceContext& ctx, const PointEntryRequest& request);

// Where position n (1-based) lies: the bar's top-left cell.
struct BarPlace {
    int row = 1;
    int column = 1;
};
BarPlace bar_place(const PointEntryRequest& request, int n);

}  // namespace velmora::screen
