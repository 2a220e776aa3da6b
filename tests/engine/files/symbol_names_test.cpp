// Each statement reaches the file its symbol names when it runs: a local id
// names the file of the module in force, a reference parameter the file it
// is bound to now, however the statements before it were named.
#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/files/file_fixture.h"

namespace velmora::files {
namespace {

using frame::SymbolId;
using testing::Harness;

// Files of one layout: each declared first in a table of its own has the same local ids.
FileDeclaration named(const char* label) { return testing::make_file(label, "NAM", {testing::text("NAME", 8)}, {1}); }

TEST(SymbolNames, OneLocalIdInTwoModulesNamesEachModulesFile) {
    Harness h{std::vector<FileDeclaration>{}};
    frame::DescriptorTable& first = h.rt.program().new_table("FIRST", false);
    frame::DescriptorTable& other = h.rt.program().new_table("OTHER", false);
    frame::TableBuilder b1(first), b2(other);
    const SymbolId id = h.declare(b1, named("FIRST")).file;
    ASSERT_EQ(h.declare(b2, named("OTHER")).file, id);
    const auto in = [&](frame::DescriptorTable& t, const std::function<void()>& statements) {
        h.rt.push_tables(t);
        statements();
        h.rt.pop_tables();
    };
    in(first, [&] { ASSERT_EQ(h.fe.CREATE(id), 0); });
    in(other, [&] { ASSERT_EQ(h.fe.CREATE(id), 0); });
    in(first, [&] { ASSERT_EQ(h.fe.ADD(id), 0); });
    in(other, [&] { ASSERT_EQ(h.fe.ADD(id), 0); });
    in(first, [&] { ASSERT_EQ(h.fe.ADD(id), 0); });
    in(first, [&] { EXPECT_EQ(h.pointer(id), 2); });
    in(other, [&] { EXPECT_EQ(h.pointer(id), 1); });
}

TEST(SymbolNames, ReferenceParameterReachesTheFileItIsBoundToNow) {
    Harness h{std::vector<FileDeclaration>{}};
    frame::DescriptorTable& t = h.rt.program().new_table("MODULE", false);
    frame::TableBuilder b(t);
    const SymbolId first = h.declare(b, named("FIRST")).file;
    const SymbolId other = h.declare(b, named("OTHER")).file;
    const std::uint32_t binding = b.data(16);
    const SymbolId parameter = b.reference_parameter(binding);
    const auto bind = [&](SymbolId file) {
        frame::VariableRef{frame::id_offset(file), 0, t.index, t.index}.store(t.data_at(binding));
    };
    h.rt.push_tables(t);
    bind(first);
    ASSERT_EQ(h.fe.CREATE(parameter), 0);
    bind(other);
    ASSERT_EQ(h.fe.CREATE(parameter), 0);
    ASSERT_EQ(h.fe.ADD(parameter), 0);
    bind(first);
    ASSERT_EQ(h.fe.ADD(parameter), 0);
    ASSERT_EQ(h.fe.ADD(parameter), 0);
    EXPECT_EQ(h.pointer(first), 2);
    EXPECT_EQ(h.pointer(other), 1);
}

}  // namespace
}  // namespace velmora::files
