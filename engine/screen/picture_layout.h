#pragma once
// Where a picture takes typed digits: the facts the pictured editor walks.
#include <vector>

#include "engine/frame/picture_record.h"

namespace velmora::screen {

class PictureLayout {
public:
    explicit PictureLayout(const frame::PictureRecord& picture);

    int width() const { return width_; }
    bool editable() const { return !digits_.empty(); }
    bool is_digit(int position) const;
    // Digit positions in order, and the first of each digit group.
    const std::vector<int>& digits() const { return digits_; }
    const std::vector<int>& group_starts() const { return groups_; }

    int first_digit() const { return digits_.front(); }
    int last_digit() const { return digits_.back(); }
    // The cursor's place in right entry: the last integer digit (numbers) or
    // the last digit; -1 for a number without integer digits.
    int last_integer() const { return last_integer_; }
    // Digit positions after the last integer digit (decimals, an exponent).
    bool has_decimals() const { return last_integer_ < last_digit(); }
    // Numbers: the decimal point's position (the width, or the exponent
    // marker, when there is none); -1 for other pictures.
    int point() const { return point_; }
    int marker() const { return marker_; }  // exponent marker, -1 without

    // The next digit position after p (the width when none) and the one
    // before p (-1 when none).
    int next_digit(int p) const;
    int previous_digit(int p) const;
    // The start of the group that holds digit position p.
    int group_of(int p) const;
    // The digit positions of the group that starts at s.
    std::vector<int> group(int s) const;

private:
    int width_ = 0;
    std::vector<int> digits_;
    std::vector<int> groups_;
    int last_integer_ = -1;
    int point_ = -1;
    int marker_ = -1;
};

}  // namespace velmora::screen
