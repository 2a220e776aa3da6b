/*
 * Fills the system report from two independent kernel queries, uname for processor and release,
 * sysinfo for memory. If either fails, its fields keep their defaults and the other's are still
 * filled.
 */
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <cstdlib>
#include <string>

#include "platform/linux/linux_system.h"

namespace velmora::platform {

SystemInformation ProcessEnvironment::system_information() {
    SystemInformation info;
    struct utsname name{};
    if (::uname(&name) == 0) {
        info.machine = name.machine;
        const std::string m = name.machine;
        // Every x86 the system runs on passes the 386 test and has a coprocessor.
        const bool x86 = m == "x86_64" || m == "i386" || m == "i486" || m == "i586" || m == "i686";
        info.processor = x86 ? 386 : 0;
        info.coprocessor = x86;
        char* end = nullptr;
        // A release of "5.15.0-generic" gives 5 and leaves end at the first dot, so the minor
        // number parses as 15.
        info.os_major = static_cast<unsigned>(std::strtoul(name.release, &end, 10));
        info.os_minor = (end && *end == '.') ? static_cast<unsigned>(std::strtoul(end + 1, nullptr, 10)) : 0;
    }
    struct sysinfo si{};
    if (::sysinfo(&si) == 0) {
        // The kernel counts in blocks of mem_unit bytes; widening first keeps the product from
        // wrapping where long is 32 bits.
        info.memory_total = static_cast<std::uint64_t>(si.totalram) * si.mem_unit;
        info.memory_free = static_cast<std::uint64_t>(si.freeram) * si.mem_unit;
    }
    return info;
}

}  // namespace velmora::platform
