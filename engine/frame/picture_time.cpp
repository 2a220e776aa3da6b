// Time pictures: four styles over the standard time.
#include "engine/frame/date_time.h"
#include "engine/frame/picture_parts.h"
#include "engine/frame/picture_reader.h"

namespace velmora::frame::pictures {

namespace {

// The digit text of a time by style; style 3 also puts its day or night
// marker at positions 5 and 6.
long time_digits(int style, const TimeOfDay& t, std::string& out, const NationalTexts& texts) {
    switch (style) {
        case 1:
        // Midnight shows as hour 24, giving 2400, while 0:30 gives 30 and 9:05 gives 905.
        case 2: return (t.hours == 0 && t.minutes == 0 ? 24 : t.hours) * 100L + t.minutes;
        case 3: {
            const std::string_view marker = t.hours < 12 ? texts.am() : texts.pm();
            // The marker bypasses the digit placement, so the bounds check keeps a narrow picture
            // from being overrun.
            for (std::size_t k = 0; k < 2 && k < marker.size() && 5 + k < out.size(); ++k) out[5 + k] = marker[k];
            int hours = t.hours >= 12 ? t.hours - 12 : t.hours;
            if (hours == 0) hours = 12;
            return hours * 100L + t.minutes;
        }
        case 4: {
            // Here seconds count too: 0:00:00 becomes 240000, but 0:00:30 stays 30.
            const int hours = t.hours == 0 && t.minutes == 0 && t.seconds == 0 ? 24 : t.hours;
            return hours * 10000L + t.minutes * 100L + t.seconds;
        }
        default: return -1;
    }
}

}  // namespace

std::string format_time(const PictureRecord& r, std::string_view value, const NationalTexts& texts) {
    const std::int64_t v = leading_integer(value);
    if (v == 0 && r.blank_when_zero()) return blanks(r);
    std::string out = template_text(r);
    TimeOfDay t;
    // The range test comes before the cast because leading_integer can return values too large for
    // 32 bits.
    if (v < 1 || v > kLastStandardTime || !split_time(static_cast<std::int32_t>(v), t)) return out;
    const int style = r.byte(picture::time::kStyle);
    const long digits = time_digits(style, t, out, texts);
    if (digits < 0) return out;
    // Style 2 fills every leading place, so 9:05 gives the digits 0905; the other styles leave the
    // first place blank.
    place_digit_text(r, out, std::to_string(digits), style == 2 ? 0 : 1);
    return out;
}

std::string deformat_time(const PictureRecord& r, std::string_view text, const NationalTexts& texts) {
    Reader in(text);
    in.skip_spaces();
    std::int64_t hours = 0, minutes = 0, seconds = 0;
    switch (r.byte(picture::time::kStyle)) {
        case 1:
            hours = in.number();
            minutes = in.next_number();
            break;
        case 2: {
            const std::int64_t n = in.number();
            // The digits are one number: 1430 splits into 14 and 30.
            hours = n / 100;
            minutes = n % 100;
            break;
        }
        case 3: {
            hours = in.number();
            minutes = in.next_number();
            // Only the national "PM" letter itself, in its own case, means afternoon.
            const std::string_view pm = texts.pm();
            const char p = pm.empty() ? 'P' : pm.front();
            if (in.first_letter() == p) {
                // 1 PM becomes 13, while 12 PM is already noon.
                if (hours != 12) hours += 12;
            } else if (hours == 12) {
                // 12 AM becomes 24 rather than 0, so that 12:00 AM is not taken for an empty time
                // by the all-zero test below.
                hours = 24;
            }
            break;
        }
        case 4:
            hours = in.number();
            minutes = in.next_number();
            seconds = in.next_number();
            break;
        default: return "0";
    }
    // All zeros means no time was entered; midnight has to arrive as hour 24, the way the
    // formatter shows it.
    if (hours == 0 && minutes == 0 && seconds == 0) return "0";
    // This must follow the all-zero test, or 24:00 would be lost as empty.
    if (hours == 24) hours = 0;
    // Checked while still 64-bit, so the casts below cannot truncate; 13 PM, now 25, is rejected
    // here.
    if (hours > 23 || minutes > 59 || seconds > 59) return "0";
    const std::int32_t t =
        standard_time(static_cast<int>(hours), static_cast<int>(minutes), static_cast<int>(seconds), 0);
    return t < 0 ? "0" : std::to_string(t);
}

}  // namespace velmora::frame::pictures
