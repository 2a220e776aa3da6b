// The editor of entry fields shown through a number, date, time or pattern
// picture: typing goes only into digit positions, the literals stay.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/frame/conversion_matrix.h"
#include "engine/frame/picture_format.h"
#include "engine/screen/field_editors.h"
#include "engine/screen/picture_layout.h"

namespace velmora::screen {

namespace {

namespace pic = frame::picture;
namespace pc = frame::picture::code;

// The record with blank-when-zero cleared and, for a number, sign and
// currency pinned to their places, so that nothing moves while typing.
std::vector<std::uint8_t> private_copy(const frame::PictureRecord& r) {
    // The bytes are copied because the caller's record must keep its own flags: finish() shows the
    // final value through it. Flag changes leave the token positions alone, so layout_, built from
    // the original, also fits the copy.
    std::vector<std::uint8_t> copy(r.data(), r.data() + r.size());
    copy[pic::kTypeByte] = static_cast<std::uint8_t>(copy[pic::kTypeByte] & ~pic::kBlankWhenZero);
    if (r.type() == pic::kTypeNumeric) copy[pic::numeric::kPinned] |= 1;
    return copy;
}

// Edits a formatted text in place. run() sends each key to on_key(), which returns nullopt to go
// on or a field number to leave; normalise() and redraw() follow each key that keeps the field
// open. There are two modes: overwrite, where the cursor walks the digit positions, and right
// entry, where it stays on the last integer digit and digits shift left into place.
class PicturedEditor {
public:
    PicturedEditor(EditorContext& ctx, const PicturedEditRequest& request, double& value)
        : ctx_(ctx),
          ts_(ctx.screen),
          rq_(request),
          value_(value),
          entry_value_(value),
          layout_(request.picture),
          rt_(ctx.keyboard.runtime()) {}

    int run() {
        const frame::PictureRecord& r = rq_.picture;
        // A picture without digit positions, or a place outside the screen, ends the call with the
        // field's own number before the value, the mode or the screen is touched.
        if (r.data() == nullptr || !r.has_tokens() || !layout_.editable() ||
            rq_.column + layout_.width() - 1 > kColumns || rq_.row < 1 || rq_.row > kRows || rq_.column < 1)
            return rq_.field;
        copy_ = private_copy(r);
        type_ = r.type();
        number_ = type_ == pic::kTypeNumeric || type_ == pic::kTypeExponential;
        saved_insert_ = ctx_.state.insert_mode;
        forced_ = rq_.overwrite || rq_.insert;
        // A mode set by the request wins over the engine-wide one. Without integer digits
        // last_integer() is -1, which home() would use as the cursor in right entry, so such
        // pictures are held in overwrite mode.
        overwrite_ = rq_.overwrite || (!rq_.insert && !ctx_.state.insert_mode) || layout_.last_integer() < 0;
        // Shape and colour must be read before the first redraw(), which changes both; finish()
        // puts them back.
        entry_shape_ = ts_.cursor_shape();
        rest_colour_ = ts_.cell(rq_.row, rq_.column).attr;
        start();
        normalise();
        redraw();
        for (;;) {
            // With pass_through set, Enter stands in for the keyboard. complete() then returns a
            // result on all its paths, so the loop ends on its first turn without waiting for a
            // key.
            const KeyCode k = ctx_.state.pass_through ? key::kEnter : ctx_.keyboard.engine_key();
            if (auto result = on_key(k)) return *result;
            normalise();
            redraw();
        }
    }

private:
    // --- start, the end

    void start() {
        // Also run by Esc to undo the edits: the text is built again from entry_value_, while
        // overwrite_ keeps the mode reached so far.
        ctx_.state.changed = false;
        sign_ = 0;
        hidden_ = ctx_.state.pass_through;
        // The flag keeps a restart by Esc from pushing Num Lock a second time, as finish() pops it
        // once.
        if (rq_.num_lock && !num_lock_pushed_) num_lock_pushed_ = push_num_lock(ctx_, true);
        text_ = format(copy_.data(), entry_value_);
        // A text of nothing but asterisks means that the value does not fit. The flag is kept so
        // that complete() can tell an untouched field from one where the substituted 0 was edited.
        overflowed_ = text_.find_first_not_of('*') == std::string::npos;
        if (overflowed_) text_ = frame::format_picture(copy_.data(), "0", rt_.national);
        home();
    }

