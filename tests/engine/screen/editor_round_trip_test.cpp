// Typing a value as a person would, into every picture the household forms
// edit, and Enter: the value is stored exactly (within the picture's places)
// and the field shows the picture's form of it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/frame/date_time.h"
#include "engine/frame/picture_builder.h"
#include "engine/frame/picture_format.h"
#include "engine/screen/field_editors.h"
#include "tests/engine/screen/editor_keys.h"

namespace velmora::screen::testing {
namespace {

constexpr int kValuesPerPicture = 150;

struct Typed {
    std::string keys;
    double value;
    bool right_entry;
};

using Random = std::mt19937_64;

long long below(Random& r, long long n) { return static_cast<long long>(r() % static_cast<unsigned long long>(n)); }
std::string digits(long long v, int width) {  // with leading zeros
    std::string s = std::to_string(v);
    return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(s.size()))), '0') + s;
}

// A number. In right entry: the integer digits (a lone 0 sometimes left
// out), then the point and the decimals, trailing zeros sometimes left out.
// In overwrite mode every position the point does not settle is typed:
// with places, the integers then the point and all the decimals; without,
// every digit, leading zeros too.
Typed number(Random& r, int integers, int places) {
    const long long units = below(r, static_cast<long long>(std::pow(10, integers + places)));
    const long long whole = units / static_cast<long long>(std::pow(10, places));
    const long long fraction = units % static_cast<long long>(std::pow(10, places));
    Typed t{"", static_cast<double>(units) / std::pow(10, places), r() % 2 == 0};
    if (!t.right_entry && places == 0) {
        t.keys = digits(whole, integers);
        return t;
    }
    if (whole != 0 || r() % 2 == 0) t.keys = std::to_string(whole);
    if (places > 0 && (fraction != 0 || !t.right_entry || r() % 2 == 0)) {
        std::string f = digits(fraction, places);
        if (t.right_entry && r() % 2 == 0) f.erase(f.find_last_not_of('0') + 1);
        t.keys += "." + f;
    }
    if (t.keys.empty()) t.keys = "0";
    return t;
}

// A date in the two-digit window: all six digits, or with slashes and
// without the leading zeros of month and day.
Typed date(Random& r) {
    const std::int32_t first = frame::standard_date(1947, 1, 1), last = frame::standard_date(2046, 12, 31);
    const std::int32_t d = first + static_cast<std::int32_t>(below(r, last - first + 1));
    frame::CalendarDate c;
    frame::split_date(d, c);
    Typed t{"", static_cast<double>(d), r() % 2 == 0};
    if (t.right_entry || r() % 2 == 0)
        t.keys = digits(c.month, 2) + digits(c.day, 2) + digits(c.year % 100, 2);
    else
        t.keys = std::to_string(c.month) + "/" + std::to_string(c.day) + "/" + digits(c.year % 100, 2);
    return t;
}

// A pattern: every digit, in overwrite mode; where the groups are
// separated by a character, the digits after it sometimes come after it typed.
Typed pattern(Random& r, const frame::PictureRecord& p) {
    std::string all, typed;
    int previous = -2;
    for (int i = 0; i < p.width(); ++i) {
        if (p.code(i) != frame::picture::code::kDigit) continue;
        const char d = static_cast<char>('0' + below(r, 10));
        if (previous >= 0 && i != previous + 1 && p.token_char(i - 1) != ' ' && r() % 2 == 0)
            typed += p.token_char(i - 1);  // the group's separator, typed where it stands
        typed += d;
        all += d;
        previous = i;
    }
    return Typed{typed, std::stod(all), false};
}

struct RoundTrip : EditorFixture {};

TEST_F(RoundTrip, EveryFormPictureStoresWhatIsTypedAndShowsItsForm) {
    struct Form {
        const char* picture;
        int integers, places;  // numbers
    } forms[] = {
        {"date style 1", 0, 0},           {"number 3", 3, 0},
        {"number 7 [###,###]", 6, 0},     {"number 7.2 [####.##]", 4, 2},
        {"number 9.2 [##,###.##]", 5, 2}, {"number 9.2 [$#,###.##]", 4, 2},
        {"pattern ##/##", 0, 0},          {"pattern ##/##/##", 0, 0},
        {"pattern (###) ###-####", 0, 0}, {"pattern (###)-###-####", 0, 0},
        {"pattern (###)-###-#### ext #####", 0, 0},
    };
    Random random(20261220);
    for (const Form& f : forms) {
        const std::vector<std::uint8_t> d = frame::picture_descriptor(f.picture);
        const frame::PictureRecord p(d.data() + 1);
        PicturedEditRequest rq;
        rq.row = 10;
        rq.column = 5;
        rq.field = 3;
        rq.picture = p;
        for (int i = 0; i < kValuesPerPicture; ++i) {
            const Typed t = p.type() == frame::picture::kTypeDate      ? date(random)
                            : p.type() == frame::picture::kTypePattern ? pattern(random, p)
                                                                       : number(random, f.integers, f.places);
            state = EntryState{};
            state.insert_mode = t.right_entry;
            double value = static_cast<double>(below(random, 1000));  // what the field held
            keys(t.keys + "<Enter>");
            ASSERT_EQ(edit_pictured(ctx, rq, value), 4) << f.picture << " typed " << t.keys;
            const double scale = std::pow(10, f.places);
            ASSERT_EQ(std::llround(value * scale), std::llround(t.value * scale)) << f.picture << " typed " << t.keys;
            char text[32];
            std::snprintf(text, sizeof text, "%.*f", f.places, t.value);
            ASSERT_EQ(screen_text(10, 5, p.width()), frame::format_picture(d.data() + 1, text, rt.national))
                << f.picture << " typed " << t.keys;
        }
    }
}

}  // namespace
}  // namespace velmora::screen::testing
