/*
 * Pins down the bytes of data and key files on disk and the codes the engine answers when it
 * creates, opens and closes them. The name and header tests call their functions directly; the
 * others run a FileEngine on files in a temporary directory. CREATE leaves its file open, so a
 * test that alters a file first calls close_all, then rewrites the bytes with write_bytes and
 * opens it again. Refusals a program can handle come back as return values, while those that end
 * the run arrive as RunEnded, which Harness::fatal_code turns into a code.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/dictionary/dictionary.h"
#include "engine/files/data_header.h"
#include "engine/files/file_names.h"
#include "tests/engine/files/file_fixture.h"

namespace velmora::files {
namespace {

using testing::Harness;
using testing::household;

TEST(FileNames, DeclaredNamesResolveToUpperCasePathsInTheCurrentDirectory) {
    struct Case {
        const char* declared;
        int error;
        const char* path;
    } cases[] = {
        {"AUTO", 0, "/home/Me/AUTO.DAT"},       {"auto.dat  ", 0, "/home/Me/AUTO.DAT"},
        {"sub\\x.dat", 0, "/home/Me/SUB/X.DAT"}, {"C:\\DATA\\PHONE", 0, "/DATA/PHONE.DAT"},
        {"NOTES.TXT", 0, "/home/Me/NOTES.TXT"}, {"ITEMS.K10", 0, "/home/Me/ITEMS.K10"},
        {"TOOLONGNAME.DAT", 45, ""},            {"A.DATA", 45, ""},
        {"BAD NAME.DAT", 45, ""},               {"A*.DAT", 45, ""},
        {"", 45, ""},                           {"DIR\\..", 45, ""},
        {"X.MEM", 66, nullptr},                 {"X.LOG", 66, nullptr},
        {"X.k01", 66, nullptr},                 {"X.I99", 66, nullptr},
        {"X.T00", 66, nullptr},
    };
    // The path is compared only where no error is expected, so the "" of the 45 rows and the
    // nullptr of the 66 rows are never looked at.
    for (const auto& c : cases) {
        const ResolvedName r = resolve_data_file_name(c.declared, "/home/Me/");
        EXPECT_EQ(r.error, c.error) << c.declared;
        if (c.path != nullptr && c.error == 0) {
            EXPECT_EQ(r.path, c.path) << c.declared;
        }
    }
}

// The two digits after K run 0-9 then A-Z: key 10 is 0A, and key 36 is 1 * 36 + 0, hence K10 and
// not K36.
TEST(FileNames, KeyFileExtensionsCountInBaseThirtySix) {
    EXPECT_EQ(key_file_path("/d/INVENTOR.DAT", 1), "/d/INVENTOR.K01");
    EXPECT_EQ(key_file_path("/d/INVENTOR.DAT", 10), "/d/INVENTOR.K0A");
    EXPECT_EQ(key_file_path("/d/INVENTOR.DAT", 36), "/d/INVENTOR.K10");
    // The directory has a dot too; only the one in the file name may be taken as the start of the
    // extension.
    EXPECT_EQ(with_extension("/d.x/A.DAT", "LOG"), "/d.x/A.LOG");
}

// The header written with every change comes from the control block's
// fields and reads back as them: each field in its place and width, the
// signature, log marker and check as a closed file has them.
TEST(DataHeader, TheControlBlockEncodesAsTheHeaderThatDecodesToIt) {
    std::array<std::uint8_t, fcb::kDescriptorTables> block{};
    // Neighbouring bytes differ (7, 20, 33, ...) and the pattern repeats only after 256 bytes, so
    // a field taken from one byte too early or too late shows up as a mismatch.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(7 + 13 * i);
    const auto bytes = DataFileHeader::encode_control_block(block.data());
    const DataFileHeader h = DataFileHeader::decode(bytes.data());
    EXPECT_TRUE(h.signed_q3());
    EXPECT_EQ(h.log_marker, 0u);
    EXPECT_EQ(h.header_check, 0u);
    EXPECT_EQ(h.attributes, frame::get16(block.data() + fcb::kAttributes));
    EXPECT_EQ(h.encode(), bytes);
    std::array<std::uint8_t, fcb::kDescriptorTables> back{};
    h.into_control_block(back.data());
    // Each pair is a field's offset in the control block and its width in bytes. Only these ranges
    // must survive the round trip; the rest of the block is not compared.
    const std::pair<int, int> fields[] = {
        {fcb::kKeyCount, 1},    {fcb::kRecordCount, 4}, {fcb::kDeletedCount, 4}, {fcb::kFieldCount, 2},
        {fcb::kPictureCount, 2}, {fcb::kArrayCount, 2}, {fcb::kRecordLength, 2}, {fcb::kDataOffset, 4},
        {fcb::kLastLive, 4},    {fcb::kFirstLive, 4},   {fcb::kDeletedHead, 4},  {fcb::kRecordName, 24},
        {fcb::kPrefix, 6},      {fcb::kMemoLength, 2},  {fcb::kMemoInfo, 2},     {fcb::kChangeTime, 4},
        {fcb::kChangeDate, 4},
    };
    for (const auto& [at, size] : fields)
        for (int i = 0; i < size; ++i) EXPECT_EQ(back[at + i], block[at + i]) << at << "+" << i;
}

TEST(Create, NewInventoryFileIsHeaderAndDescriptorsAndItsKeyFileTwoBlocks) {
    // The real dictionary, as the application declares it.
    testing::TempDir dir;
    platform::HeadlessPlatform machine(dir.path);
    frame::Runtime rt(machine.platform());
    frame::Program program;
    frame::TableBuilder b(program.new_table("GLOBAL", true));
    b.add({0, 0x10, 0x80, 5, 0x80});
    // The declarations go into the table while program still owns it. Loading moves the program
    // into the runtime, so b is not used after that.
    const app::Dictionary d = app::declare_dictionary(b);
    rt.load(std::move(program));
    FileEngine fe(rt);

    ASSERT_EQ(fe.CREATE(d.file("INVENTOR").file), 0);
    const auto data = testing::file_bytes(dir.path + "INVENTOR.DAT");
    const auto key = testing::file_bytes(dir.path + "INVENTOR.K01");
    // The field descriptors start at 85 and take 9 * 27 = 243 bytes, which puts the key descriptor
    // at 328; its 37 bytes end the file at 365. With no records yet, the data offset checked below
    // is this same size.
    ASSERT_EQ(data.size(), 365u);
    ASSERT_EQ(key.size(), 1024u);
    EXPECT_EQ(data[0], 'Q');
    EXPECT_EQ(data[1], '3');
    EXPECT_EQ(frame::get16(&data[2]), 0x00A0);
    EXPECT_EQ(data[4], 1);
    for (int at : {5, 9, 25, 29, 33, 71}) EXPECT_EQ(frame::get32(&data[at]), 0u) << at;
    EXPECT_EQ(frame::get16(&data[13]), 9);
    EXPECT_EQ(frame::get16(&data[19]), 120);
    EXPECT_EQ(frame::get32(&data[21]), 365u);
    EXPECT_EQ(std::string(data.begin() + 37, data.begin() + 49), "RECORD      ");
    EXPECT_EQ(std::string(data.begin() + 61, data.begin() + 64), "INV");
    // 20 December 2026 10:30:00.00 as standard date and time.
    EXPECT_EQ(frame::get32(&data[75]), 3780001u);
    // Both stamps are counts. The time above is in hundredths of a second starting at 1: 10:30 is
    // 37800 seconds, so 37800 * 100 + 1. This one is a day number.
    EXPECT_EQ(frame::get32(&data[79]), 82537u);
    EXPECT_EQ(std::string(data.begin() + 86, data.begin() + 102), "INV:DATE_PURCH  ");
    // Key descriptor after nine field descriptors: 3 components, flags 0x30, length 28.
    const std::size_t k = 85 + 9 * 27;
    EXPECT_EQ(data[k], 3);
    EXPECT_EQ(std::string(data.begin() + k + 1, data.begin() + k + 17), "INV:INVEN_KEY   ");
    EXPECT_EQ(data[k + 17], 0x30);
    EXPECT_EQ(data[k + 18], 28);

    const std::vector<std::uint8_t> header{1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0,
                                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x30, 15, 3, 32, 0, 1, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(key.begin(), key.begin() + 35), header);
    // The ASSERT stops at the first stray byte, where an EXPECT could report up to 989 of them.
    for (std::size_t i = 35; i < key.size(); ++i) ASSERT_EQ(key[i], 0) << i;

    struct stat st{};
    ASSERT_EQ(::stat((dir.path + "INVENTOR.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((dir.path + "INVENTOR.K01").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Create, PictureDescriptorsGainTheirZeroByteAndTheDataOffsetCountsThem) {
    Harness h({household("PHONE")});
    h.at(0);
    // The harness declares the picture texts; the control block holds them without the zero byte.
    ASSERT_EQ(h.fe.CREATE(h.at(0).file), 0);
    const auto data = testing::file_bytes(h.path("PHONE.DAT"));
    const std::uint32_t offset = frame::get32(&data[21]);
    EXPECT_EQ(offset, data.size());
    const std::string tail(data.end() - 29 - 19, data.end());
    // Each descriptor is a two-byte length, low byte first, then the text with its zero byte. The
    // first text has 26 characters, so its length is 27 (0x1b) and it takes 29 bytes; the second
    // has 16, giving 17 (0x11) and 19 bytes. The count of 48 is passed because the zero bytes
    // would otherwise end the string early.
    EXPECT_EQ(tail, std::string("\x1b\0p(###)-###-#### ext #####p\0\x11\0p(###)-###-####p\0", 48));
}

TEST(Open, ReopenedFileKeepsItsDescriptorsAndReturnsItsCodes) {
    Harness h({household("AUTO")});
    EXPECT_EQ(h.fe.OPEN(h.at(0).file), 2);  // not found: the application creates it
    EXPECT_EQ(h.rt.error_code, 2);
    ASSERT_EQ(h.fe.CREATE(h.at(0).file), 0);
    EXPECT_EQ(h.fe.OPEN(h.at(0).file), 51);  // CREATE left it open
    const auto before = testing::file_bytes(h.path("AUTO.DAT"));
    EXPECT_EQ(h.fe.CLOSE(h.at(0).file), 0);
    EXPECT_EQ(h.fe.CLOSE(h.at(0).file), 37);
    EXPECT_EQ(h.fe.OPEN(h.at(0).file), 0);
    // One declared file takes two entries, the data file first and then its key file.
    EXPECT_EQ(h.fe.open_file_table().entries().size(), 2u);
    EXPECT_EQ(h.fe.open_file_table().entries()[0].path, h.path("AUTO.DAT"));
    h.fe.close_all();
    EXPECT_TRUE(h.fe.open_file_table().entries().empty());
    // The bytes were taken right after CREATE, so closing, reopening and closing again must leave
    // the data file unchanged, time stamps included.
    EXPECT_EQ(testing::file_bytes(h.path("AUTO.DAT")), before);

    // A missing key file is returned for the rebuild.
    std::filesystem::remove(h.path("AUTO.K01"));
    EXPECT_EQ(h.fe.OPEN(h.at(0).file), 46);
    EXPECT_TRUE(h.fe.open_file_table().entries().empty());
    // An implicit open halts with the statement's text.
    EXPECT_EQ(h.fatal_code([&] { h.fe.SET(h.at(0).file); }), 46);
    // OPEN hands 46 back to its caller, but SET on a closed file opens it on the way and ends the
    // run with the same code, naming itself in the context.
    EXPECT_EQ(h.rt.last_fatal.context, "ERROR IN SET");
}

TEST(Open, TwoSpellingsOfOneFileAreOneOpenFile) {
    auto a = household("MAGS");
    auto b = household("MAGS");
    // Lower case and without extension, this still resolves to MAGS.DAT. Open files are therefore
    // matched by resolved path, not by symbol or declared text.
    b.disk_name = "mags";
    Harness h({a, b});
    ASSERT_EQ(h.fe.CREATE(h.at(0).file), 0);
    EXPECT_EQ(h.fe.OPEN(h.at(1).file), 51);
}

TEST(Create, RefusalsAndTheLogCheck) {
    auto nocreate = household("GAS");
    // Replacing the whole attribute value drops the create attribute, which is what CREATE answers
    // with 54.
    nocreate.attributes = attribute::kReuseDeleted;
    auto badname = household("WATER");
    badname.disk_name = "WATER.LOG";
    auto logged = household("ELECT");
    Harness h({nocreate, badname, logged});
    EXPECT_EQ(h.fe.CREATE(h.at(0).file), 54);
    EXPECT_EQ(h.fe.CREATE(h.at(1).file), 66);
    // A log lying beside the data file ends the run with 59, unlike the two refusals above, which
    // are returned.
    testing::write_bytes(h.path("ELECT.LOG"), {1});
    EXPECT_EQ(h.fatal_code([&] { h.fe.CREATE(h.at(2).file); }), 59);
}

TEST(Open, CreateAttributeOfTheDeclarationIsWrittenBackToTheFile) {
    auto decl = household("TELEPHON");
    Harness h({decl});
    ASSERT_EQ(h.fe.CREATE(h.at(0).file), 0);
    h.fe.close_all();
    auto bytes = testing::file_bytes(h.path("TELEPHON.DAT"));
    // Byte 2 is the low byte of the attribute word. CREATE wrote 0xA0; without the 0x80 bit 0x20
    // is left, and OPEN must put that bit back.
    bytes[2] = 0x20;  // the file lost its create bit
    testing::write_bytes(h.path("TELEPHON.DAT"), bytes);
    ASSERT_EQ(h.fe.OPEN(h.at(0).file), 0);
    EXPECT_EQ(testing::file_bytes(h.path("TELEPHON.DAT"))[2], 0xA0);
}

TEST(Open, ReadOnlyFileOpensWithTheWarning) {
    Harness h({household("SPECIAL")});
    ASSERT_EQ(h.fe.CREATE(h.at(0).file), 0);
    h.fe.close_all();
    h.fs.refuse_writers = true;  // as a file the user may only read
    EXPECT_EQ(h.fe.OPEN(h.at(0).file), 67);
    // A code of 67 still leaves the file open, so a caller must not take every non-zero code as a
    // failed open.
    EXPECT_EQ(h.fe.record_file(h.at(0).file, "").fcb[fcb::kOpenState], 0x81);
    h.fs.refuse_writers = false;
}

TEST(Open, LockedFileIsWaitedForOnceASecondUntilReleased) {
    Harness h({household("GAS")});
    ASSERT_EQ(h.fe.CREATE(h.at(0).file), 0);
    h.fe.close_all();
    auto bytes = testing::file_bytes(h.path("GAS.DAT"));
    for (int at : {2, 71}) {  // the lock bit, then another program's log marker
        auto locked = bytes;
        locked[at] |= 1;
        testing::write_bytes(h.path("GAS.DAT"), locked);
        int polls = 0;
        // Runs once in each round of the wait. The third call restores the unlocked bytes, so OPEN
        // succeeds after three rounds of 1000 ms on the headless clock.
        h.rt.break_callback = [&] {
            if (++polls == 3) testing::write_bytes(h.path("GAS.DAT"), bytes);
        };
        const auto start = h.hp.clock.elapsed_ms_;
        EXPECT_EQ(h.fe.OPEN(h.at(0).file), 0) << at;
        EXPECT_EQ(polls, 3);
        EXPECT_EQ(h.hp.clock.elapsed_ms_ - start, 3000);
        // The next pass rewrites the file and opens it again, which would answer 51 if it were
        // still open.
        h.fe.close_all();
    }
}

TEST(Open, CtrlBreakDuringTheWaitOffersTheStop) {
    Harness h({household("GAS")});
    ASSERT_EQ(h.fe.CREATE(h.at(0).file), 0);
    h.fe.close_all();
    auto bytes = testing::file_bytes(h.path("GAS.DAT"));
    bytes[2] |= 1;
    testing::write_bytes(h.path("GAS.DAT"), bytes);
    h.hp.signals.pending_break = true;  // no stop dialog here: the user cannot continue
    int exit_code = -1;
    try {
        h.fe.OPEN(h.at(0).file);
    } catch (const frame::RunEnded& e) {
        exit_code = e.exit_code;
    }
    // The -1 set above would remain if OPEN had returned; 0 shows that the run was ended, and as a
    // normal exit.
    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(h.rt.error_code, frame::error::kUserAbort);
}

}  // namespace
}  // namespace velmora::files