    std::string format(const std::uint8_t* record, double v) const {
        return frame::format_picture(record, frame::convert::picture_text(v), rt_.national);
    }
    std::string deformat() const {
        return frame::deformat_picture(copy_.data(), text_, rt_.national, rt_.platform.clock.now().year);
    }

    // Shows the value through the field's own picture and gives back what
    // the editor changed: cursor shape, Num Lock, the engine-wide mode.
    int finish(int result) {
        // Formats value_, so callers must set it first. The field's own record is used here
        // instead of copy_, which brings back blank-when-zero and unpinned signs.
        ts_.write_text(rq_.row, rq_.column, format(rq_.picture.data(), value_), rest_colour_,
                       mode::kAttribute | mode::kZeroSpace);
        ts_.set_cursor_shape(entry_shape_);
        if (num_lock_pushed_) pop_num_lock(ctx_);
        // A forced mode ends with the field. Otherwise the mode the field is left in becomes the
        // engine-wide one, even when a key such as Left or End switched it to overwrite.
        ctx_.state.insert_mode = forced_ ? saved_insert_ : !overwrite_;
        return result;
    }

    std::optional<int> complete() {
        // A value too wide for the picture is edited from 0; left untouched
        // it stays what it was instead of becoming that 0.
        if (overflowed_ && !ctx_.state.changed) {
            value_ = entry_value_;
            return finish(rq_.field + 1);
        }
        if (type_ == pic::kTypeNumeric && sign_ != 0) {
            // The sign key is applied by formatting the negated value. With 12 shown, minus gives
            // v = 12 and the text becomes that of -12; with -12 shown, minus changes nothing and
            // plus gives 12. Zero is left as it is.
            const double v = frame::convert::text_to_real(deformat());
            if ((sign_ < 0 && v > 0) || (sign_ > 0 && v < 0)) text_ = format(copy_.data(), -v);
        }
        const double v = frame::convert::text_to_real(deformat());
        // Refused (unless an alert key ended the field): a required date or
        // time that is none, and a date typed with digits that names no day
        // of the calendar; always a number too large for a real (an exponent
        // of three digits can say 1E+999).
        const bool checked = !ctx_.state.pass_through && !ctx_.keyboard.alert_struck() && v == 0;
        const bool empty = (type_ == pic::kTypeDate || type_ == pic::kTypeTime) && rq_.required;
        // Zero alone does not show whether a date was left empty or is wrong. Digits such as 31 02
        // read as 0 but include some above zero, so they are refused; all zeros pass unless the
        // field is required.
        const bool impossible = type_ == pic::kTypeDate && has_digit_above_zero();
        if ((checked && (empty || impossible)) || !std::isfinite(v)) {
            // The sign key that led here must not act again when the corrected number is completed
            // with Enter.
            sign_ = 0;
            home();
            ts_.error_beep();
            if (ctx_.state.pass_through) return finish(rq_.field + 1);  // nothing to wait for: as it was
            return std::nullopt;
        }
        value_ = v;
        return finish(rq_.field + 1);
    }

    int leave_backwards() {
        // Edits are dropped: the caller's value is the one on entry, whatever the text now shows.
        value_ = entry_value_;
        return finish(rq_.field - 1);
    }

    // --- keys

