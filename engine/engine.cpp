/*
 * Joins the runtime, files, screen and keyboard through hooks and pointers, then takes a program
 * from start-up to its exit code. run() sets up display, swap stores and command line before the
 * files, and builds and loads the program last, when build_program can use the whole engine. A run
 * that ends by RunEnded or another standard exception passes through exit_processing() before its
 * code is returned.
 */
#include "engine/engine.h"

#include <exception>
#include <new>
#include <string>

namespace velmora {

Engine::Engine(platform::Platform& platform) : rt(platform) {
    rt.screen_hooks = &screen;
    rt.file_hooks = &files;
    keyboard.set_screen(&key_wait);
    screen.set_keyboard(&keyboard);
}

int Engine::run(const std::function<frame::Program(Engine&)>& build_program) {
    auto& p = rt.platform;
    try {
        try {
            screen.read_options_file();
            p.console.enter_raw();
            screen.start_display();
            // The high byte is the major version: 0x0200 >> 8 is 2 and passes.
            if ((p.environment.dos_version() >> 8) < 2) {
                p.console.write_stdout("\r\nMust be DOS Version 2.00 or greater\r\n");
                rt.end_run(255);
            }
            const std::uint64_t memory_store = rt.swap_stores.set_up(p.environment, p.files, p.environment.random_seed());
            if (memory_store > 0) rt.memory.set_budget(static_cast<std::size_t>(memory_store));
            if (!rt.read_command_line()) rt.end_run(255);
            keyboard.start();
            screen.apply_options();

            rt.error_code = 0;
            rt.comparison = 0;
            rt.break_callback = [this] { rt.break_poll(); };
            rt.error_log_name = "QUENDAL.DMP";
            rt.engine_initialised = true;
            files.initialise();

            rt.load(build_program(*this));
            frame::ModuleHeader* main = rt.module_header();
            if (main == nullptr || !main->start_entry) rt.fatal(44, "");
            main->start_entry();
            rt.end_run(0);
        } catch (const std::bad_alloc&) {
            // This handler sits inside the outer try, so a RunEnded raised by fatal() is still
            // caught below.
            rt.fatal(frame::error::kInsufficientMemory, "");
        }
    } catch (const frame::RunEnded& ended) {
        rt.exit_processing();
        return ended.exit_code;
    } catch (const std::exception& escaped) {
        // A fault of the engine itself: the machine is restored all the same.
        rt.exit_processing();
        p.console.write_stderr(std::string("velmora: internal error: ") + escaped.what() + "\n");
        return 255;
    }
    return 0;
}

}  // namespace velmora
