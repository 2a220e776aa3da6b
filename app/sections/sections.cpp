#include "app/sections/sections.h"

namespace velmora::app {

std::vector<std::unique_ptr<Procedure>> section_procedures(AppContext& app) {
    std::vector<std::unique_ptr<Procedure>> list;
    add_inventory(app, list);
    add_vcr_tapes(app, list);
    return list;
}

}  // namespace velmora::app
