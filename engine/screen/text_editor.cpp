// The text editor of entry fields whose value is plain text.
#include <algorithm>
#include <cctype>

#include "engine/screen/field_editors.h"

namespace velmora::screen {

namespace {

constexpr KeyCode kCtrlBackslash = key::ctrl('\\');

// Tests single characters only, so "1-e." passes. A space is refused, and blanks in a numeric
// field come from the deleting keys or the pad star.
bool numeric_character(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E';
}

// The cast matters because toupper and tolower are undefined for the negative values a signed char
// can hold.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Edits a text of fixed length through a window that may be narrower. Each edit keeps text_ at
// length_ characters, padding with blanks, and cursor_ ranges from 0 to length_, the place after
// the last character. on_key changes text and cursor, then run scrolls and redraws until a key
// yields the number of the field to go to.
class TextEditor {
public:
    TextEditor(EditorContext& ctx, const TextEditRequest& request, std::string& text)
        : ctx_(ctx), ts_(ctx.screen), rq_(request), text_(text) {
        // At least one character is needed for text_.back() and the width clamp below. The blank
        // goes into the caller's string and stays there.
        if (text_.empty()) text_ = " ";
        original_ = text_;
        length_ = static_cast<int>(text_.size());
        row_ = std::clamp(rq_.row, 1, kRows);
        column_ = std::clamp(rq_.column, 1, kColumns);
        // The window is no wider than the text and ends at the screen edge: width 20 at column 75
        // for a 30-character text becomes 80 - 75 + 1 = 6.
        width_ = std::clamp(std::min(rq_.width, length_), 1, kColumns - column_ + 1);
    }

    int run() {
        if (ctx_.state.pass_through) {
            ts_.cursor_hidden();
            return rq_.field + 1;
        }
        ctx_.state.changed = false;
        // Must be read before the first redraw paints over the cell; leave() gives the whole
        // window this colour again.
        rest_colour_ = ts_.cell(row_, column_).attr;
        redraw();
        for (;;) {
            const KeyCode k = ctx_.keyboard.engine_key();
            if (auto result = on_key(k)) {
                leave();
                return *result;
            }
            ctx_.state.changed = text_ != original_;
            // Scrolling comes before drawing because both the visible text and the cursor's column
            // are computed from first_visible_.
            scroll_to_cursor();
            redraw();
        }
    }

private:
    // The key's action; a field number when the key ends the field.
    std::optional<int> on_key(KeyCode k) {
        // These keys become ordinary characters before the range test, so they pass the same
        // upper-case and numeric checks as typed ones.
        if (k == key::kPadPlus) k = '+';
        else if (k == key::kPadMinus) k = '-';
        else if (k == key::kShiftSpace) k = ' ';
        if (k <= 0xFF) return character(static_cast<char>(k));
        switch (k) {
            case key::kEnter:
            case key::kDown: return rq_.field + 1;
            case key::kEsc: {
                // After a change, Esc only brings back the original text and stays in the field;
                // pressed again, it goes to the previous field. Up does both at once, while Enter
                // and Down keep the edits.
                const bool changed = text_ != original_;
                text_ = original_;
                cursor_ = first_visible_ = 0;
                if (changed) return std::nullopt;
                return rq_.field - 1;
            }
            case key::kUp: text_ = original_; return rq_.field - 1;
            case key::kBackspace: backspace(); return std::nullopt;
            case key::kTab: return tab();
            case key::kShiftTab:
                if (cursor_ == 0) beep();
                else cursor_ = (cursor_ - 1) / 8 * 8;
                return std::nullopt;
            case key::kPadStar:
                // Opens a blank at the cursor whatever the insert mode, without moving the cursor.
                // The last character must be blank, since the shift drops it.
                if (at_end() || text_.back() != ' ') beep();
                else shift_right_from_cursor(' ');
                return std::nullopt;
            // The first press goes to the left edge of the window, the next to the start of the
            // text.
            case key::kHome: cursor_ = cursor_ == first_visible_ ? 0 : first_visible_; return std::nullopt;
            case key::kEnd: end(); return std::nullopt;
            case key::kLeft:
                if (cursor_ == 0) beep();
                else --cursor_;
                return std::nullopt;
            case key::kRight: return right();
            case key::kIns: ctx_.state.insert_mode = !ctx_.state.insert_mode; return std::nullopt;
            case key::kDel:
                if (at_end()) {
                    beep();
                } else {
                    text_.erase(static_cast<std::size_t>(cursor_), 1);
                    // The blank added at the end keeps the length fixed.
                    text_.push_back(' ');
                }
                return std::nullopt;
            case key::kCtrlHome:
                text_.assign(text_.size(), ' ');
                cursor_ = 0;
                return std::nullopt;
            case key::kCtrlEnd:
                std::fill(text_.begin() + cursor_, text_.end(), ' ');
                return std::nullopt;
            case key::kCtrlLeft: word_left(); return std::nullopt;
            case key::kCtrlRight: word_right(); return std::nullopt;
            case kCtrlBackslash:
                if (rq_.upper_case) {
                    beep();
                    return std::nullopt;
                }
                if (!at_end()) {
                    char& c = text_[static_cast<std::size_t>(cursor_)];
                    c = std::isupper(static_cast<unsigned char>(c)) ? lower(c) : upper(c);
                }
                return right();
            default: beep(); return std::nullopt;
        }
    }

