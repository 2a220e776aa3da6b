/*
 * Assembles the runnable program from the main procedure, the dictionary and the menu and section
 * procedures. The dictionary is filled before the other procedures are made and declared.
 */
#include "app/household.h"

#include "app/menus/menus.h"
#include "app/templates/program_builder.h"
#include "app/sections/sections.h"

namespace velmora::app {

frame::Program Household::build() {
    ProgramBuilder b;
    // Emptying both lists lets build() start afresh when called again.
    procedures_.clear();
    app_.procedures.clear();
    auto korb = make_korb(app_, parts_.first_screen);
    korb->declare_main(b);
    KORB = korb->id();
    procedures_.push_back(std::move(korb));
    app_.dict = declare_dictionary(b.global(), *parts_.files);

    for (auto& p : menu_procedures(app_)) procedures_.push_back(std::move(p));
    for (auto& p : section_procedures(app_)) procedures_.push_back(std::move(p));
    if (parts_.more_sections) parts_.more_sections(app_, procedures_);
    // Starts at 1 because KORB, at index 0, was already declared by declare_main().
    for (std::size_t i = 1; i < procedures_.size(); ++i) procedures_[i]->declare(b);

    const SymbolId main = KORB;
    Engine& e = app_.e;
    b.set_start_entry([&e, main] { e.rt.call_procedure(frame::FrameKind::Procedure, main, {}); });
    return b.finish();
}

}  // namespace velmora::app
