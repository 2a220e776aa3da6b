/*
 * Joins the text screen, screen stack, help window, field entry and choice fields into one object
 * and connects it to the runtime, the keyboard and the platform's failure callbacks. The
 * constructor wires the parts together, set_keyboard passes on the key reader, and start_display
 * takes over device failures. The parts share help_topic, which the screen stack reaches through a
 * pointer. At exit, engine_exit does what may still need a dialog, and machine_exit then restores
 * the display.
 */
#include "engine/screen/screen_engine.h"

#include "engine/frame/conversion_matrix.h"
#include "engine/screen/critical_error_texts.h"
#include "engine/screen/number_entry.h"
#include "engine/screen/options_file.h"

namespace velmora::screen {

ScreenEngine::ScreenEngine(frame::Runtime& rt)
    : text(rt),
      fatal_report(rt, text, [this](std::string_view topic) { wait_for_report_key(topic); }),
      screens(rt, text, field_kinds),
      help(rt, text),
      entry(rt, screens, field_kinds),
      choices(rt),
      rt_(rt) {
    install_critical_texts(rt.national);
    rt.screen_fields = &screens;
    screens.set_help_topic(&help_topic);
    register_entry_routines(field_kinds);
    choices.register_routines(field_kinds);
    help.set_num_lock_stack(&entry.state().num_lock_stack);
}

// The platform outlives the engine: it must not keep asking a dialog that is gone.
ScreenEngine::~ScreenEngine() {
    // Cleared only while it still points at this engine's stack, so a registration made since by
    // another owner survives.
    if (rt_.screen_fields == &screens) rt_.screen_fields = nullptr;
    if (!handling_device_failures_) return;
    rt_.platform.files.set_failure_handler(nullptr);
    rt_.platform.printer.set_failure_handler(nullptr);
}

void ScreenEngine::close_screens_of(const frame::DescriptorTable& module_table) {
    screens.close_screens_of(module_table);
}

void ScreenEngine::set_keyboard(Keyboard* keyboard) {
    keyboard_ = keyboard;
    screens.set_keyboard(keyboard);
    entry.set_keyboard(keyboard);
    help.set_keyboard(keyboard);
    if (keyboard_ != nullptr) keyboard_->help_hot_key = [this] { return show_current_help(); };
}

void ScreenEngine::set_help_topic(frame::SymbolId topic) {
    // The text is copied, so a later change to the variable leaves the topic as it was.
    help_topic = topic == frame::kNoSymbol ? std::string() : frame::value_as_text(rt_, topic);
}

bool ScreenEngine::show_current_help() {
    if (help_topic.empty()) return false;
    help.show_help(text.area_row(), text.area_column(), text.area_width(), help_topic);
    return true;
}

void ScreenEngine::read_options_file() { screen::read_options_file(rt_.platform.files, rt_.national); }

void ScreenEngine::start_display() {
    text.start();
    // machine_exit puts this shape back.
    start_shape_ = text.cursor_shape();
    // The files closed at exit may still fail: the handler stays until the engine goes.
    rt_.platform.files.set_failure_handler(this);
    rt_.platform.printer.set_failure_handler(this);
    handling_device_failures_ = true;
}

void ScreenEngine::apply_options() {
    text.apply_options();
    entry.state().calculator_numbers =
        number_entry_setting(rt_.platform.environment.get(kNumberEntryVariable)) == NumberEntry::Calculator;
}

KeyCode ScreenEngine::dialog_key() {
    // end_run must not return here, because the next line dereferences keyboard_.
    if (keyboard_ == nullptr) rt_.end_run(255);  // no key reader: nobody to ask
    return keyboard_->read_key();
}

void ScreenEngine::wait_for_report_key(std::string_view topic) {
    // The report's topic is in force only during the wait, so help asked for then is about the
    // report; afterwards the field's topic returns.
    const std::string saved = help_topic;
    help_topic = std::string(topic);
    if (keyboard_ != nullptr) keyboard_->engine_key();
    help_topic = saved;
}

void ScreenEngine::report_fatal(int code, std::string_view context) {
    while (rt_.table_save_depth() > 0) rt_.pop_tables();
    // Unblanked first, or the report could be written to a dark screen.
    text.unblank_screen();
    fatal_report.report(code, context);
}

void ScreenEngine::engine_exit() {
    // The last print job ends with the run, while the dialog can still ask about it.
    rt_.platform.printer.end_job();
    // Shown before the hot key is removed below, so help still works while the report waits.
    fatal_report.show_pending();
    if (keyboard_ == nullptr) return;
    keyboard_->help_hot_key = nullptr;
    EditorContext ctx = entry.editor();
    restore_num_lock_states(ctx);
}

void ScreenEngine::machine_exit() {
    text.unblank_screen();
    text.set_cursor_shape(start_shape_);
    text.flush();
    if (keyboard_ != nullptr) keyboard_->stop();
}

}  // namespace velmora::screen
