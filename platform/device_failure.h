#pragma once
#include <cstdint>
#include <string>

namespace velmora::platform {

// A device failure that the user is asked about (the critical-error dialog).
struct DeviceFailure {
    // The reason, numbered as DOS's critical errors: 0 write protected,
    // 2 not ready, 4 CRC error, 8 sector not found, 9 out of paper,
    // 12 general failure.
    int reason = 12;
    bool character_device = false;  // the printer; else a disk
    bool write = false;             // the failing disk access wrote
    char drive = 'C';
    std::string device_name;  // a character device's name, 8 characters
};

namespace device_reason {
inline constexpr int kWriteProtect = 0;
inline constexpr int kNotReady = 2;
inline constexpr int kCrcError = 4;
inline constexpr int kSectorNotFound = 8;
inline constexpr int kOutOfPaper = 9;
inline constexpr int kGeneralFailure = 12;
}  // namespace device_reason

enum class FailureAnswer : std::uint8_t { Ignore, Retry, Abort, Fail };

// Installed by the engine; the file layer and the printer call it when a
// device fails. Abort does not return (it ends the run).
class DeviceFailureHandler {
public:
    virtual ~DeviceFailureHandler() = default;
    virtual FailureAnswer device_failed(const DeviceFailure& failure) = 0;
};

// The printer's failure put to the handler (Fail when there is none).
inline FailureAnswer printer_failed(DeviceFailureHandler* handler) {
    if (handler == nullptr) return FailureAnswer::Fail;
    DeviceFailure failure;
    failure.reason = device_reason::kNotReady;
    failure.character_device = true;
    failure.write = true;
    failure.device_name = "PRN     ";
    return handler->device_failed(failure);
}

}  // namespace velmora::platform
