/*
 * Writes different versions of OPTIONS.CTL and checks when read_options_file takes them into
 * rt.national. A file counts once it has the four-byte mark and at least 1359 bytes after it;
 * otherwise the call returns false and the built-in texts stay in use.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/screen/critical_error_texts.h"
#include "engine/screen/options_file.h"
#include "tests/engine/screen/screen_fixture.h"

namespace velmora::screen {
namespace {

struct OptionsFileTest : testing::ScreenFixture {
    void write(const std::string& bytes) {
        std::ofstream out(dir + "OPTIONS.CTL", std::ios::binary);
        out << bytes;
    }
    // Gives the mark followed by size bytes of 'x'. The explicit length 4 keeps the two zero
    // bytes, which a plain C string would drop.
    static std::string block_with(std::size_t size) {
        std::string b("\x86\xA7\0\0", 4);
        std::string texts(size, 'x');
        return b + texts;
    }
};

TEST_F(OptionsFileTest, OnlyACompleteReadReplacesTheBlock) {
    const frame::NationalTexts built_in = rt.national;
    struct Case {
        const char* name;
        std::string bytes;
        bool replaced;
    };
    const Case cases[] = {
        {"short", block_with(1000), false},
        {"one byte short", block_with(1358), false},
        {"wrong mark", std::string("\x86\xA7\1\0", 4) + std::string(1359, 'x'), false},
        {"mark only", block_with(0).substr(0, 3), false},
        {"complete", block_with(1359), true},
        {"longer than the block", block_with(1400), true},
    };
    for (const Case& c : cases) {
        // A successful read overwrites the block and sets loaded, so each case starts again from
        // the saved copy.
        rt.national = built_in;
        write(c.bytes);
        EXPECT_EQ(read_options_file(hp.files, rt.national), c.replaced) << c.name;
        EXPECT_EQ(rt.national.loaded, c.replaced) << c.name;
        if (!c.replaced) {
            EXPECT_EQ(rt.national.bytes, built_in.bytes) << c.name;
            EXPECT_EQ(rt.national.month_abbreviation(1), "JAN");
            EXPECT_EQ(critical_text(rt.national, CriticalText::Action), "Action:");
        } else {
            EXPECT_EQ(rt.national.bytes[0], 'x');
            // Index 1358 is the last of the 1359 bytes, so the block was filled to its end.
            EXPECT_EQ(rt.national.bytes[1358], 'x');
        }
    }
}

TEST_F(OptionsFileTest, MissingFileLeavesTheBuiltInBlock) {
    EXPECT_FALSE(read_options_file(hp.files, rt.national));
    EXPECT_FALSE(rt.national.loaded);
    EXPECT_EQ(critical_text(rt.national, CriticalText::Retry), "(R)etry  - After correcting error");
}

TEST_F(OptionsFileTest, TheFileIsClosedAfterReading) {
    write(block_with(1359));
    // If each read left a handle open, the loop could run into the system's limit on open files.
    for (int i = 0; i < 2000; ++i) ASSERT_TRUE(read_options_file(hp.files, rt.national));
}

}  // namespace
}  // namespace velmora::screen
