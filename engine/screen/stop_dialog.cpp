/*
 * Shows a message in a box and waits until the user picks between quitting and continuing. The
 * result is false for Esc, Ctrl-Esc or Ctrl-Q and true for Enter or Ctrl-Enter; other keys beep.
 * With no_stop_dialog set it returns true without drawing anything.
 */
#include "engine/screen/stop_dialog.h"

#include "engine/frame/error_table.h"
#include "engine/screen/screen_engine.h"

namespace velmora::screen {

namespace {

constexpr int kTop = 10, kLeft = 16, kHeight = 7, kWidth = 50;
constexpr int kTextRow = 13, kPromptRow = 15;
constexpr std::uint8_t kAttribute = 0x1F;

// Centres within 47 columns from column 18: the longest text, 46 characters, starts at 18 and ends
// at 63, inside the box sides at 16 and 65.
int centred(std::size_t length) { return 18 + (47 - static_cast<int>(length)) / 2; }

}  // namespace

std::string stop_dialog_text(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return "";
    text.remove_prefix(first);
    // Cut before the trailing blanks are trimmed, so that blanks left at the cut go too.
    if (text.size() > 46) text = text.substr(0, 46);
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(0, last + 1));
}

bool ScreenEngine::stop_dialog(std::string_view message) {
    if (rt_.options.no_stop_dialog) return true;
    // A break flagged earlier would otherwise make the callback below end the run as soon as it is
    // called.
    rt_.break_flag = false;
    const auto saved_callback = rt_.break_callback;
    // A break while the dialog waits ends the run at once.
    rt_.break_callback = [this] {
        if (rt_.platform.signals.take_break()) rt_.break_flag = true;
        if (!rt_.break_flag) return;
        rt_.break_flag = false;
        rt_.in_error = true;
        rt_.error_code = frame::error::kUserAbort;
        rt_.end_run(0);
    };
    const std::string t = stop_dialog_text(message);
    const OverrideSuspended own_colours(text);
    const WindowHandle saved = text.save_window(kTop, kLeft, kHeight, kWidth);
    const std::string title = "Program Stop  " + std::string(frame::kEngineVersion);
    text.draw_box(kTop, kLeft, kHeight, kWidth, kAttribute, title);
    text.write_text(kTextRow, centred(t.size()), t, kAttribute);
    text.write_text(kPromptRow, centred(kStopPrompt.size()), kStopPrompt, kAttribute);
    const ScanLines shape = text.cursor_shape();
    text.cursor_hidden();
    for (;;) {
        const KeyCode k = dialog_key();
        if (k == key::kEsc || k == key::kCtrlEsc || k == key::ctrl('Q')) {
            if (saved) text.restore_window(saved);
            text.flush();
            return false;
        }
        if (k == key::kEnter || k == key::kCtrlEnter) break;
        text.error_beep();
    }
    if (saved) text.restore_window(saved);
    else text.set_cursor_shape(shape);
    rt_.break_callback = saved_callback;
    return true;
}

}  // namespace velmora::screen
