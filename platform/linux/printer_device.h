#pragma once
#include <ctime>
#include <string>
#include <vector>

#include "platform/printer.h"

namespace velmora::platform {

// Where the standard printer's bytes go, from the setting VELMORA_PRINTER:
// "|command" pipes each print job to the command's standard input (through
// /bin/sh -c); "pdf:DIR" writes each job as a PDF file into DIR; anything
// else names a file or device, opened for appending for each job; unset or
// empty, "velmora.prn" in the files' directory (given with its trailing
// '/'; "" for the current directory).
struct PrinterDestination {
    enum class Kind : std::uint8_t { File, Command, Pdf };
    Kind kind = Kind::File;
    std::string target;  // the path, the command or the directory
    // The default file, which the program names itself: written through a
    // link only when the link and its target are the user's. A destination
    // the user names is followed as given.
    bool own = false;

    static PrinterDestination from_setting(const char* setting, const std::string& directory = "");
};

// The character set a file or command is sent: code page 437 keeps every
// byte as the program prints it; UTF-8 turns 0x80-0xFF into their letters.
enum class PrinterCharset : std::uint8_t { Cp437, Utf8 };

inline constexpr int kPrintCommandStallMs = 60 * 1000;

struct PrinterSettings {
    PrinterDestination destination;
    PrinterCharset charset = PrinterCharset::Cp437;
    // Why each failed job failed is appended here.
    std::string log_path = "velmora-print.log";
    // A command that neither reads nor ends for this long is off-line.
    int stall_ms = kPrintCommandStallMs;
    // A setting that cannot be used, said in full; "" when all is well.
    std::string problem;

    // VELMORA_PRINTER and VELMORA_PRINTER_CHARSET; the default printout
    // and the log in the files' directory (with its trailing '/'; "" for
    // the current directory).
    static PrinterSettings from_environment(const std::string& directory = "");
};

// The standard printer. A file destination is opened when a job starts,
// written as the bytes come and closed when the job ends; a pipe
// destination keeps the job and runs the command when the job ends. A
// destination that cannot be written, or a command that fails, is put to
// the failure handler as a printer that is off-line (and why goes to the
// log); Retry writes again (for a pipe, runs the command again with the
// whole job). Fail or Ignore holds for the rest of the job.
class PrinterDevice final : public Printer {
public:
    PrinterDevice();
    explicit PrinterDevice(PrinterSettings settings);
    // A job still held is sent; a failure then can only be told on stderr.
    ~PrinterDevice() override;
    PrinterDevice(const PrinterDevice&) = delete;
    PrinterDevice& operator=(const PrinterDevice&) = delete;

    int write(std::span<const std::uint8_t> bytes) override;
    int flush() override;

    const PrinterSettings& settings() const { return settings_; }
    const PrinterDestination& destination() const { return settings_.destination; }

private:
    void finish_job() override;
    int write_file(std::span<const std::uint8_t> bytes);
    void close_file();
    // Sends a whole job; "" or why it failed (also logged).
    std::string send_job(const std::vector<std::uint8_t>& job);
    std::string pipe_job(const std::vector<std::uint8_t>& job);
    std::string pdf_job(const std::vector<std::uint8_t>& job);
    void log_failure(const std::string& what, const std::string& details = "") const;

    PrinterSettings settings_;
    int fd_ = -1;
    std::vector<std::uint8_t> job_;
    std::time_t job_started_ = 0;  // when the job's first byte came
};

}  // namespace velmora::platform
