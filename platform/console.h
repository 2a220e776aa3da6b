#pragma once
#include <string_view>

namespace velmora::platform {

// The controlling terminal as a device: raw mode in and out, and the
// process's standard output for the start-up messages.
class Console {
public:
    virtual ~Console() = default;
    virtual void enter_raw() = 0;
    // Leaves the terminal exactly as it was found. Safe to call more than once.
    virtual void restore() = 0;
    virtual void write_stdout(std::string_view text) = 0;
    virtual void write_stderr(std::string_view text) = 0;
};

// Asynchronous events from outside: Ctrl-C (the break) and a request to end
// (SIGTERM, SIGHUP). Each take_* clears what it reports.
class Signals {
public:
    virtual ~Signals() = default;
    virtual bool take_break() = 0;
    virtual bool terminate_requested() = 0;
};

}  // namespace velmora::platform
