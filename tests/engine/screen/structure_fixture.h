/*
 * Gives screen tests a running module with its own descriptor table, and short helpers to declare,
 * set and read what is in it. SetUp makes the table, enters it in the runtime and puts the table
 * and screen builders on top of it. Declaring helpers append to the table through the builder;
 * setters and getters go through the engine's operands, so they also work on screen fields, whose
 * value is in the cells.
 */
#pragma once
#include <string>

#include "engine/frame/conversion_matrix.h"
#include "engine/frame/picture_builder.h"
#include "engine/screen/screen_builder.h"
#include "tests/engine/screen/screen_fixture.h"

namespace velmora::screen::testing {

// A screen fixture running inside a module of its own, whose table the
// tests declare their screens, variables and pictures in.
struct StructureFixture : ScreenFixture {
    frame::DescriptorTable* module = nullptr;
    // Declared ahead of sb, which is built on it: members are destroyed in reverse order, so the
    // screen builder goes first.
    std::unique_ptr<frame::TableBuilder> t;
    std::unique_ptr<ScreenBuilder> sb;
    ScreenStack& screens = engine.screen.screens;

    void SetUp() override {
        ScreenFixture::SetUp();
        module = &rt.program().new_table("MODULE", false);
        // Replaces the whole contents of the table, so it must come before anything is declared.
        module->entries = {4, 0, 0x80, 0, 0xFF, 0xFF, 0xFF};  // the module header entry
        // Must precede the first long_var or real_var, which resolve the new variable through the
        // runtime to set it.
        rt.push_tables(*module);
        t = std::make_unique<frame::TableBuilder>(*module);
        sb = std::make_unique<ScreenBuilder>(*t);
    }

    frame::SymbolId string_var(std::string_view initial, std::uint8_t length) {
        // Starts as all blanks, so a short initial value is padded and an empty one gives a blank
        // variable. Characters beyond the length are dropped.
        std::vector<std::uint8_t> bytes(length, ' ');
        for (std::size_t i = 0; i < initial.size() && i < length; ++i) bytes[i] = static_cast<std::uint8_t>(initial[i]);
        return t->string_variable(t->data(bytes), length);
    }
    frame::SymbolId long_var(std::int32_t v) {
        // Reserves the four bytes first and sets the value by a normal assignment afterwards, so
        // the test need not know how the number is stored.
        const frame::SymbolId id = t->long_variable(t->data(4));
        set_long(id, v);
        return id;
    }
    frame::SymbolId real_var(double v) {
        const frame::SymbolId id = t->real_variable(t->data(8));
        set_real(id, v);
        return id;
    }
    frame::SymbolId picture(std::string_view notation) { return t->add(frame::picture_descriptor(notation)); }
    // Adds a constant to the table at each call, so it must not be used between the elements of a
    // structure that is still open.
    frame::SymbolId text(std::string_view v) { return t->string_constant(v); }
    frame::SymbolId number(std::int32_t v) { return t->long_constant(v); }

    void set_long(frame::SymbolId id, std::int32_t v) {
        frame::Operand s = frame::inline_long(v);
        frame::Operand d = frame::operand(rt, id, frame::Access::Write);
        frame::assign(rt, s, d);
    }
    void set_real(frame::SymbolId id, double v) {
        frame::Operand s = frame::inline_real(v);
        frame::Operand d = frame::operand(rt, id, frame::Access::Write);
        frame::assign(rt, s, d);
    }
    // Assigns as the engine does instead of writing bytes. Given a plain screen field, it
    // therefore changes the cells of the copy that the index selects.
    void set_text(frame::SymbolId id, std::string_view v) {
        frame::Operand s = frame::inline_text(v);
        frame::Operand d = frame::operand(rt, id, frame::Access::Write);
        frame::assign(rt, s, d);
    }
    std::string text_of(frame::SymbolId id) { return frame::value_as_text(rt, id); }
    std::int32_t long_of(frame::SymbolId id) { return frame::value_as_long(rt, id); }
    double real_of(frame::SymbolId id) { return frame::value_as_real(rt, id); }
    std::int32_t pop_long() { return rt.pop_long(); }

    // Cells as text and their colours.
    std::uint8_t colour(int row, int column) { return ts.cell(row, column).attr; }
    char ch(int row, int column) { return static_cast<char>(ts.cell(row, column).ch); }
    // Fills the screen with a pattern that tells every cell apart.
    void pattern() {
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kColumns; ++c) {
                // Characters run from '!' to 'z' and are never blank or zero, and colours are
                // never 0. Row 1, column 1 gets 33 + 8 = 41, a closing parenthesis, in colour 3.
                const auto v = static_cast<std::uint8_t>('!' + (r * 7 + c) % 90);
                ts.write_text(r, c, std::string(1, static_cast<char>(v)), static_cast<std::uint8_t>((r + c) % 127 + 1));
            }
    }
};

}  // namespace velmora::screen::testing
