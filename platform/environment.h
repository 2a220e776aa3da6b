#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace velmora::platform {

class Environment {
public:
    virtual ~Environment() = default;
    virtual std::optional<std::string> get(const std::string& name) = 0;
    // The command tail as DOS would hold it (at most 127 characters).
    virtual std::string command_tail() = 0;
    // DOS version the engine reports: major in the high byte (5.00 on Linux).
    virtual std::uint16_t dos_version() { return 0x0500; }
    virtual std::uint32_t random_seed() = 0;
};

}  // namespace velmora::platform
