/*
 * Simulates the devices the engine talks to, so that it can run without a terminal. What it
 * presents, sounds or prints is kept in plain members, while keys and environment values come from
 * a queue and a map filled beforehand. The constructor hands all the devices to one Platform, so a
 * test drives the engine through that and then inspects the same objects. Reading a key never
 * waits: an empty queue answers at once and counts the attempt.
 */
#include "platform/headless/headless_platform.h"

#include <utility>

namespace velmora::platform {

void VirtualDisplay::present(const CellGrid& cells, int row, int column, CursorShape shape) {
    cells_ = cells;
    cursor_row = row;
    cursor_column = column;
    cursor_shape = shape;
    ++presents;
    if (on_present) on_present();
}

void VirtualDisplay::tone(int frequency_hz, int milliseconds) { tones.emplace_back(frequency_hz, milliseconds); }

std::string VirtualDisplay::row_text(int row) const {
    std::string text;
    for (int c = 1; c <= kColumns; ++c) text += static_cast<char>(cell(row, c).ch);
    return text;
}

std::optional<KeyEvent> ScriptedKeyboard::read(int) {
    if (keys_.empty()) {
        ++dry_reads;
        return std::nullopt;
    }
    KeyEvent k = keys_.front();
    keys_.pop_front();
    return k;
}

std::optional<KeyEvent> ScriptedKeyboard::peek() {
    if (keys_.empty()) return std::nullopt;
    return keys_.front();
}

void ScriptedKeyboard::type(const std::string& text) {
    // Scan codes of the main block do not matter to the engine for plain characters.
    for (unsigned char c : text) push(static_cast<std::uint16_t>(c));
}

std::uint32_t FixedClock::ticks() {
    return static_cast<std::uint32_t>(static_cast<double>(elapsed_ms_) * kTicksPerSecond / 1000.0);
}

int CapturedPrinter::write(std::span<const std::uint8_t> data) {
    while (fail_with != 0) {
        // Saved first, because the countdown may clear fail_with while this failure still has to
        // be reported. With failures_left at 2 and Retry answered, the second pass clears it, the
        // loop ends and the data is stored.
        const int error = fail_with;
        if (failures_left > 0 && --failures_left == 0) fail_with = 0;
        const FailureAnswer answer = off_line();
        if (answer == FailureAnswer::Ignore) return 0;
        if (answer != FailureAnswer::Retry) return error;
    }
    bytes.insert(bytes.end(), data.begin(), data.end());
    return 0;
}

std::optional<std::string> FakeEnvironment::get(const std::string& name) {
    auto it = variables.find(name);
    if (it == variables.end()) return std::nullopt;
    return it->second;
}

HeadlessPlatform::HeadlessPlatform(std::string directory)
    : files(std::move(directory)),
      platform_{display, keyboard, clock, files, printer, console, signals, environment} {}

}  // namespace velmora::platform
