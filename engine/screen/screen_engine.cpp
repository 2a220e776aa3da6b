#include "engine/screen/screen_engine.h"

#include <string>

namespace velmora::screen {

void ScreenEngine::close_screens_of(const frame::DescriptorTable&) {}

bool ScreenEngine::stop_dialog(std::string_view) { return false; }

void ScreenEngine::report_fatal(int code, std::string_view context) {
    std::string text = "ERROR " + std::to_string(code) + ": " + std::string(frame::error_message(code));
    if (!context.empty()) text += " " + std::string(context);
    rt_.platform.console.restore();
    rt_.platform.console.write_stderr(text + "\n");
}

void ScreenEngine::engine_exit() {}
void ScreenEngine::machine_exit() {}
void ScreenEngine::unblank() {}
void ScreenEngine::read_options_file() {}
void ScreenEngine::start_display() { text.start(); }

}  // namespace velmora::screen
