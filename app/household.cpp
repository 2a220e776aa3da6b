#include "app/household.h"

#include "app/program_builder.h"

namespace velmora::app {

frame::Program Household::build() {
    ProgramBuilder b;
    KORB = b.add_main_procedure("KORB", [this] { korb(); });
    dict = declare_dictionary(b.global());
    const SymbolId main = KORB;
    b.set_start_entry([this, main] { e_.rt.call_procedure(frame::FrameKind::Procedure, main, {}); });
    return b.finish();
}

}  // namespace velmora::app
