/*
 * Reads key words from the platform keyboard, filters them for the standard or enhanced setting,
 * and turns them into key codes. Control runs from engine_key to read_key, which fetches in short
 * slices and calls wait_tick whenever a slice brings no key. peek_key and wait_key look at the
 * buffer through the same filter and translation but leave a usable key in place. The last key,
 * the alert ranges and the idle start are shared between these calls, and start sets them before
 * the first wait. The screen is optional, so its uses are guarded by a null test.
 */
#include "engine/screen/keyboard.h"

#include <algorithm>

#include "engine/screen/keyboard_table.h"

namespace velmora::screen {

namespace {

constexpr int kPollMs = 55;  // one timer tick

namespace sh = platform::shift;
constexpr std::uint16_t kShiftKeys = sh::kLeftShift | sh::kRightShift;

// Either Shift key will do, but Ctrl or Alt must not be down; the lock bits are ignored.
bool exactly_shift(std::uint16_t state) {
    return (state & kShiftKeys) != 0 && (state & (sh::kCtrl | sh::kAlt)) == 0;
}
bool exactly_ctrl(std::uint16_t state) { return (state & (kShiftKeys | sh::kCtrl | sh::kAlt)) == sh::kCtrl; }

}  // namespace

Keyboard::Keyboard(frame::Runtime& rt) : rt_(rt) {}

// The keyboard option is copied here, so a later change to it has no effect until the next start
// or a call of set_enhanced.
void Keyboard::start() {
    enhanced_ = rt_.options.enhanced_keyboard;
    clear_alerts();
    last_key_ = 0;
    alert_struck_ = false;
    reset_idle();
}

void Keyboard::stop() { enhanced_ = false; }

std::uint32_t Keyboard::idle_ticks() const { return rt_.platform.clock.ticks() - idle_start_; }

void Keyboard::reset_idle() {
    idle_start_ = rt_.platform.clock.ticks();
    if (screen_ != nullptr) screen_->reset_idle();
}

// The test for scan code 0xE0 has to come before the one for 0x85 and above, which would otherwise
// drop the grey Enter and '/'. For example 0xE00D becomes 0x1C0D, and 0x48E0, a separate cursor
// key, becomes 0x4800. A word with scan code 0 and character 0xE0 is kept as it is, because there
// 0xE0 is a real character.
std::optional<std::uint16_t> Keyboard::standard_word(std::uint16_t word) {
    const auto scan = static_cast<std::uint8_t>(word >> 8);
    const auto character = static_cast<std::uint8_t>(word & 0xFF);
    if (scan == 0xE0) {
        // The grey keypad keys: Enter, Ctrl-Enter and '/' as their main-block twins.
        if (character == 0x0D || character == 0x0A) return static_cast<std::uint16_t>(0x1C00 | character);
        if (character == '/') return static_cast<std::uint16_t>(0x352F);
        return std::nullopt;
    }
    if (scan >= 0x85) return std::nullopt;  // F11, F12 and the enhanced combinations
    if (character == 0xE0 && scan != 0) return static_cast<std::uint16_t>(word & 0xFF00);
    // Alt with keys that the standard functions ignore.
    if (character == 0 && (scan == 0x01 || scan == 0x0E || scan == 0x1A || scan == 0x1B || scan == 0x1C ||
                           scan == 0x27 || scan == 0x28 || scan == 0x29 || scan == 0x2B ||
                           (scan >= 0x33 && scan <= 0x35) || scan == 0x37 || scan == 0x4A || scan == 0x4C ||
                           scan == 0x4E))
        return std::nullopt;
    return word;
}

// The shift table goes first because its keys give the same word with and without the modifier. A
// match in the main table ends the search even when its code is 0, which tells the caller to drop
// the key. Without a match the character itself is used, unless Ctrl or Alt is down and a Ctrl row
// has that character: 0x01 then gives Ctrl-A, 0x241, whatever its scan code.
KeyCode Keyboard::translate(const platform::KeyEvent& event, bool other_waiting) {
    const std::uint16_t word = event.word;
    if (!other_waiting) {
        for (const auto& row : kShiftTable) {
            if (row.word != word) continue;
            if (exactly_shift(event.shift)) return row.with_shift;
            if (exactly_ctrl(event.shift)) return row.with_ctrl;
            break;
        }
    }
    if (event.scan() == 0) return event.character();
    if (auto code = lookup_word(word)) return *code;
    if ((event.shift & (sh::kCtrl | sh::kAlt)) == 0) return event.character();
    if (auto code = ctrl_row_for(event.character())) return *code;
    return event.character();
}

std::optional<platform::KeyEvent> Keyboard::fetch(int timeout_ms) {
    auto& kb = rt_.platform.keyboard;
    for (;;) {
        auto event = kb.read(timeout_ms);
        if (kb.take_refused() && screen_ != nullptr) screen_->error_beep();
        if (!event) return std::nullopt;
        if (enhanced_) return event;
        if (auto word = standard_word(event->word)) {
            event->word = *word;
            return event;
        }
        // The full timeout was already spent on the first read, so a dropped key must not start
        // another one.
        timeout_ms = 0;  // a key of the enhanced set only: gone, look again
    }
}

std::optional<platform::KeyEvent> Keyboard::look() {
    auto& kb = rt_.platform.keyboard;
    for (;;) {
        auto event = kb.peek();
        if (!event) return std::nullopt;
        if (enhanced_ || standard_word(event->word)) {
            if (!enhanced_) event->word = *standard_word(event->word);
            return event;
        }
        // Takes the unusable key out of the buffer; left there, it would hide the keys behind it
        // and this loop would not end.
        kb.read(0);
    }
}

void Keyboard::wait_tick() {
    if (screen_ != nullptr) screen_->idle_poll();
    if (rt_.break_callback) rt_.break_callback();
    rt_.check_terminate();
    if (wait_hook) wait_hook();
}

KeyCode Keyboard::read_key() {
    reset_idle();
    // No key yet: the program waits for the user, and what it printed is one job.
    if (!look()) rt_.platform.printer.end_job();
    // Each pass shows the screen and waits one slice at most, so the blanker, the break callback
    // and the terminate check keep running while no key comes. A key that wakes the dark screen
    // and a key that translates to 0 are both consumed, and neither changes last_key_.
    for (;;) {
        if (screen_ != nullptr) screen_->show();
        auto event = fetch(kPollMs);
        if (!event) {
            wait_tick();
            continue;
        }
        idle_start_ = rt_.platform.clock.ticks();
        if (screen_ != nullptr && screen_->wake()) continue;
        // By now the key has left the buffer, so look() reports on the one after it.
        const KeyCode code = translate(*event, look().has_value());
        if (code == 0) continue;
        last_key_ = code;
        return code;
    }
}

KeyCode Keyboard::peek_key() {
    auto event = look();
    if (!event) return 0;
    const KeyCode code = translate(*event, false);
    // A key that means nothing is removed, or later calls would keep finding it at the head of the
    // buffer. This call still returns 0, even if a usable key follows.
    if (code == 0) rt_.platform.keyboard.read(0);
    return code;
}

void Keyboard::wait_key() {
    reset_idle();
    for (;;) {
        if (screen_ != nullptr) screen_->show();
        if (peek_key() != 0) {
            if (screen_ == nullptr || !screen_->wake()) return;
            rt_.platform.keyboard.read(0);  // it only woke the screen
            continue;
        }
        wait_tick();
        // peek_key does not wait, so the loop sleeps here to avoid spinning.
        rt_.platform.clock.sleep_ms(kPollMs);
    }
}

bool Keyboard::num_lock() const { return (rt_.platform.keyboard.shift_state() & sh::kNumLock) != 0; }

// Changes the Num Lock bit alone and writes the other bits back as they were read.
void Keyboard::set_num_lock(bool on) {
    auto& kb = rt_.platform.keyboard;
    const std::uint16_t state = kb.shift_state();
    kb.set_shift_state(on ? static_cast<std::uint16_t>(state | sh::kNumLock)
                          : static_cast<std::uint16_t>(state & ~sh::kNumLock));
}

KeyCode Keyboard::engine_key() {
    for (;;) {
        const KeyCode code = read_key();
        // When the hot key reports that help was shown, the key is used up and the next one is
        // read. Otherwise F1 goes on to the alert test like other keys.
        if ((code == key::kF1 || code == key::kShiftF1) && help_hot_key && help_hot_key()) continue;
        const bool struck = std::any_of(alerts_.begin(), alerts_.end(), [code](const AlertSlot& slot) {
            return slot.used() && slot.lowest <= code && code <= slot.highest;
        });
        alert_struck_ = struck;
        // The caller sees Enter, while last_key_ still holds the real code. With an alert range of
        // 0x802 to 0x80A, F5 returns 0x101, last_key() gives 0x805 and alert_struck() is true.
        return struck ? key::kEnter : code;
    }
}

void Keyboard::clear_alerts() { alerts_.fill(AlertSlot{}); }

bool Keyboard::add_alert(KeyCode lowest, KeyCode highest) {
    for (auto& slot : alerts_) {
        if (slot.used()) continue;
        // The bounds may come in either order. A lowest code of 0 marks a slot as free, so a range
        // that starts at 0 matches no key.
        slot = AlertSlot{std::min(lowest, highest), std::max(lowest, highest)};
        return true;
    }
    return false;
}

// The returned code is dropped; the program gets the key through op_last_key, which has the real
// code even for an alert key.
void Keyboard::ask() { engine_key(); }

void Keyboard::op_last_key() { rt_.push_long(last_key_); }

void Keyboard::op_character_of(std::int32_t value) {
    // Only the low byte counts, so the code for Alt-A, 0x441, gives "A".
    rt_.push_string(std::string(1, static_cast<char>(value & 0xFF)));
}

void Keyboard::op_key_waiting() { rt_.push_long(peek_key()); }

void Keyboard::op_alert_keys(std::optional<std::int32_t> first, std::optional<std::int32_t> last) {
    if (!first && !last) {
        clear_alerts();
        return;
    }
    const auto a = static_cast<KeyCode>(first.value_or(*last));
    const auto b = static_cast<KeyCode>(last.value_or(*first));
    add_alert(a, b);
}

}  // namespace velmora::screen
