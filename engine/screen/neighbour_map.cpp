/*
 * Works out which item each arrow key reaches from every item on the screen. For one item,
 * neighbours_of first scans the others for links along the row and between overlapping columns,
 * then fills links still missing by plain distance. neighbour_map collects these in item order, so
 * a link is an index into both the items and the map; link and chain_end read the finished map.
 */
#include "engine/screen/neighbour_map.h"

#include <cstdlib>
#include <limits>

namespace velmora::screen {

namespace {

int sign(int x) { return (x > 0) - (x < 0); }

// Along a row: the nearest item with a positive difference, else the most
// negative one (the farthest the other way).
bool better_along_row(int d, int candidate_d) {
    // The smaller difference serves both sides: of 10 and 4 it takes 4, the nearest, and of -6 and
    // -20 it takes -20, the farthest.
    if (sign(d) == sign(candidate_d)) return d < candidate_d;
    // A positive difference replaces a negative one, but not the other way round, whatever order
    // the items come in.
    return candidate_d < 0 && d > 0;
}

// The last columns are inclusive: an item at column 10 with width 5 covers 10 to 14, so one
// starting at 14 overlaps it and one starting at 15 does not. The third test catches b lying
// wholly inside a.
bool columns_overlap(const PlacedItem& a, const PlacedItem& b) {
    const int e = a.column + a.width - 1;
    const int E = b.column + b.width - 1;
    return (a.column >= b.column && a.column <= E) || (e >= b.column && e <= E) ||
           (b.column >= a.column && E <= e);
}

// Candidate for a vertical link. `toward` is the sign of v = r - R that the
// direction looks at first (-1 for Down: rows below; +1 for Up: rows above).
struct VerticalScan {
    int toward;
    bool wrap;
    int best = kNoNeighbour;
    int best_v = 0;
    int best_distance = 0;
    int best_column = 0;

