/*
 * Writes raw bytes into a pipe and checks the key words that the keyboard makes of them. The
 * session and the keyboard share the pipe's read end, and a test types into the write end. The
 * break and the end of input don't come back as keys; the tests look for them through a
 * LinuxSignals object.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/linux/linux_system.h"
#include "platform/linux/terminal.h"

namespace velmora::platform {
namespace {

// The keyboard reading from a pipe in place of the terminal.
class TerminalKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::pipe(fds_), 0);
        session_ = std::make_unique<TerminalSession>(fds_[0], fds_[1]);
        keyboard_ = std::make_unique<TerminalKeyboard>(*session_);
    }
    void TearDown() override {
        // The keyboard was built on the session, so it goes first, and the descriptors close after
        // both.
        keyboard_.reset();
        session_.reset();
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    void type(const std::string& bytes) { ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
    std::uint16_t word(int timeout_ms = 200) {
        auto k = keyboard_->read(timeout_ms);
        return k ? k->word : 0;
    }

    int fds_[2]{};
    std::unique_ptr<TerminalSession> session_;
    std::unique_ptr<TerminalKeyboard> keyboard_;
};

TEST_F(TerminalKeyboardTest, EscTimeoutTellsEscFromAnAltPrefix) {
    type("\x1b");
    std::thread later([this] {
        // The pause is shorter than the 200 ms read, so "a" arrives while that read could still be
        // waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        type("a");
    });
    EXPECT_EQ(word(), 0x011B);  // the timeout passed: Esc
    later.join();
    EXPECT_EQ(word(), 0x1E61);
    // The literal is split because "a" is a hex digit and would otherwise extend the escape.
    type("\x1b" "a");
    const auto alt = keyboard_->read(200);
    ASSERT_TRUE(alt);
    EXPECT_EQ(alt->word, 0x1E00);
    EXPECT_TRUE(alt->shift & shift::kAlt);
    // A sequence split across two writes is one key.
    type("\x1b[1;");
    std::thread rest([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        type("5H");
    });
    EXPECT_EQ(word(), 0x77E0);
    rest.join();
}

TEST_F(TerminalKeyboardTest, PeekKeepsTheKeyAndLocksAreReported) {
    EXPECT_FALSE(keyboard_->peek().has_value());
    type("\x1b[A");
    const auto peeked = keyboard_->peek();
    ASSERT_TRUE(peeked);
    EXPECT_EQ(peeked->word, 0x48E0);
    EXPECT_TRUE(peeked->shift & shift::kNumLock);
    // A zero timeout leaves no time for new input: the key comes from the earlier peek, and only
    // once.
    EXPECT_EQ(word(0), 0x48E0);
    EXPECT_EQ(word(0), 0);
}

TEST_F(TerminalKeyboardTest, RefusedCharactersAndTheBreak) {
    type("\xe2\x82\xac" "b");
    EXPECT_EQ(word(), 0x3062);
    EXPECT_TRUE(keyboard_->take_refused());
    EXPECT_FALSE(keyboard_->take_refused());
    LinuxSignals signals;
    (void)signals.take_break();
    type("\x03" "c");
    EXPECT_EQ(word(), 0);  // the break ends the read so that the engine polls it
    EXPECT_TRUE(signals.take_break());
    EXPECT_EQ(word(), 0x2E63);
}

TEST_F(TerminalKeyboardTest, TheEndOfTheInputEndsTheRun) {
    LinuxSignals signals;
    EXPECT_FALSE(signals.terminate_requested());
    type("x");
    ::close(fds_[1]);
    // This duplicates the read end, so it doesn't give the pipe a writer again.
    fds_[1] = ::dup(fds_[0]);  // keeps TearDown's close harmless
    EXPECT_EQ(word(), 0x2D78);
    EXPECT_EQ(word(), 0);
    EXPECT_TRUE(signals.terminate_requested());
}

}  // namespace
}  // namespace velmora::platform
