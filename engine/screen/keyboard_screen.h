/*
 * Passes the key wait's screen calls straight on to a TextScreen, so that Keyboard needs to know
 * only the KeyWaitScreen interface.
 */
#pragma once
#include "engine/screen/keyboard.h"
#include "engine/screen/text_screen.h"

namespace velmora::screen {

// The key wait's view of the text screen.
class TextScreenKeyWait final : public KeyWaitScreen {
public:
    explicit TextScreenKeyWait(TextScreen& text) : text_(text) {}
    void show() override { text_.flush(); }
    void reset_idle() override { text_.reset_idle(); }
    void idle_poll() override { text_.idle_poll(); }
    bool wake() override { return text_.wake(); }
    void error_beep() override { text_.error_beep(); }

private:
    // Held by reference, so the TextScreen must outlive this object.
    TextScreen& text_;
};

}  // namespace velmora::screen
