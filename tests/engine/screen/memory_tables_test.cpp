/*
 * Tests adding, getting, putting, deleting and freeing entries of a table held in memory. The
 * variables name, score and tag lie over one entry buffer: an add or put copies the buffer into
 * the table, and a successful get copies an entry back. The key symbol decides how an entry is
 * found, by number from 1 if it is a constant, by value if it is a field of the entry. The
 * operations return an error code and leave a state byte in the table's header; put and delete
 * also depend on a current entry left by an earlier operation.
 */
#include <gtest/gtest.h>

#include "engine/frame/bytes.h"
#include "engine/frame/conversion_matrix.h"
#include "engine/frame/declaration_kinds.h"
#include "tests/engine/screen/screen_fixture.h"

namespace velmora::screen {
namespace {

using frame::SymbolId;

// A memory table of entries (name: string 4, score: long, tag: long), declared
// as a kind-43 head followed by its members.
struct MemoryTablesTest : testing::ScreenFixture {
    MemoryTables& tables = engine.tables;
    SymbolId table = 0, name = 0, score = 0, tag = 0;
    std::uint32_t header = 0;

    void SetUp() override {
        // The base fixture is set up first, before symbols are added to the global table.
        ScreenFixture::SetUp();
        frame::TableBuilder t(rt.global_table());
        // Twelve bytes hold one entry: name at 0 to 3, score at 4 to 7 and tag at 8 to 11. The
        // head repeats that length and gives 3 for the members that must follow it.
        const std::uint32_t buffer = t.data(12);
        header = t.data(16);
        std::vector<std::uint8_t> head{frame::kind::kMemoryTable};
        frame::ByteWriter w(head);
        w.offset24(buffer);
        w.u16(12);
        w.u16(3);
        w.offset24(header);
        table = t.add(head);
        name = t.string_variable(buffer, 4);
        score = t.long_variable(buffer + 4);
        tag = t.long_variable(buffer + 8);
    }
    // The state byte lies at offset 12 of the 16-byte header.
    std::uint8_t state() { return rt.global_table().data[header + 12]; }
    // Fills the entry buffer through the runtime's own assignment, so a short name is padded with
    // blanks: "E2" is read back as "E2  ".
    void set(std::string_view n, std::int32_t s, std::int32_t g = 0) {
        frame::Operand text = frame::inline_text(n);
        frame::Operand to = frame::operand(rt, name, frame::Access::Write);
        frame::assign(rt, text, to);
        put(score, s);
        put(tag, g);
    }
    void put(SymbolId id, std::int32_t v) {
        frame::Operand from = frame::inline_long(v);
        frame::Operand to = frame::operand(rt, id, frame::Access::Write);
        frame::assign(rt, from, to);
    }
    // Operations take their key as a symbol id, so a plain number has to become a constant in the
    // global table first.
    SymbolId number(std::int32_t n) { return frame::TableBuilder(rt.global_table()).long_constant(n); }
    // The results as the long stack holds them.
    std::int32_t count() {
        tables.TABLE_COUNT(table);
        return rt.pop_long();
    }
    std::int32_t position() {
        tables.TABLE_POSITION(table);
        return rt.pop_long();
    }
    // Every entry as "name:score:tag", read by number.
    std::string entries() {
        std::string out;
        // The gets overwrite the entry buffer and move the current entry, so a test must set both
        // again before it goes on to use them.
        for (std::int32_t i = 1; i <= count(); ++i) {
            EXPECT_EQ(tables.GET_TABLE(table, number(i)), 0);
            out += frame::value_as_text(rt, name) + ":" + std::to_string(frame::value_as_long(rt, score)) + ":" +
                   std::to_string(frame::value_as_long(rt, tag)) + " ";
        }
        return out;
    }
};

TEST_F(MemoryTablesTest, EntryNumbersOutsideTheTableAreNotFound) {
    // An empty table gives the same error 30 as a number out of range.
    EXPECT_EQ(tables.GET_TABLE(table, number(0)), 30);  // empty and never used
    EXPECT_EQ(state(), MemoryTables::kGetFailed);
    for (int i = 1; i <= 3; ++i) {
        set("E" + std::to_string(i), i);
        tables.ADD_TABLE(table);
    }
    set("KEEP", 99);
    // With three entries these numbers cover zero, a negative one, the first past the end and one
    // far beyond it.
    for (std::int32_t n : {0, -1, 4, 1000}) {
        EXPECT_EQ(tables.GET_TABLE(table, number(n)), 30) << n;
        EXPECT_EQ(rt.error_code, 30);
        EXPECT_EQ(frame::value_as_text(rt, name), "KEEP");  // the buffer is left alone
    }
    EXPECT_EQ(tables.GET_TABLE(table, number(2)), 0);
    EXPECT_EQ(rt.error_code, 0);
    EXPECT_EQ(frame::value_as_text(rt, name), "E2  ");
    EXPECT_EQ(position(), 2);
    EXPECT_EQ(state(), MemoryTables::kRead);
}

TEST_F(MemoryTablesTest, AddingByAFieldGoesAfterEqualValues) {
    struct Step {
        const char* name;
        std::int32_t score;
        std::int32_t expected_position;
    };
    // Scores compare as numbers (10 after 9), names as texts.
    const Step steps[] = {{"A", 9, 1}, {"B", 10, 2}, {"C", 10, 3}, {"D", 9, 2}, {"E", 1, 1}, {"F", 11, 6}};
    // D goes after the equal A to position 2 and pushes B and C to 3 and 4; E then takes position
    // 1, which leaves F at 6.
    for (const Step& s : steps) {
        set(s.name, s.score, s.expected_position);
        EXPECT_EQ(tables.ADD_TABLE(table, score), 0);
        EXPECT_EQ(position(), s.expected_position) << s.name;
        EXPECT_EQ(state(), MemoryTables::kAdded);
    }
    // The tag keeps the position at the time of adding, so it differs from the final place of
    // entries that were pushed down later, such as A.
    EXPECT_EQ(entries(), "E   :1:1 A   :9:1 D   :9:2 B   :10:2 C   :10:3 F   :11:6 ");
    tables.FREE_TABLE(table);
    // The tag is the count before the add, which tells the two MID entries apart: the one added
    // first, with tag 0, must come out first.
    for (const char* n : {"MID", "ZED", "MID", "ABE"}) {
        set(n, 0, static_cast<std::int32_t>(count()));
        tables.ADD_TABLE(table, name);
    }
    EXPECT_EQ(entries(), "ABE :0:3 MID :0:0 MID :0:2 ZED :0:1 ");
}

TEST_F(MemoryTablesTest, AddingAtTheEndOrBeforeAnEntryNumber) {
    struct Step {
        const char* name;
        std::int32_t before;  // 0: key omitted
    };
    // Traced through: A, B; C before 1 gives C A B; D before 3 gives C A D B. The numbers 99 and
    // -4 name no entry, so E and F go to the end.
    const Step steps[] = {{"A", 0}, {"B", 0}, {"C", 1}, {"D", 3}, {"E", 99}, {"F", -4}};
    for (const Step& s : steps) {
        set(s.name, 0);
        tables.ADD_TABLE(table, s.before == 0 ? frame::kNoSymbol : number(s.before));
    }
    EXPECT_EQ(entries(), "C   :0:0 A   :0:0 D   :0:0 B   :0:0 E   :0:0 F   :0:0 ");
}

TEST_F(MemoryTablesTest, GettingByAFieldSearchesTheSortedTable) {
    // An add without a key appends, so the scores must be given in ascending order for the search
    // to work. The tags number the entries from 1 to 4.
    for (std::int32_t s : {1, 3, 3, 5}) {
        set("S" + std::to_string(s), s, count() + 1);
        tables.ADD_TABLE(table);
    }
    struct Case {
        std::int32_t score;
        int error;
        std::int32_t tag;  // of the entry read (0: the buffer stays as set)
    };
    // Of the two entries with score 3 the first is read, tag 2. A missing value gives 30 while a
    // greater entry exists (0 and 4), and 31 when it lies past the last one (6).
    const Case cases[] = {{3, 0, 2}, {1, 0, 1}, {5, 0, 4}, {0, 30, 0}, {4, 30, 0}, {6, 31, 0}};
    for (const Case& c : cases) {
        set("KEEP", c.score, 0);
        EXPECT_EQ(tables.GET_TABLE(table, score), c.error) << c.score;
        EXPECT_EQ(frame::value_as_long(rt, tag), c.tag) << c.score;
        EXPECT_EQ(state(), c.error == 0 ? MemoryTables::kRead : MemoryTables::kGetFailed);
    }
}

TEST_F(MemoryTablesTest, PutAndDeleteNeedACurrentEntry) {
    for (const char* n : {"A", "B", "C"}) {
        set(n, 0);
        tables.ADD_TABLE(table);
    }
    // Deleting twice: the second finds no current entry.
    tables.GET_TABLE(table, number(2));
    // Removing B moves C up to number 2, the entry that Z overwrites further down.
    EXPECT_EQ(tables.DELETE_TABLE(table), 0);
    EXPECT_EQ(state(), MemoryTables::kDeleted);
    EXPECT_EQ(position(), 0);
    EXPECT_EQ(count(), 2);
    // After a delete there is no current entry, so C is not removed by mistake although it has
    // taken B's number.
    EXPECT_EQ(tables.DELETE_TABLE(table), 31);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(tables.PUT_TABLE(table), 31);
    EXPECT_EQ(state(), MemoryTables::kPutFailed);

    // A put writes over the current entry and may follow itself, but no delete follows it.
    tables.GET_TABLE(table, number(2));
    set("Z", 7);
    EXPECT_EQ(tables.PUT_TABLE(table), 0);
    EXPECT_EQ(tables.PUT_TABLE(table), 0);
    EXPECT_EQ(state(), MemoryTables::kWritten);
    EXPECT_EQ(tables.DELETE_TABLE(table), 31);
    EXPECT_EQ(entries(), "A   :0:0 Z   :7:0 ");

    // A failed get leaves no entry to put.
    tables.GET_TABLE(table, number(9));
    EXPECT_EQ(tables.PUT_TABLE(table), 31);

    // Freeing drops the entries and the current position but not the table, which still answers
    // with count 0.
    EXPECT_EQ(tables.FREE_TABLE(table), 0);
    EXPECT_EQ(state(), MemoryTables::kFreed);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(position(), 0);
    EXPECT_EQ(tables.PUT_TABLE(table), 31);
    EXPECT_EQ(tables.DELETE_TABLE(table), 31);
}

TEST_F(MemoryTablesTest, AnEntryWithoutMemoryIsErrorEightAndChangesNothing) {
    set("A", 1);
    tables.ADD_TABLE(table);
    // The budget is set from what is in use now, plus the 12 bytes of one entry, so B fits and C
    // does not.
    rt.memory.set_budget(rt.memory.used() + 12);  // room for one more entry
    set("B", 2);
    EXPECT_EQ(tables.ADD_TABLE(table, number(1)), 0);
    set("C", 3);
    EXPECT_EQ(tables.ADD_TABLE(table, score), 8);
    EXPECT_EQ(state(), MemoryTables::kAddFailed);
    EXPECT_EQ(frame::value_as_text(rt, name), "C   ");
    // The refused add has moved nothing: B is still before A, and C appears nowhere.
    EXPECT_EQ(entries(), "B   :2:0 A   :1:0 ");
    EXPECT_EQ(tables.FREE_TABLE(table), 0);
    set("D", 4);
    EXPECT_EQ(tables.ADD_TABLE(table), 0);  // freed entries give their memory back
}

TEST_F(MemoryTablesTest, ATableReachedThroughAReferenceParameter) {
    frame::TableBuilder t(rt.global_table());
    const std::uint32_t at = t.data(16);
    const SymbolId parameter = t.reference_parameter(at);
    const std::uint32_t unbound_at = t.data(16);
    const SymbolId unbound = t.reference_parameter(unbound_at);
    frame::VariableRef{}.store(rt.global_table().data_at(unbound_at));  // not passed
    // The reference is filled by hand as a call would do it, with the table's descriptor and data
    // offsets and the index of the global table for both.
    frame::Descriptor d = rt.resolve(table);
    frame::VariableRef ref;
    ref.descriptor = d.offset;
    ref.data = d.data_offset(1);
    ref.table = ref.data_table = rt.global_table().index;
    ref.store(rt.global_table().data_at(at));
    set("R", 5);
    // The add goes through the parameter and the count through the table's own symbol, so both
    // must reach the same header.
    EXPECT_EQ(tables.ADD_TABLE(parameter), 0);
    EXPECT_EQ(count(), 1);  // the table itself holds the entry
    EXPECT_EQ(tables.GET_TABLE(parameter, number(1)), 0);
    // A parameter that was not passed ends the run with 255 instead of returning an error code.
    EXPECT_EQ(ends_with([&] { tables.TABLE_COUNT(unbound); }), 255);
}

}  // namespace
}  // namespace velmora::screen
