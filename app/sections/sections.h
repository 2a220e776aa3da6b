#pragma once
#include <memory>
#include <vector>

#include "app/templates/procedure.h"

namespace velmora::app {

// The procedures of the sections the main menu leads to, each section's
// declared in a file of its own.
std::vector<std::unique_ptr<Procedure>> section_procedures(AppContext& app);

}  // namespace velmora::app
