/*
 * Builds the global table entry by entry, where each entry refers to earlier ones by id, so
 * creation order matters. The constructor writes the program header first, because later patches
 * reach it as global entry 0, then the program word and the main module. Each procedure is a named
 * data record with its code unit number, plus an entry pointing to that record and to its module.
 * finish() moves the program out, so it must be the last call.
 */
#include "app/templates/program_builder.h"

#include "engine/frame/bytes.h"
#include "engine/frame/declaration_kinds.h"

namespace velmora::app {

namespace {
using frame::ByteWriter;
constexpr std::uint16_t kProgramWord = 0x0049;
}  // namespace

ProgramBuilder::ProgramBuilder()
    : global_table_(&program_.new_table("GLOBAL", true)), global_(*global_table_) {
    main_ = &program_.new_module("MAIN MODULE", *global_table_);
    // Program header; the main procedure's id is patched once it exists.
    global_.add({frame::kind::kProgramHeader, 0, 0, 0, 0});
    // The header is five bytes: its kind, the main procedure's id at byte 1 and this word's id at
    // byte 3, which is why the two patches use offsets 1 and 3.
    std::vector<std::uint8_t> word{frame::kind::kProgramWord};
    ByteWriter(word).u16(kProgramWord);
    const SymbolId word_id = global_.add(word);
    global_.patch16(frame::global_id(0), 3, static_cast<std::uint16_t>(word_id));
    main_module_ = add_module_entry("VELMORA", 2);
}

SymbolId ProgramBuilder::add_module_entry(const std::string& file_name, std::uint8_t role) {
    std::vector<std::uint8_t> name;
    ByteWriter(name).text(file_name, 16, 0);
    const std::uint32_t at = global_.data(name);
    std::vector<std::uint8_t> e{frame::kind::kModule, role, 0};
    ByteWriter w(e);
    w.offset24(at);
    w.u16(0xFFFF);
    return global_.add(e);
}

// The unit and the module must exist already: the data record stores the unit number and the entry
// stores the module id in 16 bits.
SymbolId ProgramBuilder::add_procedure_entry(const std::string& name, SymbolId module, std::uint32_t unit) {
    std::vector<std::uint8_t> record;
    ByteWriter r(record);
    r.text(name, 16, 0);
    r.u16(0);
    r.u32(unit);
    const std::uint32_t at = global_.data(record);
    std::vector<std::uint8_t> e{frame::kind::kProcedure};
    ByteWriter w(e);
    w.u16(0xFFFF);
    w.offset24(at);
    w.u16(static_cast<std::uint16_t>(module));
    return global_.add(e);
}

SymbolId ProgramBuilder::add_main_procedure(const std::string& name, std::function<void()> code) {
    const std::uint32_t unit = program_.new_unit(*main_, std::move(code));
    main_procedure_ = add_procedure_entry(name, main_module_, unit);
    global_.patch16(frame::global_id(0), 1, static_cast<std::uint16_t>(main_procedure_));
    return main_procedure_;
}

// Gives the procedure a table of its own, then makes module, unit and procedure entry in that
// order, since each needs the one before.
ProgramBuilder::ProcedureModule ProgramBuilder::add_procedure(const std::string& name, std::function<void()> code,
                                                              std::uint8_t parameters) {
    frame::DescriptorTable& table = program_.new_table(name, false);
    frame::ModuleHeader& module = program_.new_module(name, table);
    const SymbolId module_id = add_module_entry(name, 1);
    const std::uint32_t unit = program_.new_unit(module, std::move(code));
    const SymbolId procedure = add_procedure_entry(name, module_id, unit);
    // The module header entry: procedure, parameter count, passed flags, parameter ids.
    frame::TableBuilder local(table);
    std::vector<std::uint8_t> head{frame::kind::kModuleHeader};
    ByteWriter h(head);
    h.u16(static_cast<std::uint16_t>(procedure));
    h.u8(parameters);
    h.offset24(parameters == 0 ? frame::kNoDataOffset : local.data(parameters));
    // Two zero bytes per parameter keep room for its local id, which the caller patches in later.
    h.zeros(2u * parameters);
    local.add(head);
    return ProcedureModule{procedure, module_id, &table};
}

void ProgramBuilder::set_start_entry(std::function<void()> entry) { main_->start_entry = std::move(entry); }

frame::Program ProgramBuilder::finish() { return std::move(program_); }

}  // namespace velmora::app
