#include "app/sections/sections.h"

namespace velmora::app {

std::vector<std::unique_ptr<Procedure>> section_procedures(AppContext&) { return {}; }

}  // namespace velmora::app
