#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace velmora::platform {

// How a print command ended.
struct CommandOutcome {
    bool ok = false;      // it ran and exited 0
    std::string failure;  // otherwise why: "exit status 3", "killed by signal 9", ...
    std::string errors;   // the last lines it wrote to its standard error
};

// The most of a command's standard error that is kept, its last lines.
inline constexpr int kKeptErrorLines = 10;

// Runs the command through /bin/sh -c in a process group of its own with
// the bytes on its standard input, its output thrown away and its standard
// error kept. A command that neither reads nor ends within stall_ms is
// killed (its whole group) and counts as failed.
CommandOutcome run_print_command(const std::string& command, std::span<const std::uint8_t> bytes, int stall_ms);

}  // namespace velmora::platform
