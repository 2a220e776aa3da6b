/*
 * Turns settings from the environment into a destination and carries printed bytes there. Bytes
 * for a file are written as they come, while those for a command or a PDF gather in job_ until
 * finish_job or the destructor passes the whole job to send_job. Both ways treat failure alike:
 * the reason goes to the log first, then off_line decides whether to try again. The destructor is
 * the exception, as it sends what is left once and asks nothing.
 */
#include "platform/linux/printer_device.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/linux/cp437.h"
#include "platform/linux/pdf_file.h"
#include "platform/linux/pdf_pages.h"
#include "platform/linux/posix_file_system.h"
#include "platform/linux/print_command.h"

namespace velmora::platform {

namespace {

// Changes ASCII letters only, so the result does not depend on the locale.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string local_time_text() {
    const time_t now = ::time(nullptr);
    tm t{};
    localtime_r(&now, &t);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &t);
    return text;
}

// A write may take only part of the data, so it goes on from where the last one stopped. On false,
// error holds the errno; on true it is left as it was.
bool write_all(int fd, const std::uint8_t* data, std::size_t size, int& error) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Opens a file to append to: one the program names itself under the rule
// for its own files, one the user named (a device too) as given.
int open_appending(const std::string& path, bool own, int& error, std::string& reason) {
    if (own) {
        const OpenResult r = open_file(path, O_WRONLY | O_CREAT | O_APPEND, 0600, LinkRule::OwnOnly);
        error = r.error;
        reason = r.reason;
        return r.fd;
    }
    // O_CLOEXEC keeps the descriptor from programs started while the file is open. A file created
    // here gets at most mode 0600, readable by its owner alone.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) error = errno;
    return fd;
}

}  // namespace

// The empty check comes first because front() needs a character. "|  lpr" finds its first
// non-space at index 3 and gives the command "lpr"; a bare "|" gives an empty command, which
// run_print_command refuses with "no command given".
PrinterDestination PrinterDestination::from_setting(const char* setting, const std::string& directory) {
    const std::string value = setting != nullptr ? setting : "";
    if (value.empty()) return {Kind::File, directory + "velmora.prn", true};
    if (value.starts_with("pdf:")) return {Kind::Pdf, value.substr(4)};
    if (value.front() != '|') return {Kind::File, value};
    const auto start = value.find_first_not_of(' ', 1);
    return {Kind::Command, start == std::string::npos ? "" : value.substr(start)};
}

PrinterSettings PrinterSettings::from_environment(const std::string& directory) {
    PrinterSettings s;
    s.destination = PrinterDestination::from_setting(std::getenv("VELMORA_PRINTER"), directory);
    const char* charset = std::getenv("VELMORA_PRINTER_CHARSET");
    // Compared in lower case, so "UTF-8" and "utf8" both choose UTF-8. An unknown name leaves the
    // default, cp437, in force and is only reported in problem.
    const std::string name = lower(charset != nullptr ? charset : "");
    if (name == "utf-8" || name == "utf8") s.charset = PrinterCharset::Utf8;
    else if (!name.empty() && name != "cp437")
        s.problem = "VELMORA_PRINTER_CHARSET is \"" + std::string(charset) + "\"; it can be cp437 (the default) or utf-8";
    // There is room for one problem, so a bad charset is told before a bad PDF setting. Kind::Pdf
    // comes only from a value that starts with "pdf:", so the variable is known to be set when the
    // message reads it again.
    if (s.destination.kind == PrinterDestination::Kind::Pdf && s.problem.empty()) {
        const std::string why = s.destination.target.empty() ? "it names no directory" : pdf_problem();
        if (!why.empty())
            s.problem = "VELMORA_PRINTER is \"" + std::string(std::getenv("VELMORA_PRINTER")) +
                        "\", a PDF printer (pdf:DIR), but " + why;
    }
    // Without a directory the log's path is made absolute now, so that a later change of the
    // current directory does not move the log. In "/" no second slash is added, which gives
    // "/velmora-print.log". If getcwd fails the path stays relative.
    if (!directory.empty()) {
        s.log_path = directory + s.log_path;
    } else if (char* here = ::getcwd(nullptr, 0)) {
        s.log_path = std::string(here) + (std::strcmp(here, "/") == 0 ? "" : "/") + s.log_path;
        std::free(here);
    }
    return s;
}

PrinterDevice::PrinterDevice() : PrinterDevice(PrinterSettings::from_environment()) {}

PrinterDevice::PrinterDevice(PrinterSettings settings) : settings_(std::move(settings)) {}

PrinterDevice::~PrinterDevice() {
    // Calls send_job directly, not finish_job, so no question is put to the user while the object
    // is being destroyed. job_ stays filled because the message gives its size.
    if (!job_.empty()) {
        const std::string failure = send_job(job_);
        if (!failure.empty())
            std::fprintf(stderr, "velmora: the last print job (%zu bytes) was not printed: %s (see %s)\n", job_.size(),
                         failure.c_str(), settings_.log_path.c_str());
    }
    close_file();
}

int PrinterDevice::write(std::span<const std::uint8_t> bytes) {
    if (settings_.destination.kind == PrinterDestination::Kind::File) return write_file(bytes);
    // An empty job_ marks the start of a job, so the time is taken once, before the first bytes go
    // in. pdf_job hands it to write_pdf_file.
    if (job_.empty()) job_started_ = std::time(nullptr);
    job_.insert(job_.end(), bytes.begin(), bytes.end());
    return 0;
}

