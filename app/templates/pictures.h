#pragma once
#include <map>
#include <string>
#include <string_view>

#include "engine/frame/descriptor_table.h"

namespace velmora::app {

// The pictures of one module, declared once each by their notation
// ("date style 1", "number 9.2 [##,###.##]", "text 34").
class Pictures {
public:
    explicit Pictures(frame::TableBuilder& table) : t_(table) {}
    frame::SymbolId operator()(std::string_view notation);

private:
    frame::TableBuilder& t_;
    std::map<std::string, frame::SymbolId, std::less<>> ids_;
};

}  // namespace velmora::app
