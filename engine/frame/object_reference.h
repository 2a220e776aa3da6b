#pragma once
#include "engine/frame/descriptor_table.h"

namespace velmora::frame {

class Runtime;

// The descriptor a symbol id names, through reference parameters to the
// object they were bound to (a file, a screen, a report or a memory table
// passed by reference). Empty for an unbound parameter or a bad reference.
Descriptor resolve_object(Runtime& rt, SymbolId id);

}  // namespace velmora::frame
