#pragma once
#include <cstdint>
#include <string_view>

#include "app/dictionary/dictionary.h"
#include "app/templates/pictures.h"
#include "engine/screen/screen_builder.h"

namespace velmora::app {

// The fields of one form, in the form's colour and shown reversed while
// selected: a record field by its full name through a picture by its
// notation, or by their ids.
class FormFields {
public:
    FormFields(const FileSymbols& file, Pictures& pictures, std::uint8_t colour)
        : file_(file), pictures_(pictures), colour_(colour) {}

    screen::FieldSpec operator()(SymbolId use, SymbolId picture) const {
        screen::FieldSpec f;
        f.use = use;
        f.picture = picture;
        f.look = {colour_, screen::element::flag::kSelectedReverse};
        return f;
    }
    screen::FieldSpec operator()(std::string_view field, SymbolId picture) const {
        return (*this)(file_.field(field), picture);
    }
    screen::FieldSpec operator()(std::string_view field, std::string_view picture) const {
        return (*this)(file_.field(field), pictures_(picture));
    }
    // A field of no variable: a pause field, a menu item.
    screen::FieldSpec none() const { return (*this)(frame::kNoSymbol, frame::kNoSymbol); }

private:
    const FileSymbols& file_;
    Pictures& pictures_;
    std::uint8_t colour_;
};

}  // namespace velmora::app
