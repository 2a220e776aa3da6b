/*
 * Turns a picture notation into a table symbol, adding its descriptor on first use and reusing it
 * afterwards.
 */
#include "app/templates/pictures.h"

#include "engine/frame/picture_builder.h"

namespace velmora::app {

frame::SymbolId Pictures::operator()(std::string_view notation) {
    if (const auto it = ids_.find(notation); it != ids_.end()) return it->second;
    return ids_[std::string(notation)] = t_.add(frame::picture_descriptor(notation));
}

}  // namespace velmora::app
