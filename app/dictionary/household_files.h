#pragma once
#include <vector>

#include "engine/files/control_blocks.h"

namespace velmora::app {

// The eleven record files, in the order G_OPENFILES opens them.
const std::vector<files::FileDeclaration>& household_files();

}  // namespace velmora::app
