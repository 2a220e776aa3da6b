/*
 * Loads a one-module program into a headless runtime, then lets a test append variables and
 * constants to its global table while the runtime is live. The variable helpers reserve storage in
 * the table, place an initial value where they take one, and register a descriptor whose symbol
 * they return. The reading helpers go the other way, resolving a symbol to its storage address, so
 * stored bytes can be compared without a conversion in between.
 */
#pragma once
// A runtime with one global table that tests fill with variables.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/frame/conversion_matrix.h"
#include "engine/frame/declaration_kinds.h"
#include "engine/frame/operand.h"
#include "engine/frame/runtime.h"
#include "engine/frame/value_interface.h"
#include "platform/headless/headless_platform.h"

namespace velmora::frame::testing {

class ValuesEnv {
public:
    ValuesEnv() {
        Program p;
        auto& t = p.new_table("GLOBAL", true);
        p.new_module("MAIN", t);
        rt.load(std::move(p));
    }

    TableBuilder b() { return TableBuilder(rt.global_table()); }
    DescriptorTable& g() { return rt.global_table(); }

    SymbolId byte_var(std::uint8_t v = 0) {
        auto t = b();
        const auto at = t.data(1);
        g().data[at] = v;
        return t.byte_variable(at);
    }
    SymbolId short_var(std::int16_t v = 0) {
        auto t = b();
        const auto at = t.data(2);
        // The address is asked for after data() has reserved the bytes, so it points into storage
        // that already includes them.
        put16(g().data_at(at), static_cast<std::uint16_t>(v));
        return t.short_variable(at);
    }
    SymbolId long_var(std::int32_t v = 0) {
        auto t = b();
        const auto at = t.data(4);
        put32(g().data_at(at), static_cast<std::uint32_t>(v));
        return t.long_variable(at);
    }
    SymbolId real_var(double v = 0) {
        auto t = b();
        const auto at = t.data(8);
        std::memcpy(g().data_at(at), &v, 8);
        return t.real_variable(at);
    }
    SymbolId decimal_var(int digits, int places) {
        auto t = b();
        // One half-byte per digit plus one more, rounded up to whole bytes: 5 digits and 2 places
        // give 9 / 2 = 4. No initial value is written.
        const auto at = t.data(static_cast<std::uint32_t>((digits + places + 2) / 2));
        return t.decimal_variable(at, static_cast<std::uint8_t>(digits), static_cast<std::uint8_t>(places));
    }
    SymbolId string_var(int length, std::string_view init = "") {
        auto t = b();
        std::vector<std::uint8_t> bytes;
        ByteWriter(bytes).text(init, static_cast<std::size_t>(length));
        const auto at = t.data(bytes);
        return t.string_variable(at, static_cast<std::uint8_t>(length));
    }
    SymbolId text_const(std::string_view s) { return b().string_constant(s); }
    SymbolId real_const(double v) { return b().real_constant(v); }
    SymbolId long_const(std::int32_t v) { return b().long_constant(v); }
    SymbolId short_const(std::int16_t v) { return b().short_constant(v); }

    // Raw contents.
    std::uint8_t* data_of(SymbolId id) {
        Descriptor d = rt.resolve(id);
        return d.data_address(1);
    }
    std::int32_t long_of(SymbolId id) { return static_cast<std::int32_t>(get32(data_of(id))); }
    std::int16_t short_of(SymbolId id) { return static_cast<std::int16_t>(get16(data_of(id))); }
    std::uint8_t byte_of(SymbolId id) { return *data_of(id); }
    double real_of(SymbolId id) {
        double v;
        // Copied bytewise, since a table address need not be aligned for a double.
        std::memcpy(&v, data_of(id), 8);
        return v;
    }
    std::string string_of(SymbolId id) {
        Descriptor d = rt.resolve(id);
        // Byte 4 of the descriptor is the length, so trailing blanks stay in the result.
        return std::string(reinterpret_cast<const char*>(d.data_address(1)), d.bytes[4]);
    }
    std::vector<std::uint8_t> bytes_of(SymbolId id, std::size_t n) {
        const std::uint8_t* p = data_of(id);
        return std::vector<std::uint8_t>(p, p + n);
    }

    // The fatal error code a call ends with (0 when it returns).
    int fatal_code(const std::function<void()>& f) {
        // f must work on this fixture's rt, whose last_fatal is read below; exceptions other than
        // RunEnded pass through.
        try {
            f();
        } catch (const RunEnded&) {
            return rt.last_fatal.code;
        }
        return 0;
    }

    // Declaration order matters: rt is built from hp, and vi from rt.
    platform::HeadlessPlatform hp{"/tmp"};
    Runtime rt{hp.platform()};
    ValueInterface vi{rt};
};

class ValuesTest : public ::testing::Test, public ValuesEnv {};

}  // namespace velmora::frame::testing
