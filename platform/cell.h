#pragma once
#include <array>
#include <cstdint>

namespace velmora::platform {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

// One character cell of the text screen: a CP437 character and a text attribute
// (low four bits foreground, bits 4-6 background, bit 7 blink).
struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    friend bool operator==(const Cell&, const Cell&) = default;
};

using CellGrid = std::array<Cell, kRows * kColumns>;

}  // namespace velmora::platform
