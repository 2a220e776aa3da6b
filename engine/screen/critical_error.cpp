/*
 * Words a device failure and shows it as a dialog over the current screen, returning the answer to
 * the caller. critical_error_lines takes the wording from the national text block and decides
 * which answers are offered; device_failed draws them, waits for a matching letter and puts the
 * screen back before acting on it. choices and letters run in parallel: the index found in letters
 * picks the choice text to echo, and the letter itself picks the answer. Abort is not returned as
 * an answer but ends the run.
 */
#include "engine/screen/critical_error.h"

#include <cctype>

#include "engine/frame/error_table.h"
#include "engine/screen/critical_error_texts.h"
#include "engine/screen/screen_engine.h"

namespace velmora::screen {

namespace {

constexpr int kTop = 7, kLeft = 12, kHeight = 9, kWidth = 54;
constexpr std::uint8_t kAttribute = 0x4F;
constexpr std::uint8_t kLetterAttribute = 0x4E;

std::string reason_text(const frame::NationalTexts& block, const platform::DeviceFailure& f, bool printer) {
    using CT = CriticalText;
    namespace r = platform::device_reason;
    // For a printer every reason except lack of paper is reported as off-line, so the switch below
    // sees only kOutOfPaper in that case.
    if (printer && f.reason != r::kOutOfPaper) return std::string(critical_text(block, CT::PrinterOffLine));
    switch (f.reason) {
    case r::kWriteProtect: return std::string(critical_text(block, CT::WriteProtected));
    case r::kNotReady: return std::string(critical_text(block, CT::NotReady));
    case r::kCrcError: return std::string(critical_text(block, CT::CrcError));
    case r::kSectorNotFound: return std::string(critical_text(block, CT::SectorNotFound));
    case r::kOutOfPaper: return std::string(critical_text(block, CT::OutOfPaper));
    default: return std::string(critical_text(block, CT::GeneralFailure));
    }
}

bool is_printer(const std::string& name) {
    // The length test protects the three index reads. Only the first three letters count, in
    // either case, so "prn" matches and "CON" does not.
    if (name.size() < 3) return false;
    return std::toupper(static_cast<unsigned char>(name[0])) == 'P' &&
           std::toupper(static_cast<unsigned char>(name[1])) == 'R' &&
           std::toupper(static_cast<unsigned char>(name[2])) == 'N';
}

}  // namespace

CriticalErrorLines critical_error_lines(const frame::NationalTexts& block, const platform::DeviceFailure& f) {
    using CT = CriticalText;
    CriticalErrorLines lines;
    const bool printer = f.character_device && is_printer(f.device_name);
    if (f.character_device) {
        std::string name = f.device_name;
        // Device names take exactly eight columns: "PRN" gains five spaces and a longer name is
        // cut.
        name.resize(8, ' ');
        lines.row9 = std::string(critical_text(block, CT::ErrorOn)) + name;
    } else {
        // With the built-in texts, a failed read on drive A gives "Error on disk A: during read".
        lines.row9 = std::string(critical_text(block, CT::ErrorOnDisk)) + f.drive + ":" +
                     std::string(critical_text(block, CT::During)) +
                     std::string(critical_text(block, f.write ? CT::Write : CT::Read));
    }
    lines.row10 = reason_text(block, f, printer);
    lines.choices.emplace_back(critical_text(block, CT::Retry));
    lines.choices.emplace_back(critical_text(block, CT::Abort));
    // The letters must be added in the order of the choices, not in index order: Retry is 1, Abort
    // 0, Fail 3 and Ignore 2. A disk failure stops after the first two, so the other letters are
    // refused there.
    lines.letters = {answer_letter(block, 1), answer_letter(block, 0)};
    if (f.character_device) {
        lines.choices.emplace_back(critical_text(block, CT::Fail));
        lines.choices.emplace_back(critical_text(block, CT::Ignore));
        lines.letters += answer_letter(block, 3);
        lines.letters += answer_letter(block, 2);
    }
    return lines;
}

platform::FailureAnswer ScreenEngine::device_failed(const platform::DeviceFailure& failure) {
    const CriticalErrorLines lines = critical_error_lines(rt_.national, failure);
    // Stays in scope to the end of the function, so it covers the drawing and the restoring alike.
    const OverrideSuspended own_colours(text);
    // The saved region is one row and one column larger than the box.
    const std::vector<std::uint8_t> saved = text.save_region(kTop, kLeft, 10, 55);
    // Must be read before unblank_screen, since it decides whether the screen is blanked again at
    // the end.
    const bool was_blanked = text.blanked();
    text.unblank_screen();
    text.draw_box(kTop, kLeft, kHeight, kWidth, kAttribute, "");
    text.write_text(8, 14, lines.row8, kAttribute);
    text.write_text(9, 14, lines.row9, kAttribute);
    text.write_text(10, 14, lines.row10, kAttribute);
    text.write_text(11, 14, critical_text(rt_.national, CriticalText::Action), kAttribute);
    for (std::size_t i = 0; i < lines.choices.size(); ++i) {
        const int row = 11 + static_cast<int>(i);
        text.write_text(row, 30, lines.choices[i], kAttribute);
        // The letter in parentheses stands out.
        const auto open = lines.choices[i].find('(');
        // A national text may lack the parenthesis or end with it; then no letter is highlighted.
        // In "(R)etry" the parenthesis is at 0, so the R at column 31 is recoloured.
        if (open != std::string::npos && open + 1 < lines.choices[i].size())
            text.write_text(row, 30 + static_cast<int>(open) + 1, lines.choices[i].substr(open + 1, 1),
                            kLetterAttribute);
    }
    text.cursor_hidden();

    // Only the screen and the keyboard itself: no break poll, no hot keys.
    auto& keyboard = rt_.platform.keyboard;
    std::size_t chosen = 0;
    for (;;) {
        text.flush();
        const auto event = keyboard.read(55);
        // A read without an event is the chance to notice a termination request and to run the
        // wait hook; the dialog then goes on waiting.
        if (!event) {
            rt_.check_terminate();
            if (keyboard_ != nullptr && keyboard_->wait_hook) keyboard_->wait_hook();
            continue;
        }
        const char c = static_cast<char>(std::toupper(event->character()));
        // Keys without a character give 0 and are never looked up. Input is upper-cased, so the
        // letters in the block must be capitals to match.
        const auto at = c == 0 ? std::string::npos : lines.letters.find(c);
        if (at != std::string::npos) {
            chosen = at;
            break;
        }
        text.error_beep();
    }
    // The built-in "Action:" fills columns 14 to 20, so the chosen text follows it directly.
    text.write_text(11, 21, lines.choices[chosen], kAttribute);
    text.flush();
    text.restore_region(saved);
    if (was_blanked) text.blank_screen();
    text.flush();

    const char letter = lines.letters[chosen];
    if (letter == answer_letter(rt_.national, 0)) {
        // The error code is set first so that it is in place when the run ends.
        rt_.error_code = frame::error::kCriticalAbort;
        rt_.end_run(0);
    }
    if (letter == answer_letter(rt_.national, 1)) return platform::FailureAnswer::Retry;
    if (letter == answer_letter(rt_.national, 2)) return platform::FailureAnswer::Ignore;
    return platform::FailureAnswer::Fail;
}

}  // namespace velmora::screen
