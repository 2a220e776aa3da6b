#pragma once
#include <string>

#include "platform/printer.h"

namespace velmora::platform {

// The standard printer: the file or device named by VELMORA_PRINTER, else
// "velmora.prn" in the current directory. Opened for appending on first use.
class PrinterDevice final : public Printer {
public:
    PrinterDevice();
    ~PrinterDevice() override;
    int write(std::span<const std::uint8_t> bytes) override;
    int flush() override;

private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace velmora::platform