    std::optional<int> on_key(KeyCode k) {
        // Numbers go first, since their minus, plus, point and E would otherwise reach separator()
        // as ordinary characters.
        if (number_) {
            if (auto result = number_key(k)) return *result;
            if (handled_) return std::nullopt;
        }
        if (k <= 0xFF) {
            const char c = static_cast<char>(k);
            // A space counts as the digit 0; normalise() may then show it as a blank if it is a
            // leading zero that the picture suppresses.
            if ((c >= '0' && c <= '9') || c == ' ') return digit(c == ' ' ? '0' : c);
            if (k >= 0x20) separator(c);
            else beep();
            return std::nullopt;
        }
        switch (k) {
            case key::kEnter:
            case key::kDown: return complete();
            case key::kEsc:
                // Esc takes two steps: after a change it restores the value on entry and stays,
                // and without a change it leaves backwards.
                if (ctx_.state.changed) {
                    start();
                    return std::nullopt;
                }
                return leave_backwards();
            case key::kUp: return leave_backwards();
            case key::kLeft: {
                const int p = layout_.previous_digit(cursor_);
                if (p < 0) beep();
                else cursor_ = p;
                // Moving off the right entry position makes sense only in overwrite mode, so the
                // mode switches even when there is no digit further left.
                overwrite_ = true;
                return std::nullopt;
            }
            case key::kRight: return right();
            case key::kHome: home(); return std::nullopt;
            case key::kEnd:
                cursor_ = layout_.last_digit();
                overwrite_ = true;
                return std::nullopt;
            case key::kTab: {
                const auto& g = layout_.group_starts();
                // Finds the first group start strictly after the cursor. With groups at 0, 3 and
                // 6, a cursor at 4 goes to 6, and one at 7 beeps.
                auto it = std::upper_bound(g.begin(), g.end(), cursor_);
                if (it == g.end()) beep();
                else cursor_ = *it;
                return std::nullopt;
            }
            case key::kShiftTab: {
                // Goes to the start of the previous group, not of the current one. With groups at
                // 0, 3 and 6, position 4 is in group 1 and goes to 0; past the last digit the
                // index is 3 and the cursor goes to 6.
                const int current = group_index();
                if (current == 0) beep();
                else cursor_ = layout_.group_starts()[static_cast<std::size_t>(current - 1)];
                return std::nullopt;
            }
            case key::kIns:
                // Pictures without integer digits stay in overwrite mode. home() runs after the
                // switch because the starting position depends on the mode.
                if (layout_.last_integer() >= 0) overwrite_ = !overwrite_;
                home();
                return std::nullopt;
            case key::kBackspace: backspace(); return std::nullopt;
            case key::kCtrlHome:
                ctx_.state.changed = true;
                blank_digits_and_signs();
                home();
                return std::nullopt;
            case key::kCtrlEnd:
                ctx_.state.changed = true;
                // The blanks do not last: normalise() turns those at and after the cursor into
                // zeros before the text is drawn.
                for (int p : layout_.digits())
                    if (p >= cursor_) at(p) = ' ';
                return std::nullopt;
            default: beep(); return std::nullopt;
        }
    }

    // Keys that numbers and exponential numbers take before the common
    // ones; handled_ tells whether the key was one of them.
    std::optional<int> number_key(KeyCode k) {
        handled_ = true;
        const bool minus = k == '-' || k == key::kPadMinus;
        const bool plus = k == '+' || k == key::kPadPlus;
        if (minus || plus) {
            if (type_ == pic::kTypeNumeric) {
                // In a plain number the sign key also ends the field: 1, 2, minus completes it as
                // -12. Exponential numbers go on instead, as they have two signs to set.
                sign_ = minus ? -1 : 1;
                return complete();
            }
            exponential_sign(minus);
            return std::nullopt;
        }
        const char point_char = static_cast<char>(copy_[pic::numeric::kPointChar]);
        if (k <= 0xFF && static_cast<char>(k) == point_char && (k == ' ' || k == ',' || k == '.')) {
            decimal_point();
            return std::nullopt;
        }
        if (type_ == pic::kTypeExponential && (k == 'E' || k == 'e')) {
            if (layout_.marker() < 0 || cursor_ > layout_.marker()) beep();
            else {
                // Skips the marker and the exponent's sign: with the marker at 6 the sign is at 7
                // and the cursor goes to 8.
                cursor_ = std::min(layout_.marker() + 2, layout_.width());
                overwrite_ = true;
            }
            return std::nullopt;
        }
        handled_ = false;
        return std::nullopt;
    }

