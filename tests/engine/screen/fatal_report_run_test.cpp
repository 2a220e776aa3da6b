// A disk that fills up during ADD, through the whole engine: the run ends
// with 255, the error log names the file and the system's reason, and the
// record written before is intact.
#include <gtest/gtest.h>

#include <fstream>

#include "app/dictionary/dictionary.h"
#include "engine/engine.h"
#include "tests/engine/files/file_fixture.h"

namespace velmora::files {
namespace {

TEST(FatalReportRun, DiskFullDuringAddEndsTheRunWithTheReport) {
    testing::TempDir dir;
    platform::HeadlessPlatform hp(dir.path);
    testing::FaultyFileSystem fs(hp.files);
    platform::Platform machine{hp.display, hp.keyboard, hp.clock, fs, hp.printer, hp.console, hp.signals,
                               hp.environment};
    hp.keyboard.push(0x1C0D);  // Enter for the report that waits at exit
    Engine engine(machine);
    int dry = 0;
    engine.keyboard.wait_hook = [&] {
        if (hp.keyboard.empty() && ++dry > 200) throw std::runtime_error("the key script ran out");
    };
    app::Dictionary d;
    bool second_add_returned = false;
    const int code = engine.run([&](Engine& e) {
        frame::Program p;
        auto& t = p.new_table("GLOBAL", true);
        frame::TableBuilder b(t);
        b.add({0, 0, 0, 0, 0});
        d = app::declare_dictionary(b);
        auto& m = p.new_module("MAIN", t);
        m.start_entry = [&] {
            const auto& inv = d.file("INVENTOR");
            ASSERT_EQ(e.files.CREATE(inv.file), 0);
            std::uint8_t* serial = e.rt.global_table().data_at(inv.record_offset + 83);
            std::memcpy(serial, "FIRST", 5);
            ASSERT_EQ(e.files.ADD(inv.file), 0);
            std::memcpy(serial, "SECOND", 6);
            fs.writes_before_failure = 0;
            fs.short_write = true;
            e.files.ADD(inv.file);
            second_add_returned = true;
        };
        return p;
    });
    EXPECT_EQ(code, 255);
    EXPECT_FALSE(second_add_returned);
    std::ifstream in(dir.path + "QUENDAL.DMP", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find(dir.path + "INVENTOR.DAT :39 (No space left on device)"), std::string::npos) << log;
    // A full disk, not the engine's 39 "TOO MANY KEYS".
    EXPECT_NE(log.find("ERROR CODE:999 DISK FULL\r\nDOS ERROR :39 UNKNOWN DOS ERROR\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("OPEN FILES:"), std::string::npos) << log;
    EXPECT_TRUE(engine.files.open_file_table().entries().empty());  // closed at the end of the run

    // The first record is on disk, whole, in both orders; the key file, left
    // in the middle of a change, is rebuilt as the start does.
    testing::Harness h({testing::household("INVENTOR")}, dir.path);
    ASSERT_EQ(h.fe.OPEN(h.at(0).file), frame::error::kKeyFileMustBeRebuilt);
    ASSERT_EQ(h.fe.BUILD(h.at(0).file), 0);
    h.fe.SET(h.at(0).key);
    ASSERT_EQ(h.fe.NEXT(h.at(0).file), 0);
    EXPECT_EQ(h.get_text(0, 5), "FIRST");
    h.fe.SET(h.at(0).file);
    ASSERT_EQ(h.fe.NEXT(h.at(0).file), 0);
    EXPECT_EQ(h.get_text(0, 5), "FIRST");
}

}  // namespace
}  // namespace velmora::files
