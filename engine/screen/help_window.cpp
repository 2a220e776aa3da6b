/*
 * Shows help topics in a window over the screen and lets the user move between them by
 * cross-references. show_help opens the file, run handles the keys, and show_topic replaces the
 * window; they share the topic shown, the saved screen under it, the link colours and the history
 * of visits. put_back_window has to run before another topic is drawn, so that the saved area is
 * the user's screen and not the old window. Once read, the index is kept, while the file is open
 * only during a show_help call.
 */
#include "engine/screen/help_window.h"

#include <algorithm>

#include "engine/screen/help_file_format.h"
#include "engine/screen/help_file_search.h"

namespace velmora::screen {

namespace {

constexpr std::string_view kReturnTopic = "RETURN  ";
constexpr int kMessageRow = 9, kMessageColumn = 20, kMessageHeight = 3, kMessageWidth = 40;
constexpr std::uint8_t kMessageColour = 0x4F;

bool leaves(KeyCode k) { return k == key::kEsc || k == key::kCtrlEsc || k == key::ctrl('Q'); }
bool follows(KeyCode k) { return k == key::kEnter || k == key::kCtrlEnter || k == key::kPgDn; }
bool function_key(KeyCode k) {
    const auto g = static_cast<std::uint8_t>(k >> 8);
    return g == group::kFunction || g == group::kShiftFunction || g == group::kCtrlFunction ||
           g == group::kAltFunction;
}
std::uint8_t upper(std::uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c; }

// While the window is shown: no break poll (a Ctrl-Break waits for the first
// key wait after it), Num Lock off; both put back however the window ends.
class WindowSuspensions {
public:
    WindowSuspensions(frame::Runtime& rt, Keyboard* keyboard, NumLockStack& stack)
        : rt_(rt), keyboard_(keyboard), stack_(stack) {
        callback_ = std::move(rt_.break_callback);
        // A moved-from std::function is left in an unspecified state, so it is cleared explicitly.
        rt_.break_callback = nullptr;
        if (keyboard_ == nullptr || !keyboard_->num_lock_control()) return;
        stack_.push(keyboard_->num_lock());
        keyboard_->set_num_lock(false);
        pushed_ = true;
    }
    ~WindowSuspensions() {
        rt_.break_callback = std::move(callback_);
        // Pops only what the constructor pushed; otherwise an entry that belongs to someone else
        // on the shared stack would be taken.
        if (!pushed_) return;
        if (const auto saved = stack_.pop()) keyboard_->set_num_lock(*saved);
    }
    WindowSuspensions(const WindowSuspensions&) = delete;
    WindowSuspensions& operator=(const WindowSuspensions&) = delete;

private:
    frame::Runtime& rt_;
    Keyboard* keyboard_;
    NumLockStack& stack_;
    std::function<void()> callback_;
    bool pushed_ = false;
};

}  // namespace

// Tries the right of the area, then the left, then the middle; rows try below, then above, then
// the middle. On an 80-column screen, take an area at column 60, 10 wide, and a window 30 wide: 60
// + 10 + 30 - 1 = 99 is too far, but 60 - 30 = 30 fits, so the window covers columns 30 to 59.
// Where neither side fits, the same window starts at 41 - 15 = 26.
WindowPlace help_window_place(int area_row, int area_column, int area_width, int height, int width) {
    WindowPlace p{};
    if (area_column + area_width + width - 1 <= kColumns) p.column = area_column + area_width;
    else if (area_column - width < 1) p.column = 41 - width / 2;
    else p.column = area_column - width;
    if (area_row + height <= kRows) p.row = area_row + 1;
    else if (area_row - height < 1) p.row = 13 - height / 2;
    else p.row = area_row - height;
    return p;
}

HelpWindow::HelpWindow(frame::Runtime& rt, TextScreen& text) : rt_(rt), text_(text), file_(rt.platform.files) {}

void HelpWindow::show_help(int row, int column, int width, std::string_view topic) {
    const std::string name = help_topic_name(topic);
    if (name == kReturnTopic) return;
    // Declared before done, so it is destroyed last: the file is closed and the history cleared
    // before the break callback and Num Lock come back.
    const WindowSuspensions suspended(rt_, keyboard_, *num_lock_stack_);
    area_row_ = row;
    area_column_ = column;
    area_width_ = width;
    opened_for_ = name;
    struct Done {
        HelpWindow& w;
        ~Done() {
            w.file_.close();
            w.clear_history();
        }
    } done{*this};
    if (open_file()) run(name);
    text_.flush();
}

bool HelpWindow::open_file() {
    for (const std::string& path : help_file_candidates(file_name_, rt_.platform.environment)) {
        if (!file_.open(path)) continue;
        // The index stays from an earlier call, so only the file itself has to be opened again,
        // for the topic records.
        if (index_loaded_) return true;
        if (file_.read_index(format_, index_)) {
            index_loaded_ = true;
            return true;
        }
        // The first file that opens decides: if its index cannot be read, later candidates are not
        // tried.
        break;
    }
    file_.close();
    message(index_loaded_ ? frame::HelpText::kHelpFileNotFound : frame::HelpText::kNoHelp);
    return false;
}

void HelpWindow::run(const std::string& topic) {
    if (show_topic(topic, 1) != Shown::kShown) return;
    for (;;) {
        // Without a keyboard Esc is assumed, so the loop ends instead of waiting.
        KeyCode k = keyboard_ != nullptr ? keyboard_->read_key() : key::kEsc;
        if (k == key::kShiftF1) k = key::kF1;
        if (leaves(k)) break;
        if (follows(k)) {
            if (topic_.links.empty()) break;
            const Visit here{topic_name_, current_ + 1};
            // A copy is needed, because show_topic replaces topic_ while it still uses the name.
            const std::string next = topic_.links[placed_links() ? static_cast<std::size_t>(current_) : 0].topic;
            // push_history can refuse for lack of memory. The result is kept because popping after
            // a missing topic would then remove an older visit instead of this one.
            const bool pushed = push_history(here);
            const Shown shown = show_topic(next, 1);
            if (shown == Shown::kReturn) break;
            // A cross-reference to nothing leaves the window where it was.
            if (shown == Shown::kMissing && pushed) pop_history();
            continue;
        }
        if (k == key::kPgUp) {
            const auto back = pop_history();
            if (back && show_topic(back->topic, back->link) == Shown::kReturn) break;
            continue;
        }
        if (k == key::kF1) {
            if (history_.empty()) {
                text_.error_beep();
                continue;
            }
            clear_history();
            if (show_topic(opened_for_, 1) == Shown::kReturn) break;
            continue;
        }
        if (function_key(k)) {
            text_.error_beep();
            continue;
        }
        if (!placed_links()) continue;
        const int n = static_cast<int>(topic_.links.size());
        switch (k) {
            case key::kTab: move_to((current_ + 1) % n); break;
            // The added n keeps the remainder from going negative: from link 0 of 5, Shift-Tab
            // gives 4.
            case key::kShiftTab: move_to((current_ + n - 1) % n); break;
            case key::kHome: move_to(0); break;
            case key::kEnd: move_to(n - 1); break;
            case key::kUp:
            case key::kDown:
            case key::kLeft:
            case key::kRight: {
                const Direction d = k == key::kUp     ? Direction::kUp
                                    : k == key::kDown ? Direction::kDown
                                    : k == key::kLeft ? Direction::kLeft
                                                      : Direction::kRight;
                const Direction back = k == key::kUp     ? Direction::kDown
                                       : k == key::kDown ? Direction::kUp
                                       : k == key::kLeft ? Direction::kRight
                                                         : Direction::kLeft;
                const int to = link(map_[static_cast<std::size_t>(current_)], d);
                move_to(to != kNoNeighbour ? to : chain_end(map_, current_, back));
                break;
            }
            default: {
                if (k >= 0x100) {
                    text_.error_beep();
                    break;
                }
                const std::uint8_t letter = upper(static_cast<std::uint8_t>(k));
                int found = -1;
                // Starts after the current link and wraps, so repeating a letter steps through the
                // links that share it: with 4 links and current_ at 2 the order is 3, 0, 1. The
                // current link itself is not tried.
                for (int i = 1; i < n && found < 0; ++i) {
                    const int at = (current_ + i) % n;
                    if (link_letter(static_cast<std::size_t>(at)) == letter) found = at;
                }
                if (found < 0) text_.error_beep();
                else move_to(found);
            }
        }
    }
    put_back_window();
}

// Reads the record before touching the window, so a missing or unreadable topic leaves the present
// one on the screen. kReturn tells run to end, either for the RETURN name without an index entry
// or when the screen beneath cannot be saved. The link argument counts from 1, as Visit stores it,
// and is clamped to the links there are.
HelpWindow::Shown HelpWindow::show_topic(const std::string& name, int link) {
    const auto entry = index_.find(name);
    std::optional<HelpTopic> topic;
    if (entry != index_.end()) topic = file_.read_topic(format_, entry->second);
    if (!topic) {
        if (entry == index_.end() && name == kReturnTopic) return Shown::kReturn;
        message(frame::HelpText::kNoHelpForTopic);
        return Shown::kMissing;
    }
    put_back_window();
    topic_ = std::move(*topic);
    topic_name_ = name;
    WindowPlace at = topic_.fixed ? WindowPlace{topic_.row, topic_.column}
                                  : help_window_place(area_row_, area_column_, area_width_, topic_.height,
                                                      topic_.width);
    // A window that would run off the screen is moved back until it fits: on 25 rows, a height of
    // 10 at row 20 becomes row 16.
    top_ = std::clamp(at.row, 1, kRows - topic_.height + 1);
    left_ = std::clamp(at.column, 1, kColumns - topic_.width + 1);
    under_ = text_.save_window(top_, left_, topic_.height, topic_.width);
    if (!under_) return Shown::kReturn;  // no memory to keep the screen under it: nothing is drawn
    text_.cursor_hidden();
    draw_cells();

    link_colours_.assign(topic_.links.size(), {});
    std::vector<PlacedItem> places;
    for (std::size_t i = 0; i < topic_.links.size(); ++i) {
        const HelpLink& l = topic_.links[i];
        // Each link gets an item, even one that cannot be highlighted, so that indexes in map_
        // match those in topic_.links.
        places.push_back(PlacedItem{l.row, l.column, std::max(l.width, 1)});
        if (!l.placed || l.row < 1 || l.row > topic_.height || l.column < 1 || l.column > topic_.width) continue;
        // Cut at the window's right edge: a link 10 wide at column 75 of a 78-column window keeps
        // 4 cells.
        const int w = std::min(l.width, topic_.width - l.column + 1);
        // Taken after draw_cells and before the first highlight, so these are the colours that
        // highlight(false) puts back.
        for (int c = 0; c < w; ++c) link_colours_[i].push_back(text_.cell(top_ + l.row - 1, left_ + l.column - 1 + c).attr);
    }
    map_ = placed_links() ? neighbour_map(places, true) : std::vector<Neighbours>{};
    const int count = static_cast<int>(topic_.links.size());
    current_ = placed_links() ? std::clamp(link, 1, std::max(count, 1)) - 1 : 0;
    highlight(true);
    return Shown::kShown;
}

void HelpWindow::put_back_window() {
    if (under_) text_.restore_window(under_);
    under_ = {};
    topic_ = {};
    topic_name_.clear();
    link_colours_.clear();
    map_.clear();
}

void HelpWindow::draw_cells() {
    namespace ctl = help_format::control;
    for (int r = 0; r < topic_.height; ++r) {
        for (int c = 0; c < topic_.width; ++c) {
            const std::size_t i = static_cast<std::size_t>(r * topic_.width + c);
            const platform::Cell& under = text_.cell(top_ + r, left_ + c);
            std::uint8_t cell[2] = {topic_.characters[i], topic_.colours[i]};
            if (!topic_.controls.empty()) {
                const std::uint8_t control = topic_.controls[i];
                // On a blank cell, control 0x22 shows the screen's character in the screen's
                // colour changed by the reverse bit; 0x60 also shows the screen's character but
                // keeps the topic's stored colour.
                if ((control & ctl::kSeeThrough) && cell[0] == ' ') cell[0] = under.ch;
                if ((control & ctl::kColourMask) == ctl::kSeeThrough)
                    cell[1] = with_colour_bits(under.attr, control & (ctl::kReverse | ctl::kIntensity | ctl::kBlink));
            }
            text_.write_text(top_ + r, left_ + c, 1, cell, 0, mode::kCells | mode::kZeroSpace);
        }
    }
}

void HelpWindow::highlight(bool on) {
    // An unplaced link, or one that starts outside the window, has no saved colours and is not
    // highlighted.
    if (topic_.links.empty() || link_colours_[static_cast<std::size_t>(current_)].empty()) return;
    const HelpLink& l = topic_.links[static_cast<std::size_t>(current_)];
    const auto& colours = link_colours_[static_cast<std::size_t>(current_)];
    std::uint8_t lit = l.colour;
    if (!(l.flags & help_format::link_flag::kStoredColour)) {
        namespace lf = help_format::link_flag;
        lit = with_colour_bits(colours.front(), l.flags & (lf::kReverse | lf::kIntensity | lf::kBlink));
        // If the flags leave the colour as it was, the link would not stand out, so it is
        // reversed.
        if (lit == colours.front()) lit = with_colour_bits(lit, mode::kReverse);
    }
    for (std::size_t c = 0; c < colours.size(); ++c) {
        const std::uint8_t keep = 0;  // the character stays
        text_.write_text(top_ + l.row - 1, left_ + l.column - 1 + static_cast<int>(c), 1, &keep, on ? lit : colours[c],
                         mode::kAttribute);
    }
}

void HelpWindow::move_to(int link) {
    if (link < 0 || link >= static_cast<int>(topic_.links.size())) return;
    highlight(false);
    current_ = link;
    highlight(true);
}

std::uint8_t HelpWindow::link_letter(std::size_t i) const {
    const HelpLink& l = topic_.links[i];
    if (l.letter != ' ') return upper(l.letter);
    // Read from the screen and not from the topic, so a character that shows through from below
    // counts as the letter.
    return upper(text_.cell(top_ + l.row - 1, left_ + l.column - 1).ch);
}

void HelpWindow::message(frame::HelpText which) {
    const WindowHandle saved = text_.save_window(kMessageRow, kMessageColumn, kMessageHeight, kMessageWidth);
    if (!saved) {
        text_.error_beep();
        return;
    }
    const OverrideSuspended own_colours(text_);
    text_.cursor_hidden();
    text_.draw_box(kMessageRow, kMessageColumn, kMessageHeight, kMessageWidth, kMessageColour, "");
    const std::string_view t = rt_.national.help_text(which);
    // Cut to the inside of the box, then centred: 10 characters start at column 20 + 30 / 2 = 35.
    const auto shown = std::min<std::size_t>(t.size(), kMessageWidth - 2);
    text_.write_text(kMessageRow + 1, kMessageColumn + (kMessageWidth - static_cast<int>(shown)) / 2,
                     t.substr(0, shown), kMessageColour);
    text_.error_beep();
    for (;;) {
        KeyCode k = keyboard_ != nullptr ? keyboard_->read_key() : key::kEsc;
        if (leaves(k) || follows(k)) break;
        if (function_key(k)) text_.error_beep();
    }
    text_.restore_window(saved);
}

bool HelpWindow::push_history(const Visit& visit) {
    auto& memory = rt_.memory;
    // Drops the oldest visits first to keep kHistoryReserve free. Each entry is charged once and
    // released once, here, in pop_history or in clear_history; these have to stay paired or the
    // runtime's memory count drifts.
    while (memory.free_memory() < kHistoryReserve && !history_.empty()) {
        history_.erase(history_.begin());
        memory.release(kHistoryEntryBytes);
    }
    if (memory.free_memory() <= kHistoryReserve || !memory.charge(kHistoryEntryBytes)) return false;
    history_.push_back(visit);
    return true;
}

std::optional<HelpWindow::Visit> HelpWindow::pop_history() {
    if (history_.empty()) return std::nullopt;
    Visit v = history_.back();
    history_.pop_back();
    rt_.memory.release(kHistoryEntryBytes);
    return v;
}

void HelpWindow::clear_history() {
    // Must come before clear, as the size gives the amount to release.
    rt_.memory.release(kHistoryEntryBytes * history_.size());
    history_.clear();
}

}  // namespace velmora::screen
