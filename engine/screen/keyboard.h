#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/frame/runtime.h"
#include "engine/screen/key_codes.h"
#include "platform/key_input.h"

namespace velmora::screen {

// What the key wait needs of the text screen: show the text memory before
// waiting; the blanker (its idle counter reset when the wait starts and when a
// key arrives, polled while waiting; wake is true when the screen was dark and
// the key is to be dropped); the error beep for a key that was refused.
class KeyWaitScreen {
public:
    virtual ~KeyWaitScreen() = default;
    virtual void show() = 0;
    virtual void reset_idle() = 0;
    virtual void idle_poll() = 0;
    virtual bool wake() = 0;
    virtual void error_beep() = 0;
};

struct AlertSlot {
    KeyCode lowest = 0;  // 0: the slot is free
    KeyCode highest = 0;
    bool used() const { return lowest != 0; }
};
inline constexpr std::size_t kAlertSlots = 16;

// The engine's key reader: key words from the platform keyboard translated to
// key codes, the blanker and the break poll around the wait, the help hot key
// and the alert ranges.
class Keyboard {
public:
    explicit Keyboard(frame::Runtime& rt);

    // Start-up: keyboard setting from option E, all alert slots free, last key 0.
    void start();
    // Shutdown: the standard setting again.
    void stop();

    KeyCode read_key();
    KeyCode peek_key();
    KeyCode engine_key();
    // Waits until a key is waiting and leaves it there (the blanker and the
    // break poll run as in read_key).
    void wait_key();
    KeyCode last_key() const { return last_key_; }
    void clear_last_key() { last_key_ = 0; }
    // The last key that engine_key returned as Enter was an alert key.
    bool alert_struck() const { return alert_struck_; }
    // A field that completes without a key was not ended by an alert key.
    void clear_alert_struck() { alert_struck_ = false; }

    // Standard (false) or enhanced (true) keyboard functions.
    void set_enhanced(bool enhanced) { enhanced_ = enhanced; }
    bool enhanced() const { return enhanced_; }

    // Num Lock as the keyboard's shift state holds it. The platform applies
    // a change where the terminal allows it and otherwise only records it.
    bool num_lock() const;
    void set_num_lock(bool on);
    // Entry fields may switch Num Lock (run-time option L).
    bool num_lock_control() const { return rt_.options.numlock_control; }

    frame::Runtime& runtime() const { return rt_; }

    void clear_alerts();
    // Puts the range into the first free slot; false when none is free.
    bool add_alert(KeyCode lowest, KeyCode highest);
    const std::array<AlertSlot, kAlertSlots>& alerts() const { return alerts_; }

    // Timer ticks since the last key (the blanker's idle counter).
    std::uint32_t idle_ticks() const;
    void reset_idle();

    void set_screen(KeyWaitScreen* screen) { screen_ = screen; }
    // The help hot key: true when a help topic was current and its window shown.
    std::function<bool()> help_hot_key;
    // Called each time the wait looked and found no key (tests drive the wait here).
    std::function<void()> wait_hook;

    // Program operations. Omitted arguments are std::nullopt.
    void ask();
    void op_last_key();
    void op_character_of(std::int32_t value);
    void op_key_waiting();
    void op_alert_keys(std::optional<std::int32_t> first, std::optional<std::int32_t> last);

    // The same operations as the program calls them, with symbol ids (-1:
    // omitted); LAST_KEY and KEY_WAITING push a long, CHARACTER_OF a string.
    void ASK() { ask(); }
    void LAST_KEY() { op_last_key(); }
    void CHARACTER_OF(frame::SymbolId value);
    void KEY_WAITING() { op_key_waiting(); }
    void ALERT_KEYS(frame::SymbolId first, frame::SymbolId last);

    // Translation of one key word. other_waiting: another key is already in the buffer.
    static KeyCode translate(const platform::KeyEvent& event, bool other_waiting);
    // The key word as the standard keyboard functions deliver it; nothing for
    // keys that only the enhanced functions report.
    static std::optional<std::uint16_t> standard_word(std::uint16_t word);

private:
    std::optional<platform::KeyEvent> fetch(int timeout_ms);
    std::optional<platform::KeyEvent> look();
    void wait_tick();
    std::optional<std::int32_t> argument(frame::SymbolId id);

    frame::Runtime& rt_;
    KeyWaitScreen* screen_ = nullptr;
    std::array<AlertSlot, kAlertSlots> alerts_{};
    KeyCode last_key_ = 0;
    bool alert_struck_ = false;
    bool enhanced_ = false;
    std::uint32_t idle_start_ = 0;
};

}  // namespace velmora::screen
