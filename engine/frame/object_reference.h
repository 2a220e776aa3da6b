#pragma once
#include "engine/frame/declaration_kinds.h"
#include "engine/frame/descriptor_table.h"
#include "engine/frame/runtime.h"

namespace velmora::frame {

// A reference parameter's descriptor followed to the object it was bound to;
// empty for an unbound parameter or a bad reference.
Descriptor follow_reference(Runtime& rt, Descriptor d);

// The descriptor a symbol id names, through reference parameters to the
// object they were bound to (a file, a screen, a report or a memory table
// passed by reference). Empty for an unbound parameter or a bad reference.
inline Descriptor resolve_object(Runtime& rt, SymbolId id) {
    const Descriptor d = rt.resolve(id);
    return d && d.kind() == kind::kReferenceParameter ? follow_reference(rt, d) : d;
}

}  // namespace velmora::frame