    void consider(int index, int v, int column, int own_column) {
        // Items on the same row belong to left and right, even if their columns overlap.
        if (v == 0) return;
        if (sign(v) != toward && !wrap) return;
        const int distance = std::abs(column - own_column);
        bool replace = false;
        if (best == kNoNeighbour) {
            replace = true;
        } else if (sign(v) != sign(best_v)) {
            // The preferred side beats the wrapped side at any distance, so a candidate from the
            // other side wins only if the best so far is a wrapped one.
            replace = sign(best_v) != toward;
        } else {
            // Toward the preferred side the nearest row wins; on the wrapped
            // side the farthest. Both are the larger v for Down, the smaller
            // for Up.
            const int gain = toward < 0 ? v - best_v : best_v - v;
            // Down from row 10: rows 12 and 15 give v of -2 and -5, so row 12 wins; with only rows
            // 7 and 1 above, v is 3 and 9, so row 1 wins.
            if (gain > 0) {
                replace = true;
            } else if (gain == 0) {
                if (distance != best_distance) {
                    replace = distance < best_distance;
                } else if (column != best_column) {
                    // Equal distances with different columns mean one item on each side. From
                    // column 20, with candidates at 16 and 24, Down takes 24 and Up takes 16.
                    replace = toward < 0 ? column > own_column : column < own_column;
                }
            }
        }
        if (replace) {
            best = index;
            best_v = v;
            best_distance = distance;
            best_column = column;
        }
    }
};

struct NearestScan {
    int best = kNoNeighbour;
    long best_distance = std::numeric_limits<long>::max();
    bool offer(int index, long distance) {
        // Strictly nearer wins, so of two equally distant items the one earlier in the list is
        // kept.
        if (distance >= best_distance) return false;
        best = index;
        best_distance = distance;
        return true;
    }
};

Neighbours neighbours_of(std::span<const PlacedItem> items, int a, bool vertical_wrap) {
    const PlacedItem& A = items[static_cast<std::size_t>(a)];
    const int n = static_cast<int>(items.size());

    int right = kNoNeighbour, right_d = 0;
    int left = kNoNeighbour, left_d = 0;
    VerticalScan down{-1, vertical_wrap};
    VerticalScan up{+1, vertical_wrap};

    for (int b = 0; b < n; ++b) {
        if (b == a) continue;
        const PlacedItem& B = items[static_cast<std::size_t>(b)];
        if (B.row == A.row) {
            const int d = B.column - A.column;
            if (right == kNoNeighbour || better_along_row(d, right_d)) {
                right = b;
                right_d = d;
            }
            // Left is the same rule mirrored: negating the difference makes items to the left
            // count as positive.
            if (left == kNoNeighbour || better_along_row(-d, left_d)) {
                left = b;
                left_d = -d;
            }
        }
        if (columns_overlap(A, B)) {
            const int v = A.row - B.row;
            down.consider(b, v, B.column, A.column);
            up.consider(b, v, B.column, A.column);
        }
    }

    Neighbours result{up.best, down.best, left, right};
    if (result.up != kNoNeighbour && result.down != kNoNeighbour && result.left != kNoNeighbour &&
        result.right != kNoNeighbour) {
        return result;
    }

    NearestScan near_up, near_down, near_left, near_right, nearest;
    for (int b = 0; b < n; ++b) {
        if (b == a) continue;
        const PlacedItem& B = items[static_cast<std::size_t>(b)];
        // Multiplying before dividing keeps more of the 3.2 ratio in whole numbers: 1 row counts
        // as 3 columns and 5 rows as 16.
        const long rows = static_cast<long>(A.row - B.row) * 80 / 25;
        const long columns = A.column - B.column;
        const long distance = rows * rows + columns * columns;
        bool became_up = false;
        if (result.up == kNoNeighbour && B.row < A.row) became_up = near_up.offer(b, distance);
        if (!became_up && result.down == kNoNeighbour && B.row > A.row) near_down.offer(b, distance);
        bool became_left = false;
        if (result.left == kNoNeighbour && B.column < A.column) became_left = near_left.offer(b, distance);
        if (!became_left && result.right == kNoNeighbour && B.column > A.column) near_right.offer(b, distance);
        nearest.offer(b, distance);
    }
    if (result.up == kNoNeighbour) result.up = near_up.best;
    if (result.down == kNoNeighbour) result.down = near_down.best;
    if (result.left == kNoNeighbour) result.left = near_left.best;
    if (result.right == kNoNeighbour) result.right = near_right.best;
    // Runs after the directional results, as a last resort. As soon as there are two items, left
    // and right are therefore both set, while up and down can remain kNoNeighbour.
    if (result.left == kNoNeighbour) result.left = nearest.best;
    if (result.right == kNoNeighbour) result.right = nearest.best;
    return result;
}

}  // namespace

std::vector<Neighbours> neighbour_map(std::span<const PlacedItem> items, bool vertical_wrap) {
    std::vector<Neighbours> map;
    map.reserve(items.size());
    for (int a = 0; a < static_cast<int>(items.size()); ++a) map.push_back(neighbours_of(items, a, vertical_wrap));
    return map;
}

int link(const Neighbours& n, Direction direction) {
    switch (direction) {
        case Direction::kUp: return n.up;
        case Direction::kDown: return n.down;
        case Direction::kLeft: return n.left;
        case Direction::kRight: return n.right;
    }
    return kNoNeighbour;
}

int chain_end(std::span<const Neighbours> map, int start, Direction direction) {
    if (start < 0 || static_cast<std::size_t>(start) >= map.size()) return start;
    // Rows wrap, so links often form a ring that only the visited marks end. With right links 0 to
    // 1, 1 to 2 and 2 to 0, a start at 1 ends at 0.
    std::vector<bool> visited(map.size(), false);
    int at = start;
    visited[static_cast<std::size_t>(at)] = true;
    for (;;) {
        const int next = link(map[static_cast<std::size_t>(at)], direction);
        if (next == kNoNeighbour || static_cast<std::size_t>(next) >= map.size() ||
            visited[static_cast<std::size_t>(next)]) {
            return at;
        }
        visited[static_cast<std::size_t>(next)] = true;
        at = next;
    }
}

}  // namespace velmora::screen
