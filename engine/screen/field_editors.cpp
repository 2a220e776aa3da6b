/*
 * Saves and restores the keyboard's Num Lock state on a small stack and signals a refused field on
 * the screen.
 */
#include "engine/screen/field_editors.h"

#include <algorithm>
#include <array>

namespace velmora::screen {

void NumLockStack::push(bool state) {
    if (depth_ == kDepth) {
        // The depth stays at ten, so the nine older states survive, among them the oldest, which
        // restore_num_lock_states() needs.
        states_[kDepth - 1] = state;
        return;
    }
    states_[depth_++] = state;
}

std::optional<bool> NumLockStack::pop() {
    if (depth_ == 0) return std::nullopt;
    return states_[--depth_];
}

bool push_num_lock(EditorContext& ctx, bool on) {
    if (!ctx.keyboard.num_lock_control()) return false;
    ctx.state.num_lock_stack.push(ctx.keyboard.num_lock());
    ctx.keyboard.set_num_lock(on);
    return true;
}

void pop_num_lock(EditorContext& ctx) {
    if (auto saved = ctx.state.num_lock_stack.pop()) ctx.keyboard.set_num_lock(*saved);
}

void restore_num_lock_states(EditorContext& ctx) {
    // Pops run from newest to oldest, so the last one taken is the state from before the first
    // push.
    std::optional<bool> oldest;
    while (auto saved = ctx.state.num_lock_stack.pop()) oldest = saved;
    if (oldest) ctx.keyboard.set_num_lock(*oldest);
}

void flash_field(EditorContext& ctx, int row, int column, int width, std::uint8_t colour) {
    TextScreen& ts = ctx.screen;
    row = std::clamp(row, 1, kRows);
    column = std::clamp(column, 1, kColumns);
    // The width is cut at the right edge: in the last column one cell is left. This also keeps the
    // read within the one-row buffer.
    width = std::clamp(width, 0, kColumns - column + 1);
    ts.error_beep();
    // A field without width still beeps, but there is no key wait.
    if (width == 0) return;
    ts.cursor_hidden();
    std::array<std::uint8_t, 2 * kColumns> saved{};
    ts.read_cells(row, column, width, saved.data());
    const std::string blocks(static_cast<std::size_t>(width), static_cast<char>(219));
    ts.write_text(row, column, blocks, static_cast<std::uint8_t>(colour | 0x80));
    ctx.keyboard.wait_key();
    ts.write_text(row, column, width, saved.data(), 0, mode::kCells);
}

}  // namespace velmora::screen
