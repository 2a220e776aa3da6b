/*
 * Builds the text of a fatal error, shows it in a boxed window and appends it, then a description
 * of the machine, to the error log. Text enters at the window's bottom row and scrolls up; area_,
 * the column and the line count outlive the window, so the next text continues below the earlier
 * one. Characters shown set pending_, and a key wait clears it, which tells exit processing
 * whether show_pending still has something to hold on the screen. build() must run before the text
 * is shown, because it chooses the help topic for those waits.
 */
#include "engine/screen/fatal_report.h"

#include <cstdio>

#include "engine/frame/date_time.h"
#include "engine/frame/error_table.h"

namespace velmora::screen {

namespace {

constexpr std::string_view kPrompt = "Press any key to continue";
constexpr int kPromptRow = 18;
// The 25 characters fill columns 29 to 53, centred in the box's columns 10 to 72, on the row below
// the scrolling text, so scrolling leaves the prompt alone.
constexpr int kPromptColumn = 29;

// The DOS part of the report: the error number and its message.
std::pair<int, std::string> dos_part(frame::Runtime& rt, int code) {
    int e = rt.last_dos_error;
    // Tested before the comparison with code, so a sharing violation is reported even when access
    // denied is itself the error being reported.
    if (e == platform::dos::kAccessDenied && (rt.platform.environment.dos_version() >> 8) >= 3 &&
        rt.platform.files.extended_error() == platform::dos::kSharingViolation)
        return {platform::dos::kSharingViolation, "SHARING VIOLATION"};
    // The ERROR CODE line already gives this number, so the DOS line shows 0 and no message.
    if (e == code) return {0, ""};
    if (e > 18) return {e, "UNKNOWN DOS ERROR"};
    if (e < 0) return {e, "UNKNOWN DOS ERROR"};
    return {e, std::string(frame::error_message(e))};
}

}  // namespace

std::string FatalReport::build(int code, std::string_view context) {
    std::string message;
    if (code == frame::error::kProgramText) {
        message = rt_.program_text;
    } else {
        message = std::string(frame::error_message(code));
    }
    topic_ = frame::error_help_topic(code);
    const auto [e, dos_message] = dos_part(rt_, code);
    const platform::DateTime now = rt_.platform.clock.now();
    std::string text;
    text += std::string(frame::kEngineName) + " " + std::string(frame::kEngineVersion) + " " +
            frame::report_date_text(now) + " " + frame::report_time_text(now) + "\r\n";
    // Without the blanks a message taken from a variable is padded with.
    text += std::string(context.substr(0, context.find_last_not_of(' ') + 1)) + "\r\n";  // npos + 1 is 0
    text += "ERROR CODE:" + std::to_string(code) + " " + message + "\r\n";
    text += "DOS ERROR :" + std::to_string(e) + " " + dos_message + "\r\n";
    return text;
}

void FatalReport::report(int code, std::string_view context) {
    const std::string text = build(code, context);
    show(text);
    // Each append opens and closes the log itself, so the report is already written before the
    // system information is gathered.
    append_to_log(text);
    append_to_log(system_information());
}

WindowHandle FatalReport::open_window() {
    // Saved before the box is drawn, since close_window puts these cells back.
    const WindowHandle saved = screen_.save_window(kTop, kLeft, kHeight, kWidth);
    screen_.draw_box(kTop, kLeft, kHeight, kWidth, kAttribute, "Program Halt");
    for (int i = 0; i < kLines; ++i)
        screen_.write_text(kFirstRow + i, kFirstColumn, kLineWidth, area_[i].data(), kAttribute, mode::kAttribute);
    return saved;
}

void FatalReport::close_window(WindowHandle saved) {
    // The text must be read back before the screen below is restored over it; open_window redraws
    // it from area_.
    for (int i = 0; i < kLines; ++i) screen_.read_characters(kFirstRow + i, kFirstColumn, kLineWidth, area_[i].data());
    if (saved) screen_.restore_window(saved);
    else screen_.blank_area(kTop, kLeft, kHeight, kWidth, 0x07);
}

void FatalReport::prompt() {
    screen_.write_text(kPromptRow, kPromptColumn, kPrompt, kAttribute);
    screen_.flush();
}

void FatalReport::end_line() {
    ++lines_;
    // The count runs on across reports. Two four-line reports without wrapping reach 8 at the end
    // of the second, and the stop comes before the scroll, while all eight lines are still
    // visible.
    if (lines_ % kLines == 0) {
        prompt();
        // Without the pause the prompt is blanked at once and pending_ stays set, leaving the wait
        // to show_pending.
        if (rt_.options.report_pause) {
            wait_key_(topic_);
            pending_ = false;
        }
        screen_.write_text(kPromptRow, kPromptColumn, std::string(kPrompt.size(), ' '), kAttribute);
    }
    screen_.scroll_up(kFirstRow, kFirstColumn, kLines, kLineWidth, 1, kAttribute);
    column_ = kFirstColumn;
}

void FatalReport::show(std::string_view text) {
    const OverrideSuspended own_colours(screen_);
    const WindowHandle saved = open_window();
    for (const char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            end_line();
            continue;
        }
        // Wrapping waits for the next character: 59 characters fill columns 12 to 70, and a
        // newline right after them ends one line, not two.
        if (column_ > kLastColumn) end_line();
        const auto ch = static_cast<std::uint8_t>(c);
        screen_.write_text(kLastRow, column_, 1, &ch, kAttribute, mode::kAttribute);
        ++column_;
        pending_ = true;
    }
    close_window(saved);
}

