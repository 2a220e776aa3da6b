// Failures of the file layer underneath: the fatal report names the file
// and the system's reason, and what was on disk before stays readable.
#include <gtest/gtest.h>

#include "tests/engine/files/file_fixture.h"

namespace velmora::files {
namespace {

using frame::SymbolId;
using testing::Harness;

files::FileDeclaration names() { return testing::make_file("NAMES", "NAM", {testing::text("NAME", 12)}, {1}); }

void add(Harness& h, const std::string& name) {
    h.set_text(0, 1, name);
    ASSERT_EQ(h.fe.ADD(h.at(0).file), 0);
}

// The names read in record order and in key order by a fresh engine from copies of the files.
std::pair<std::string, std::string> reread(Harness& crashed) {
    Harness h({names()});
    for (const char* f : {"NAMES.DAT", "NAMES.K01"})
        testing::write_bytes(h.path(f), testing::file_bytes(crashed.path(f)));
    std::pair<std::string, std::string> out;
    if (h.open_as_at_start() != 0) return {"open failed", ""};
    h.fe.SET(h.at(0).file);
    while (h.fe.NEXT(h.at(0).file) == 0) out.first += h.get_text(0, 1) + ",";
    h.fe.SET(h.at(0).key);
    while (h.fe.NEXT(h.at(0).file) == 0) out.second += h.get_text(0, 1) + ",";
    return out;
}

TEST(FaultInjection, FailedWriteAtEveryPointOfAnAddIsFatalAndLosesNothingBefore) {
    for (int point = 0; point < 8; ++point) {
        Harness h({names()});
        ASSERT_EQ(h.fe.CREATE(h.at(0).file), 0);
        for (const char* n : {"C", "A", "B"}) add(h, n);
        h.fs.writes = 0;
        h.fs.writes_before_failure = point;
        h.set_text(0, 1, "D");
        const int code = h.fatal_code([&] { h.fe.ADD(h.at(0).file); });
        if (code == -1) {  // fewer writes than this point: the add went through
            EXPECT_GT(point, 2);
            EXPECT_EQ(reread(h), std::make_pair(std::string("C,A,B,D,"), std::string("A,B,C,D,")));
            continue;
        }
        // DOS's write fault has no engine code of its own: 999 with its text.
        EXPECT_EQ(code, frame::error::kProgramText) << point;
        EXPECT_EQ(h.rt.program_text, "WRITE FAULT");
        const std::string& ctx = h.rt.last_fatal.context;
        EXPECT_NE(ctx.find(h.path("NAMES.")), std::string::npos) << ctx;
        EXPECT_NE(ctx.find(" :29"), std::string::npos) << ctx;
        EXPECT_NE(ctx.find("Input/output error"), std::string::npos) << ctx;
        EXPECT_EQ(h.rt.last_dos_error, platform::dos::kWriteFault);
        const auto [record_order, key_order] = reread(h);
        // The three acknowledged records are intact in both orders; the new
        // one is there only if its slot and header got written.
        EXPECT_TRUE(record_order == "C,A,B," || record_order == "C,A,B,D,") << point << ": " << record_order;
        EXPECT_TRUE(key_order == "A,B,C," || key_order == "A,B,C,D,") << point << ": " << key_order;
    }
}

TEST(FaultInjection, DiskFullOnWriteNamesTheFileAndTheReason) {
    Harness h({names()});
    ASSERT_EQ(h.fe.CREATE(h.at(0).file), 0);
    add(h, "A");
    h.fs.writes_before_failure = 0;
    h.fs.short_write = true;
    h.set_text(0, 1, "B");
    // Not the engine's 39 "TOO MANY KEYS": 999 with the program's own text,
    // the DOS number kept for the report's DOS line.
    EXPECT_EQ(h.fatal_code([&] { h.fe.ADD(h.at(0).file); }), frame::error::kProgramText);
    EXPECT_EQ(h.rt.program_text, "DISK FULL");
    EXPECT_EQ(h.rt.last_dos_error, platform::dos::kDiskFull);
    EXPECT_EQ(h.rt.last_fatal.context.rfind(h.path("NAMES.DAT"), 0), 0u) << h.rt.last_fatal.context;
    EXPECT_NE(h.rt.last_fatal.context.find("No space left on device"), std::string::npos);
    EXPECT_EQ(reread(h).first.substr(0, 2), "A,");
}

TEST(FaultInjection, ShortReadOfASlotIsAnInvalidDataFile) {
    Harness h({names()});
    ASSERT_EQ(h.fe.CREATE(h.at(0).file), 0);
    add(h, "A");
    add(h, "B");
    h.fs.reads_before_short = 0;
    EXPECT_EQ(h.fatal_code([&] { h.fe.GET(h.at(0).file, h.number(2)); }), frame::error::kInvalidDataFile);
    EXPECT_EQ(h.rt.last_fatal.context, h.path("NAMES.DAT"));
    // A short read of a key node is an invalid key file.
    Harness k({names()});
    ASSERT_EQ(k.fe.CREATE(k.at(0).file), 0);
    for (int i = 0; i < 40; ++i) add(k, "N" + std::to_string(i));
    k.fe.close_all();
    ASSERT_EQ(k.fe.OPEN(k.at(0).file), 0);
    k.fe.SET(k.at(0).key);
    k.fs.reads_before_short = 0;
    EXPECT_EQ(k.fatal_code([&] { k.fe.NEXT(k.at(0).file); }), frame::error::kInvalidKeyFile);
}

}  // namespace
}  // namespace velmora::files
