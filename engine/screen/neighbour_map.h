#pragma once
#include <cstddef>
#include <span>
#include <vector>

namespace velmora::screen {

// Neighbour map of items placed anywhere on the screen: for every item, the
// item reached by each arrow key. Menu fields build it once when the screen
// opens; the help window builds one over a topic's cross-references.
//
// Pure functions over positions only: no screen, no engine state.

// One item's place: screen row and column of its first cell, and its width.
struct PlacedItem {
    int row = 1;
    int column = 1;
    int width = 1;
};

// Index of an item in the span given to neighbour_map; kNoNeighbour for none.
inline constexpr int kNoNeighbour = -1;

struct Neighbours {
    int up = kNoNeighbour;
    int down = kNoNeighbour;
    int left = kNoNeighbour;
    int right = kNoNeighbour;
};

enum class Direction { kUp, kDown, kLeft, kRight };

// The map, one entry per item, in the same order.
//
// - Left and right look along the same row (nearest item that way; with
//   nothing that way, the farthest item the other way: rows wrap).
// - Up and down look at items whose columns overlap (nearest row; ties to
//   the nearer column, then to the item right of the start for Down and left
//   of it for Up). With vertical_wrap, an item with nothing below goes Down to
//   the farthest item above, and Up likewise.
// - Links still missing take the nearest item in that direction anywhere on
//   the screen, with rows weighted by the 80:25 aspect of the screen; a left
//   or right link still missing after that becomes the nearest item overall.
//   Up and down links may stay missing.
std::vector<Neighbours> neighbour_map(std::span<const PlacedItem> items, bool vertical_wrap);

// The link of one entry in a direction.
int link(const Neighbours& n, Direction direction);

// Follows the links of `direction` from `start` to the end of the chain: the
// last item reached before a missing link or an item already visited. The
// menu's Left without a left link follows the right links this way, and the
// help window goes to the far end in the opposite direction.
int chain_end(std::span<const Neighbours> map, int start, Direction direction);

}  // namespace velmora::screen