    std::optional<int> digit(char d) {
        if (cursor_ >= layout_.width()) {
            beep();
            return std::nullopt;
        }
        if (overwrite_) {
            ctx_.state.changed = true;
            at(cursor_) = d;
            // right() may complete the field at once, so the digit is normalised and drawn here
            // and not left to the loop in run().
            normalise();
            redraw();
            return right();
        }
        // The first digit typed in right entry replaces the old number with its sign; after any
        // change, digits are appended instead.
        if (!ctx_.state.changed) blank_digits_and_signs();
        ctx_.state.changed = true;
        // A digit from 1 to 9 in the first position means that the integer part is full, and
        // another shift would lose it. With three integer digits and two decimals, 1 2 3 4 gives
        // 123.40: the 4 goes to the first decimal in overwrite mode.
        if (occupied(layout_.first_digit())) {
            if (!layout_.has_decimals()) {
                beep();
                return std::nullopt;
            }
            overwrite_ = true;
            cursor_ = layout_.next_digit(cursor_);
            return digit(d);
        }
        shift_left_into_cursor(d);
        // Completes on the digit that fills the first position: with three digits and no decimals,
        // typing 1 2 3 ends the field on the 3.
        if (rq_.auto_advance && !layout_.has_decimals() && occupied(layout_.first_digit())) return complete();
        return std::nullopt;
    }

    std::optional<int> right() {
        // Runs for the Right key as well as after a typed digit, so with auto_advance Right on the
        // last digit also completes the field. Without it the cursor moves to the width, where a
        // further digit beeps.
        if (rq_.auto_advance) {
            if (!overwrite_ && !layout_.has_decimals() && occupied(layout_.first_digit())) return complete();
            if (overwrite_ && cursor_ < layout_.width() && layout_.next_digit(cursor_) == layout_.width())
                return complete();
        }
        if (cursor_ >= layout_.width()) beep();
        else cursor_ = layout_.next_digit(cursor_);
        overwrite_ = true;
        return std::nullopt;
    }

    void backspace() {
        ctx_.state.changed = true;
        if (overwrite_) {
            const int p = layout_.previous_digit(cursor_);
            if (p < 0) {
                beep();
                return;
            }
            cursor_ = p;
            at(p) = ' ';
            return;
        }
        const std::vector<int> run = digits_up_to_cursor();
        // Right entry moves the digits one place right, from the end backwards so that none is
        // overwritten before it is copied: 123 becomes a blank and 12. As the field now counts as
        // changed, a following 4 gives 124.
        for (std::size_t i = run.size(); i-- > 1;) at(run[i]) = at(run[i - 1]);
        if (!run.empty()) at(run.front()) = ' ';
    }

    void decimal_point() {
        const std::string before = text_;
        if (!overwrite_ && !ctx_.state.changed) {
            // Only digits are blanked here, so a sign already shown stays, unlike when a digit
            // starts a new number.
            for (int p : layout_.digits()) at(p) = ' ';
        }
        if (cursor_ >= layout_.point()) {
            beep();
            return;
        }
        if (overwrite_) integers_to_the_right();
        const int after = layout_.next_digit(layout_.point());
        // Moves only to a digit between the point and any exponent marker; without decimals the
        // cursor stays where it is.
        if (after < layout_.width() && (layout_.marker() < 0 || after < layout_.marker())) cursor_ = after;
        overwrite_ = true;
        if (text_ != before) ctx_.state.changed = true;
    }

    // Overwrite mode: the integer digits typed left of the cursor move right
    // to end on the last integer digit.
    void integers_to_the_right() {
        if (layout_.last_integer() < 0) return;
        std::vector<int> integers;
        for (int p : layout_.digits())
            if (p <= layout_.last_integer()) integers.push_back(p);
        std::string typed;
        // Digits at or after the cursor are left out and so dropped. With 123 and the cursor on
        // the 2, only the 1 is kept and lands on the last integer digit.
        for (int p : integers)
            if (p < cursor_) typed += at(p);
        const std::size_t blanks = integers.size() - typed.size();
        for (std::size_t i = 0; i < integers.size(); ++i) at(integers[i]) = i < blanks ? ' ' : typed[i - blanks];
    }

