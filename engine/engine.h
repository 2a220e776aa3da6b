#pragma once
#include <functional>

#include "engine/files/file_engine.h"
#include "engine/frame/program.h"
#include "engine/frame/runtime.h"
#include "engine/frame/value_interface.h"
#include "engine/screen/keyboard.h"
#include "engine/screen/keyboard_screen.h"
#include "engine/screen/memory_tables.h"
#include "engine/screen/reports.h"
#include "engine/screen/screen_engine.h"
#include "platform/platform.h"

namespace velmora {

// One engine owns the run: the frame, the file layer and the screen layer,
// wired together. The application's procedures work through it.
class Engine {
public:
    explicit Engine(platform::Platform& platform);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    frame::Runtime rt;
    frame::ValueInterface values{rt};
    files::FileEngine files{rt};
    screen::ScreenEngine screen{rt};
    screen::Keyboard keyboard{rt};
    screen::TextScreenKeyWait key_wait{screen.text};
    screen::Reports reports{rt, files.open_file_table()};
    screen::MemoryTables tables{rt};

    // The engine entry: start-up, the main module's start entry, exit
    // processing. Returns the exit code (0 or 255).
    int run(const std::function<frame::Program(Engine&)>& build_program);
};

}  // namespace velmora
