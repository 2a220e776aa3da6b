/*
 * Starts the program: answers the help and version options, checks the surroundings, then builds
 * the engine and the household and runs them. Each failed check prints one line to standard error
 * and returns 255 before the engine exists; otherwise the exit code is what the engine's run
 * returns.
 */
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/household.h"
#include "app/version.h"
#include "engine/engine.h"
#include "engine/screen/number_entry.h"
#include "platform/linux/linux_machine.h"

namespace {

constexpr const char* kUsage =
    "Usage: velmora [options]\n"
    "Household VELMORA: a record keeper for a household, in an 80 x 25 text screen.\n"
    "The data and key files live in the current directory, or in $VELMORA_DIR\n"
    "when it is set.\n\n"
    "Run-time options (slots XVBELSMCF), as /LETTERS switches, LETTER=value, or in order:\n"
    "  V=minutes  screen blank delay (0 or /V: off; default 10)\n"
    "  B=Y|N      beep (default on; /B: off)\n"
    "  E=Y        enhanced keyboard (/E: on)\n"
    "  L=Y|N      Num Lock control (default on; /L: off)\n"
    "  S=Y|N      pause the error report after each page (default on; /S: off)\n"
    "  M=Y        floating-point errors are fatal (/M: on)\n"
    "  C=Y        no stop dialog on Ctrl-C (/C: on)\n"
    "  F=Y        fast screen writes (/F: on)\n\n"
    "Environment: VELMORA_ENTRY=calculator: number fields take digits from the right.\n\n"
    "  --help     this text\n"
    "  --version  the version\n";

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Recognised only as the sole argument; together with others it goes to the machine like any
    // run-time option.
    if (args.size() == 1 && args[0] == "--help") {
        std::cout << kUsage;
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << "velmora " << velmora::app::kVersion << "\n";
        return 0;
    }
    // Comes before the machine is built, so a bad directory is reported first.
    if (const std::string problem = velmora::platform::files_directory_problem(); !problem.empty()) {
        std::cerr << "velmora: " << problem << "\n";
        return 255;
    }
    velmora::platform::LinuxMachine machine(args);
    if (const std::string& problem = machine.printer.settings().problem; !problem.empty()) {
        std::cerr << "velmora: " << problem << "\n";
        return 255;
    }
    const auto entry = machine.environment.get(velmora::screen::kNumberEntryVariable);
    // The message dereferences entry, so number_entry_setting() has to accept an unset variable.
    if (!velmora::screen::number_entry_setting(entry)) {
        std::cerr << "velmora: " << velmora::screen::kNumberEntryVariable << "=" << *entry
                  << " is no setting: leave it unset for the standard entry or set it to calculator\n";
        return 255;
    }
    // Without a terminal there is no one to show the screen to: say so
    // before any file is made.
    if (!velmora::platform::standard_streams_are_terminals()) {
        std::cerr << "velmora needs a terminal\n";
        return 255;
    }
    // The household keeps a reference to the engine, so the engine is declared first and destroyed
    // last. The program itself is built inside run(), through the callback.
    velmora::Engine engine(machine.platform());
    velmora::app::Household household(engine);
    return engine.run([&](velmora::Engine&) { return household.build(); });
}
