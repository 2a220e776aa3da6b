/*
 * Builds up the program; the returned references stay valid as the vectors grow, because each
 * table and module has its own heap block.
 */
#include "engine/frame/program.h"

namespace velmora::frame {

DescriptorTable& Program::new_table(std::string name, bool global) {
    auto t = std::make_unique<DescriptorTable>();
    t->name = std::move(name);
    t->global = global;
    // Taken before the push, so it equals the table's position: the third table gets 2.
    t->index = static_cast<std::uint32_t>(tables.size());
    tables.push_back(std::move(t));
    return *tables.back();
}

ModuleHeader& Program::new_module(std::string name, DescriptorTable& table) {
    auto m = std::make_unique<ModuleHeader>();
    m->name = std::move(name);
    m->table = &table;
    modules.push_back(std::move(m));
    return *modules.back();
}

std::uint32_t Program::new_unit(ModuleHeader& module, std::function<void()> code) {
    units.push_back(CodeUnit{&module, std::move(code)});
    return static_cast<std::uint32_t>(units.size() - 1);
}

}  // namespace velmora::frame