void FatalReport::show_pending() {
    if (!pending_) return;
    const OverrideSuspended own_colours(screen_);
    const WindowHandle saved = open_window();
    prompt();
    wait_key_(topic_);
    pending_ = false;
    screen_.write_text(kPromptRow, kPromptColumn, std::string(kPrompt.size(), ' '), kAttribute);
    close_window(saved);
    screen_.flush();
}

void FatalReport::append_to_log(std::string_view text) {
    auto& files = rt_.platform.files;
    platform::Handle h = platform::kNoHandle;
    if (files.open_own(rt_.error_log_name, platform::OpenMode::ReadWrite, h) != 0) {
        // A file that exists but cannot be opened is left as it is; a new one is created only when
        // there is none. On failure the text is dropped silently.
        if (files.exists(rt_.error_log_name) || files.create_own(rt_.error_log_name, h) != 0) return;
    }
    std::uint64_t end = 0;
    std::size_t written = 0;
    // If the end cannot be found nothing is written, so older entries are not overwritten.
    if (files.seek(h, 0, platform::SeekFrom::End, end) == 0) files.write(h, text.data(), text.size(), written);
    files.close(h);
}

std::string FatalReport::system_information() {
    const platform::SystemInformation info = rt_.platform.environment.system_information();
    std::string text;
    char line[160];
    std::snprintf(line, sizeof line, "COMPUTER  :%s 80%u %s\r\n", info.machine.c_str(), info.processor,
                  info.coprocessor ? "8087" : " ");
    text += line;
    std::snprintf(line, sizeof line, "OPER. SYS.:%u.%u\r\n", info.os_major, info.os_minor);
    text += line;

    // In use and free: the engine's own memory, its memory stores, its swap
    // files, and all of them together.
    const auto& memory = rt_.memory;
    std::uint64_t conventional_free = memory.free_memory();
    // The smaller figure counts: 400000 free in the engine and 300000 in the system give 300000. A
    // system figure of 0 is ignored.
    if (info.memory_free != 0 && info.memory_free < conventional_free) conventional_free = info.memory_free;
    std::uint64_t ram = 0;
    std::uint64_t disk = 0;
    for (const auto& store : rt_.swap_stores.stores()) {
        if (!store.in_use) continue;
        if (store.path.empty()) ram += store.bytes;  // a memory store has no swap file
        else disk += store.bytes;
    }
    const auto memory_line = [&](const char* label, std::uint64_t used, std::uint64_t free) {
        std::snprintf(line, sizeof line, "%s:%7lu %7lu\r\n", label, static_cast<unsigned long>(used),
                      static_cast<unsigned long>(free));
        text += line;
    };
    memory_line("CONV MEM  ", memory.used(), conventional_free);
    memory_line("RAM VM    ", 0, ram);
    memory_line("DISK VM   ", 0, disk);
    memory_line("ALL       ", memory.used(), conventional_free + ram + disk);

    const std::vector<frame::OpenFileEntry> files =
        rt_.file_hooks ? rt_.file_hooks->open_files() : std::vector<frame::OpenFileEntry>{};
    if (!files.empty()) {
        text += "OPEN FILES:\r\n";
        int number = 0;
        for (const frame::OpenFileEntry& f : files) {
            // Padding guarantees three characters to index below; "R" becomes "R" and two blanks.
            const std::string flags = (f.flags + "   ").substr(0, 3);
            std::snprintf(line, sizeof line, "%3d: %02X %4.4s %c%c%c %-.78s", ++number, static_cast<unsigned>(f.handle),
                          f.type.c_str(), flags[0], flags[1], flags[2], f.name.c_str());
            std::string entry = line;
            // Index 3 is the colon after the three-wide number, for numbers up to 999: "  1: 05"
            // becomes "  1| 05". The blanks left by a short or empty name are then trimmed.
            entry[3] = '|';
            while (!entry.empty() && entry.back() == ' ') entry.pop_back();
            text += entry + "\r\n";
        }
    }
    text += "-------------------\r\n";
    return text;
}

}  // namespace velmora::screen
