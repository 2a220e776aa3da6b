/*
 * Runs a bar over the positions of a grid and turns keys into moves or into an end of the entry.
 * run_point_field() finds a position that is not blank, then reads keys with the bar shown;
 * movement keys go through move(), which repeats step() until it lands on a filled position or
 * leaves the field. Blankness is read from the screen itself, so the group's text must be
 * displayed before the entry starts.
 */
#include "engine/screen/point_field.h"

#include <algorithm>
#include <vector>

namespace velmora::screen {

namespace {

enum class Leave { kNo, kForwards, kBackwards };

// On a plain move `to` is the new position; when the field is left, it is the position the bar
// had.
struct Step {
    int to = 0;
    Leave leave = Leave::kNo;
};

struct Grid {
    int rows;
    int columns;
    bool wrap;
    int count() const { return rows * columns; }
};

// One move of the bar by a movement key.
Step step(const Grid& g, int n, KeyCode k) {
    // Positions run down the rows first: with three rows, position 5 gives row 1 and column 1, the
    // second of each.
    const int row = (n - 1) % g.rows;     // 0-based
    const int column = (n - 1) / g.rows;  // 0-based
    switch (k) {
        case key::kTab:
            if (n < g.count()) return {n + 1};
            return g.wrap ? Step{1} : Step{n, Leave::kForwards};
        case key::kShiftTab:
            if (n > 1) return {n - 1};
            return g.wrap ? Step{g.count()} : Step{n, Leave::kBackwards};
        case key::kUp:
            if (row > 0) return {n - 1};
            // Up at the top leaves forwards, like Down at the bottom, because only that way does
            // run_point_field() hand back the position.
            return g.wrap ? Step{n + g.rows - 1} : Step{n, Leave::kForwards};
        case key::kDown:
            if (row < g.rows - 1) return {n + 1};
            return g.wrap ? Step{n - (g.rows - 1)} : Step{n, Leave::kForwards};
        case key::kLeft:
            // Left and Right go round within the row whatever the wrap setting. With one column
            // they give n itself, which move() treats as no move.
            return {column > 0 ? n - g.rows : n + (g.columns - 1) * g.rows};
        case key::kRight:
            return {column < g.columns - 1 ? n + g.rows : n - (g.columns - 1) * g.rows};
        default:
            return {n};
    }
}

bool completes(KeyCode k) {
    switch (k) {
        case key::kEnter:
        case key::kBackspace:
        case key::kPgUp:
        case key::kPgDn:
        case key::kIns:
        case key::kDel:
        case key::kCtrlPgUp:
        case key::kCtrlPgDn: return true;
        // Any character from 32 to 255 ends the entry as well.
        default: return k >= 32 && k <= 255;
    }
}

struct Bar {
    ChoiceContext& ctx;
    const PointEntryRequest& request;

    bool blank(int n) const {
        const BarPlace p = bar_place(request, n);
        return area_blank(ctx.screen, p.row, p.column, request.bar_height, request.bar_width);
    }
    // Shows the bar at n while one key is read.
    ChoiceKey key_at(int n) {
        const BarPlace p = bar_place(request, n);
        ctx.screen.set_area(p.row, p.column, request.bar_height, request.bar_width);
        // In pass-through the key is read without painting the bar.
        if (ctx.pass_through) return read_choice_key(ctx);
        const auto saved = ctx.screen.save_region(p.row, p.column, request.bar_height, request.bar_width);
        paint_colour(ctx.screen, p.row, p.column, request.bar_height, request.bar_width, request.colour);
        const ChoiceKey k = read_choice_key(ctx);
        // The saved cells must go back before the next move, as area_blank() and the next save
        // read the screen.
        ctx.screen.restore_region(saved);
        return k;
    }
};

// The position a movement key leads to from `old`, moves onto blank
// positions repeated; an arrow that makes no move goes on as Tab or
// Shift-Tab. A move that leaves the field keeps the bar where it was.
Step move(const Grid& g, const Bar& bar, int old, KeyCode k) {
    int n = old;
    bool first = true;
    if (k == key::kHome || k == key::kEnd) {
        // Home and End start at the far position and search inwards from there. Clearing `first`
        // lets that position itself be accepted if it is not blank.
        n = k == key::kHome ? 1 : g.count();
        k = k == key::kHome ? key::kTab : key::kShiftTab;
        first = false;
    }
    // Enough steps to go round every position twice (an arrow turning into
    // Tab after a full circle); more means nothing can be reached.
    for (int guard = 4 * g.count() + 4; guard > 0; --guard) {
        // Tested before the blank check: the old position is filled, so a full circle would
        // otherwise count as a landing and the arrow would do nothing.
        if (!first && n == old && (k == key::kUp || k == key::kLeft)) {
            k = key::kShiftTab;
        } else if (!first && n == old && (k == key::kDown || k == key::kRight)) {
            k = key::kTab;
        } else if (!first && !bar.blank(n)) {
            return {n};
        }
        first = false;
        const Step s = step(g, n, k);
        // Reports the old position, since n may by now stand on a blank one.
        if (s.leave != Leave::kNo) return {old, s.leave};
        n = s.to;
    }
    return {old};
}

}  // namespace

// With three rows, a row step of 2 and a column step of 20, position 5 lies 2 rows down and 20
// columns right of position 1. At least one row is assumed, which avoids a division by zero.
BarPlace bar_place(const PointEntryRequest& request, int n) {
    const int rows = std::max(request.rows, 1);
    return {request.row + request.row_step * ((n - 1) % rows), request.column + request.column_step * ((n - 1) / rows)};
}

PointEntryResult run_point_field(ChoiceContext& ctx, const PointEntryRequest& request) {
    const Grid g{std::max(request.rows, 1), std::max(request.columns, 1), request.wrap};
    Bar bar{ctx, request};
    PointEntryResult result;

    int n = request.start;
    // A start outside the grid becomes 1. If the start is blank, the search begins at position 1,
    // not at the start.
    if (n < 1 || n > g.count()) n = 1;
    if (bar.blank(n)) {
        n = 0;
        for (int p = 1; p <= g.count(); ++p) {
            if (!bar.blank(p)) {
                n = p;
                break;
            }
        }
        if (n == 0) {
            result.passed_over = true;
            result.next_field = request.field + 1;
            return result;
        }
    }

    for (;;) {
        const ChoiceKey k = bar.key_at(n);
        if (k.code == key::kEsc) {
            // Esc leaves position at 0, so nothing is stored.
            result.next_field = request.field - 1;
            return result;
        }
        if (completes(k.code)) {
            result.next_field = request.field + 1;
            result.position = n;
            // An alert key still reports the position but does not count as a choice.
            if (!k.alert) {
                result.chosen = n;
                result.changed = true;
            }
            return result;
        }
        if (!is_movement_key(k.code)) {
            ctx.screen.error_beep();
            continue;
        }
        const Step s = move(g, bar, n, k.code);
        if (s.leave == Leave::kForwards) {
            result.next_field = request.field + 1;
            result.position = s.to;
            return result;
        }
        if (s.leave == Leave::kBackwards) {
            result.next_field = request.field - 1;
            return result;
        }
        n = s.to;
    }
}

}  // namespace velmora::screen
