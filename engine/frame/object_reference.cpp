#include "engine/frame/object_reference.h"

namespace velmora::frame {

Descriptor follow_reference(Runtime& rt, Descriptor d) {
    // A reference passed on is bound to the target itself; the bound keeps a bad chain finite.
    for (int hops = 0; d && d.kind() == kind::kReferenceParameter && hops < 8; ++hops) {
        const VariableRef ref = VariableRef::load(d.data_address(1));
        if (!ref.passed() || ref.table >= rt.program().tables.size()) return {};
        DescriptorTable& t = rt.table_by_index(ref.table);
        if (ref.descriptor >= t.entries.size()) return {};
        d = Descriptor{t.entry(static_cast<std::uint16_t>(ref.descriptor)), &t, static_cast<std::uint16_t>(ref.descriptor)};
    }
    return d;
}

}  // namespace velmora::frame
