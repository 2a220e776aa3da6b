#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora::platform {

// The standard printer device. Returns 0 or a DOS error number.
class Printer {
public:
    virtual ~Printer() = default;
    virtual int write(std::span<const std::uint8_t> bytes) = 0;
    virtual int flush() = 0;
};

}  // namespace velmora::platform
