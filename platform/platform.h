#pragma once
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/key_input.h"
#include "platform/printer.h"

namespace velmora::platform {

// Everything the engine needs of the machine. The Linux implementation talks
// to the terminal and the OS; the headless one serves the tests.
struct Platform {
    Display& display;
    KeyInput& keyboard;
    Clock& clock;
    FileSystem& files;
    Printer& printer;
    Console& console;
    Signals& signals;
    Environment& environment;
};

}  // namespace velmora::platform
