/*
 * Builds the household program's declarations on a headless engine and compares the tables they
 * produce, byte by byte, with literal layouts. The fixture loads the built program into the
 * engine's runtime but never runs it, so the tests look at declared state only. A test takes a
 * symbol id from the household or its dictionary, resolves it to a descriptor and reads that entry
 * at fixed offsets. Entries refer to one another by id and to the data area by offset, and the
 * tests follow both kinds of reference. A changed declaration, or a changed order of declarations,
 * therefore shows up here as a shifted offset or id.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/dictionary/dictionary.h"
#include "app/dictionary/household_files.h"
#include "app/household.h"
#include "app/templates/program_builder.h"
#include "engine/engine.h"
#include "engine/files/control_blocks.h"
#include "engine/frame/bytes.h"
#include "engine/frame/declaration_kinds.h"
#include "platform/headless/headless_platform.h"

using namespace velmora;
using frame::get16;
using frame::get32;

namespace {

// The test framework constructs a new fixture for each test, so a test that builds or declares
// something more cannot disturb the tables another one reads.
class Layout : public ::testing::Test {
protected:
    // The body runs after the members below are initialised, so the household can already build on
    // the engine. Ids can be resolved only once the built program is loaded, which is why this
    // comes before any call of at().
    Layout() { engine.rt.load(household.build()); }
    frame::Descriptor at(frame::SymbolId id) { return engine.rt.resolve(id); }

    // The order of these three members matters: the engine is constructed from the headless
    // machine and the household from the engine, and they are destroyed in reverse.
    platform::HeadlessPlatform hp{"/tmp"};
    Engine engine{hp.platform()};
    app::Household household{engine};
};

}  // namespace

// A global id is the entry's byte offset in this table with the top bit set: offset 8 is id
// 0x8008, offset 0x10 is 0x8010. Anything declared ahead of these entries would move the ids.
TEST_F(Layout, GlobalTableStartsWithTheProgramStructure) {
    const auto& g = engine.rt.global_table().entries;
    EXPECT_EQ((std::vector<std::uint8_t>(g.begin(), g.begin() + 8)),
              (std::vector<std::uint8_t>{0x00, 0x10, 0x80, 0x05, 0x80, 0x02, 0x49, 0x00}));
    // the main module at 0x8008, a kind-1 entry of role 2
    EXPECT_EQ(g[8], frame::kind::kModule);
    EXPECT_EQ(g[9], 2);
    // Bytes 14 and 15 are the last of the module entry, since the next entry starts at 0x10.
    EXPECT_EQ(get16(&g[14]), 0xFFFF);
    // KORB at 0x8010: a kind-7 entry naming the main module, its record naming it
    EXPECT_EQ(household.KORB, frame::global_id(0x10));
    const auto korb = at(household.KORB);
    EXPECT_EQ(korb.kind(), frame::kind::kProcedure);
    EXPECT_EQ(get16(korb.bytes + 1), 0xFFFF);
    EXPECT_EQ(get16(korb.bytes + 6), 0x8008);
    // The argument is the position inside the entry where the data offset is stored, here the
    // three bytes between the words at 1 and 6. It is not an offset into the data.
    const std::uint8_t* record = korb.data_address(3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record), 4), "KORB");
    EXPECT_EQ(record[4], 0);
    EXPECT_EQ(get16(record + 16), 0);
}

TEST_F(Layout, ModuleOfAProcedureWithoutParametersBeginsWithA7ByteHeader) {
    app::ProgramBuilder b;
    b.add_main_procedure("KORB", [] {});
    auto m = b.add_procedure("MAIN", [] {});
    const auto& e = m.table->entries;
    // The seven bytes are one for the kind, two for the procedure's id, one zero byte and three
    // for a 24-bit offset, here all ones. The test stops here on another size, because the reads
    // below index into the vector.
    ASSERT_EQ(e.size(), 7u);
    EXPECT_EQ(e[0], frame::kind::kModuleHeader);
    EXPECT_EQ(get16(&e[1]), static_cast<std::uint16_t>(m.procedure));
    EXPECT_EQ(e[3], 0);
    EXPECT_EQ(frame::get_offset24(&e[4]), 0xFFFFFFu);
    EXPECT_EQ(frame::entry_size(e.data()), 7u);
    // so the module's next declaration gets the local id 7
    frame::TableBuilder local(*m.table);
    // A local id is the offset at which the next entry will be written, without the top bit of
    // global ids, so it equals the header's size.
    EXPECT_EQ(local.next_id(), 7);
}

TEST_F(Layout, InventoryKeyEntry) {
    const auto& inv = household.dict.file("INVENTOR");
    const auto key = at(inv.key);
    EXPECT_EQ(key.kind(), frame::kind::kKey);
    // Ten fixed bytes and a two-byte field id for each of the three components give 10 + 3 * 2 =
    // 16.
    EXPECT_EQ(frame::entry_size(key.bytes), 16u);
    EXPECT_EQ(key.bytes[4], 1);
    // The key's length is the sum of its components: 5 bytes of date, 18 of serial number and 5 of
    // cost make 28.
    EXPECT_EQ(get16(key.bytes + 5), 28);
    EXPECT_EQ(static_cast<frame::SymbolId>(get16(key.bytes + 7)), inv.file);
    EXPECT_EQ(key.bytes[9], 3);
    EXPECT_EQ(static_cast<frame::SymbolId>(get16(key.bytes + 10)), inv.field("INV:DATE_PURCH"));
    EXPECT_EQ(static_cast<frame::SymbolId>(get16(key.bytes + 12)), inv.field("INV:SERIAL_NO"));
    EXPECT_EQ(static_cast<frame::SymbolId>(get16(key.bytes + 14)), inv.field("INV:COST"));
    // the file entry names the record, the name constant and the control block
    const auto file = at(inv.file);
    EXPECT_EQ(file.kind(), frame::kind::kFile);
    EXPECT_EQ(static_cast<frame::SymbolId>(get16(file.bytes + 1)), inv.record);
    const auto name = at(static_cast<frame::SymbolId>(get16(file.bytes + 3)));
    // The constant stores its length in byte 1 and its text from byte 2, with the length taken
    // from the entry itself, so a wrong length fails the comparison too.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.bytes + 2), name.bytes[1]), "INVENTOR.DAT");
    EXPECT_EQ(get32(file.bytes + 5), 0xFFFFFFFFu);
    EXPECT_EQ(file.data_offset(9), inv.fcb_offset);
}

TEST_F(Layout, WalkingTheMembersOfARecordVisitsItsFields) {
    const auto& inv = household.dict.file("INVENTOR");
    const auto record = at(inv.record);
    ASSERT_EQ(record.kind(), frame::kind::kGroup);
    // The group's size is where its last field ends: the cost starts at 110 and takes 5 bytes,
    // giving 115. The word after it counts the members.
    EXPECT_EQ(get16(record.bytes + 4), 115);
    EXPECT_EQ(get16(record.bytes + 6), 9);
    const auto fields = frame::members(record, 9);
    ASSERT_EQ(fields.size(), 9u);
    // Compared by position, so the members must come back in the order in which the dictionary
    // lists the fields.
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(fields[i].id(), inv.fields[i]);
    // the shared group holds its four variables
    const auto shared = at(household.dict.G_SHARED);
    EXPECT_EQ(get16(shared.bytes + 4), 64);
    const auto g = frame::members(shared, 4);
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[0].id(), household.dict.G_MESSAGE);
    EXPECT_EQ(g[3].id(), household.dict.G_DEVICE);
    EXPECT_EQ(g[3].data_offset() - g[0].data_offset(), 34u);
}

TEST_F(Layout, EveryFileAsTheDictionaryDeclaresIt) {
    struct Expected {
        const char* label;
        const char* prefix;
        int data_bytes;
        int fields;
        int key_bytes;
        std::vector<int> offsets;
        std::vector<std::vector<int>> key;  // type, field number, offset, length
        std::uint32_t data_offset;
    };
    // The rows pair with dict.files by index. The last number of a row is 85, plus 27 for each
    // field, plus a key descriptor of 19 + 6 for each component, plus three bytes and the text
    // length for each picture. INVENTOR has no picture: 85 + 9 * 27 + 19 + 3 * 6 = 365. WATER has
    // one of 7 characters: 85 + 81 + 25 + 9 + 1 = 201.
    const Expected expected[] = {
        {"INVENTOR", "INV", 115, 9, 28, {0, 5, 31, 49, 83, 101, 103, 108, 110},
         {{8, 1, 0, 5}, {3, 5, 83, 18}, {8, 9, 110, 5}}, 365},
        {"VCR_TAPE", "VCR", 220, 22, 20,
         {0, 2, 7, 25, 59, 63, 68, 72, 106, 110, 115, 119, 153, 157, 162, 166, 200, 204, 209, 213, 214, 217},
         {{8, 1, 0, 2}, {3, 3, 7, 18}}, 85 + 22 * 27 + 19 + 12},
        {"MAGS", "MAG", 39, 3, 32, {0, 5, 37}, {{3, 2, 5, 32}}, 85 + 3 * 27 + 25},
        {"AUTO", "AUT", 67, 5, 11, {0, 5, 11, 15, 63}, {{3, 2, 5, 6}, {8, 1, 0, 5}}, 85 + 5 * 27 + 31},
        {"PHONE", "PHO", 170, 9, 14, {0, 14, 30, 56, 70, 84, 96, 110, 134}, {{3, 1, 0, 14}},
         85 + 9 * 27 + 25 + (2 + 26) + (2 + 16) + 2},
        {"C_CARDS", "C_C", 142, 10, 16, {0, 16, 22, 36, 58, 90, 95, 96, 110, 138}, {{3, 1, 0, 16}},
         85 + 10 * 27 + 25 + (2 + 16) + 1},
        {"WATER", "WAT", 11, 3, 2, {0, 2, 7}, {{8, 1, 0, 2}}, 85 + 3 * 27 + 25 + (2 + 7) + 1},
        {"GAS", "GAS", 11, 3, 2, {0, 2, 7}, {{8, 1, 0, 2}}, 85 + 3 * 27 + 25 + (2 + 7) + 1},
        {"TELEPHON", "TEL", 11, 3, 2, {0, 2, 7}, {{8, 1, 0, 2}}, 85 + 3 * 27 + 25 + (2 + 7) + 1},
        {"ELECT", "ELE", 11, 3, 2, {0, 2, 7}, {{8, 1, 0, 2}}, 85 + 3 * 27 + 25 + (2 + 7) + 1},
        {"SPECIAL", "SPE", 70, 4, 26, {0, 18, 30, 38}, {{3, 1, 0, 18}, {4, 3, 30, 8}},
         85 + 4 * 27 + 31 + (2 + 10) + 1},
    };
    const auto& dict = household.dict;
    // The bound is a literal: a file added to the dictionary goes unchecked until it has a row
    // above and this number grows.
    for (std::size_t i = 0; i < 11; ++i) {
        const Expected& x = expected[i];
        const auto& f = dict.files[i];
        SCOPED_TRACE(x.label);
        EXPECT_EQ(f.declaration->label, x.label);
        const std::uint8_t* fcb = engine.rt.global_table().data_at(f.fcb_offset);
        EXPECT_EQ(get16(fcb + files::fcb::kAttributes), 0x00A0);
        // A record is five bytes longer in the control block than its fields together, so
        // INVENTOR's 115 data bytes give 120.
        EXPECT_EQ(get16(fcb + files::fcb::kRecordLength), x.data_bytes + 5);
        EXPECT_EQ(get16(fcb + files::fcb::kFieldCount), x.fields);
        EXPECT_EQ(fcb[files::fcb::kKeyCount], 1);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(fcb + files::fcb::kRecordName), 12), "RECORD      ");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(fcb + files::fcb::kSecondName), 12), std::string(12, ' '));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(fcb + files::fcb::kPrefix), 3), x.prefix);
        const std::uint32_t descriptor_bytes = get32(fcb + files::fcb::kDescriptorBytes);
        const std::uint16_t pictures = get16(fcb + files::fcb::kPictureCount);
        EXPECT_EQ(descriptor_bytes + pictures + 85, x.data_offset);
        // field descriptors
        const std::uint8_t* d = fcb + files::fcb::kDescriptorTables;
        // The loop also moves d past the 27-byte field descriptors, leaving it on the key
        // descriptor that follows them. The checks after the loop depend on that.
        for (int n = 0; n < x.fields; ++n, d += 27) {
            const auto& decl = f.declaration->fields[n];
            EXPECT_EQ(d[0], decl.type);
            // Only as many characters as the declared name has are compared; what fills the rest
            // of the 16 bytes is not checked.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(d + 1), 16).substr(0, decl.name.size()), decl.name);
            EXPECT_EQ(get16(d + 17), x.offsets[n]) << decl.name;
            EXPECT_EQ(get16(d + 19), decl.length);
            EXPECT_EQ(get16(d + 23), 0);
            EXPECT_EQ(get16(d + 25), decl.picture);
        }
        // the key descriptor
        EXPECT_EQ(d[0], x.key.size());
        EXPECT_EQ(d[17], 0x30);
        EXPECT_EQ(d[18], x.key_bytes);
        // Components of six bytes follow the 19-byte head: type, field number, offset and length
        // in 1, 2, 2 and 1 bytes. Field numbers count from 1, so INVENTOR's component for field 5
        // has offset 83, which is offsets[4].
        for (std::size_t c = 0; c < x.key.size(); ++c) {
            const std::uint8_t* comp = d + 19 + 6 * c;
            EXPECT_EQ(comp[0], x.key[c][0]);
            EXPECT_EQ(get16(comp + 1), x.key[c][1]);
            EXPECT_EQ(get16(comp + 3), x.key[c][2]);
            EXPECT_EQ(comp[5], x.key[c][3]);
        }
        // the key entry agrees, and the record group spans the data bytes
        const auto key = at(f.key);
        EXPECT_EQ(get16(key.bytes + 5), x.key_bytes);
        EXPECT_EQ(get16(at(f.record).bytes + 4), x.data_bytes);
        // the key control block holds the declared flags
        EXPECT_EQ(engine.rt.global_table().data_at(f.kcb_offset)[files::kcb::kDeclaredFlags], 0x30);
    }
}

TEST_F(Layout, DecimalAndPicturedFieldDescriptors) {
    const auto& phone = household.dict.file("PHONE");
    const auto phone1 = at(phone.field("PHO:PHO_PHONE1"));
    ASSERT_EQ(phone1.kind(), frame::kind::kPicturedVariable);
    // The picture is an entry of its own, which the variable names by id in the word at byte 4.
    const auto picture = at(static_cast<frame::SymbolId>(get16(phone1.bytes + 4)));
    ASSERT_EQ(picture.kind(), frame::kind::kPicture);
    EXPECT_EQ(picture.bytes[1], 24);  // display width of "(###)-###-#### ext #####"
    const auto cost = at(household.dict.file("INVENTOR").field("INV:COST"));
    ASSERT_EQ(cost.kind(), frame::kind::kDecimalVariable);
    EXPECT_EQ(cost.bytes[4], 7);
    EXPECT_EQ(cost.bytes[5], 2);
    // A variable's data offset counts from the start of the global data, not of its record, so the
    // field's 110 is added to where the record begins.
    EXPECT_EQ(cost.data_offset(), household.dict.file("INVENTOR").record_offset + 110);
}
