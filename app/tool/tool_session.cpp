#include "app/tool/tool_session.h"

#include "engine/frame/error_table.h"

namespace velmora::app::tool {

void ToolSession::Hooks::report_fatal(int code, std::string_view context) {
    text = "ERROR " + std::to_string(code) + ": " + std::string(frame::error_message(code));
    if (!context.empty()) text += " (" + std::string(context) + ")";
}

ToolSession::ToolSession(const std::string& directory)
    : directory_(directory),
      quiet_(directory),
      files_(directory),
      platform_{quiet_.display, quiet_.keyboard, clock_,       files_, quiet_.printer,
                quiet_.console, quiet_.signals,  quiet_.environment} {
    engine_ = std::make_unique<Engine>(platform_);
    household_ = std::make_unique<Household>(*engine_);
    engine_->rt.load(household_->build());
    engine_->rt.screen_hooks = &hooks_;
    // No one to ask about a failing disk: it fails at once, as an error.
    files_.set_failure_handler(nullptr);
    quiet_.printer.set_failure_handler(nullptr);
}

bool ToolSession::run(const std::function<void()>& f, std::string& error) {
    try {
        f();
        return true;
    } catch (const frame::RunEnded&) {
        error = hooks_.text.empty() ? "the engine ended the run" : hooks_.text;
        hooks_.text.clear();
        return false;
    }
}

}  // namespace velmora::app::tool
