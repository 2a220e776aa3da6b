#pragma once
#include <string_view>

#include "engine/frame/hooks.h"
#include "engine/frame/runtime.h"
#include "engine/screen/text_screen.h"

namespace velmora::screen {

// The screen layer's services to the frame: screen stack on RETURN, the
// stop dialog, the fatal report and the screen's part of exit processing.
class ScreenEngine final : public frame::ScreenHooks {
public:
    explicit ScreenEngine(frame::Runtime& rt) : text(rt), rt_(rt) {}

    void close_screens_of(const frame::DescriptorTable& module_table) override;
    bool stop_dialog(std::string_view text) override;
    void report_fatal(int code, std::string_view context) override;
    void engine_exit() override;
    void machine_exit() override;
    void unblank() override;

    // Start-up: the options file and the display.
    void read_options_file();
    void start_display();

    // The text screen every drawing goes through; the key reader uses its
    // blanker (reset_idle, idle_poll, wake) and flush.
    TextScreen text;

private:
    frame::Runtime& rt_;
};

}  // namespace velmora::screen
