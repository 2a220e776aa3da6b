#pragma once
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "engine/frame/runtime.h"
#include "engine/screen/text_screen.h"

namespace velmora::screen {

// The fatal report: its text, the "Program Halt" window whose text area
// lasts for the whole run, and the error log file with the system
// information.
class FatalReport {
public:
    // wait_key waits for one key with the error help topic in force.
    FatalReport(frame::Runtime& rt, TextScreen& screen, std::function<void(std::string_view topic)> wait_key)
        : rt_(rt), screen_(screen), wait_key_(std::move(wait_key)) {
        for (auto& line : area_) line.fill(' ');
    }

    // Everything but the end of the run: the text shown and logged, then the
    // system information logged.
    void report(int code, std::string_view context);

    // The report's text, as the format builds it.
    std::string build(int code, std::string_view context);
    // The help topic for the code being reported.
    const std::string& help_topic() const { return topic_; }

    // Shows a text in the window and appends it to the error log file.
    void show(std::string_view text);
    void append_to_log(std::string_view text);
    std::string system_information();

    // Exit processing: a pending report is shown again until a key is pressed.
    bool pending() const { return pending_; }
    void show_pending();

    static constexpr int kTop = 8, kLeft = 10, kHeight = 12, kWidth = 63;
    static constexpr int kFirstRow = 10, kLastRow = 17, kFirstColumn = 12, kLastColumn = 70;
    static constexpr int kLines = 8, kLineWidth = 59;
    static constexpr std::uint8_t kAttribute = 0x4F;

private:
    WindowHandle open_window();
    void close_window(WindowHandle saved);
    void end_line();
    void prompt();

    frame::Runtime& rt_;
    TextScreen& screen_;
    std::function<void(std::string_view)> wait_key_;
    std::array<std::array<std::uint8_t, kLineWidth>, kLines> area_{};
    int column_ = kFirstColumn;
    int lines_ = 0;
    bool pending_ = false;
    std::string topic_ = "        ";
};

}  // namespace velmora::screen
