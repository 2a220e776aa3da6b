#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "engine/screen/key_codes.h"

namespace velmora::screen {

// One row of the key translation table: a key word (scan code, character)
// and the engine's key code for it (0: the key is dropped).
struct TranslationRow {
    std::uint8_t character = 0;
    std::uint8_t scan = 0;
    std::uint8_t value = 0;
    std::uint8_t group = 0;

    std::uint16_t word() const { return static_cast<std::uint16_t>((scan << 8) | character); }
    KeyCode code() const { return static_cast<KeyCode>((group << 8) | value); }
};

inline constexpr std::size_t kTranslationRows = 326;
using TranslationTable = std::array<TranslationRow, kTranslationRows>;

// The table, sorted ascending by key word.
const TranslationTable& translation_table();

// The code of a key word, when the table has a row for it.
std::optional<KeyCode> lookup_word(std::uint16_t word);

// The first Ctrl-group row carrying this character, for keys pressed with Ctrl
// or Alt that the table does not list by their word.
std::optional<KeyCode> ctrl_row_for(std::uint8_t character);

// Keys whose meaning changes with Shift or Ctrl: the key word, the code with
// Shift alone, the code with Ctrl alone (0: no special meaning).
struct ShiftRow {
    std::uint16_t word;
    KeyCode with_shift;
    KeyCode with_ctrl;
};
inline constexpr std::array<ShiftRow, 7> kShiftTable{{
    {0x011B, key::kShiftEsc, key::kCtrlEsc},
    {0x0E08, key::kShiftBackspace, 0},
    {0x1C0D, key::kShiftEnter, 0},
    {0x3920, key::kShiftSpace, key::kCtrlSpace},
    {0x4A2D, key::kShiftPadMinus, 0},
    {0x4E2B, key::kShiftPadPlus, 0},
    {0xE00D, key::kShiftEnter, 0},
}};

}  // namespace velmora::screen