    std::optional<int> character(char c) {
        if (rq_.upper_case) c = upper(c);
        if (rq_.numeric_only && !numeric_character(c)) {
            beep();
            return std::nullopt;
        }
        if (!at_end()) {
            if (ctx_.state.insert_mode) {
                // A full text refuses the insertion rather than lose its last character.
                if (text_.back() != ' ') {
                    beep();
                    return std::nullopt;
                }
                shift_right_from_cursor(c);
            } else {
                text_[static_cast<std::size_t>(cursor_)] = c;
            }
        }
        // At the end nothing has been stored, and right() sounds the beep.
        return right();
    }

    std::optional<int> right() {
        if (at_end()) {
            beep();
            return std::nullopt;
        }
        ++cursor_;
        // With auto_advance, stepping past the last character completes the field; otherwise the
        // cursor rests there.
        if (rq_.auto_advance && at_end()) return rq_.field + 1;
        return std::nullopt;
    }

    std::optional<int> tab() {
        if (at_end()) {
            beep();
            return std::nullopt;
        }
        // In a text of 20 characters, 13 moves to 16, while 17 would reach 24 and so goes to the
        // end or completes the field.
        const int next = (cursor_ / 8 + 1) * 8;
        if (next >= length_) {
            if (rq_.auto_advance) return rq_.field + 1;
            cursor_ = length_;
            return std::nullopt;
        }
        cursor_ = next;
        return std::nullopt;
    }

    void backspace() {
        if (cursor_ == 0) return;
        if (ctx_.state.insert_mode) {
            text_.erase(static_cast<std::size_t>(cursor_ - 1), 1);
            text_.push_back(' ');
        } else {
            // In overwrite mode the character is blanked and the text after it stays in place.
            text_[static_cast<std::size_t>(cursor_ - 1)] = ' ';
        }
        --cursor_;
    }

    void end() {
        // With width 10 and 25 characters of text in a longer field, End goes first to 9, the last
        // visible cell, then to 25. A text ending before the window's edge is reached at once.
        const int last_visible = std::min(first_visible_ + width_ - 1, length_);
        const int after_text = static_cast<int>(text_.find_last_not_of(' ') + 1);  // npos + 1 is 0
        if (cursor_ == last_visible || after_text < last_visible) cursor_ = after_text;
        else cursor_ = last_visible;
    }

    // At the start (or the end) of the text a word move does nothing.
    void word_left() {
        if (cursor_ == 0) return;
        // Skips blanks to the left, then runs to the start of the word: in "ab cd", 5 goes to 3,
        // then 3 to 0.
        int c = cursor_ - 1;
        while (c > 0 && text_[static_cast<std::size_t>(c)] == ' ') --c;
        while (c > 0 && text_[static_cast<std::size_t>(c - 1)] != ' ') --c;
        cursor_ = c;
    }

    void word_right() {
        if (at_end()) return;
        // From the last word this crosses the trailing blanks to length_, but never completes the
        // field, even with auto_advance.
        int c = cursor_;
        while (c < length_ && text_[static_cast<std::size_t>(c)] != ' ') ++c;
        while (c < length_ && text_[static_cast<std::size_t>(c)] == ' ') ++c;
        cursor_ = c;
    }

    // Shifts the text from the cursor one right (its last character, a
    // space, drops off) and puts c at the cursor.
    void shift_right_from_cursor(char c) {
        text_.pop_back();
        text_.insert(text_.begin() + cursor_, c);
    }

    bool at_end() const { return cursor_ >= length_; }
    void beep() { ts_.error_beep(); }

    void scroll_to_cursor() {
        if (cursor_ < first_visible_) first_visible_ = cursor_;
        else if (cursor_ >= first_visible_ + width_) first_visible_ = cursor_ - width_ + 1;
    }

    void show(std::uint8_t colour) {
        std::string window = text_.substr(static_cast<std::size_t>(first_visible_), static_cast<std::size_t>(width_));
        // When the cursor stands after the last character the window can reach one cell past the
        // text, and this fills it with a blank.
        window.resize(static_cast<std::size_t>(width_), ' ');
        ts_.write_text(row_, column_, window, colour, mode::kAttribute | mode::kZeroSpace);
    }

    void redraw() {
        show(rq_.colour);
        ts_.place_cursor(row_, column_ + cursor_ - first_visible_);
        // Insert mode takes precedence, so a numeric field shows the block cursor only while
        // overwriting.
        if (ctx_.state.insert_mode) ts_.cursor_half();
        else if (rq_.numeric_only) ts_.cursor_block();
        else ts_.cursor_normal();
    }

    void leave() {
        ts_.cursor_hidden();
        // The field is left showing the beginning of its text, however far it was scrolled.
        first_visible_ = 0;
        show(rest_colour_);
        ctx_.state.changed = text_ != original_;
    }

    EditorContext& ctx_;
    TextScreen& ts_;
    const TextEditRequest& rq_;
    std::string& text_;
    std::string original_;
    int length_ = 1;
    int row_ = 1, column_ = 1, width_ = 1;
    int cursor_ = 0;
    int first_visible_ = 0;
    std::uint8_t rest_colour_ = 0x07;
};

}  // namespace

// Edits the caller's text in place and returns the field to go to, without checking that it
// exists: leaving field 1 backwards gives 0.
int edit_text(EditorContext& ctx, const TextEditRequest& request, std::string& text) {
    return TextEditor(ctx, request, text).run();
}

}  // namespace velmora::screen
