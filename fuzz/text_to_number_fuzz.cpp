// Text to number: the conversion rules and every assignment of an arbitrary
// text (as an inline string and as a string variable) into each number and
// text class.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/frame/comparison.h"
#include "engine/frame/conversion_matrix.h"
#include "engine/frame/runtime.h"
#include "engine/frame/value_interface.h"
#include "platform/headless/headless_platform.h"

using namespace velmora::frame;

namespace {

struct Machine {
    Machine() {
        Program p;
        auto& t = p.new_table("GLOBAL", true);
        p.new_module("MAIN", t);
        rt.load(std::move(p));
        TableBuilder b(rt.global_table());
        destinations[0] = b.long_variable(b.data(4));
        destinations[1] = b.short_variable(b.data(2));
        destinations[2] = b.byte_variable(b.data(1));
        destinations[3] = b.real_variable(b.data(8));
        destinations[4] = b.decimal_variable(b.data(6), 7, 3);
        destinations[5] = b.decimal_variable(b.data(5), 9, 0);
        destinations[6] = b.string_variable(b.data(20), 20);
        source_at = b.data(300);
        source = b.group(source_at, 300, 0);
    }
    velmora::platform::HeadlessPlatform hp{"/tmp"};
    Runtime rt{hp.platform()};
    ValueInterface vi{rt};
    SymbolId destinations[7] = {};
    std::uint32_t source_at = 0;
    SymbolId source = kNoSymbol;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Machine m;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    volatile double r = convert::text_to_real(text);
    volatile std::int32_t l = convert::text_to_long(text);
    (void)r;
    (void)l;
    // The same text as a fixed-length string source (up to 300 bytes, blank padded).
    const std::size_t n = size < 300 ? size : 300;
    std::memset(m.rt.global_table().data_at(m.source_at), ' ', 300);
    std::memcpy(m.rt.global_table().data_at(m.source_at), data, n);
    for (SymbolId to : m.destinations) {
        Operand s = inline_text(text);
        Operand d = operand(m.rt, to, Access::Write);
        assign(m.rt, s, d);
        Operand s2 = operand(m.rt, m.source, Access::Read);
        Operand d2 = operand(m.rt, to, Access::Write);
        assign(m.rt, s2, d2);
        // And back to text, through the stacks.
        Operand back = operand(m.rt, to, Access::Read);
        Operand push = stack_operand(value_class::kStringTop);
        assign(m.rt, back, push);
        m.rt.pop_string();
    }
    // Compare and test the text against every destination, then the text functions
    // with the destinations as their numeric arguments.
    for (SymbolId to : m.destinations) {
        Operand a = inline_text(text);
        Operand b = operand(m.rt, to, Access::Read);
        compare(m.rt, a, b);
        Operand c = operand(m.rt, m.source, Access::Read);
        test_truth(m.rt, c);
        m.vi.SUBSTRING(m.source, to, m.destinations[1]);
        m.rt.pop_string();
        m.vi.CENTRED_TEXT(m.source, to);
        m.rt.pop_string();
    }
    m.vi.CLIPPED_TEXT(m.source);
    m.rt.pop_string();
    return 0;
}
