#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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
    void end_job() {
        finish_job();
        given_up_.reset();
        job_name_.clear();
    }
    // Names the printout the job's bytes come from; the first name of a job
    // holds (a PDF printout is named by it).
    void name_job(std::string_view name) {
        if (job_name_.empty()) job_name_ = name;
    }

    // Asked what to do when the printer cannot be written (off-line).
    void set_failure_handler(DeviceFailureHandler* handler) { failure_handler_ = handler; }

protected:
    virtual void finish_job() {}
    const std::string& job_name() const { return job_name_; }
    // The printer cannot be written: the user is asked. An answer of Fail or
    // Ignore holds for the rest of the job, which is not asked about again.
    FailureAnswer off_line() {
        if (given_up_) return *given_up_;
        const FailureAnswer answer = printer_failed(failure_handler_);
        if (answer == FailureAnswer::Fail || answer == FailureAnswer::Ignore) given_up_ = answer;
        return answer;
    }

private:
    DeviceFailureHandler* failure_handler_ = nullptr;
    std::optional<FailureAnswer> given_up_;
    std::string job_name_;
};

}  // namespace velmora::platform
