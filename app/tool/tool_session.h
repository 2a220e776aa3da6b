#pragma once
#include <functional>
#include <memory>
#include <string>

#include "app/household.h"
#include "engine/engine.h"
#include "engine/frame/hooks.h"
#include "platform/headless/headless_platform.h"
#include "platform/linux/linux_system.h"
#include "platform/linux/posix_file_system.h"

namespace velmora::app::tool {

// The engine as the data tool runs it: the real files of one directory and
// the real clock, no screen and no keys. A fatal error of the engine ends
// the operation, not the process, and leaves its text.
class ToolSession {
public:
    explicit ToolSession(const std::string& directory);

    Engine& engine() { return *engine_; }
    Household& household() { return *household_; }
    platform::FileSystem& files() { return files_; }
    const std::string& directory() const { return directory_; }

    // Runs f; false with the engine's error text when it ended the run.
    bool run(const std::function<void()>& f, std::string& error);

private:
    class Hooks final : public frame::ScreenHooks {
    public:
        void close_screens_of(const frame::DescriptorTable&) override {}
        bool stop_dialog(std::string_view) override { return false; }
        void report_fatal(int code, std::string_view context) override;
        void engine_exit() override {}
        void machine_exit() override {}
        void unblank() override {}
        std::string text;
    };

    std::string directory_;
    platform::HeadlessPlatform quiet_;
    platform::SystemClock clock_;
    platform::PosixFileSystem files_;
    platform::Platform platform_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Household> household_;
    Hooks hooks_;
};

}  // namespace velmora::app::tool
