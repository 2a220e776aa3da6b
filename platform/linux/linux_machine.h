#pragma once
#include <string>
#include <vector>

#include "platform/linux/linux_system.h"
#include "platform/linux/posix_file_system.h"
#include "platform/linux/printer_device.h"
#include "platform/linux/terminal.h"
#include "platform/platform.h"

namespace velmora::platform {

// The whole Linux machine for one run: the controlling terminal, the
// process's clock, files (in $VELMORA_DIR, else the working directory),
// printer, signals and environment.
class LinuxMachine {
public:
    explicit LinuxMachine(std::vector<std::string> arguments)
        : directory(files_directory()),
          console(terminal),
          display(terminal),
          keyboard(terminal),
          files(directory),
          printer(PrinterSettings::from_environment(directory)),
          environment(std::move(arguments)),
          platform_{display, keyboard, clock, files, printer, console, signals, environment} {}
    LinuxMachine(const LinuxMachine&) = delete;
    LinuxMachine& operator=(const LinuxMachine&) = delete;

    Platform& platform() { return platform_; }

    std::string directory;  // where the files are kept, with a trailing '/'
    // Members are constructed in the order of declaration. The terminal must stay ahead of the
    // console, display and keyboard, which are built from it.
    TerminalSession terminal;
    TerminalConsole console;
    TerminalDisplay display;
    TerminalKeyboard keyboard;
    SystemClock clock;
    PosixFileSystem files;
    PrinterDevice printer;
    // The process-wide signal handlers are in place from this member's construction until its
    // destruction.
    LinuxSignals signals;
    ProcessEnvironment environment;

private:
    // Stays last, because it is built from the members above.
    Platform platform_;
};

}  // namespace velmora::platform
