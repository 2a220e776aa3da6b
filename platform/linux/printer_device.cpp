#include "platform/linux/printer_device.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/linux/posix_file_system.h"

namespace velmora::platform {

PrinterDevice::PrinterDevice() {
    const char* configured = std::getenv("VELMORA_PRINTER");
    path_ = (configured && *configured) ? configured : "velmora.prn";
}

PrinterDevice::~PrinterDevice() {
    if (fd_ >= 0) ::close(fd_);
}

int PrinterDevice::write(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    for (;;) {
        int error = 0;
        if (fd_ < 0) {
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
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
        const FailureAnswer answer = printer_failed(failure_handler_);
        if (answer == FailureAnswer::Ignore) return 0;
        if (answer != FailureAnswer::Retry) return dos_error_from_errno(error);
    }
}

int PrinterDevice::flush() { return fd_ >= 0 && ::fsync(fd_) != 0 && errno != EINVAL ? dos_error_from_errno(errno) : 0; }

}  // namespace velmora::platform
