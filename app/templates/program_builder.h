#pragma once
#include <functional>
#include <string>

#include "engine/frame/descriptor_table.h"
#include "engine/frame/program.h"

namespace velmora::app {

using frame::SymbolId;

// Lays out the program's structure in the global table: the program header,
// the kind-2 word, the main module and its main procedure first, then one
// module and procedure per further procedure unit.
class ProgramBuilder {
public:
    ProgramBuilder();

    frame::Program& program() { return program_; }
    frame::TableBuilder& global() { return global_; }

    // The main procedure, in the main module; must come right after the start.
    SymbolId add_main_procedure(const std::string& name, std::function<void()> code);

    // A procedure with a module of its own; its table begins with the module
    // header entry (declared parameters given as their local ids, filled in
    // later by the caller through the returned table builder).
    struct ProcedureModule {
        SymbolId procedure;
        SymbolId module;
        frame::DescriptorTable* table;
    };
    ProcedureModule add_procedure(const std::string& name, std::function<void()> code, std::uint8_t parameters = 0);

    // The main module's start entry: calls the main procedure.
    void set_start_entry(std::function<void()> entry);
    frame::Program finish();

private:
    SymbolId add_procedure_entry(const std::string& name, SymbolId module, std::uint32_t unit);
    SymbolId add_module_entry(const std::string& file_name, std::uint8_t role);

    frame::Program program_;
    frame::DescriptorTable* global_table_;
    frame::TableBuilder global_;
    frame::ModuleHeader* main_ = nullptr;
    SymbolId main_module_ = frame::kNoSymbol;
    SymbolId main_procedure_ = frame::kNoSymbol;
};

}  // namespace velmora::app
