/*
 * Runs the whole engine with the household program on a headless platform and checks how a run
 * starts and ends. Keys and the command tail are set beforehand, the run returns its exit code,
 * and the console's record then shows what was printed and whether raw mode was left. Refused
 * starts and escaped exceptions both give 255.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

#include "app/household.h"
#include "engine/engine.h"
#include "platform/headless/headless_platform.h"

using namespace velmora;

namespace {

// The directory is declared before the platform because the platform is built from its path, and
// members are initialised in that order.
struct HouseholdRun {
    explicit HouseholdRun(std::string tail = "") {
        hp.environment.tail = std::move(tail);
    }
    // The engine and the household are gone when this returns; the platform outlives them, so
    // tests read the results there.
    int go() {
        Engine engine(hp.platform());
        app::Household household(engine);
        return engine.run([&](Engine&) { return household.build(); });
    }
    velmora::testing::TempDir dir;
    platform::HeadlessPlatform hp{dir.string()};
};

}  // namespace

TEST(EngineEntry, StartsRunsTheMainProcedureAndRestores) {
    HouseholdRun r("/B V=3");
    r.hp.keyboard.push(0x011B);  // Esc on the main menu, and again: the program ends
    r.hp.keyboard.push(0x011B);
    EXPECT_EQ(r.go(), 0);
    EXPECT_EQ(r.hp.console.raw_entries, 1);
    EXPECT_FALSE(r.hp.console.raw);
    EXPECT_GE(r.hp.console.restores, 1);
}

TEST(EngineEntry, TooManyArgumentsEndsWith255) {
    std::string tail;
    for (int i = 0; i < 19; ++i) tail += "a ";
    HouseholdRun r(tail);
    EXPECT_EQ(r.go(), 255);
    // Compared whole, so nothing else may have been printed before the refusal.
    EXPECT_EQ(r.hp.console.out, "\r\nToo many arguments on the command line!\r\n");
    EXPECT_FALSE(r.hp.console.raw);
}

TEST(EngineEntry, OldDosIsRefused) {
    struct OldDos final : platform::Environment {
        std::optional<std::string> get(const std::string&) override { return std::nullopt; }
        std::string command_tail() override { return ""; }
        std::uint16_t dos_version() override { return 0x0114; }
        std::uint32_t random_seed() override { return 1; }
    } old;
    platform::HeadlessPlatform hp{"/tmp"};
    // Put together by hand from the headless parts, with only the environment exchanged.
    platform::Platform p{hp.display, hp.keyboard, hp.clock, hp.files, hp.printer, hp.console, hp.signals, old};
    Engine engine(p);
    app::Household household(engine);
    EXPECT_EQ(engine.run([&](Engine&) { return household.build(); }), 255);
    EXPECT_EQ(hp.console.out, "\r\nMust be DOS Version 2.00 or greater\r\n");
}

TEST(EngineEntry, AnEscapingFaultStillRestoresTheTerminal) {
    velmora::testing::TempDir dir;
    platform::HeadlessPlatform hp{dir.string()};
    Engine engine(hp.platform());
    app::Household household(engine);
    // The return type is written out because a body that only throws would be deduced as void.
    const int code = engine.run([&](Engine&) -> frame::Program { throw std::logic_error("broken table"); });
    EXPECT_EQ(code, 255);
    EXPECT_FALSE(hp.console.raw);
    EXPECT_NE(hp.console.err.find("broken table"), std::string::npos);
}
