/*
 * Delivers printer bytes in one of two ways: straight to a file or device opened for appending, or
 * into a job buffer handed to a shell command when the job ends. In both, a failure goes to the
 * off-line dialog and Retry loops back to the same work. The destructor sends a job that was never
 * finished, without a dialog.
 */
#include "platform/linux/printer_device.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/linux/posix_file_system.h"

namespace velmora::platform {

PrinterDestination PrinterDestination::from_setting(const char* setting) {
    const std::string value = setting != nullptr ? setting : "";
    if (value.empty()) return {false, "velmora.prn"};
    if (value.front() != '|') return {false, value};
    // "|  lpr -o raw" gives the command "lpr -o raw". A bare "|" gives an empty command, which
    // run_print_command refuses, so the job ends up at the failure handler.
    const auto start = value.find_first_not_of(' ', 1);
    return {true, start == std::string::npos ? "" : value.substr(start)};
}

PrinterDevice::PrinterDevice() : PrinterDevice(PrinterDestination::from_setting(std::getenv("VELMORA_PRINTER"))) {}

PrinterDevice::PrinterDevice(PrinterDestination destination) : destination_(std::move(destination)) {}

PrinterDevice::~PrinterDevice() {
    if (destination_.pipe && !job_.empty() && !run_print_command(destination_.target, job_))
        std::fprintf(stderr, "velmora: the printer command \"%s\" failed; %zu bytes were not printed\n",
                     destination_.target.c_str(), job_.size());
    if (fd_ >= 0) ::close(fd_);
}

int PrinterDevice::write(std::span<const std::uint8_t> bytes) {
    if (!destination_.pipe) return write_file(bytes);
    job_.insert(job_.end(), bytes.begin(), bytes.end());
    return 0;
}

void PrinterDevice::finish_job() {
    if (!destination_.pipe || job_.empty()) return;
    // Taken out first: the dialog below waits for keys, and a wait ends jobs.
    const std::vector<std::uint8_t> job = std::move(job_);
    // A moved-from vector has unspecified contents; clearing it ensures that a nested finish_job
    // finds nothing to send.
    job_.clear();
    // Fail and Ignore leave the job unprinted: the user has been told.
    while (!run_print_command(destination_.target, job))
        if (off_line() != FailureAnswer::Retry) return;
}

int PrinterDevice::write_file(std::span<const std::uint8_t> bytes) {
    // Kept outside the retry loop: if 60 of 100 bytes went out before the error, Retry resumes at
    // byte 60 and prints nothing twice.
    std::size_t done = 0;
    for (;;) {
        int error = 0;
        if (fd_ < 0) {
            fd_ = ::open(destination_.target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            if (fd_ < 0) error = errno;
        }
        while (error == 0 && done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0) {
                if (errno != EINTR) error = errno;
                continue;
            }
            done += static_cast<std::size_t>(n);
        }
        if (error == 0) return 0;
        // A printer that cannot be written is off-line: ask the user.
        const FailureAnswer answer = off_line();
        // Ignore reports success to the caller although the remaining bytes are dropped.
        if (answer == FailureAnswer::Ignore) return 0;
        if (answer != FailureAnswer::Retry) return dos_error_from_errno(error);
    }
}

// fsync gives EINVAL for descriptors that cannot be synced, such as many devices, so that counts
// as success. A pipe destination never opens fd_ and returns 0.
int PrinterDevice::flush() { return fd_ >= 0 && ::fsync(fd_) != 0 && errno != EINVAL ? dos_error_from_errno(errno) : 0; }

}  // namespace velmora::platform
