#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/frame/descriptor_table.h"

namespace velmora::frame {

// A module header: the references to the module's descriptor table (which
// carries its data area) and, for the main module, the start entry.
struct ModuleHeader {
    std::string name;
    DescriptorTable* table = nullptr;
    std::function<void()> start_entry;
};

// The code of one procedure and the module it belongs to. A procedure
// record's far reference to its code unit is the unit's index here.
struct CodeUnit {
    ModuleHeader* module = nullptr;
    std::function<void()> code;
};

// What the application hands the engine: its tables, modules and code.
// tables[0] is the global table, modules[0] the main module.
struct Program {
    std::vector<std::unique_ptr<DescriptorTable>> tables;
    std::vector<std::unique_ptr<ModuleHeader>> modules;
    std::vector<CodeUnit> units;

    DescriptorTable& global() { return *tables.front(); }
    DescriptorTable& new_table(std::string name, bool global);
    ModuleHeader& new_module(std::string name, DescriptorTable& table);
    std::uint32_t new_unit(ModuleHeader& module, std::function<void()> code);
};

}  // namespace velmora::frame
