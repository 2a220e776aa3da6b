#pragma once
#include <string>
#include <vector>

#include "platform/printer.h"

namespace velmora::platform {

// Where the standard printer's bytes go, from the setting VELMORA_PRINTER:
// "|command" pipes each print job to the command's standard input (through
// /bin/sh -c); anything else names a file or device, opened for appending
// on first use; unset or empty, "velmora.prn" in the current directory.
struct PrinterDestination {
    bool pipe = false;
    std::string target;  // the command or the path

    static PrinterDestination from_setting(const char* setting);
};

// The standard printer. A file destination is written as the bytes come; a
// pipe destination keeps the job and runs the command when the job ends.
// A destination that cannot be written, or a command that fails, is put to
// the failure handler as a printer that is off-line; Retry writes again
// (for a pipe, runs the command again with the whole job). Fail or Ignore
// holds for the rest of the job.
class PrinterDevice final : public Printer {
public:
    PrinterDevice();
    explicit PrinterDevice(PrinterDestination destination);
    // A job still held is sent; a failure then can only be told on stderr.
    ~PrinterDevice() override;
    PrinterDevice(const PrinterDevice&) = delete;
    PrinterDevice& operator=(const PrinterDevice&) = delete;

    int write(std::span<const std::uint8_t> bytes) override;
    int flush() override;

    const PrinterDestination& destination() const { return destination_; }

private:
    void finish_job() override;
    int write_file(std::span<const std::uint8_t> bytes);

    PrinterDestination destination_;
    int fd_ = -1;
    std::vector<std::uint8_t> job_;
};

// Runs the command through /bin/sh -c with the bytes on its standard input
// (its output and errors go to /dev/null); true when it ran and exited 0.
bool run_print_command(const std::string& command, const std::vector<std::uint8_t>& bytes);

}  // namespace velmora::platform
