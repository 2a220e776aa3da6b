/*
 * Turns a picture's notation into a record and runs the engine's format and deformat functions on
 * it, so tests can name pictures as text. Each Pic owns the descriptor bytes its record points
 * into. The shared picture list lets the tests cover the same set.
 */
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame/national_texts.h"
#include "engine/frame/picture_builder.h"
#include "engine/frame/picture_format.h"

namespace velmora::frame::testing {

// A picture record built from its notation, kept alive for the test.
struct Pic {
    explicit Pic(std::string_view notation) : descriptor(picture_descriptor(notation)) {}
    // The record begins one byte into the descriptor. The pointer leads into this object's vector,
    // so it must not be used after the Pic is gone.
    const std::uint8_t* record() const { return descriptor.data() + 1; }
    // The width is the first byte of the record, so it cannot exceed 255.
    int width() const { return descriptor[1]; }
    std::string format(std::string_view value, const NationalTexts& t = NationalTexts()) const {
        return format_picture(record(), value, t);
    }
    // this_year: the headless clock's year.
    std::string deformat(std::string_view text, const NationalTexts& t = NationalTexts(), int this_year = 2026) const {
        return deformat_picture(record(), text, t, this_year);
    }
    std::vector<std::uint8_t> descriptor;
};

// Every picture the household application uses, in the picture notation.
inline const std::vector<std::string>& application_pictures() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Callers that want more pictures copy the list.
    static const std::vector<std::string> all = [] {
        std::vector<std::string> v = {
            "number 3",
            "number 7 [###,###]",
            "number 7.2 [####.##]",
            "number 8.2 [$####.##]",
            "number 9.2 [##,###.##]",
            "number 9.2 [$#,###.##]",
            "number 10.2 [###,###.##]",
            "date style 1",
            "P##/##P",
            "P##/##/##P",
            "p(###) ###-####p",
            "p(###)-###-####p",
            "p(###)-###-#### ext #####p",
            "pattern ##/##",
            "pattern ##/##/##",
            "pattern (###) ###-####",
            "pattern (###)-###-####",
            "pattern (###)-###-#### ext #####",
        };
        // Text pictures of every width from 1 to 48 are added here.
        for (int w = 1; w <= 48; ++w) v.push_back("text " + std::to_string(w));
        return v;
    }();
    return all;
}

}  // namespace velmora::frame::testing