    void exponential_sign(bool minus) {
        ctx_.state.changed = true;
        // The cursor decides which sign is meant. Before the marker it is the number's own, where
        // plus is shown as a blank; from the marker on it is the exponent's, where plus is written
        // out.
        if (layout_.marker() < 0 || cursor_ < layout_.marker()) {
            for (int p = 0; p < layout_.width(); ++p)
                if (copy_code(p) == pc::kSign) at(p) = minus ? '-' : ' ';
        } else if (layout_.marker() + 1 < layout_.width()) {
            at(layout_.marker() + 1) = minus ? '-' : '+';
        }
    }

    // A character that ends a digit group: on to the next group that this
    // character stands before.
    void separator(char c) {
        // After the last digit of a group the cursor has already jumped over the literal, so in
        // 99/99/9999 the slash typed after 12 is accepted without effect.
        if (cursor_ > layout_.first_digit() && at(cursor_ - 1) == c) return;
        int found = -1;
        for (int s : layout_.group_starts())
            if (s > cursor_ && s > 0 && static_cast<char>(copy_char(s - 1)) == c) {
                found = s;
                break;
            }
        if (found < 0) {
            beep();
            return;
        }
        if (layout_.is_digit(cursor_)) {
            const std::vector<int> g = layout_.group(layout_.group_of(cursor_));
            std::string typed;
            for (int p : g)
                if (p < cursor_) typed += at(p);
            if (!typed.empty()) {
                // Right-aligns a group left half typed. In 99/99/9999, 5 and a slash turn the
                // first group into a blank and 5 and move the cursor to 3; normalise() then makes
                // the blank a 0 unless the picture suppresses it.
                const std::size_t blanks = g.size() - typed.size();
                for (std::size_t i = 0; i < g.size(); ++i) at(g[i]) = i < blanks ? ' ' : typed[i - blanks];
                ctx_.state.changed = true;
            }
        }
        cursor_ = found;
    }

    // --- helpers

    void home() { cursor_ = overwrite_ ? layout_.first_digit() : layout_.last_integer(); }

    // The group that holds the cursor (past the last digit: one after the last group).
    int group_index() const {
        const auto& g = layout_.group_starts();
        if (cursor_ > layout_.last_digit()) return static_cast<int>(g.size());
        return static_cast<int>(std::upper_bound(g.begin(), g.end(), cursor_) - g.begin()) - 1;
    }

    std::vector<int> digits_up_to_cursor() const {
        std::vector<int> run;
        // In right entry the cursor is on the last integer digit, so the run holds the integer
        // digits and shifting it leaves decimals alone.
        for (int p : layout_.digits())
            if (p <= cursor_) run.push_back(p);
        return run;
    }

    void shift_left_into_cursor(char d) {
        const std::vector<int> run = digits_up_to_cursor();
        // The first digit of the run is lost, so digit() checks beforehand that it is a blank or
        // 0. Moving along digit positions carries digits across grouping characters.
        for (std::size_t i = 0; i + 1 < run.size(); ++i) at(run[i]) = at(run[i + 1]);
        if (!run.empty()) at(run.back()) = d;
    }

    void blank_digits_and_signs() {
        for (int p = 0; p < layout_.width(); ++p) {
            const int code = copy_code(p);
            if (layout_.is_digit(p) || code == pc::kSign || code == pc::kSign2) at(p) = ' ';
        }
    }

    // A zero counts as free room, so leading zeros do not stop right entry.
    bool occupied(int p) const { return at(p) != ' ' && at(p) != '0'; }
    bool has_digit_above_zero() const {
        return std::any_of(layout_.digits().begin(), layout_.digits().end(), [this](int p) { return occupied(p); });
    }

