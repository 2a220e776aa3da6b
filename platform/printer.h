#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/device_failure.h"

namespace velmora::platform {

// The standard printer device. Returns 0 or a DOS error number.
class Printer {
public:
    virtual ~Printer() = default;
    virtual int write(std::span<const std::uint8_t> bytes) = 0;
    virtual int flush() = 0;
    // The program waits for the user's input: what it sent since the last
    // wait is one print job, and the job is complete.
    virtual void end_job() {}

    // Asked what to do when the printer cannot be written (off-line).
    void set_failure_handler(DeviceFailureHandler* handler) { failure_handler_ = handler; }

protected:
    DeviceFailureHandler* failure_handler_ = nullptr;
};

}  // namespace velmora::platform
