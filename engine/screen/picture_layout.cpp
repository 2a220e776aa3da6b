/*
 * Scans a picture once, in the constructor, into sorted lists of digit positions and group starts,
 * and notes the places of the decimal point and the exponent marker. The other methods only search
 * those lists and never go back to the picture. A null or tokenless picture leaves the lists
 * empty.
 */
#include "engine/screen/picture_layout.h"

#include <algorithm>

namespace velmora::screen {

namespace pc = frame::picture::code;

PictureLayout::PictureLayout(const frame::PictureRecord& picture) {
    if (picture.data() == nullptr || !picture.has_tokens()) return;
    width_ = picture.width();
    const bool number = picture.type() == frame::picture::kTypeNumeric ||
                        picture.type() == frame::picture::kTypeExponential;
    for (int p = 0; p < width_; ++p) {
        const int code = picture.code(p);
        if (code == pc::kDigit || code == pc::kBlank) {
            // A digit position that does not directly follow the last one opens a new group:
            // digits at 0, 1, 3 and 4 give the group starts 0 and 3.
            if (digits_.empty() || digits_.back() != p - 1) groups_.push_back(p);
            digits_.push_back(p);
        } else if (number && code == pc::kPoint && point_ < 0) {
            point_ = p;
        } else if (number && code == pc::kExponentMarker && marker_ < 0) {
            marker_ = p;
        }
    }
    if (digits_.empty()) return;
    if (!number) {
        last_integer_ = digits_.back();
        return;
    }
    // The integer part ends at the point, else at the exponent marker, else at the width.
    const int integers_end = point_ >= 0 ? point_ : marker_ >= 0 ? marker_ : width_;
    for (int p : digits_)
        if (p < integers_end) last_integer_ = p;
    if (point_ < 0) point_ = marker_ >= 0 ? marker_ : width_;
}

bool PictureLayout::is_digit(int position) const {
    return std::binary_search(digits_.begin(), digits_.end(), position);
}

int PictureLayout::next_digit(int p) const {
    auto it = std::upper_bound(digits_.begin(), digits_.end(), p);
    return it == digits_.end() ? width_ : *it;
}

int PictureLayout::previous_digit(int p) const {
    auto it = std::lower_bound(digits_.begin(), digits_.end(), p);
    return it == digits_.begin() ? -1 : *std::prev(it);
}

// Needs at least one digit group, since front() is undefined on an empty list.
int PictureLayout::group_of(int p) const {
    auto it = std::upper_bound(groups_.begin(), groups_.end(), p);
    return it == groups_.begin() ? groups_.front() : *std::prev(it);
}

std::vector<int> PictureLayout::group(int s) const {
    std::vector<int> g;
    for (auto it = std::lower_bound(digits_.begin(), digits_.end(), s); it != digits_.end(); ++it) {
        if (!g.empty() && *it != g.back() + 1) break;
        g.push_back(*it);
    }
    return g;
}

}  // namespace velmora::screen