    char& at(int p) { return text_[static_cast<std::size_t>(p)]; }
    char at(int p) const { return text_[static_cast<std::size_t>(p)]; }
    int copy_code(int p) const { return frame::PictureRecord(copy_.data()).code(p); }
    std::uint8_t copy_char(int p) const {
        return static_cast<std::uint8_t>(frame::PictureRecord(copy_.data()).token_char(p));
    }
    bool suppressed(int p) const { return frame::PictureRecord(copy_.data()).zero_as_blank(p); }

    void beep() { ts_.error_beep(); }

    // Leading blanks and zeros as the cursor's place asks for them.
    void normalise() {
        const int w = layout_.width();
        // Grouping characters left of the cursor are blanked until a digit from 1 to 9, a literal
        // or the point has passed, and otherwise restored from the picture. This undoes earlier
        // blanking once digits stand before them.
        if (number_) {
            bool leading = true;
            for (int p = layout_.first_digit(); p < w; ++p) {
                const int code = copy_code(p);
                if (code == pc::kGrouping) {
                    at(p) = leading && p < cursor_ ? ' ' : static_cast<char>(copy_char(p));
                } else if (code == pc::kLiteral || code == pc::kPoint) {
                    leading = false;
                } else if (layout_.is_digit(p) && at(p) >= '1' && at(p) <= '9') {
                    leading = false;
                }
            }
        }
        bool leading = true;
        for (int p = layout_.first_digit(); p < w; ++p) {
            if (copy_code(p) == pc::kLiteral) {
                // Each literal starts a new leading run, so the parts of a date or time have their
                // leading zeros handled separately.
                leading = true;
                continue;
            }
            if (!layout_.is_digit(p)) continue;
            char& c = at(p);
            if (c >= '1' && c <= '9') leading = false;
            // Left of the cursor a suppressed leading zero becomes a blank and other blanks become
            // 0. From the cursor on, blanks become 0, so the cursor does not stand on an empty
            // digit.
            if (p < cursor_) {
                if (leading && suppressed(p)) {
                    if (c == '0') c = ' ';
                } else if (c == ' ') {
                    c = '0';
                }
            } else if (c == ' ') {
                c = '0';
            }
        }
    }

    void redraw() {
        ts_.write_text(rq_.row, rq_.column, text_, rq_.colour, mode::kAttribute | mode::kZeroSpace);
        ts_.place_cursor(rq_.row, rq_.column + std::min(cursor_, layout_.width()));
        // The cursor's shape shows the mode: block for overwrite, normal for right entry, hidden
        // when the field is passed through.
        if (hidden_) ts_.cursor_hidden();
        else if (overwrite_) ts_.cursor_block();
        else ts_.cursor_normal();
    }

    EditorContext& ctx_;
    TextScreen& ts_;
    const PicturedEditRequest& rq_;
    // The caller's variable, written only on completing or leaving backwards; until then the edit
    // lives in text_.
    double& value_;
    const double entry_value_;
    const PictureLayout layout_;
    frame::Runtime& rt_;

    std::vector<std::uint8_t> copy_;
    int type_ = 0;
    bool number_ = false;
    std::string text_;
    // From 0 to the picture's width; the width itself means past the last digit, so at() must not
    // be used with it unchecked.
    int cursor_ = 0;
    bool overwrite_ = true;
    int sign_ = 0;  // -1, +1; 0 unset
    bool hidden_ = false;
    bool overflowed_ = false;  // the value on entry did not fit the picture
    bool handled_ = false;
    bool forced_ = false;
    bool saved_insert_ = false;
    bool num_lock_pushed_ = false;
    ScanLines entry_shape_;
    std::uint8_t rest_colour_ = 0x07;
};

}  // namespace

// The result is the next field's number, the previous one's when left backwards, or the field's
// own when the picture cannot be edited.
int edit_pictured(EditorContext& ctx, const PicturedEditRequest& request, double& value) {
    return PicturedEditor(ctx, request, value).run();
}

}  // namespace velmora::screen