void PrinterDevice::finish_job() {
    close_file();
    if (job_.empty()) return;
    // Taken out first: the dialog below waits for keys, and a wait ends jobs.
    const std::vector<std::uint8_t> job = std::move(job_);
    // A moved-from vector has no promised contents; clearing it makes sure the next write starts a
    // new job.
    job_.clear();
    // Fail and Ignore leave the job unprinted: the user has been told.
    while (!send_job(job).empty())
        if (off_line() != FailureAnswer::Retry) return;
}

std::string PrinterDevice::send_job(const std::vector<std::uint8_t>& job) {
    return settings_.destination.kind == PrinterDestination::Kind::Pdf ? pdf_job(job) : pipe_job(job);
}

// Gives "" when the command exits with 0. bytes is only a view, of the job or of converted, so
// converted is declared outside the if to live until the command has run.
std::string PrinterDevice::pipe_job(const std::vector<std::uint8_t>& job) {
    std::vector<std::uint8_t> converted;
    std::span<const std::uint8_t> bytes = job;
    if (settings_.charset == PrinterCharset::Utf8) {
        const std::string text = cp437_printout_to_utf8(job);
        converted.assign(text.begin(), text.end());
        bytes = converted;
    }
    const CommandOutcome outcome = run_print_command(settings_.destination.target, bytes, settings_.stall_ms);
    if (outcome.ok) return "";
    log_failure("print command \"" + settings_.destination.target + "\": " + outcome.failure, outcome.errors);
    return outcome.failure;
}

std::string PrinterDevice::pdf_job(const std::vector<std::uint8_t>& job) {
    PdfDocument document;
    document.pages = read_as_line_printer(job);
    // Counts as success: no file is made, nothing is logged and the user is not asked.
    if (document.pages.empty()) return "";  // nothing printed on any sheet
    document.title = job_file_stem(job_name());
    document.paper = system_paper();
    std::string path;
    const std::string failure = write_pdf_file(settings_.destination.target, document, job_started_, path);
    if (!failure.empty()) log_failure("pdf:" + settings_.destination.target + ": " + failure);
    return failure;
}

// Returns 0 when all is written or the user chose Ignore, otherwise a DOS error code. The
// conversion is done once, before the loop, so done counts converted bytes and stays right across
// retries.
int PrinterDevice::write_file(std::span<const std::uint8_t> bytes) {
    std::string converted;
    if (settings_.charset == PrinterCharset::Utf8) {
        converted = cp437_printout_to_utf8(bytes);
        bytes = {reinterpret_cast<const std::uint8_t*>(converted.data()), converted.size()};
    }
    const std::string& path = settings_.destination.target;
    // A part written before a failure is not written again.
    std::size_t done = 0;
    for (;;) {
        int error = 0;
        std::string reason;
        // The descriptor stays open between calls and is opened again only after close_file, at
        // the end of a job or after a failure. A failed open sets error, which skips the writing
        // below.
        if (fd_ < 0) fd_ = open_appending(path, settings_.destination.own, error, reason);
        while (error == 0 && done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0) {
                if (errno != EINTR) error = errno;
                // Goes back to the loop's condition: an interrupted write is tried again, while
                // any other error ends the loop.
                continue;
            }
            done += static_cast<std::size_t>(n);
        }
        if (error == 0) return 0;
        log_failure(reason.empty() ? path + ": " + std::strerror(error) : reason);
        // Closed before the question, so that Retry opens the path afresh instead of using the
        // descriptor that failed.
        close_file();
        // A printer that cannot be written is off-line: ask the user.
        const FailureAnswer answer = off_line();
        if (answer == FailureAnswer::Ignore) return 0;
        if (answer != FailureAnswer::Retry) return dos_error_from_errno(error);
    }
}

void PrinterDevice::close_file() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// With no file open there is nothing to sync, so a job held for a command or a PDF gives 0. EINVAL
// is what fsync answers for things that cannot be synced, such as a pipe or a terminal, and is no
// failure.
int PrinterDevice::flush() { return fd_ >= 0 && ::fsync(fd_) != 0 && errno != EINVAL ? dos_error_from_errno(errno) : 0; }

void PrinterDevice::log_failure(const std::string& what, const std::string& details) const {
    int error = 0;
    std::string reason;
    const int fd = open_appending(settings_.log_path, true, error, reason);
    // A log that cannot be opened is passed over, since the printing failure is still reported by
    // the caller.
    if (fd < 0) return;
    std::string entry = local_time_text() + " " + what + "\n";
    std::size_t at = 0;
    // Each line of the details is indented by four spaces under the dated line: "a\nb" adds "
    // a" and "    b". After a last line without a newline, at is one past the size, which ends the
    // loop.
    while (at < details.size()) {
        const std::size_t end = details.find('\n', at);
        const std::size_t stop = end == std::string::npos ? details.size() : end;
        entry += "    " + details.substr(at, stop - at) + "\n";
        at = stop + 1;
    }
    write_all(fd, reinterpret_cast<const std::uint8_t*>(entry.data()), entry.size(), error);
    ::close(fd);
}

}  // namespace velmora::platform
