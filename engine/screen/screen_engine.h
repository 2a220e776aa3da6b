#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/frame/hooks.h"
#include "engine/frame/runtime.h"
#include "engine/screen/fatal_report.h"
#include "engine/screen/choice_fields.h"
#include "engine/screen/field_entry.h"
#include "engine/screen/field_kinds.h"
#include "engine/screen/help_window.h"
#include "engine/screen/keyboard.h"
#include "engine/screen/screen_stack.h"
#include "engine/screen/text_screen.h"
#include "platform/device_failure.h"

namespace velmora::screen {

// The screen layer's services to the frame: screen stack on RETURN, the
// stop dialog, the fatal report and the screen's part of exit processing;
// the critical-error dialog the
// platform's file layer and printer ask.
class ScreenEngine final : public frame::ScreenHooks, public platform::DeviceFailureHandler {
public:
    explicit ScreenEngine(frame::Runtime& rt);
    ~ScreenEngine() override;
    ScreenEngine(const ScreenEngine&) = delete;
    ScreenEngine& operator=(const ScreenEngine&) = delete;

    // The key reader the dialogs, the report and the help window wait with;
    // its F1 shows the help topic in force.
    void set_keyboard(Keyboard* keyboard);

    // frame::ScreenHooks
    void close_screens_of(const frame::DescriptorTable& module_table) override;
    bool stop_dialog(std::string_view text) override;
    void report_fatal(int code, std::string_view context) override;
    void engine_exit() override;
    void machine_exit() override;
    void unblank() override { text.unblank_screen(); }
    void progress() override { text.progress(); }

    // platform::DeviceFailureHandler: the critical-error dialog.
    platform::FailureAnswer device_failed(const platform::DeviceFailure& failure) override;

    // Start-up: the options file, the display (and the critical-error
    // handler), then the run-time options once the command line is read
    // and the number entry setting of the environment.
    void read_options_file();
    void start_display();
    void apply_options();

    // The text screen every drawing goes through.
    TextScreen text;
    FatalReport fatal_report;
    // The routines of each kind of input field, and the open screens.
    FieldKinds field_kinds;
    ScreenStack screens;
    HelpWindow help;
    // The help topic in force (empty: none): field entry makes a field's
    // topic current, the fatal report the error's; F1 shows it.
    std::string help_topic;
    // Makes the topic a symbol names current (a string; kNoSymbol: none).
    void set_help_topic(frame::SymbolId topic);
    // Field entry on the current screen, with the engine-wide entry state.
    FieldEntry entry;
    // Point and menu fields, and the item chosen in the last of them.
    ChoiceFields choices;
    // F1: the help window for the topic in force at the current area; false
    // when no topic is in force.
    bool show_current_help();

private:
    void wait_for_report_key(std::string_view topic);
    KeyCode dialog_key();

    frame::Runtime& rt_;
    Keyboard* keyboard_ = nullptr;
    bool handling_device_failures_ = false;
    ScanLines start_shape_{6, 7};
};

}  // namespace velmora::screen
