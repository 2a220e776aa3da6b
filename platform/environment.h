#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace velmora::platform {

// What the fatal report's system information says about the machine.
struct SystemInformation {
    std::string machine = "PC-AT";  // the hardware class
    unsigned processor = 386;       // 86, 186, 286, 386 (0: not an x86)
    bool coprocessor = true;        // a floating-point unit
    unsigned os_major = 5;          // the operating system's version
    unsigned os_minor = 0;
    std::uint64_t memory_total = 0;  // bytes of RAM (0: unknown)
    std::uint64_t memory_free = 0;
};

class Environment {
public:
    virtual ~Environment() = default;
    virtual std::optional<std::string> get(const std::string& name) = 0;
    // The command tail as DOS would hold it (at most 127 characters).
    virtual std::string command_tail() = 0;
    // DOS version the engine reports: major in the high byte (5.00 on Linux).
    virtual std::uint16_t dos_version() { return 0x0500; }
    virtual std::uint32_t random_seed() = 0;
    virtual SystemInformation system_information() { return {}; }
    // The directory of the running program and the directory its data files
    // are installed in, each with a trailing '/'; empty when unknown.
    virtual std::string program_directory() { return {}; }
    virtual std::string data_directory() { return {}; }
};

}  // namespace velmora::platform
